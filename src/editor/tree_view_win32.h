#pragma once
// The menu tree on the screen: a tree-view control that mirrors a TreeModel. Changes of the model
// reach the control as they happen, or, between BeginUpdate and EndUpdate, once at the end with
// the control's redrawing held off. Changes the user makes in the control (expanding, selecting)
// are handed back to the model. Rows name their picture by image key, asked for when drawn, so a
// picture that moved in the image list never shows on the wrong row.
//
// The control holds the nodes that can be shown: the top level, and the children of every node
// that has been opened (expanded, or revealed for a selection or a scroll) since the tree was
// built. A node whose children are not in the control yet shows its button all the same, and its
// children go in when it first opens: a large menu costs the control what the user opens of it.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/image_list_win32.h"
#include "editor/tree_model.h"

namespace win {

class TreeViewMirror final : public TreeObserver {
public:
    // Creates the control as a child of `parent` with the given control id.
    TreeViewMirror(TreeModel& model, ImageListMirror& images, HWND parent, int controlId);
    ~TreeViewMirror() override;
    TreeViewMirror(const TreeViewMirror&) = delete;
    TreeViewMirror& operator=(const TreeViewMirror&) = delete;

    [[nodiscard]] HWND Handle() const { return tree_; }

    // The tree's notifications (WM_NOTIFY from Handle()). Answers true with `result` set when the
    // notification was taken care of here.
    bool HandleNotify(const NMHDR& header, LRESULT& result);

    // The node under a point of the tree's client area; kNoNode over empty space.
    [[nodiscard]] NodeId NodeAt(POINT client) const;
    // The node's item; null while the node's parent has not opened (see Reveal).
    [[nodiscard]] HTREEITEM ItemOf(NodeId node) const;
    // Puts the node into the control, with every node above it, without expanding anything.
    void Reveal(NodeId node);
    [[nodiscard]] NodeId NodeOf(HTREEITEM item) const;
    // Draws a node's row again, its background included; kNoNode draws every row again.
    void RepaintRow(NodeId node);

    // Decides a label the user has edited: true keeps the new text (the model takes it).
    // Without a decider every edit is turned back.
    std::function<bool(NodeId node, const std::string& text)> afterLabelEdit;

    // TreeObserver
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCleared() override;
    void OnAdded(NodeId node) override;
    void OnRemoved(NodeId node, const std::vector<NodeId>& branch) override;
    void OnTextChanged(NodeId node) override;
    void OnImageChanged(NodeId node) override;
    void OnExpandedChanged(NodeId node) override;
    void OnSelectionChanged() override;
    void OnDropHighlightChanged() override;
    void OnEnsureVisible(NodeId node) override;
    void OnImageListAttached(bool attached) override;

private:
    // Runs a change of the control whose notifications must not flow back into the model.
    template <class Change>
    void Applying(Change&& change);
    [[nodiscard]] NodeId NodeOfNotified(const TVITEMW& item) const;
    void Insert(NodeId node);
    void InsertWaiting();
    // Puts the children of a node in the control into it, once; those the model has expanded are
    // added to `expanded`, whose state is still to be applied.
    void Open(NodeId node, std::vector<NodeId>& expanded);
    [[nodiscard]] bool Opened(NodeId node) const { return node < opened_.size() && opened_[node]; }
    // Whether a child of `parent` belongs in the control now (kNoNode: the top level).
    [[nodiscard]] bool ChildrenShown(NodeId parent) const { return parent == kNoNode || Opened(parent); }
    // The node's button: shown while it has children in the model.
    void SetChildrenFlag(NodeId node);
    void ApplyExpanded(NodeId node);
    [[nodiscard]] bool ShownExpanded(NodeId node) const;
    void SetShownExpanded(NodeId node, bool expanded);
    void ApplySelection();
    void PrefetchTopLevel();
    void Remember(NodeId node, HTREEITEM item);

    TreeModel& model_;
    ImageListMirror& images_;
    HWND tree_ = nullptr;
    std::vector<HTREEITEM> items_;       // by NodeId
    std::vector<char> shownExpanded_;    // by NodeId: what the control shows
    std::vector<char> opened_;           // by NodeId: its children are in the control
    std::vector<NodeId> parentOf_;       // by NodeId: the parent it was added under
    bool batching_ = false;
    std::vector<char> insertWaiting_;    // by NodeId: added during a batch, not in the control yet
    std::vector<NodeId> waitingList_;    // the same nodes, in the order they were added
    int insertsWaiting_ = 0;
    std::vector<NodeId> expandLater_;
    std::vector<char> expandQueued_;  // by NodeId
    NodeId visibleLater_ = kNoNode;
    bool selectLater_ = false;
    int applying_ = 0;
    HTREEITEM markedDropTarget_ = nullptr;  // marked by hand, see OnDropHighlightChanged
    bool labelEditOpen_ = false;
};

}  // namespace win
