#include "tray/systray.h"

namespace {

// The mouse messages as the notifications number them.
constexpr std::uint32_t kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kLeftDoubleClick = 515,
                        kRightDown = 516, kRightUp = 517, kRightDoubleClick = 518;

constexpr std::uint32_t kNotifyMessage = 1, kNotifyIcon = 2, kNotifyTip = 4;  // NIF_MESSAGE, NIF_ICON, NIF_TIP

constexpr int kLeftButton = 1, kRightButton = 2;

}  // namespace

SysTrayEvent SysTrayEventForNotification(std::uintptr_t lParam) {
    // Only the low word names the mouse message; the number is compared exactly, so a message the
    // table does not know (a middle button, a key, a balloon) raises nothing.
    switch (static_cast<std::uint32_t>(lParam & 0xFFFFu)) {
        case kMouseMove: return {SysTrayEventKind::MouseMove, 0, false};
        case kLeftDown: return {SysTrayEventKind::MouseDown, kLeftButton, false};
        case kLeftUp: return {SysTrayEventKind::MouseUp, kLeftButton, false};
        case kLeftDoubleClick: return {SysTrayEventKind::DoubleClick, kLeftButton, false};
        case kRightDown: return {SysTrayEventKind::MouseDown, kRightButton, false};
        // The menu that the right button pops up closes on a click elsewhere only when the tray's
        // own window is in the foreground first.
        case kRightUp: return {SysTrayEventKind::MouseUp, kRightButton, true};
        case kRightDoubleClick: return {SysTrayEventKind::DoubleClick, kRightButton, false};
        default: return {};
    }
}

SysTrayMouseUpAction SysTrayMouseUpActionFor(int button, bool dialogOpen) {
    if (button == kRightButton) return SysTrayMouseUpAction::PopUpTrayMenu;
    // While the item details dialog is open the main window is left alone.
    if (button == kLeftButton) return dialogOpen ? SysTrayMouseUpAction::Nothing : SysTrayMouseUpAction::ShowMainWindow;
    return SysTrayMouseUpAction::Nothing;
}

NotifyIconRecord MakeNotifyIconRecord(std::uint32_t trayWindow, std::uint32_t icon) {
    NotifyIconRecord record{};
    record.cbSize = sizeof(NotifyIconRecord);
    record.hWnd = trayWindow;
    record.uID = icon;
    record.uFlags = kNotifyMessage | kNotifyIcon | kNotifyTip;
    record.uCallbackMessage = kSysTrayCallbackMessage;
    record.hIcon = icon;
    // The tip, its ending zero, and blanks to the end of the field (no second zero).
    static_assert(sizeof kSysTrayTip <= sizeof record.szTip);
    std::size_t i = 0;
    for (; i < sizeof kSysTrayTip; ++i) record.szTip[i] = kSysTrayTip[i];
    for (; i < sizeof record.szTip; ++i) record.szTip[i] = ' ';
    return record;
}
