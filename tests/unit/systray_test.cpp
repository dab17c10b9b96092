// The tray icon without the window system: the notifications and the events they raise, what a
// released button asks of the main window, and the icon record's bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tray/systray.h"

namespace {

using Kind = SysTrayEventKind;

struct NotificationCase {
    std::uintptr_t lParam;
    SysTrayEvent event;
};

}  // namespace

TEST(SysTrayNotifications, EachMouseMessageRaisesItsEventAndEveryOtherNumberNothing) {
    const NotificationCase cases[] = {
        {512, {Kind::MouseMove, 0, false}},
        {513, {Kind::MouseDown, 1, false}},
        {514, {Kind::MouseUp, 1, false}},
        {515, {Kind::DoubleClick, 1, false}},
        {516, {Kind::MouseDown, 2, false}},
        // Only the right button's release brings the tray window forward first (for its menu).
        {517, {Kind::MouseUp, 2, true}},
        {518, {Kind::DoubleClick, 2, false}},
        // The middle button (519 to 521), the neighbours of the table, keys and the shell's own
        // notifications (NIN_SELECT 0x400, NIN_BALLOONSHOW 0x402) raise nothing.
        {511, {}},
        {519, {}},
        {520, {}},
        {521, {}},
        {0, {}},
        {0x100, {}},
        {0x400, {}},
        {0x402, {}},
        {0xFFFF, {}},
    };
    for (const NotificationCase& c : cases) {
        EXPECT_EQ(SysTrayEventForNotification(c.lParam), c.event) << c.lParam;
    }
}

TEST(SysTrayNotifications, OnlyTheLowWordNamesTheMouseMessage) {
    // A high word (newer shells put the icon's number there) does not change the event...
    EXPECT_EQ(SysTrayEventForNotification(0x0001'0202), (SysTrayEvent{Kind::MouseUp, 1, false}));
    EXPECT_EQ(SysTrayEventForNotification(0xABCD'0205), (SysTrayEvent{Kind::MouseUp, 2, true}));
    // ...and a low word outside the table is nothing, whatever the high word holds.
    EXPECT_EQ(SysTrayEventForNotification(0x0202'0000), SysTrayEvent{});
    EXPECT_EQ(SysTrayEventForNotification(0x0202'0207), SysTrayEvent{});
}

TEST(SysTrayMouseUp, TheRightButtonPopsTheMenuUpAndTheLeftShowsTheWindowUnlessADialogIsOpen) {
    struct Case {
        int button;
        bool dialogOpen;
        SysTrayMouseUpAction action;
    };
    const Case cases[] = {
        {2, false, SysTrayMouseUpAction::PopUpTrayMenu},
        {2, true, SysTrayMouseUpAction::PopUpTrayMenu},
        {1, false, SysTrayMouseUpAction::ShowMainWindow},
        {1, true, SysTrayMouseUpAction::Nothing},
        {0, false, SysTrayMouseUpAction::Nothing},
        {3, false, SysTrayMouseUpAction::Nothing},
        {-1, false, SysTrayMouseUpAction::Nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysTrayMouseUpActionFor(c.button, c.dialogOpen), c.action) << c.button << " " << c.dialogOpen;
    }
}

TEST(NotifyIconRecord, TheRecordIsTheEightyEightBytesTheShellReads) {
    const NotifyIconRecord record = MakeNotifyIconRecord(0x0001'02A4, 0x0030'00C8);
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);

    std::vector<std::uint8_t> expected = {
        88,   0,    0,    0,     // cbSize
        0xA4, 0x02, 0x01, 0x00,  // hWnd: the tray window
        0xC8, 0x00, 0x30, 0x00,  // uID: the icon's handle
        7,    0,    0,    0,     // uFlags: message, icon, tip
        0x00, 0x02, 0,    0,     // uCallbackMessage: WM_MOUSEMOVE
        0xC8, 0x00, 0x30, 0x00,  // hIcon
    };
    for (char c : std::string("Tovrin Kits")) expected.push_back(static_cast<std::uint8_t>(c));
    expected.push_back(0);
    expected.resize(88, ' ');  // blanks to the tip's last byte: no second zero
    EXPECT_EQ(bytes, expected);
}
