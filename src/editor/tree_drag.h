#pragma once
// Rearranging entries by dragging their nodes in the menu tree, and the state that a drag from
// another program shares with it: the drop highlight, the edge scrolling and the drag timer
// `tmrDrag`, which opens a hovered node and scrolls the tree near its edges.
//
// The tree control on the screen tells this class where the pointer is (the node under it, and
// its height in twips from the tree's top edge); what the class needs back from the screen is
// behind TreeDragSurface.

#include <string>
#include <string_view>

#include "editor/menu_views.h"
#include "editor/tree_model.h"
#include "model/prompts.h"

// The edge zones of the tree, in twips: a drag this close to the top edge scrolls up, this close
// to the bottom edge scrolls down, one line per tick.
inline constexpr int kScrollUpZoneTwips = 300;
inline constexpr int kScrollDownZoneTwips = 500;
inline constexpr int kDragTimerIntervalMs = 100;
// The ticks a highlighted node is hovered before it opens.
inline constexpr int kHoverTicksBeforeExpand = 10;

// -1 (up), 1 (down) or 0, for a pointer `yTwips` below the top of a tree `heightTwips` high.
[[nodiscard]] int EdgeScrollDirection(int yTwips, int heightTwips);

class TreeDragSurface {
public:
    virtual ~TreeDragSurface() = default;
    // Starts or stops `tmrDrag`; called only when its state changes.
    virtual void SetDragTimer(bool enabled) = 0;
    // Scrolls the tree one line: -1 up, 1 down.
    virtual void ScrollTreeLine(int direction) = 0;
};

// Moves the entry with `key`, with everything under it, to the end of the children of the entry
// (or root) with `newParentKey`: the branch's nodes are made anew there in their old order, each
// one expanded, and the moved node ends selected and in view; in the collection the branch's
// entries move to the end of the order, the moved entry first and each entry before its own
// children. The old nodes are left in place, keyless, for the caller to remove. Nothing happens
// (false) when the two keys are equal, either node is missing, or the new parent lies inside the
// branch, which the move would cut off from the tree.
bool MoveEntryBranch(MenuViews& views, std::string_view key, std::string_view newParentKey);

class TreeDrag {
public:
    TreeDrag(MenuViews& views, TreeDragSurface& surface, Prompts& prompts)
        : views_(views), surface_(surface), prompts_(prompts) {}
    TreeDrag(const TreeDrag&) = delete;
    TreeDrag& operator=(const TreeDrag&) = delete;

    // `tvMenu_MouseDown`, any button: `node` is the node under the pointer, kNoNode for none.
    void MouseDown(NodeId node);
    // A drag of the pressed node begins (the pointer moved with the left button held). Answers
    // false, and no drag begins, when the press was on no node.
    bool BeginDrag();
    [[nodiscard]] bool Dragging() const { return dragging_; }
    // `tvMenu_DragOver`: `hit` is the node under the pointer (kNoNode over empty space), `yTwips`
    // the pointer's height below the tree's top edge, `heightTwips` the tree's height.
    void DragOver(NodeId hit, int yTwips, int heightTwips);
    // `tvMenu_DragDrop`: the drop highlight decides where the dragged entry goes.
    void DragDrop();
    // The pointer went off the tree while the button is still held: no node is the drop target and
    // nothing scrolls until it comes back.
    void PointerLeft();
    // A drag that ends anywhere but in a drop on the tree (the button released elsewhere, Esc, the
    // pointer taken by another window) ends the drag state: no dragged node, no highlight, no
    // scrolling, the timer stopped.
    void EndedElsewhere();
    // A tick of `tmrDrag`.
    void Tick();

    // For a drag from another program: `ExternalDrag`, and its highlight and scrolling.
    void SetExternalDrag(bool external) { externalDrag_ = external; }
    [[nodiscard]] bool ExternalDrag() const { return externalDrag_; }
    // The node under the pointer (or the root over empty space) becomes the drop highlight, and
    // the edge-scroll rule sets the direction.
    void HighlightForOutsideDrop(NodeId hit, int yTwips, int heightTwips);
    // A drag from another program ended without a drop, or left the tree.
    void EndExternalDrag();
    void EnableTimer();
    void StopScrolling() { scrollDirection_ = 0; }

    // The dragged node; kNoNode when none, or when the node it was has gone (a document opened
    // meanwhile).
    [[nodiscard]] NodeId DragNode() const;
    [[nodiscard]] int ScrollDirection() const { return scrollDirection_; }
    [[nodiscard]] int DragHoverTicks() const { return hoverTicks_; }
    [[nodiscard]] bool TimerEnabled() const { return timerEnabled_; }

private:
    void SetDragNode(NodeId node);
    void DisableTimer();
    [[nodiscard]] NodeId TargetFor(NodeId hit) const;
    void MoveDraggedTo(NodeId dragged, NodeId target);

    MenuViews& views_;
    TreeDragSurface& surface_;
    Prompts& prompts_;
    // `DragNode`: the node, and the key it had when pressed, so that a node of another document
    // that took the same id is never taken for it.
    NodeId dragNode_ = kNoNode;
    std::string dragKey_;
    // A drag of the tree's own begun and not yet ended: the timer runs for it only meanwhile, so
    // that a node that was merely clicked does not keep it ticking.
    bool dragging_ = false;
    bool externalDrag_ = false;  // `ExternalDrag`
    int scrollDirection_ = 0;    // `ScrollDirection`
    int hoverTicks_ = 0;         // `DragHoverTicks`
    bool timerEnabled_ = false;  // `tmrDrag`
};
