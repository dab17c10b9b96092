#pragma once
// `frmSystray`: the hidden window that owns the tray icon and turns its notifications into events.

#include <windows.h>
#include <shellapi.h>

#include <functional>

#include "win/window_thunk.h"
#include "tray/systray.h"

// The shell's icon call. The program passes Shell_NotifyIconA; a test passes its own to watch the calls.
using NotifyIconCall = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);

inline constexpr wchar_t kSysTrayWindowClass[] = L"TovrinKitsSystray";
inline constexpr wchar_t kSysTrayCaption[] = L"Systray";

// `UpdateTrayIcon`: adds (NIM_ADD) or deletes (NIM_DELETE) the icon of `trayWindow`, showing
// `icon`, with the 88-byte icon record. Answers what the shell answered; the program ignores it.
bool UpdateTrayIcon(DWORD message, HWND trayWindow, HICON icon, NotifyIconCall notify = &Shell_NotifyIconA);

class SysTrayWindow {
public:
    using EventHandler = std::function<void(const SysTrayEvent&)>;

    // Creates (loads) the hidden tray window for the icon of `mainWindow`. `handler` receives every
    // event the icon's notifications raise; it may unload and even destroy this object.
    SysTrayWindow(HINSTANCE module, HWND mainWindow, EventHandler handler, NotifyIconCall notify = &Shell_NotifyIconA);
    SysTrayWindow(const SysTrayWindow&) = delete;
    SysTrayWindow& operator=(const SysTrayWindow&) = delete;
    // Unloads, if that has not happened yet.
    ~SysTrayWindow();

    // Null when the window could not be made, and after Unload.
    [[nodiscard]] HWND Handle() const { return hwnd_; }
    [[nodiscard]] HICON Icon() const { return icon_; }

    // Puts the icon into the notification area.
    void AddIcon();
    // Deletes the icon and destroys the window; once only.
    void Unload();

private:
    friend struct win::WindowThunk<SysTrayWindow>;
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    HICON icon_ = nullptr;
    EventHandler handler_;
    NotifyIconCall notify_;
    UINT taskbarCreated_ = 0;
};
