#pragma once
// The tray icon's logic (`frmSystray` and `mSysTray_SysTrayMouseUp`) without the window system:
// which event a notification raises, what a button released over the icon asks for, and the
// 88-byte icon record that Shell_NotifyIconA takes.

#include <cstddef>
#include <cstdint>

// What the tray window raises for one notification of its icon.
enum class SysTrayEventKind { None, MouseMove, MouseDown, MouseUp, DoubleClick };

struct SysTrayEvent {
    SysTrayEventKind kind = SysTrayEventKind::None;
    int button = 0;                 // 1 the left, 2 the right button; 0 for a move and for none
    bool foregroundFirst = false;   // the tray window goes to the foreground before the event is raised

    friend bool operator==(const SysTrayEvent&, const SysTrayEvent&) = default;
};

// The icon's callback message: its notifications arrive as mouse moves over the tray window.
inline constexpr std::uint32_t kSysTrayCallbackMessage = 0x200;  // WM_MOUSEMOVE

// The event for a notification whose lParam is `lParam`: the mouse message number in its low word.
[[nodiscard]] SysTrayEvent SysTrayEventForNotification(std::uintptr_t lParam);

// What `mSysTray_SysTrayMouseUp` does for a released button.
enum class SysTrayMouseUpAction {
    Nothing,
    PopUpTrayMenu,   // the launcher menu in its tray form, at the pointer
    ShowMainWindow,  // the "show" command
};
[[nodiscard]] SysTrayMouseUpAction SysTrayMouseUpActionFor(int button, bool dialogOpen);

// The icon record (NOTIFYICONDATAA in its first, 88-byte form), every field 32 bits wide as in the
// 32-bit program, then the tip.
#pragma pack(push, 1)
struct NotifyIconRecord {
    std::uint32_t cbSize;
    std::uint32_t hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    std::uint32_t hIcon;
    char szTip[64];
};
#pragma pack(pop)

static_assert(sizeof(NotifyIconRecord) == 88);
static_assert(offsetof(NotifyIconRecord, cbSize) == 0);
static_assert(offsetof(NotifyIconRecord, hWnd) == 4);
static_assert(offsetof(NotifyIconRecord, uID) == 8);
static_assert(offsetof(NotifyIconRecord, uFlags) == 12);
static_assert(offsetof(NotifyIconRecord, uCallbackMessage) == 16);
static_assert(offsetof(NotifyIconRecord, hIcon) == 20);
static_assert(offsetof(NotifyIconRecord, szTip) == 24);

inline constexpr char kSysTrayTip[] = "Tovrin Kits";

// The record for the icon of `trayWindow`, showing `icon` (the main window's), which also serves as
// the icon's number.
[[nodiscard]] NotifyIconRecord MakeNotifyIconRecord(std::uint32_t trayWindow, std::uint32_t icon);
