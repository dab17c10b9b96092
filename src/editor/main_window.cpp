#include "editor/main_window.h"

#include <commctrl.h>


#include "app/hand_off_receiver_win32.h"
#include "app/instance.h"
#include "model/units.h"
#include "editor/image_list_win32.h"
#include "editor/pictures_win32.h"
#include "editor/tree_view_win32.h"
#include "tray/launcher_menu.h"
#include "tray/popup_menu_win32.h"
#include "win/text.h"

namespace {

// The window as designed, in twips.
constexpr int kDesignLeft = 60, kDesignTop = 750, kDesignWidth = 5295, kDesignHeight = 4335;

constexpr int kTreeControlId = 100;
// The toolbar above the tree and the status bar below it take their heights from here.
constexpr int kToolbarHeight = 0, kStatusBarHeight = 0;

// The window's design font, Tahoma 8.25 points, at the screen's resolution.
HFONT CreateDesignFont() {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(825, GetDeviceCaps(screen, LOGPIXELSY), 7200);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

void PumpPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

MainWindow::MainWindow(HINSTANCE module, std::string ownArgumentText)
    : module_(module),
      ownText_(std::move(ownArgumentText)),
      commands_([this](const std::string& text) { ParseCommand(text); }) {}

MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::Create() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TREEVIEW_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MainWindow::Procedure;
    windowClass.hInstance = module_;
    windowClass.hIcon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    CreateWindowExW(0, kMainWindowClass, win::Widen(kDesignCaption).c_str(), WS_OVERLAPPEDWINDOW,
                    TwipsToPixels(kDesignLeft), TwipsToPixels(kDesignTop), TwipsToPixels(kDesignWidth),
                    TwipsToPixels(kDesignHeight), nullptr, nullptr, module_, this);
    if (!hwnd_) return false;
    Load();
    ShowWindow(hwnd_, SW_SHOW);
    return true;
}

int MainWindow::Run() {
    MSG message;
    int result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result < 0 ? 1 : static_cast<int>(message.wParam);
}

// The load step: from here on later copies find this window, and what they hand over waits
// until this copy's own command line has been carried out.
void MainWindow::Load() {
    CreateControls();
    // The views of the empty document, in their fixed order: the launcher menu is the table of
    // commands and must be there before the first command is carried out.
    views_.BuildViews();
    Layout();
    instance::MarkInstanceWindow(hwnd_);
    PumpPendingMessages();
    commands_.RunStartup(ownText_);
}

void MainWindow::CreateControls() {
    pictureMaker_ = std::make_unique<win::WindowsPictureMaker>(module_);
    pictureResolver_ = std::make_unique<EntryPictureResolver>(fileSystem_, *pictureMaker_);
    views_.SetPictureResolver(pictureResolver_.get());
    views_.SetMenuOwner(reinterpret_cast<std::uintptr_t>(hwnd_));

    imageListView_ = std::make_unique<win::ImageListMirror>(*images_, *pictureMaker_);
    treeView_ = std::make_unique<win::TreeViewMirror>(tree_, *imageListView_, hwnd_, kTreeControlId);
    treeFont_.reset(CreateDesignFont());
    if (treeFont_) SendMessageW(treeView_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(treeFont_.get()), FALSE);
    imageListView_->OnPicturesChanged([this] {
        if (treeView_) InvalidateRect(treeView_->Handle(), nullptr, FALSE);
    });
}

void MainWindow::Layout() {
    if (!treeView_) return;
    RECT client;
    if (!GetClientRect(hwnd_, &client)) return;
    const int height = client.bottom - kToolbarHeight - kStatusBarHeight;
    if (client.right <= 0 || height <= 0) return;  // minimised: nothing to lay out
    MoveWindow(treeView_->Handle(), 0, kToolbarHeight, client.right, height, TRUE);
}

void MainWindow::PopUpEditMenu(POINT client) {
    PopupMenu* menu = views_.LauncherMenu();
    if (!menu) return;
    ApplyEditMenuMode(*menu, false);
    ShowAtWindowPoint(*menu, client.x * 15, client.y * 15);
}

void MainWindow::ParseCommand(const std::string& text) {
    programTitle_ = kProgramTitle;
    SetWindowTextW(hwnd_, win::Widen(programTitle_).c_str());
    if (text == "/m") {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
    }
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; HandleHandOffMessage(handOff_, hwnd_, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_SIZE:
            Layout();
            return 0;
        case WM_SETFOCUS:
            // The tree is where the keyboard works.
            if (treeView_) SetFocus(treeView_->Handle());
            return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (!treeView_ || header.hwndFrom != treeView_->Handle()) break;
            LRESULT result = 0;
            if (treeView_->HandleNotify(header, result)) return result;
            if (header.code == NM_RCLICK) {
                // The editing form of the launcher menu, where the right button was released.
                POINT pointer;
                GetCursorPos(&pointer);
                ScreenToClient(hwnd_, &pointer);
                PopUpEditMenu(pointer);
                return TRUE;
            }
            break;
        }
        case WM_DESTROY:
            handOff_.Close();
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch; the message counts as handled.
        return 0;
    }
}
