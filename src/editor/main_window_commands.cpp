// The main window's side of the commands: what a command text (the command line, a later copy's
// hand-off, the receivers) and the dispatcher ask of the window, and what follows its first drawing.

#include "editor/main_window.h"

#include <system_error>

#include "editor/hand_over_windows_win32.h"
#include "editor/window_placement_win32.h"
#include "model/menu_items.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"
#include "tray/systray_win32.h"
#include "win/menu_file_association.h"
#include "win/errors.h"
#include "win/text.h"

using win::IgnoreFailure;

void MainWindow::SetCaption(std::string_view caption) {
    if (hwnd_) SetWindowTextW(hwnd_, win::Widen(caption).c_str());
}

void MainWindow::RunShow() {
    RunCommand("show");
}

void MainWindow::HideAndStartShowMenuTimer() {
    if (!hwnd_) return;
    IgnoreFailure(ShowWindow(hwnd_, SW_HIDE));
    IgnoreFailure(SetTimer(hwnd_, kTmrShowMenu, kShowMenuDelayMs, nullptr));
}

void MainWindow::AddToMenuClick() {
    // A later copy's left button while an own command shows its dialog: the entry would go under the
    // node that command is removing, or into the document it is replacing, and be lost with it. The
    // text is taken now (a next copy may write "Command" again) and added when the command is over.
    if (ownCommandRunning_) {
        std::string command = settings_.ReadSetting(kPlacementApplication, kWindowSettingsSection, kCommandKey, "");
        settings_.WriteSetting(kPlacementApplication, kWindowSettingsSection, kCommandKey, "");
        if (!command.empty()) addsWaiting_.push_back(std::move(command));
        return;
    }
    ::AddToMenuClick(settings_, checkedFileSystem_, gMenuItems.get(), *this);
}

void MainWindow::ShowMenuClick() {
    PopupMenu* menu = views_.LauncherMenu();
    if (!menu) return;
    ApplyEditMenuMode(*menu, false);
    POINT pointer{};
    IgnoreFailure(GetCursorPos(&pointer));
    ShowAtScreenPoint(*menu, pointer.x, pointer.y, false);
}

std::string MainWindow::SelectedKey() const {
    const NodeId selected = tree_.Selected();
    return selected == kNoNode ? std::string() : tree_.Node(selected).key;
}

void MainWindow::ShowAddedEntry(const MenuItemPtr& entry) {
    views_.AddMenu(entry);
}

void MainWindow::PumpMessages() {
    win::PumpPendingMessages();
}

void MainWindow::ShowFailure(std::string_view description) {
    prompts_.Inform(description, kApplicationTitle);
}

// The "show" command.
void MainWindow::ShowCommand() {
    RunCommand("show");
}

void MainWindow::ShowWindowAsIs() {
    if (hwnd_) win::ShowWindowAsIs(hwnd_);
}

void MainWindow::ShowWindowNormal() {
    if (hwnd_) win::ShowWindowNormal(hwnd_);
}

// The window's own show makes it the active window.
void MainWindow::ShowOwn() {
    if (!hwnd_) return;
    win::ShowWindowAsIs(hwnd_);
    IgnoreFailure(SetForegroundWindow(hwnd_));
}

void MainWindow::RestoreWindow() {
    if (hwnd_) win::RestoreWindow(hwnd_);
}

PlacementWindow& MainWindow::PlacementOfWindow() {
    return *placement_;
}

void MainWindow::AddTrayIconAndRegister() {
    if (sysTray_) sysTray_->AddIcon();
    // On a thread of its own: the shell's notice starts a process under Wine, which would keep
    // this thread from the entries' pictures for tens of milliseconds. The window's end waits for it.
    if (registration_.joinable()) return;
    try {
        registration_ = std::thread([folder = programFolder_] { win::RegisterMenuFileType(folder); });
    } catch (const std::system_error&) {
        win::RegisterMenuFileType(programFolder_);
    }
}

// A button released over the tray icon.
void MainWindow::mSysTray_SysTrayMouseUp(int button) {
    switch (SysTrayMouseUpActionFor(button, dialogOpen_)) {
        case SysTrayMouseUpAction::PopUpTrayMenu: {
            POINT pointer{};
            IgnoreFailure(GetCursorPos(&pointer));
            PopupMenu* menu = views_.LauncherMenu();
            if (!menu) return;
            ApplyTrayMenuMode(*menu);
            ShowAtScreenPoint(*menu, pointer.x, pointer.y, true);
            return;
        }
        case SysTrayMouseUpAction::ShowMainWindow:
            ShowCommand();
            return;
        case SysTrayMouseUpAction::Nothing:
            return;
    }
}
