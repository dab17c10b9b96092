/*
 * Holds the menu tree as slots in `nodes_` indexed by NodeId, each linked to its parent, its
 * previous and next siblings and its first and last child, with `byKey_` finding nodes by
 * non-empty key and `positions_` mapping positions to slots. The selection and drop highlight live
 * here too, and removal and collapsing keep them on live, reachable nodes. Each change updates the
 * model first and then tells the observer, if one is set, so that it reads a consistent tree.
 * BeginUpdate and EndUpdate nest, and only the outermost pair reaches the observer.
 */
#include "editor/tree_model.h"

#include <utility>

NodeId TreeModel::Add(NodeId relative, std::string key, std::string text, std::string image) {
    // Fails with kNoNode, adding nothing, for a missing parent or a key already taken; empty keys
    // may repeat because they are never indexed.
    if (relative != kNoNode && !Exists(relative)) return kNoNode;
    if (!key.empty() && byKey_.contains(key)) return kNoNode;

    // The slot id comes from `positions_`, so a node's slot and its position entry share one
    // number; `nodes_` grows to reach it.
    const NodeId id = positions_.Append();
    if (id >= nodes_.size()) nodes_.resize(static_cast<std::size_t>(id) + 1);
    TreeNode& node = nodes_[id];
    node = TreeNode{};
    node.key = std::move(key);
    node.text = std::move(text);
    node.image = std::move(image);
    node.parent = relative;
    node.alive = true;

    // References to whichever child list the node joins, the top level or the parent's, so that
    // one piece of code appends to both.
    NodeId& first = relative == kNoNode ? firstTop_ : nodes_[relative].firstChild;
    NodeId& last = relative == kNoNode ? lastTop_ : nodes_[relative].lastChild;
    node.previous = last;
    if (last != kNoNode) nodes_[last].next = id;
    else first = id;
    last = id;
    if (relative != kNoNode) ++nodes_[relative].childCount;

    if (!node.key.empty()) byKey_.emplace(node.key, id);
    if (observer_) observer_->OnAdded(id);
    return id;
}

void TreeModel::Reserve(std::size_t nodes) {
    nodes_.reserve(nodes);
    byKey_.reserve(nodes);
}

void TreeModel::CollectBranch(NodeId node, std::vector<NodeId>& branch) const {
    // Without recursion: a menu file may nest entries arbitrarily deep.
    branch.push_back(node);
    // `branch` serves as its own queue: `i` starts at the node just pushed and the bound is read
    // again as children are appended, so the node comes first, followed by its descendants level
    // by level.
    for (std::size_t i = branch.size() - 1; i < branch.size(); ++i) {
        for (NodeId child = nodes_[branch[i]].firstChild; child != kNoNode; child = nodes_[child].next)
            branch.push_back(child);
    }
}

void TreeModel::Remove(NodeId node) {
    TreeNode* removed = Live(node);
    if (!removed) return;

    std::vector<NodeId> branch;
    CollectBranch(node, branch);

    // Where the selection goes when it leaves with the branch: the next sibling, else the
    // previous one, else the parent; this is also what the control does.
    const NodeId after = removed->next != kNoNode ? removed->next
                         : removed->previous != kNoNode ? removed->previous
                                                        : removed->parent;
    // Both tests climb parent links, so they must run before the branch's slots are reset.
    const bool selectionLeaves = selected_ != kNoNode && IsInBranch(selected_, node);
    const bool highlightLeaves = dropHighlight_ != kNoNode && IsInBranch(dropHighlight_, node);

    // Only the branch's top node is unlinked from its siblings; its descendants go with it and
    // need no relinking.
    NodeId& first = removed->parent == kNoNode ? firstTop_ : nodes_[removed->parent].firstChild;
    NodeId& last = removed->parent == kNoNode ? lastTop_ : nodes_[removed->parent].lastChild;
    if (removed->previous != kNoNode) nodes_[removed->previous].next = removed->next;
    else first = removed->next;
    if (removed->next != kNoNode) nodes_[removed->next].previous = removed->previous;
    else last = removed->previous;
    if (removed->parent != kNoNode) --nodes_[removed->parent].childCount;

    for (NodeId id : branch) {
        TreeNode& gone = nodes_[id];
        if (!gone.key.empty()) byKey_.erase(gone.key);
        positions_.Remove(id);
        gone = TreeNode{};  // releases the texts; alive is false
    }

    // For example, removing the selected middle child of three selects the third; removing an only
    // child selects its parent, or nothing at the top level.
    if (selectionLeaves) selected_ = after;
    if (highlightLeaves) dropHighlight_ = kNoNode;
    if (observer_) {
        observer_->OnRemoved(node, branch);
        if (selectionLeaves) observer_->OnSelectionChanged();
        if (highlightLeaves) observer_->OnDropHighlightChanged();
    }
}

bool TreeModel::RemoveAt(int position) {
    const NodeId node = At(position);
    if (node == kNoNode) return false;
    Remove(node);
    return true;
}

// The observer gets a single OnCleared rather than OnRemoved for each node.
void TreeModel::Clear() {
    nodes_.clear();
    positions_.Clear();
    byKey_.clear();
    firstTop_ = lastTop_ = selected_ = dropHighlight_ = kNoNode;
    if (observer_) observer_->OnCleared();
}

NodeId TreeModel::Find(std::string_view key) const {
    // Empty keys never enter `byKey_`, so they never find a node.
    if (key.empty()) return kNoNode;
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? kNoNode : found->second;
}

NodeId TreeModel::At(int position) const {
    const auto slot = positions_.SlotAt(position);
    return slot == PositionIndex::kNoSlot ? kNoNode : slot;
}

// A missing node answers 0.
int TreeModel::Position(NodeId node) const { return Exists(node) ? positions_.PositionOf(node) : 0; }

std::vector<NodeId> TreeModel::Children(NodeId node) const {
    std::vector<NodeId> children;
    if (!Exists(node)) return children;
    children.reserve(static_cast<std::size_t>(nodes_[node].childCount));
    for (NodeId child = nodes_[node].firstChild; child != kNoNode; child = nodes_[child].next) children.push_back(child);
    return children;
}

std::vector<NodeId> TreeModel::TopLevel() const {
    std::vector<NodeId> top;
    for (NodeId node = firstTop_; node != kNoNode; node = nodes_[node].next) top.push_back(node);
    return top;
}

std::vector<NodeId> TreeModel::InCreationOrder() const {
    std::vector<NodeId> order;
    order.reserve(static_cast<std::size_t>(Count()));
    // Ascending slot id, skipping freed slots.
    for (NodeId id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].alive) order.push_back(id);
    return order;
}

bool TreeModel::IsVisible(NodeId node) const {
    if (!Exists(node)) return false;
    // A top-level node is always visible; any collapsed ancestor hides the node.
    for (NodeId above = nodes_[node].parent; above != kNoNode; above = nodes_[above].parent)
        if (!nodes_[above].expanded) return false;
    return true;
}

bool TreeModel::IsInBranch(NodeId node, NodeId branch) const {
    if (!Exists(node) || !Exists(branch)) return false;
    // A node counts as inside its own branch.
    for (NodeId at = node; at != kNoNode; at = nodes_[at].parent)
        if (at == branch) return true;
    return false;
}

bool TreeModel::SetKey(NodeId node, std::string key) {
    TreeNode* target = Live(node);
    if (!target) return false;
    // An unchanged key succeeds without touching the index; another node's key fails and the old
    // key stays. No observer is told.
    if (target->key == key) return true;
    if (!key.empty() && byKey_.contains(key)) return false;
    if (!target->key.empty()) byKey_.erase(target->key);
    target->key = std::move(key);
    if (!target->key.empty()) byKey_.emplace(target->key, node);
    return true;
}

void TreeModel::SetText(NodeId node, std::string text) {
    TreeNode* target = Live(node);
    if (!target || target->text == text) return;
    target->text = std::move(text);
    if (observer_) observer_->OnTextChanged(node);
}

void TreeModel::SetImage(NodeId node, std::string image) {
    TreeNode* target = Live(node);
    if (!target) return;
    target->image = std::move(image);
    // Told even when the key stays: the picture under that key may be a new one.
    if (observer_) observer_->OnImageChanged(node);
}

void TreeModel::SetExpanded(NodeId node, bool expanded) {
    TreeNode* target = Live(node);
    if (!target || target->expanded == expanded) return;
    target->expanded = expanded;
    // Collapsing hides the branch, so a selection inside it moves to the collapsed node: with C
    // under B under A and C selected, collapsing A selects A.
    const bool selectionMoves = !expanded && selected_ != kNoNode && selected_ != node && IsInBranch(selected_, node);
    if (selectionMoves) selected_ = node;
    if (observer_) {
        observer_->OnExpandedChanged(node);
        if (selectionMoves) observer_->OnSelectionChanged();
    }
}

void TreeModel::RevealAbove(NodeId node) {
    // No existence check, so callers check first; each ancestor, innermost first, is expanded
    // through SetExpanded and reported on its own.
    for (NodeId above = nodes_[node].parent; above != kNoNode; above = nodes_[above].parent) SetExpanded(above, true);
}

void TreeModel::EnsureVisible(NodeId node) {
    if (!Exists(node)) return;
    RevealAbove(node);
    if (observer_) observer_->OnEnsureVisible(node);
}

void TreeModel::Select(NodeId node) {
    // kNoNode clears the selection; a live node has its ancestors opened even when it is already
    // selected.
    if (node != kNoNode && !Exists(node)) return;
    if (node != kNoNode) RevealAbove(node);
    if (selected_ == node) return;
    selected_ = node;
    if (observer_) observer_->OnSelectionChanged();
}

void TreeModel::SetDropHighlight(NodeId node) {
    if (node != kNoNode && !Exists(node)) return;
    if (dropHighlight_ == node) return;
    dropHighlight_ = node;
    if (observer_) observer_->OnDropHighlightChanged();
}

void TreeModel::AttachImageList(bool attached) {
    imageListAttached_ = attached;
    if (observer_) observer_->OnImageListAttached(attached);
}

void TreeModel::BeginUpdate() {
    // Depth counting: only the step from 0 to 1 reaches the observer.
    if (updateDepth_++ == 0 && observer_) observer_->OnBeginUpdate();
}

void TreeModel::EndUpdate() {
    // An EndUpdate with no open BeginUpdate is ignored rather than letting the depth go negative.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && observer_) observer_->OnEndUpdate();
}
