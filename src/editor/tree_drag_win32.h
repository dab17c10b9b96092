#pragma once
// The menu tree's drags on the screen: its own nodes dragged with the mouse (the pointer held by
// the tree, a drag picture under it, `tmrDrag` on the main window), and drags from other programs
// through the tree's drop target. What the drags do is decided by TreeDrag and OutsideDrop.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>

#include "editor/drop_rules.h"
#include "editor/tree_drag.h"
#include "editor/tree_view_win32.h"
#include "win/drop_target.h"

namespace win {

// The picture that follows the pointer: one of a list (the toolbar's "dragmove"), or, when the
// list lacks it, the dragged row as the tree draws it.
struct DragPicture {
    HIMAGELIST list = nullptr;
    int index = -1;
};

class TreeDragInput final : public TreeDragSurface {
public:
    // `timerId` names `tmrDrag` among the main window's timers; the window hands its ticks to Tick.
    // `pointerMoved` runs on every move of the pointer over the tree.
    TreeDragInput(HWND mainWindow, UINT_PTR timerId, TreeViewMirror& tree, DragPicture picture,
                  std::function<void()> pointerMoved);
    ~TreeDragInput() override;
    TreeDragInput(const TreeDragInput&) = delete;
    TreeDragInput& operator=(const TreeDragInput&) = delete;

    // Set once the logic is made (it needs this object as its surface).
    void SetLogic(TreeDrag& drag) { drag_ = &drag; }

    // TVN_BEGINDRAGW from the tree: the pointer moved with the left button held on a node.
    void BeginDrag(const NMTREEVIEWW& notice);
    [[nodiscard]] bool Dragging() const { return dragging_; }
    // A tick of `tmrDrag`.
    void Tick();

    // TreeDragSurface
    void SetDragTimer(bool enabled) override;
    void ScrollTreeLine(int direction) override;

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self) noexcept;
    // Answers true when the message was taken here.
    bool OnTreeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void MovedTo(POINT client);
    // Ends the drag: a drop on the tree, or an end anywhere else.
    void Finish(bool dropOnTree);
    void EndPicture();
    // Runs a change of the tree with the drag picture off the screen, so that none of it is left
    // behind in what the tree draws or scrolls.
    template <class Change>
    void WithPictureHidden(Change&& change);
    [[nodiscard]] POINT PicturePoint(POINT client) const;

    HWND main_;
    UINT_PTR timerId_;
    TreeViewMirror& tree_;
    DragPicture picture_;
    std::function<void()> pointerMoved_;
    TreeDrag* drag_ = nullptr;
    bool dragging_ = false;
    bool pictureShown_ = false;
    HIMAGELIST rowPicture_ = nullptr;  // made for one drag when the list has no picture
    bool timerRunning_ = false;
};

// The tree as the target of drags from other programs.
class TreeDropInput final : public DropTargetHandler {
public:
    // Runs a drop as one of the window's commands; false when another command is running and the
    // drop is refused.
    using CommandRunner = std::function<bool(const std::function<void()>&)>;

    TreeDropInput(TreeViewMirror& tree, OutsideDrop& drop, CommandRunner runAsCommand = {});
    [[nodiscard]] bool Registered() const { return registration_.Registered(); }
    [[nodiscard]] IDropTarget* Target() const { return registration_.Target(); }

    DWORD DragEnter(IDataObject& data, POINT screen, DWORD allowed) override;
    DWORD DragOver(IDataObject& data, POINT screen, DWORD allowed) override;
    void DragLeave() override;
    DWORD Drop(IDataObject& data, POINT screen, DWORD allowed) override;

private:
    TreeViewMirror& tree_;
    OutsideDrop& drop_;
    CommandRunner runAsCommand_;
    DropTargetRegistration registration_;
};

// The effect a drop from another program reports: a copy where the source allows one, else a
// link; never a move, which would have the source delete what was dragged.
[[nodiscard]] DWORD DropEffectFor(DWORD allowed);

}  // namespace win
