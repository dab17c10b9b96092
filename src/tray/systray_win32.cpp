#include "tray/systray_win32.h"

#include <cstddef>
#include <cstdint>

#include "win/errors.h"

// The record's fields are the 32-bit program's handles, laid out as the shell's own record.
static_assert(sizeof(HWND) == sizeof(std::uint32_t) && sizeof(HICON) == sizeof(std::uint32_t),
              "the icon record holds 32-bit handles: the program is built for 32-bit Windows");
static_assert(offsetof(NOTIFYICONDATAA, cbSize) == offsetof(NotifyIconRecord, cbSize));
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == offsetof(NotifyIconRecord, hWnd));
static_assert(offsetof(NOTIFYICONDATAA, uID) == offsetof(NotifyIconRecord, uID));
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == offsetof(NotifyIconRecord, uFlags));
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == offsetof(NotifyIconRecord, uCallbackMessage));
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == offsetof(NotifyIconRecord, hIcon));
static_assert(offsetof(NOTIFYICONDATAA, szTip) == offsetof(NotifyIconRecord, szTip));
static_assert(NOTIFYICONDATAA_V1_SIZE == sizeof(NotifyIconRecord));
static_assert(WM_MOUSEMOVE == kSysTrayCallbackMessage);

namespace {

std::uint32_t HandleBits(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The main window's icon: the small one that its caption shows, or else the large one.
HICON IconOf(HWND window) {
    if (!window) return nullptr;
    if (auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM))) return small;
    return reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
}

}  // namespace

bool UpdateTrayIcon(DWORD message, HWND trayWindow, HICON icon, NotifyIconCall notify) {
    NotifyIconRecord record = MakeNotifyIconRecord(HandleBits(trayWindow), HandleBits(icon));
    // The shell reads the first cbSize bytes: the record is the shell's first form of its structure.
    return notify(message, reinterpret_cast<PNOTIFYICONDATAA>(&record)) != FALSE;
}

SysTrayWindow::SysTrayWindow(HINSTANCE module, HWND mainWindow, EventHandler handler, NotifyIconCall notify)
    : icon_(IconOf(mainWindow)), handler_(std::move(handler)), notify_(notify) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SysTrayWindow::Procedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kSysTrayWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    // Borderless, kept out of the taskbar, and owned by no window: an owned window would tie the
    // main window's place in the topmost band to its own (the same reason the tree's tooltip has
    // no owner). It is never shown.
    CreateWindowExW(WS_EX_TOOLWINDOW, kSysTrayWindowClass, kSysTrayCaption, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                    module, this);
    // The shell sends this to every top-level window when its taskbar is made again (after the
    // shell restarted); the icons that were there are gone then.
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

SysTrayWindow::~SysTrayWindow() {
    Unload();
}

void SysTrayWindow::AddIcon() {
    if (hwnd_) win::IgnoreFailure(UpdateTrayIcon(NIM_ADD, hwnd_, icon_, notify_));
}

void SysTrayWindow::Unload() {
    if (!hwnd_) return;
    win::IgnoreFailure(UpdateTrayIcon(NIM_DELETE, hwnd_, icon_, notify_));
    win::IgnoreFailure(::DestroyWindow(hwnd_));
    hwnd_ = nullptr;
}

LRESULT SysTrayWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSysTrayCallbackMessage) {
        const SysTrayEvent event = SysTrayEventForNotification(static_cast<std::uintptr_t>(lParam));
        if (event.kind == SysTrayEventKind::None) return 0;
        if (event.foregroundFirst) win::IgnoreFailure(SetForegroundWindow(hwnd_));
        // The handler may end the program from the menu it pops up, and so unload and release this
        // window: it runs from a copy, and nothing of this object is touched after it.
        const EventHandler handler = handler_;
        if (handler) handler(event);
        return 0;
    }
    if (taskbarCreated_ != 0 && message == taskbarCreated_) {
        // The new taskbar does not know the icon: it is added again, or the program would stay
        // running with no way to reach it.
        AddIcon();
        return 0;
    }
    if (message == WM_CLOSE) {
        // A polite end from outside (taskkill without /f) closes every top-level window of the
        // program, this hidden one too. It goes only with the main window's unload, which deletes
        // the icon first: closed on its own it would take the icon with it while the program runs
        // on, and leave the unload no window to delete the icon of.
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK SysTrayWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return win::WindowThunk<SysTrayWindow>::Run(hwnd, message, wParam, lParam);
}
