// The main window's side of the drags over the tree: it makes the pieces and hands the tree's
// drag notice and the ticks of `tmrDrag` on (see OnNotify and OnMessage).

#include "editor/main_window.h"

#include <algorithm>
#include <iterator>

#include "editor/drop_rules.h"
#include "editor/editor_commands.h"
#include "editor/main_window_chrome_win32.h"
#include "editor/tree_drag.h"
#include "editor/tree_drag_win32.h"
#include "win/drop_target.h"

namespace {

constexpr char kStatusPanel[] = "Item1";

// The toolbar's "dragmove" picture, by its place among the toolbar's pictures.
win::DragPicture ToolbarDragPicture(const win::MainToolbar* toolbar) {
    const auto found = std::find(std::begin(kToolPictureKeys), std::end(kToolPictureKeys), "dragmove");
    if (!toolbar || found == std::end(kToolPictureKeys)) return {};
    return {toolbar->Pictures(), static_cast<int>(found - std::begin(kToolPictureKeys))};
}

}  // namespace

void MainWindow::CreateDragAndDrop() {
    if (!treeView_) return;
    dragInput_ = std::make_unique<win::TreeDragInput>(hwnd_, kTmrDrag, *treeView_, ToolbarDragPicture(toolbar_.get()),
                                                      [this] {
                                                          if (status_) status_->SetPanelText(kStatusPanel, "");
                                                      });
    treeDrag_ = std::make_unique<TreeDrag>(views_, *dragInput_, prompts_);
    dragInput_->SetLogic(*treeDrag_);

    // Drops from other programs need OLE on this thread; without it the tree takes none.
    ole_ = std::make_unique<win::OleSession>();
    outsideDrop_ = std::make_unique<OutsideDrop>(views_, *treeDrag_, prompts_, fileSystem_, codePage_, programFolder_);
    if (!ole_->Initialized()) return;
    // A drop is one of the window's commands: it waits for no other and refuses to add under another
    // command's dialog, and a hand-off that comes in while its question is up runs after it.
    dropInput_ = std::make_unique<win::TreeDropInput>(*treeView_, *outsideDrop_, [this](const std::function<void()>& drop) {
        if (ownCommandRunning_) return false;
        dropRunning_ = true;
        RunOneCommand(false, drop);
        dropRunning_ = false;
        if (dragReleaseWaiting_) ReleaseDragAndDrop();
        return true;
    });
}

void MainWindow::ReleaseDragAndDrop() {
    dropInput_.reset();  // while the tree still exists, so that its registration can be revoked
    // The window can go while a drop's question is up (Exit from the tray menu, the end of the
    // session): the pieces the drop is working with stay until it returns.
    if (dropRunning_) {
        dragReleaseWaiting_ = true;
        return;
    }
    dragReleaseWaiting_ = false;
    outsideDrop_.reset();
    dragInput_.reset();
    treeDrag_.reset();
}
