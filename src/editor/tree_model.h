#pragma once
// The menu tree's nodes: what the tree view shows, kept apart from the control so that the editor's
// logic can be run and tested without a window. A mirror applies every change to the real control.
//
// Like the control it stands for, the collection numbers its nodes by creation order (1-based
// positions that close up when a branch is removed), finds nodes by unique key, and keeps each
// node's children in order. Node ids are stable handles: they never change while a node lives and
// are not reused until Clear.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "editor/key_map.h"
#include "editor/position_index.h"

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = std::numeric_limits<NodeId>::max();

struct TreeNode {
    std::string key;    // empty: the node has no key
    std::string text;
    std::string image;  // key of an image in the tree's image list; empty for none
    NodeId parent = kNoNode;
    NodeId firstChild = kNoNode;
    NodeId lastChild = kNoNode;
    NodeId previous = kNoNode;  // siblings
    NodeId next = kNoNode;
    int childCount = 0;
    bool expanded = false;
    bool alive = false;
};

// What a mirror hears. Between BeginUpdate and EndUpdate (which nest) it may hold per-node work
// back and apply only the final state.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    virtual void OnBeginUpdate() = 0;
    virtual void OnEndUpdate() = 0;
    virtual void OnCleared() = 0;
    virtual void OnAdded(NodeId node) = 0;
    // After the branch is gone from the model; `branch` lists the node and everything under it.
    virtual void OnRemoved(NodeId node, const std::vector<NodeId>& branch) = 0;
    virtual void OnTextChanged(NodeId node) = 0;
    virtual void OnImageChanged(NodeId node) = 0;
    virtual void OnExpandedChanged(NodeId node) = 0;
    virtual void OnSelectionChanged() = 0;
    virtual void OnDropHighlightChanged() = 0;
    virtual void OnEnsureVisible(NodeId node) = 0;
    virtual void OnImageListAttached(bool attached) = 0;
};

class TreeModel {
public:
    TreeModel() = default;
    TreeModel(const TreeModel&) = delete;
    TreeModel& operator=(const TreeModel&) = delete;

    void SetObserver(TreeObserver* observer) { observer_ = observer; }

    // Adds a node as the last child of `relative` (kNoNode: a top-level node). Answers kNoNode,
    // and changes nothing, when the key is already taken or the relative does not exist.
    NodeId Add(NodeId relative, std::string key, std::string text, std::string image);
    // Room for this many nodes in all, made at once before a whole tree is added.
    void Reserve(std::size_t nodes);
    // Removes a node with its whole branch.
    void Remove(NodeId node);
    // Removes the node at a 1-based position with its whole branch; false when there is none.
    bool RemoveAt(int position);
    void Clear();

    [[nodiscard]] NodeId Find(std::string_view key) const;
    [[nodiscard]] NodeId At(int position) const;
    [[nodiscard]] int Position(NodeId node) const;  // 0 for a node that does not exist
    [[nodiscard]] int Count() const { return positions_.Count(); }
    [[nodiscard]] bool Exists(NodeId node) const { return node < nodes_.size() && nodes_[node].alive; }
    // The node's data; only for an existing node.
    [[nodiscard]] const TreeNode& Node(NodeId node) const { return nodes_[node]; }
    [[nodiscard]] std::vector<NodeId> Children(NodeId node) const;
    [[nodiscard]] std::vector<NodeId> TopLevel() const;
    // Every node by position, first to last: the order in which the document is saved.
    [[nodiscard]] std::vector<NodeId> InCreationOrder() const;
    // Shown when every node above it is expanded (whether scrolled into view or not).
    [[nodiscard]] bool IsVisible(NodeId node) const;
    [[nodiscard]] bool IsInBranch(NodeId node, NodeId branch) const;

    // A key can be changed or emptied; a key that another node holds is refused (false).
    bool SetKey(NodeId node, std::string key);
    void SetText(NodeId node, std::string text);
    void SetImage(NodeId node, std::string image);
    // As the control does: collapsing a node that holds the selection below it selects the node.
    void SetExpanded(NodeId node, bool expanded);
    // Expands every node above it and asks the mirror to scroll it into view.
    void EnsureVisible(NodeId node);
    // Selecting a node reveals it, as in the control. kNoNode clears the selection.
    void Select(NodeId node);
    [[nodiscard]] NodeId Selected() const { return selected_; }
    void SetDropHighlight(NodeId node);
    [[nodiscard]] NodeId DropHighlight() const { return dropHighlight_; }

    void AttachImageList(bool attached);
    [[nodiscard]] bool ImageListAttached() const { return imageListAttached_; }

    // Held-back work: a mirror may apply per-node changes once at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

private:
    TreeNode* Live(NodeId node) { return Exists(node) ? &nodes_[node] : nullptr; }
    void CollectBranch(NodeId node, std::vector<NodeId>& branch) const;
    void RevealAbove(NodeId node);

    std::vector<TreeNode> nodes_;  // indexed by NodeId, which is the node's slot in positions_
    PositionIndex positions_;
    KeyMap<NodeId> byKey_;
    NodeId firstTop_ = kNoNode;
    NodeId lastTop_ = kNoNode;
    NodeId selected_ = kNoNode;
    NodeId dropHighlight_ = kNoNode;
    bool imageListAttached_ = false;
    int updateDepth_ = 0;
    TreeObserver* observer_ = nullptr;
};

// Holds a model's updates back for a scope.
class TreeUpdate {
public:
    explicit TreeUpdate(TreeModel& tree) : tree_(tree) { tree_.BeginUpdate(); }
    ~TreeUpdate() { tree_.EndUpdate(); }
    TreeUpdate(const TreeUpdate&) = delete;
    TreeUpdate& operator=(const TreeUpdate&) = delete;

private:
    TreeModel& tree_;
};
