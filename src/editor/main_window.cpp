#include "editor/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "app/hand_off_receiver_win32.h"
#include "app/instance.h"
#include "editor/dialog_launcher_win32.h"
#include "dialogs/settings_dialog_win32.h"
#include "editor/document_views_adapter.h"
#include "editor/drop_rules.h"
#include "editor/editor_commands.h"
#include "editor/first_run.h"
#include "editor/hand_over_windows_win32.h"
#include "editor/image_list_win32.h"
#include "editor/main_window_chrome_win32.h"
#include "editor/main_window_resources.h"
#include "editor/picture_workers_win32.h"
#include "editor/pictures_win32.h"
#include "editor/rename_in_place.h"
#include "editor/toolbar_hints.h"
#include "editor/tree_drag.h"
#include "editor/tree_drag_win32.h"
#include "editor/tree_view_win32.h"
#include "editor/window_placement.h"
#include "editor/window_placement_win32.h"
#include "model/menu_document.h"
#include "model/menu_items.h"
#include "model/units.h"
#include "shell/registry_operations.h"
#include "shell/shell_entries.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"
#include "tray/systray_win32.h"
#include "win/errors.h"
#include "win/program_folder.h"
#include "win/text.h"
#include "win/theme_manifest.h"
#include "win/windows_registry.h"

namespace {

using win::IgnoreFailure;

constexpr int kTreeControlId = 100, kToolbarControlId = 101, kStatusControlId = 102;
// The two receivers of the second hand-over channel.
constexpr int kAddToMenuControlId = 103, kShowMenuControlId = 104;
constexpr int kAddToMenuLeft = 3480, kAddToMenuTop = 0, kAddToMenuWidth = 975, kAddToMenuHeight = 345;
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1IntervalMs = 50;
// Adds the tray icon and registers the menu files once the window has been drawn (see Load).
constexpr UINT_PTR kTrayIconTimer = kTmrDrag + 1;
constexpr char kStatusPanelKey[] = "Item1";
// The load step leaves this many twips between the tree and the status bar.
constexpr int kLoadLayoutMarginTwips = 10;
constexpr int kTwipsPerPixel = 15;

// The window's design font, Tahoma 8.25 points, at the screen's resolution.
HFONT CreateDesignFont() {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(825, GetDeviceCaps(screen, LOGPIXELSY), 7200);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// While a label is being edited in the tree, its keys belong to the edit box (Ctrl+A selects
// its text there), not to the menu's accelerators.
bool FocusIsAnEditBox() {
    HWND focus = GetFocus();
    if (!focus) return false;
    wchar_t name[16] = {};
    GetClassNameW(focus, name, 16);
    return lstrcmpiW(name, L"Edit") == 0;
}

// The document commands a command text runs, on the open document.
class DocumentCommands final : public CommandDocument {
public:
    DocumentCommands(MenuDocument& document, const DocumentState& state) : document_(document), state_(state) {}
    void SetProgramTitle(std::string title) override { document_.SetProgramTitle(std::move(title)); }
    void OpenMenuFile(const std::string& path) override { document_.OpenMenuFile(path); }
    // Asked first, this is the "new" command: a save the user wanted and that failed keeps the
    // changed menu instead of dropping it.
    void StartEmpty(bool askFirst) override {
        if (askFirst) {
            document_.NewMenuDocument();
        } else {
            document_.StartEmpty();
        }
    }
    std::string CurrentFile() const override { return state_.CurrentFile; }

private:
    MenuDocument& document_;
    const DocumentState& state_;
};

// The registry operations of the first-run tasks, on the real registry.
class ShellFirstRunRegistry final : public FirstRunRegistry {
public:
    ShellFirstRunRegistry(const CodePage& codePage, Prompts& prompts, std::string programFolder)
        : operations_(registry_, codePage, prompts), entries_(registry_, codePage, prompts, std::move(programFolder)) {}

    std::string ReadRegString(std::string_view path, std::string_view name) override {
        return operations_.ReadRegString(path, name);
    }
    void WriteRegString(std::string_view path, std::string_view name, std::string_view text) override {
        operations_.WriteRegString(path, name, text);
    }
    void SetStartupEntry(std::string_view command, std::string_view action) override {
        entries_.SetStartupEntry(command, action);
    }

private:
    win::WindowsRegistry registry_;
    shell::RegistryOperations operations_;
    shell::ShellEntries entries_;
};

}  // namespace

MainWindow::MainWindow(HINSTANCE module, std::string ownArgumentText)
    : module_(module),
      ownText_(std::move(ownArgumentText)),
      programFolder_(win::ProgramFolder()),
      commands_([this](const std::string& text) {
          // A hand-off that comes in while an own command shows its dialog (the Save dialog, the
          // question before changes are dropped) must not replace the document under it: the
          // command would go on with a document the user did not choose for it.
          if (ownCommandRunning_) {
              handOffsWaiting_.push_back(text);
              return;
          }
          RunHandedCommand(text);
      }) {}

MainWindow::~MainWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
    // Not cut off by the process's end half-way through the system's calls.
    if (registration_.joinable()) registration_.join();
}

bool MainWindow::Create() {
    // `Form_Initialize`: the visual-style manifest before anything else.
    win::InitXPTheme();
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MainWindow::Procedure;
    windowClass.hInstance = module_;
    windowClass.hIcon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEW(IDR_MAIN_MENU);
    windowClass.lpszClassName = kMainWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    accelerators_ = LoadAcceleratorsW(module_, MAKEINTRESOURCEW(IDR_MAIN_ACCELERATORS));

    // Hidden at its design placement: the load step measures that size to centre a first start.
    CreateWindowExW(0, kMainWindowClass, win::Widen(kDesignCaption).c_str(), WS_OVERLAPPEDWINDOW,
                    TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop), TwipsToPixels(kDesignWidth),
                    TwipsToPixels(kDesignHeight), nullptr, nullptr, module_, this);
    if (!hwnd_) return false;
    Load();
    // The load step may have ended the program already (a command handed over to another copy).
    if (hwnd_ && !unloader_.Unloaded()) win::ShowWindowAsIs(hwnd_);
    return true;
}

int MainWindow::Run() {
    MSG message;
    int result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (hwnd_ && accelerators_ && !FocusIsAnEditBox() &&
            TranslateAcceleratorW(hwnd_, accelerators_, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result < 0 ? 1 : static_cast<int>(message.wParam);
}

// The load step. Every step goes on whatever the one before it did.
void MainWindow::Load() {
    CreateControls();
    // 1. and 2. The hidden tray window, which takes the icon's messages from now on. Adding the icon
    //    and registering the menu files both wait on the shell (the notice of a changed association
    //    starts a process under Wine), so they follow, in this order, once the window has been
    //    drawn: a timer ticks only once no window of the thread waits to be painted.
    sysTray_ = std::make_unique<SysTrayWindow>(module_, hwnd_, [this](const SysTrayEvent& event) {
        if (event.kind == SysTrayEventKind::MouseUp) mSysTray_SysTrayMouseUp(event.button);
    });
    if (!SetTimer(hwnd_, kTrayIconTimer, USER_TIMER_MINIMUM, nullptr)) AddTrayIconAndRegister();
    // 3. The hand-off receiver takes WM_COPYDATA from the window's creation on; what arrives
    //    waits until this copy's own command line has been carried out (the command queue holds it).
    // 4. Later copies find the window by its mark.
    instance::MarkInstanceWindow(hwnd_);
    // 5.
    win::PumpPendingMessages();
    if (!hwnd_ || unloader_.Unloaded()) return;
    // 6.
    status_->AddPanel(kStatusPanelKey, kDesignCaption);
    // 7.
    dialogOpen_ = false;
    // 8. Opens the last or the given menu file, sets the caption and stores "WinHandle".
    commands_.RunStartup(ownText_);
    if (!hwnd_ || unloader_.Unloaded()) return;
    // 9 to 11. The stored placement, on top or not.
    keepOnTop_ = PlaceAtLoad(*placement_, settings_);
    toolbar_->ShowPin(keepOnTop_);
    // 12.
    Layout(kLoadLayoutMarginTwips);
    // 13.
    views_.CollapseTree();
}

void MainWindow::CreateControls() {
    prompts_.SetOwner(hwnd_);
    placement_ = std::make_unique<win::WindowPlacementOf>(hwnd_);
    pictureMaker_ = std::make_unique<win::WindowsPictureMaker>(module_);
    pictureResolver_ = std::make_unique<EntryPictureResolver>(fileSystem_, *pictureMaker_);
    views_.SetPictureResolver(pictureResolver_.get());
    pictureWorkers_ = std::make_unique<win::WindowsPictureWorkers>(module_);
    views_.SetPictureMaking(pictureWorkers_->Making());
    views_.SetMenuOwner(reinterpret_cast<std::uintptr_t>(hwnd_));

    toolbar_ = std::make_unique<win::MainToolbar>(module_, hwnd_, kToolbarControlId, [this](int x, int y) {
        if (const auto hint = ToolbarHint(x * kTwipsPerPixel, y * kTwipsPerPixel))
            status_->SetPanelText(kStatusPanelKey, *hint);
    });
    status_ = std::make_unique<win::MainStatusBar>(hwnd_, kStatusControlId);

    imageListView_ = std::make_unique<win::ImageListMirror>(*images_, *pictureMaker_);
    treeView_ = std::make_unique<win::TreeViewMirror>(tree_, *imageListView_, hwnd_, kTreeControlId);
    treeFont_.reset(CreateDesignFont());
    if (treeFont_) SendMessageW(treeView_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(treeFont_.get()), FALSE);
    // Only the row that shows a new picture is drawn again: the other rows have not changed, and
    // with the hundreds of pictures made after a large menu opens, repainting every row each time
    // would keep the interface busy for seconds.
    imageListView_->OnPicturesChanged([this](ImageId image) {
        if (treeView_ && images_->IsAlive(image)) treeView_->RepaintRow(views_.NodeShowingImage(images_->Get(image).key));
    });
    // The tree's tooltip is owned by no window, so that the window can go into the topmost band.
    treeTooltip_.reset(win::CreateFreeTooltip(module_));
    if (treeTooltip_) {
        HWND own = reinterpret_cast<HWND>(SendMessageW(treeView_->Handle(), TVM_SETTOOLTIPS,
                                                       reinterpret_cast<WPARAM>(treeTooltip_.get()), 0));
        if (own) ::DestroyWindow(own);
    }
    // `cmdAddToMenu` stands where it was designed, below the toolbar in the z-order so that it never
    // covers a toolbar button; `cmdShowMenu` is never shown.
    constexpr DWORD kButtonStyle = WS_CHILD | BS_PUSHBUTTON | BS_NOTIFY;
    cmdAddToMenu_ = CreateWindowExW(0, L"BUTTON", L"AddToMenu", kButtonStyle | WS_VISIBLE | WS_CLIPSIBLINGS,
                                    TwipsToPixels(kAddToMenuLeft), TwipsToPixels(kAddToMenuTop),
                                    TwipsToPixels(kAddToMenuWidth), TwipsToPixels(kAddToMenuHeight), hwnd_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAddToMenuControlId)), module_,
                                    nullptr);
    if (cmdAddToMenu_) {
        if (treeFont_) SendMessageW(cmdAddToMenu_, WM_SETFONT, reinterpret_cast<WPARAM>(treeFont_.get()), FALSE);
        IgnoreFailure(SetWindowPos(cmdAddToMenu_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    }
    cmdShowMenu_ = CreateWindowExW(0, L"BUTTON", L"&LSHow", kButtonStyle, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kShowMenuControlId)), module_, nullptr);
    treeView_->afterLabelEdit = [this](NodeId node, const std::string& text) {
        return RenameInPlace(views_, node, text);
    };

    documentViews_ = std::make_unique<MenuViewsDocument>(
        views_, [this](std::string_view caption) { SetCaption(caption); },
        [](bool busy) { SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); });
    menuDocument_ = std::make_unique<MenuDocument>(fileSystem_, codePage_, prompts_, settings_, *documentViews_,
                                                   document_);
    // Every launcher menu, the first and each rebuilt one, sends its choices to the dispatcher.
    shell_.SetOwner(hwnd_);
    dialogs_ = std::make_unique<win::WindowsDialogLauncher>(win::DialogParts{
        module_, hwnd_, views_, static_cast<DispatchWindow&>(*this), settings_, fileSystem_, programFolder_,
        [this] {
            return menuDocument_ ? menuDocument_->ProgramTitle() : std::string(MenuDocument::kDefaultProgramTitle);
        },
        [this] {
            return win::NewSettingsDialog(module_, hwnd_, settings_, switches_, codePage_, prompts_, programFolder_);
        },
        pictureWorkers_.get()});
    documentCommands_ = std::make_unique<MenuDocumentCommands>(*menuDocument_);
    dispatcher_ = std::make_unique<Dispatcher>(views_, static_cast<DispatchWindow&>(*this), *documentCommands_,
                                               settings_, prompts_, shell_, *dialogs_);
    views_.OnLauncherMenuBuilt([this](PopupMenu& menu) {
        menu.OnClick([this](int index) {
            if (!dispatcher_ || unloader_.Unloaded()) return;
            const PopupMenu* launcher = views_.LauncherMenu();
            const bool isExit = launcher && !launcher->IsEntryItem(index) && launcher->KeyForIndex(index) == "exit";
            RunOneCommand(isExit, [this, index] { dispatcher_->mPopUp_Click(index); });
        });
    });
    CreateDragAndDrop();
    // The controls as designed: the tree holds its root until a document is loaded.
    CreateMenuItems();
    views_.BuildViews();
}

void MainWindow::Layout(int marginTwips) {
    if (!treeView_ || !toolbar_ || !status_) return;
    RECT client;
    if (!GetClientRect(hwnd_, &client)) return;
    const auto bounds = TreeBounds(client.right, client.bottom, toolbar_->Height(), status_->Height(), marginTwips);
    if (!bounds) return;  // minimised, or no room: nothing to lay out
    MoveWindow(treeView_->Handle(), bounds->x, bounds->y, bounds->width, bounds->height, TRUE);
}

void MainWindow::PopUpEditMenu(POINT client) {
    PopupMenu* menu = views_.LauncherMenu();
    if (!menu) return;
    ApplyEditMenuMode(*menu, false);
    ShowAtWindowPoint(*menu, client.x * kTwipsPerPixel, client.y * kTwipsPerPixel);
}

// A command text: the program's own at start, then each one handed over, one at a time.
void MainWindow::RunHandedCommand(const std::string& text) {
    const CommandOrigin origin = ownTextCarriedOut_ ? CommandOrigin::HandedOver : CommandOrigin::OwnText;
    ownTextCarriedOut_ = true;
    if (!menuDocument_ || unloader_.Unloaded()) return;
    DocumentCommands document(*menuDocument_, document_);
    win::HandOverWindowsOf handOver(hwnd_, prompts_, [this] {
        handedOff_ = true;
        Unload();
    });
    ParseCommand(text, {settings_, fileSystem_, document, *this, handOver, ownText_, origin, &switches_});
}

// The commands of the menu bar, the keys, the toolbar, the tree and the command line: the pin and
// the help pages are the window's own; every other key goes through the launcher menu to the
// dispatcher.
void MainWindow::RunCommand(std::string_view key) {
    if (!dispatcher_) return;
    RunOneCommand(key == "exit", [this, key] { RunOwnCommand(key); });
}

// One command at a time: a second one reaching the window from inside the first one's dialog is
// dropped, except "exit", which ends the program whatever runs. What was handed over meanwhile
// runs afterwards, in the order it came.
void MainWindow::RunOneCommand(bool isExit, const std::function<void()>& run) {
    if (ownCommandRunning_) {
        if (isExit) run();
        return;
    }
    {
        struct Running {
            bool& flag;
            explicit Running(bool& running) : flag(running) { flag = true; }
            ~Running() { flag = false; }
            Running(const Running&) = delete;
            Running& operator=(const Running&) = delete;
        } running(ownCommandRunning_);
        run();
    }
    while (!handOffsWaiting_.empty()) {
        const std::string text = std::move(handOffsWaiting_.front());
        handOffsWaiting_.pop_front();
        RunHandedCommand(text);
    }
    while (!addsWaiting_.empty()) {
        const std::string text = std::move(addsWaiting_.front());
        addsWaiting_.pop_front();
        settings_.WriteSetting(kPlacementApplication, kWindowSettingsSection, kCommandKey, text);
        AddToMenuClick();
    }
}

void MainWindow::RunOwnCommand(std::string_view key) {
    if (key == kPinToggleKey) {
        TogglePinButton();
    } else if (key == kHelpKey) {
        dispatcher_->ShellOpen(kHelpPageAddress);
    } else if (key == kForumsKey) {
        dispatcher_->ShellOpen(kForumPageAddress);
    } else {
        dispatcher_->RunKey(key);
    }
}

void MainWindow::TogglePinButton() {
    keepOnTop_ = TogglePin(toolbar_->PinShowsDown(), *placement_, settings_);
    toolbar_->ShowPin(keepOnTop_);
}

// `Timer1`'s one tick.
void MainWindow::RunFirstRunTasks() {
    // Off before anything else: a message box of the tasks lets messages through.
    IgnoreFailure(KillTimer(hwnd_, kTimer1));
    ShellFirstRunRegistry registry(codePage_, prompts_, programFolder_);
    ::RunFirstRunTasks(registry, settings_, programFolder_, [this] {
        toolbar_->ShowPin(true);
        keepOnTop_ = true;
    });
}

void MainWindow::Unload() {
    unloader_.Unload(*this, settings_, handedOff_);
}

void MainWindow::CloseHelpWindows() {
    // HTML Help is loaded only here, and only where it is installed.
    HMODULE help = LoadLibraryW(L"hhctrl.ocx");
    if (!help) return;
    using HtmlHelpProc = HWND(WINAPI*)(HWND, const wchar_t*, UINT, DWORD_PTR);
    constexpr UINT kCloseAll = 0x0012;  // HH_CLOSE_ALL
    const auto htmlHelp =
        reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void (*)()>(GetProcAddress(help, "HtmlHelpW")));
    if (htmlHelp) IgnoreFailure(htmlHelp(nullptr, L"", kCloseAll, 0));
    FreeLibrary(help);
}

void MainWindow::DetachHandOff() {
    handOff_.Close();
}

void MainWindow::SaveDocumentOnExit() {
    if (menuDocument_) menuDocument_->SaveOnExit(programFolder_);
}

void MainWindow::ReleaseCollection() {
    gMenuItems.reset();
}

void MainWindow::ReleaseLauncherMenu() {
    views_.ReleaseLauncherMenu();
}

void MainWindow::DestroyWindow() {
    // The last step before the window goes: the tray icon is deleted and the tray window unloaded
    // and released (a choice from the tray menu may be what ends the program: the tray window
    // touches nothing of itself after its handler).
    sysTray_.reset();
    if (hwnd_) ::DestroyWindow(hwnd_);
}

bool MainWindow::OnNotify(const NMHDR& header, LRESULT& result) {
    if (toolbar_ && toolbar_->HandleTooltip(header)) {
        result = 0;
        return true;
    }
    if (!treeView_ || header.hwndFrom != treeView_->Handle()) return false;
    if (treeView_->HandleNotify(header, result)) return true;
    if (header.code == TVN_BEGINDRAGW) {
        if (dragInput_) dragInput_->BeginDrag(reinterpret_cast<const NMTREEVIEWW&>(header));
        result = 0;
        return true;
    }
    if (header.code == NM_DBLCLK) {
        // The selected node opens, and its entry goes to the item dialog.
        if (const NodeId selected = tree_.Selected(); tree_.Exists(selected)) tree_.SetExpanded(selected, true);
        RunCommand("edititem");
        result = TRUE;  // the control's own toggle would close the node again
        return true;
    }
    if (header.code == TVN_KEYDOWN) {
        if (reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_DELETE) RunCommand("removeitem");
        result = 0;
        return true;
    }
    if (header.code == NM_RCLICK) {
        // The editing form of the launcher menu, where the right button was released.
        POINT pointer;
        GetCursorPos(&pointer);
        ScreenToClient(hwnd_, &pointer);
        PopUpEditMenu(pointer);
        result = TRUE;
        return true;
    }
    return false;
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; HandleHandOffMessage(handOff_, hwnd_, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_CREATE:
            // `Timer1` runs from the start: its tick may come while the load step lets messages through.
            IgnoreFailure(SetTimer(hwnd_, kTimer1, kTimer1IntervalMs, nullptr));
            return 0;
        case WM_TIMER:
            if (wParam == kTmrDrag) {
                if (dragInput_) dragInput_->Tick();
                return 0;
            }
            if (wParam == kTmrShowMenu) {
                IgnoreFailure(KillTimer(hwnd_, kTmrShowMenu));
                ShowMenuClick();
                return 0;
            }
            if (wParam == kTrayIconTimer) {
                IgnoreFailure(KillTimer(hwnd_, kTrayIconTimer));
                AddTrayIconAndRegister();
                return 0;
            }
            if (wParam != kTimer1) break;
            RunFirstRunTasks();
            return 0;
        case WM_COMMAND: {
            // The receivers run on their click and on receiving the focus.
            const int control = LOWORD(wParam), notification = HIWORD(wParam);
            if ((control == kAddToMenuControlId || control == kShowMenuControlId) && lParam &&
                (notification == BN_CLICKED || notification == BN_SETFOCUS)) {
                if (control == kAddToMenuControlId) {
                    AddToMenuClick();
                } else {
                    ShowMenuClick();
                }
                return 0;
            }
            const std::string_view key = CommandKeyForId(LOWORD(wParam));
            if (key.empty()) break;
            RunCommand(key);
            return 0;
        }
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) return 0;
            if (toolbar_) toolbar_->Dock();
            if (status_) status_->Dock();
            Layout(0);
            return 0;
        // `Form_MouseDown`: the second hand-over channel's message arrives as a left button.
        case WM_LBUTTONDOWN:
            AddToMenuClick();
            return 0;
        case WM_RBUTTONDOWN:
            ShowMenuClick();
            return 0;
        case WM_MOUSEMOVE:
            // Over the window's own surface no hint applies.
            if (status_) status_->SetPanelText(kStatusPanelKey, "");
            return 0;
        case WM_SETFOCUS:
            // The tree is where the keyboard works.
            if (treeView_) SetFocus(treeView_->Handle());
            return 0;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
            break;
        }
        case WM_SYSCOMMAND:
            // The close box and the system menu only hide the window; the program stays in the tray.
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            CloseToTray(*placement_, settings_);
            return 0;
        case WM_CLOSE:
            // A close from anywhere else (another program, the task manager) ends the program.
            Unload();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends: the menu is saved as at every exit, before the process is gone.
            if (wParam) Unload();
            return 0;
        case WM_DESTROY:
            IgnoreFailure(KillTimer(hwnd_, kTimer1));
            IgnoreFailure(KillTimer(hwnd_, kTmrShowMenu));
            IgnoreFailure(KillTimer(hwnd_, kTrayIconTimer));
            ReleaseDragAndDrop();
            handOff_.Close();
            // The controls go after this; the tooltips given to them are this window's to destroy.
            if (toolbar_) toolbar_->DetachTooltip();
            if (treeView_) SendMessageW(treeView_->Handle(), TVM_SETTOOLTIPS, 0, 0);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return win::WindowThunk<MainWindow>::Run(hwnd, message, wParam, lParam);
}
