#include "editor/tree_drag.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "model/menu_items.h"

int EdgeScrollDirection(int yTwips, int heightTwips) {
    if (yTwips > 0 && yTwips < kScrollUpZoneTwips) return -1;
    if (yTwips > heightTwips - kScrollDownZoneTwips && yTwips < heightTwips) return 1;
    return 0;
}

namespace {

// Makes one node of the branch anew, as the last child of `newParent`: the old node gives up its
// key to it and keeps its place (and its children) until the whole branch is rebuilt. The
// entry follows with its new parent and moves to the end of the collection's order.
NodeId RebuildNode(TreeModel& tree, NodeId old, NodeId newParent) {
    // Copied first: adding a node may move the node storage.
    std::string key = tree.Node(old).key;
    std::string text = tree.Node(old).text;
    std::string image = tree.Node(old).image;
    tree.SetKey(old, "");
    const NodeId made = tree.Add(newParent, key, std::move(text), std::move(image));
    if (made == kNoNode) {
        tree.SetKey(old, std::move(key));  // cannot happen: the key was just freed
        return kNoNode;
    }
    tree.SetExpanded(made, true);
    if (!key.empty() && gMenuItems) {
        // A node without an entry is rebuilt all the same; it has nothing to store.
        if (const MenuItemPtr entry = gMenuItems->MenuItem(key)) {
            entry->Parant_Menu = tree.Node(newParent).key;
            gMenuItems->UpdateMenu(entry);
        }
    }
    return made;
}

}  // namespace

bool MoveEntryBranch(MenuViews& views, std::string_view key, std::string_view newParentKey) {
    if (newParentKey == key) return false;
    TreeModel& tree = views.Tree();
    const NodeId top = tree.Find(key);
    const NodeId parent = tree.Find(newParentKey);
    // A new parent inside the branch would be removed with the old nodes, and the branch with it.
    if (top == kNoNode || parent == kNoNode || tree.IsInBranch(parent, top)) return false;

    TreeUpdate batch(tree);
    const NodeId movedTop = RebuildNode(tree, top, parent);
    if (movedTop == kNoNode) return false;

    // Depth first, each node before its children and children in their order, without recursion
    // (a branch may be nested as deep as memory allows): one level of the walk per open node,
    // holding the next old child to rebuild and the new node it goes under. The old nodes do not
    // change shape meanwhile; only their keys go.
    struct Level {
        NodeId nextOld;
        NodeId newParent;
    };
    std::vector<Level> walk{{tree.Node(top).firstChild, movedTop}};
    while (!walk.empty()) {
        const Level level = walk.back();
        if (level.nextOld == kNoNode) {
            walk.pop_back();
            continue;
        }
        walk.back().nextOld = tree.Node(level.nextOld).next;
        const NodeId made = RebuildNode(tree, level.nextOld, level.newParent);
        if (made != kNoNode) walk.push_back({tree.Node(level.nextOld).firstChild, made});
    }

    tree.Select(movedTop);
    tree.EnsureVisible(movedTop);
    return true;
}

NodeId TreeDrag::DragNode() const {
    const TreeModel& tree = views_.Tree();
    if (dragNode_ == kNoNode || !tree.Exists(dragNode_) || tree.Node(dragNode_).key != dragKey_) return kNoNode;
    return dragNode_;
}

void TreeDrag::SetDragNode(NodeId node) {
    dragNode_ = node;
    dragKey_ = node == kNoNode ? std::string() : views_.Tree().Node(node).key;
}

void TreeDrag::MouseDown(NodeId node) {
    TreeModel& tree = views_.Tree();
    SetDragNode(tree.Exists(node) ? node : kNoNode);
    tree.SetDropHighlight(kNoNode);
    if (dragNode_ == kNoNode) views_.RefreshMenu(true);
}

bool TreeDrag::BeginDrag() {
    dragging_ = DragNode() != kNoNode;
    return dragging_;
}

NodeId TreeDrag::TargetFor(NodeId hit) const {
    const TreeModel& tree = views_.Tree();
    return tree.Exists(hit) ? hit : tree.At(1);
}

void TreeDrag::DragOver(NodeId hit, int yTwips, int heightTwips) {
    TreeModel& tree = views_.Tree();
    const NodeId dragged = DragNode();
    if (dragged != kNoNode) EnableTimer();
    const NodeId target = TargetFor(hit);
    if (target == kNoNode) return;
    // No entry goes into its own branch. Without a dragged node nothing below the root is a target.
    const NodeId above = tree.Node(target).parent;
    if (above != kNoNode && (dragged == kNoNode || tree.IsInBranch(above, dragged))) {
        tree.SetDropHighlight(kNoNode);
        return;
    }
    tree.SetDropHighlight(target);
    scrollDirection_ = EdgeScrollDirection(yTwips, heightTwips);
}

void TreeDrag::DragDrop() {
    dragging_ = false;
    TreeModel& tree = views_.Tree();
    const NodeId target = tree.DropHighlight();
    const NodeId dragged = DragNode();
    if (target == kNoNode || dragged == kNoNode) return;
    try {
        if (dragged != target) MoveDraggedTo(dragged, target);
    } catch (const std::exception& failure) {
        prompts_.Inform(failure.what(), kApplicationTitle);
        return;
    }
    tree.SetDropHighlight(kNoNode);
    SetDragNode(kNoNode);
}

void TreeDrag::MoveDraggedTo(NodeId dragged, NodeId target) {
    TreeModel& tree = views_.Tree();
    const std::string key = tree.Node(dragged).key;
    const std::string targetKey = tree.Node(target).key;
    TreeUpdate batch(tree);
    // A node that cannot be moved (one without key, or a target that vanished) stays where it is.
    if (!MoveEntryBranch(views_, key, targetKey)) return;
    tree.Remove(dragged);  // the old nodes, keyless now
    views_.RefreshMenu(true);
    views_.Document().IsDirty = true;
}

void TreeDrag::PointerLeft() {
    views_.Tree().SetDropHighlight(kNoNode);
    scrollDirection_ = 0;
}

void TreeDrag::EndedElsewhere() {
    dragging_ = false;
    SetDragNode(kNoNode);
    views_.Tree().SetDropHighlight(kNoNode);
    scrollDirection_ = 0;
    hoverTicks_ = 0;
    if (!externalDrag_) DisableTimer();
}

void TreeDrag::HighlightForOutsideDrop(NodeId hit, int yTwips, int heightTwips) {
    views_.Tree().SetDropHighlight(TargetFor(hit));
    scrollDirection_ = EdgeScrollDirection(yTwips, heightTwips);
}

void TreeDrag::EndExternalDrag() {
    externalDrag_ = false;
    views_.Tree().SetDropHighlight(kNoNode);
    scrollDirection_ = 0;
}

void TreeDrag::EnableTimer() {
    // Started once: starting it again would put its next tick off, and a drag moves all the time.
    if (timerEnabled_) return;
    timerEnabled_ = true;
    surface_.SetDragTimer(true);
}

void TreeDrag::DisableTimer() {
    if (!timerEnabled_) return;
    timerEnabled_ = false;
    surface_.SetDragTimer(false);
}

namespace {

std::string TickFailureText(int number, std::string_view description) {
    std::string text = "Error number " + std::to_string(number) + " occurred in ";
    text += kApplicationTitle;
    text += "\r\n\r\n";
    text += description;
    return text;
}

}  // namespace

void TreeDrag::Tick() {
    try {
        if (!(dragging_ && DragNode() != kNoNode) && !externalDrag_) {
            DisableTimer();
            hoverTicks_ = 0;
            return;
        }
        ++hoverTicks_;
        if (hoverTicks_ > kHoverTicksBeforeExpand) {
            TreeModel& tree = views_.Tree();
            const NodeId hovered = tree.DropHighlight();
            if (hovered == kNoNode) return;  // the count goes on until a node is highlighted again
            if (!tree.Node(hovered).expanded && tree.Node(hovered).childCount > 0) tree.SetExpanded(hovered, true);
            hoverTicks_ = 0;
        }
        if (scrollDirection_ == -1) {
            surface_.ScrollTreeLine(-1);
        } else if (scrollDirection_ != 0) {
            surface_.ScrollTreeLine(1);
        }
    } catch (const std::bad_alloc&) {
        prompts_.Inform(TickFailureText(7, "Out of memory"), kApplicationTitle);
    } catch (const std::exception& failure) {
        prompts_.Inform(TickFailureText(5, failure.what()), kApplicationTitle);
    }
}
