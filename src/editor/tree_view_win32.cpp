#include "editor/tree_view_win32.h"

#include "win/errors.h"
#include "win/text.h"

namespace win {

TreeViewMirror::TreeViewMirror(TreeModel& model, ImageListMirror& images, HWND parent, int controlId)
    : model_(model), images_(images) {
    tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                            GetModuleHandleW(nullptr), nullptr);
    model_.SetObserver(this);
    OnImageListAttached(model_.ImageListAttached());
    for (NodeId node : model_.InCreationOrder()) OnAdded(node);
    for (NodeId node : model_.InCreationOrder()) ApplyExpanded(node);
    ApplySelection();
}

TreeViewMirror::~TreeViewMirror() { model_.SetObserver(nullptr); }

template <class Change>
void TreeViewMirror::Applying(Change&& change) {
    ++applying_;
    change();
    --applying_;
}

HTREEITEM TreeViewMirror::ItemOf(NodeId node) const { return node < items_.size() ? items_[node] : nullptr; }

NodeId TreeViewMirror::NodeOf(HTREEITEM item) const {
    if (!item) return kNoNode;
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(tree_, &data)) return kNoNode;
    const auto node = static_cast<NodeId>(data.lParam);
    return ItemOf(node) == item ? node : kNoNode;
}

// A notification carries the item's node in lParam; checked against the handle, so that an item
// that is going away is never taken for a living node.
NodeId TreeViewMirror::NodeOfNotified(const TVITEMW& item) const {
    if (!item.hItem) return kNoNode;
    const auto node = static_cast<NodeId>(item.lParam);
    return ItemOf(node) == item.hItem ? node : NodeOf(item.hItem);
}

NodeId TreeViewMirror::NodeAt(POINT client) const {
    TVHITTESTINFO hit{};
    hit.pt = client;
    const HTREEITEM item = TreeView_HitTest(tree_, &hit);
    if (!item || !(hit.flags & TVHT_ONITEM)) return kNoNode;
    return NodeOf(item);
}

void TreeViewMirror::Remember(NodeId node, HTREEITEM item) {
    if (node >= items_.size()) items_.resize(static_cast<std::size_t>(node) + 1, nullptr);
    items_[node] = item;
}

// While a whole tree is built, redrawing is off and expanding, scrolling and selecting wait for
// the end: done node by node they cost the control a walk over its visible rows each time.
void TreeViewMirror::OnBeginUpdate() {
    batching_ = true;
    SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
}

void TreeViewMirror::OnEndUpdate() {
    batching_ = false;
    if (insertsWaiting_ > 0) InsertWaiting();
    for (NodeId node : expandLater_) {
        if (node < expandQueued_.size()) expandQueued_[node] = 0;
        ApplyExpanded(node);
    }
    expandLater_.clear();
    if (selectLater_) ApplySelection();
    selectLater_ = false;
    if (visibleLater_ != kNoNode && model_.IsVisible(visibleLater_)) {
        Reveal(visibleLater_);
        if (const HTREEITEM item = ItemOf(visibleLater_)) Applying([&] { TreeView_EnsureVisible(tree_, item); });
    }
    visibleLater_ = kNoNode;
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_, nullptr, TRUE);
    PrefetchTopLevel();
}

// After a build the top level is what the tree lists and what the launcher menu shows first: its
// pictures go to the workers at once, in the order of the rows, and are made while the window is
// shown; the rows the user scrolls to come first from then on.
void TreeViewMirror::PrefetchTopLevel() {
    std::vector<std::string_view> keys;
    for (NodeId top : model_.TopLevel()) {
        if (!model_.Node(top).expanded) continue;
        for (NodeId child = model_.Node(top).firstChild; child != kNoNode; child = model_.Node(child).next)
            keys.push_back(model_.Node(child).image);
    }
    images_.Prefetch(keys);
    images_.StartQueued();
}

void TreeViewMirror::OnCleared() {
    Applying([&] { TreeView_DeleteAllItems(tree_); });
    markedDropTarget_ = nullptr;
    items_.clear();
    shownExpanded_.clear();
    opened_.clear();
    parentOf_.clear();
    insertWaiting_.clear();
    waitingList_.clear();
    insertsWaiting_ = 0;
    expandLater_.clear();
    expandQueued_.clear();
    visibleLater_ = kNoNode;
}

void TreeViewMirror::OnAdded(NodeId node) {
    const NodeId parent = model_.Node(node).parent;
    if (node >= parentOf_.size()) parentOf_.resize(static_cast<std::size_t>(node) + 1, kNoNode);
    parentOf_[node] = parent;
    if (batching_) {
        if (node >= insertWaiting_.size()) insertWaiting_.resize(static_cast<std::size_t>(node) + 1, 0);
        insertWaiting_[node] = 1;
        waitingList_.push_back(node);
        ++insertsWaiting_;
        return;
    }
    if (ChildrenShown(parent)) {
        Insert(node);
        // The control keeps a parent's button as it was last told (no children, when it was put in
        // empty or its last child went): its first child brings the button back.
        if (parent != kNoNode && model_.Node(parent).childCount == 1) SetChildrenFlag(parent);
    } else {
        SetChildrenFlag(parent);
    }
    // A parent that was expanded while it had no children opens with its first one.
    if (parent != kNoNode) ApplyExpanded(parent);
}

void TreeViewMirror::Insert(NodeId node) {
    const TreeNode& data = model_.Node(node);
    const HTREEITEM parent = data.parent == kNoNode ? TVI_ROOT : ItemOf(data.parent);
    if (!parent || ItemOf(node)) return;
    const std::wstring text = Widen(data.text);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = data.childCount > 0 ? 1 : 0;
    insert.item.lParam = static_cast<LPARAM>(node);
    HTREEITEM item = nullptr;
    Applying([&] { item = TreeView_InsertItem(tree_, &insert); });
    Remember(node, item);
}

void TreeViewMirror::SetChildrenFlag(NodeId node) {
    const HTREEITEM item = ItemOf(node);
    if (!item || !model_.Exists(node)) return;
    TVITEMW data{};
    data.mask = TVIF_CHILDREN | TVIF_HANDLE;
    data.hItem = item;
    data.cChildren = model_.Node(node).childCount > 0 ? 1 : 0;
    Applying([&] { TreeView_SetItem(tree_, &data); });
}

void TreeViewMirror::Open(NodeId node, std::vector<NodeId>& expanded) {
    if (!ItemOf(node) || Opened(node) || !model_.Exists(node)) return;
    if (node >= opened_.size()) opened_.resize(static_cast<std::size_t>(node) + 1, 0);
    opened_[node] = 1;
    for (NodeId child = model_.Node(node).firstChild; child != kNoNode; child = model_.Node(child).next) {
        Insert(child);
        if (model_.Node(child).expanded) expanded.push_back(child);
    }
}

// Without recursion: a menu may nest entries arbitrarily deep.
void TreeViewMirror::Reveal(NodeId node) {
    if (node == kNoNode || ItemOf(node) || !model_.Exists(node)) return;
    std::vector<NodeId> above;
    for (NodeId at = model_.Node(node).parent; at != kNoNode && !Opened(at); at = model_.Node(at).parent)
        above.push_back(at);
    std::vector<NodeId> expanded;
    for (auto at = above.rbegin(); at != above.rend(); ++at) Open(*at, expanded);
    for (NodeId open : expanded) ApplyExpanded(open);
}

// Level by level, so that every parent is in the control before its children, and only through
// the nodes whose children are shown. The order also spares Wine's control, which looks each
// parent up among all its items by a linear search: the parents of a level stand early in that list.
void TreeViewMirror::InsertWaiting() {
    std::vector<NodeId> level = model_.TopLevel(), next;
    while (!level.empty() && insertsWaiting_ > 0) {
        next.clear();
        for (NodeId node : level) {
            if (node < insertWaiting_.size() && insertWaiting_[node]) {
                insertWaiting_[node] = 0;
                --insertsWaiting_;
                Insert(node);
            }
            if (!Opened(node)) continue;
            for (NodeId child = model_.Node(node).firstChild; child != kNoNode; child = model_.Node(child).next)
                next.push_back(child);
        }
        level.swap(next);
    }
    // The rest wait for their parents to open; a parent on the screen shows its button meanwhile,
    // set once however many children wait under it (the control takes each change to an item as
    // a change to the rows, which costs a parent of thousands of entries seconds).
    std::vector<char> flagged(items_.size(), 0);
    for (NodeId node : waitingList_) {
        if (node >= insertWaiting_.size() || !insertWaiting_[node] || !model_.Exists(node)) continue;
        insertWaiting_[node] = 0;
        const NodeId parent = model_.Node(node).parent;
        if (parent == kNoNode || parent >= flagged.size() || flagged[parent]) continue;
        flagged[parent] = 1;
        if (ItemOf(parent) && !Opened(parent)) SetChildrenFlag(parent);
    }
    insertWaiting_.clear();
    waitingList_.clear();
    insertsWaiting_ = 0;
}

void TreeViewMirror::OnRemoved(NodeId node, const std::vector<NodeId>& branch) {
    const HTREEITEM item = ItemOf(node);
    const NodeId parent = node < parentOf_.size() ? parentOf_[node] : kNoNode;
    for (NodeId gone : branch) {
        if (gone < insertWaiting_.size() && insertWaiting_[gone]) {
            insertWaiting_[gone] = 0;
            --insertsWaiting_;
        }
        if (gone < shownExpanded_.size()) shownExpanded_[gone] = 0;
        if (gone < opened_.size()) opened_[gone] = 0;
        if (gone >= items_.size()) continue;
        if (items_[gone] == markedDropTarget_) markedDropTarget_ = nullptr;
        items_[gone] = nullptr;
    }
    if (item) Applying([&] { TreeView_DeleteItem(tree_, item); });
    // The parent's button goes with its last child.
    if (parent != kNoNode) SetChildrenFlag(parent);
    if (!batching_) ApplySelection();
}

void TreeViewMirror::OnTextChanged(NodeId node) {
    const HTREEITEM item = ItemOf(node);
    if (!item) return;
    const std::wstring text = Widen(model_.Node(node).text);
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = const_cast<wchar_t*>(text.c_str());
    Applying([&] { TreeView_SetItem(tree_, &data); });
}

void TreeViewMirror::OnImageChanged(NodeId node) {
    if (ItemOf(node) && !batching_) RepaintRow(node);
}

// With its background: the control draws a picture over what the row showed before, so a picture
// with soft edges drawn again without it would blend into itself and darken at every repaint.
void TreeViewMirror::RepaintRow(NodeId node) {
    if (node == kNoNode) {
        InvalidateRect(tree_, nullptr, TRUE);
        return;
    }
    const HTREEITEM item = ItemOf(node);
    RECT row;
    if (item && TreeView_GetItemRect(tree_, item, &row, FALSE)) InvalidateRect(tree_, &row, TRUE);
}

void TreeViewMirror::OnExpandedChanged(NodeId node) {
    if (!batching_) {
        ApplyExpanded(node);
        return;
    }
    if (node >= expandQueued_.size()) expandQueued_.resize(static_cast<std::size_t>(node) + 1, 0);
    if (expandQueued_[node]) return;
    expandQueued_[node] = 1;
    expandLater_.push_back(node);
}

// What the control shows is kept here rather than asked of it: Wine's control validates every item
// handle it is given by a linear search, so asking for each node of a large tree would cost the
// square of its size. A node that expands opens first, and so do those of its children that are
// expanded in the model (without recursion: a menu may nest entries arbitrarily deep).
void TreeViewMirror::ApplyExpanded(NodeId node) {
    std::vector<NodeId> pending{node};
    while (!pending.empty()) {
        const NodeId at = pending.back();
        pending.pop_back();
        const HTREEITEM item = ItemOf(at);
        if (!item || !model_.Exists(at)) continue;
        const bool wanted = model_.Node(at).expanded;
        if (wanted) Open(at, pending);
        if (wanted == ShownExpanded(at)) continue;
        // The control refuses to expand a node without children; it opens when its first child comes.
        BOOL done = FALSE;
        Applying([&] { done = TreeView_Expand(tree_, item, wanted ? TVE_EXPAND : TVE_COLLAPSE); });
        if (done) SetShownExpanded(at, wanted);
    }
}

bool TreeViewMirror::ShownExpanded(NodeId node) const { return node < shownExpanded_.size() && shownExpanded_[node]; }

void TreeViewMirror::SetShownExpanded(NodeId node, bool expanded) {
    if (node >= shownExpanded_.size()) shownExpanded_.resize(static_cast<std::size_t>(node) + 1, 0);
    shownExpanded_[node] = expanded ? 1 : 0;
}

void TreeViewMirror::OnSelectionChanged() {
    if (batching_) selectLater_ = true;
    else ApplySelection();
}

void TreeViewMirror::ApplySelection() {
    Reveal(model_.Selected());
    const HTREEITEM wanted = ItemOf(model_.Selected());
    if (TreeView_GetSelection(tree_) != wanted) Applying([&] { TreeView_SelectItem(tree_, wanted); });
}

void TreeViewMirror::OnDropHighlightChanged() {
    Reveal(model_.DropHighlight());
    const HTREEITEM wanted = ItemOf(model_.DropHighlight());
    if (markedDropTarget_ && markedDropTarget_ != wanted)
        TreeView_SetItemState(tree_, markedDropTarget_, 0, TVIS_DROPHILITED);
    markedDropTarget_ = nullptr;
    Applying([&] { TreeView_SelectDropTarget(tree_, wanted); });
    // Wine's control takes no drop target that is also the selected item; the mark is then set
    // on the item itself, which is what the control draws from.
    if (wanted && TreeView_GetDropHilight(tree_) != wanted) {
        TreeView_SetItemState(tree_, wanted, TVIS_DROPHILITED, TVIS_DROPHILITED);
        markedDropTarget_ = wanted;
    }
}

void TreeViewMirror::OnEnsureVisible(NodeId node) {
    if (batching_) {
        visibleLater_ = node;
        return;
    }
    Reveal(node);
    if (const HTREEITEM item = ItemOf(node)) Applying([&] { TreeView_EnsureVisible(tree_, item); });
}

void TreeViewMirror::OnImageListAttached(bool attached) {
    TreeView_SetImageList(tree_, attached ? images_.Handle() : nullptr, TVSIL_NORMAL);
}

bool TreeViewMirror::HandleNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != tree_) return false;
    switch (header.code) {
        case TVN_GETDISPINFOW: {
            auto& info = const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header));
            if (info.item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
                const auto node = static_cast<NodeId>(info.item.lParam);
                const int index = model_.Exists(node) ? images_.IndexForDisplay(model_.Node(node).image) : I_IMAGENONE;
                info.item.iImage = index;
                info.item.iSelectedImage = index;
            }
            result = 0;
            return true;
        }
        case TVN_ITEMEXPANDINGW: {
            // Whoever expands a node (the user, or the control itself on the way to an item), its
            // children go into the control first.
            const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
            if (change.action & TVE_EXPAND) {
                std::vector<NodeId> expanded;
                Open(NodeOfNotified(change.itemNew), expanded);
                for (NodeId open : expanded) ApplyExpanded(open);
            }
            result = FALSE;  // it may expand
            return true;
        }
        case TVN_ITEMEXPANDEDW: {
            if (applying_) return false;
            const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
            const NodeId node = NodeOfNotified(change.itemNew);
            if (node != kNoNode) {
                const bool expanded = (change.itemNew.state & TVIS_EXPANDED) != 0;
                SetShownExpanded(node, expanded);
                model_.SetExpanded(node, expanded);
            }
            result = 0;
            return true;
        }
        case TVN_SELCHANGEDW: {
            if (applying_) return false;
            const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
            model_.Select(NodeOfNotified(change.itemNew));
            result = 0;
            return true;
        }
        case TVN_BEGINLABELEDITW:
            labelEditOpen_ = true;
            result = FALSE;  // the edit may begin
            return true;
        case TVN_ENDLABELEDITW: {
            // Wine's control can end one edit twice (once more when the edit box loses the focus
            // as it is destroyed): the edit is decided once.
            if (!labelEditOpen_) {
                result = FALSE;
                return true;
            }
            labelEditOpen_ = false;
            const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
            const NodeId node = NodeOfNotified(edit.item);
            bool keep = false;
            if (edit.item.pszText && node != kNoNode && afterLabelEdit) {
                const std::string text = Narrow(edit.item.pszText);
                keep = afterLabelEdit(node, text);
                if (keep) {
                    // The control shows the new text once this answer is given.
                    Applying([&] { model_.SetText(node, text); });
                }
            }
            result = keep ? TRUE : FALSE;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace win
