#include "editor/tree_drag_win32.h"

#include <windowsx.h>

#include "model/units.h"
#include "win/errors.h"
#include "win/ole_drop_data.h"

namespace win {

namespace {

constexpr UINT_PTR kDragSubclassId = 2;
// The "dragmove" picture sits just below and right of the pointer's arrow.
constexpr int kPictureOffset = 12;

int TreeHeightTwips(HWND tree) {
    RECT client{};
    GetClientRect(tree, &client);
    return PixelsToTwips(client.bottom);
}

}  // namespace

TreeDragInput::TreeDragInput(HWND mainWindow, UINT_PTR timerId, TreeViewMirror& tree, DragPicture picture,
                             std::function<void()> pointerMoved)
    : main_(mainWindow), timerId_(timerId), tree_(tree), picture_(picture), pointerMoved_(std::move(pointerMoved)) {
    IgnoreFailure(SetWindowSubclass(tree_.Handle(), &TreeDragInput::Subclass, kDragSubclassId,
                                    reinterpret_cast<DWORD_PTR>(this)));
}

TreeDragInput::~TreeDragInput() {
    // The logic may be gone already: only the screen's side of a drag is ended here.
    dragging_ = false;
    EndPicture();
    if (GetCapture() == tree_.Handle()) IgnoreFailure(ReleaseCapture());
    if (timerRunning_) IgnoreFailure(KillTimer(main_, timerId_));
    if (IsWindow(tree_.Handle()))
        IgnoreFailure(RemoveWindowSubclass(tree_.Handle(), &TreeDragInput::Subclass, kDragSubclassId));
}

void TreeDragInput::SetDragTimer(bool enabled) {
    if (enabled) {
        timerRunning_ = SetTimer(main_, timerId_, kDragTimerIntervalMs, nullptr) != 0;
    } else {
        IgnoreFailure(KillTimer(main_, timerId_));
        timerRunning_ = false;
    }
}

void TreeDragInput::ScrollTreeLine(int direction) {
    SendMessageW(tree_.Handle(), WM_VSCROLL, direction < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

template <class Change>
void TreeDragInput::WithPictureHidden(Change&& change) {
    if (!pictureShown_) {
        change();
        return;
    }
    IgnoreFailure(ImageList_DragShowNolock(FALSE));
    change();
    IgnoreFailure(UpdateWindow(tree_.Handle()));
    IgnoreFailure(ImageList_DragShowNolock(TRUE));
}

// The drag picture is placed relative to the tree window's own corner, not its client area's.
POINT TreeDragInput::PicturePoint(POINT client) const {
    POINT screen = client;
    ClientToScreen(tree_.Handle(), &screen);
    RECT window{};
    GetWindowRect(tree_.Handle(), &window);
    return POINT{screen.x - window.left + kPictureOffset, screen.y - window.top + kPictureOffset};
}

void TreeDragInput::BeginDrag(const NMTREEVIEWW& notice) {
    if (dragging_ || !drag_ || !drag_->BeginDrag()) return;
    dragging_ = true;
    SetCapture(tree_.Handle());

    HIMAGELIST list = picture_.list;
    int index = picture_.index;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list)) {
        rowPicture_ = TreeView_CreateDragImage(tree_.Handle(), notice.itemNew.hItem);
        list = rowPicture_;
        index = 0;
    }
    if (list && ImageList_BeginDrag(list, index, 0, 0)) {
        const POINT at = PicturePoint(notice.ptDrag);
        pictureShown_ = ImageList_DragEnter(tree_.Handle(), at.x, at.y) != FALSE;
        if (!pictureShown_) ImageList_EndDrag();
    }
    MovedTo(notice.ptDrag);
}

void TreeDragInput::MovedTo(POINT client) {
    if (!drag_) return;
    if (pictureShown_) {
        const POINT at = PicturePoint(client);
        IgnoreFailure(ImageList_DragMove(at.x, at.y));
    }
    RECT bounds{};
    GetClientRect(tree_.Handle(), &bounds);
    WithPictureHidden([&] {
        if (PtInRect(&bounds, client)) {
            drag_->DragOver(tree_.NodeAt(client), PixelsToTwips(client.y), PixelsToTwips(bounds.bottom));
        } else {
            drag_->PointerLeft();
        }
    });
}

void TreeDragInput::EndPicture() {
    if (pictureShown_) {
        IgnoreFailure(ImageList_DragLeave(tree_.Handle()));
        ImageList_EndDrag();
        pictureShown_ = false;
    }
    if (rowPicture_) {
        IgnoreFailure(ImageList_Destroy(rowPicture_));
        rowPicture_ = nullptr;
    }
}

void TreeDragInput::Finish(bool dropOnTree) {
    // Off first: releasing the pointer below reports the loss of it, which must not end the drag twice.
    dragging_ = false;
    EndPicture();
    if (GetCapture() == tree_.Handle()) IgnoreFailure(ReleaseCapture());
    if (!drag_) return;
    if (dropOnTree) {
        drag_->DragDrop();
    } else {
        drag_->EndedElsewhere();
    }
}

void TreeDragInput::Tick() {
    if (drag_) WithPictureHidden([&] { drag_->Tick(); });
}

bool TreeDragInput::OnTreeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (dragging_) {
                // Another button while dragging calls the drag off.
                Finish(false);
                return true;
            }
            if (drag_) drag_->MouseDown(tree_.NodeAt(client));
            return false;  // the tree selects, expands and edits as it always does
        case WM_MOUSEMOVE:
            if (pointerMoved_) pointerMoved_();
            if (!dragging_) return false;
            MovedTo(client);
            return true;
        case WM_LBUTTONUP: {
            if (!dragging_) return false;
            RECT bounds{};
            GetClientRect(tree_.Handle(), &bounds);
            Finish(PtInRect(&bounds, client) != FALSE);
            return true;
        }
        case WM_KEYDOWN:
            if (!dragging_ || wParam != VK_ESCAPE) return false;
            Finish(false);
            return true;
        case WM_CAPTURECHANGED:
            if (dragging_ && reinterpret_cast<HWND>(lParam) != tree_.Handle()) Finish(false);
            return false;
        case WM_CANCELMODE:
            if (dragging_) Finish(false);
            return false;
        default:
            return false;
    }
}

LRESULT CALLBACK TreeDragInput::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) noexcept {
    try {
        if (reinterpret_cast<TreeDragInput*>(self)->OnTreeMessage(message, wParam, lParam)) return 0;
    } catch (...) {
        // The tree goes on with the message as if no drag were looking at it.
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

DWORD DropEffectFor(DWORD allowed) {
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

TreeDropInput::TreeDropInput(TreeViewMirror& tree, OutsideDrop& drop, CommandRunner runAsCommand)
    : tree_(tree), drop_(drop), runAsCommand_(std::move(runAsCommand)), registration_(tree.Handle(), *this) {}

DWORD TreeDropInput::DragEnter(IDataObject& data, POINT screen, DWORD allowed) {
    return DragOver(data, screen, allowed);
}

DWORD TreeDropInput::DragOver(IDataObject& data, POINT screen, DWORD allowed) {
    const DWORD effect = DropEffectFor(allowed);
    POINT client = screen;
    ScreenToClient(tree_.Handle(), &client);
    OleDropData reader(data);
    const bool accepted =
        drop_.DragOver(reader, tree_.NodeAt(client), PixelsToTwips(client.y), TreeHeightTwips(tree_.Handle()));
    return accepted ? effect : DROPEFFECT_NONE;
}

void TreeDropInput::DragLeave() {
    drop_.DragLeave();
}

DWORD TreeDropInput::Drop(IDataObject& data, POINT, DWORD allowed) {
    const DWORD effect = DropEffectFor(allowed);
    OleDropData reader(data);
    // The question a text drop asks runs a modal loop, in which the program can end and this object
    // go: only locals are used once the drop has run.
    OutsideDrop& drop = drop_;
    const CommandRunner run = runAsCommand_;
    int added = 0;
    if (!run) {
        added = drop.Drop(reader);
    } else if (!run([&drop, &reader, &added] { added = drop.Drop(reader); })) {
        drop.DragLeave();  // another command's dialog is up: nothing is added under it
    }
    // Nothing added, nothing done: the source is told so.
    return added > 0 ? effect : DROPEFFECT_NONE;
}

}  // namespace win
