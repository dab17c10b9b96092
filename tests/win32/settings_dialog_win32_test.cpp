// The settings dialog as the user meets it: its frame, picture, rows and buttons, the remembered
// switches it shows, and what OK, Cancel, Esc and the close box do. The dialog runs modal on this
// thread; a timer of the thread drives it one step per tick, as a user would.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/settings_dialog_resources.h"
#include "dialogs/settings_dialog_win32.h"
#include "unit/fakes.h"
#include "win/text.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records each shell call as one line of text, "startup", "browser" or "explorer" followed by the
// action. The startup command is appended only when it is not empty, so the tests can compare both
// the order and the arguments with ElementsAre.
class RecordedEntries final : public shell::ShellIntegration {
public:
    std::vector<std::string> calls;
    void SetStartupEntry(std::string_view command, std::string_view action) override {
        calls.push_back("startup " + std::string(action) + (command.empty() ? "" : " " + std::string(command)));
    }
    void SetBrowserEntries(std::string_view action) override { calls.push_back("browser " + std::string(action)); }
    void SetExplorerCommand(std::string_view action) override { calls.push_back("explorer " + std::string(action)); }
};

// Reads at most 255 wide characters into a zeroed buffer, so a longer text would be cut short, and
// returns it as UTF-8.
std::string Text(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return win::Narrow(text);
}

// The steps run one per timer tick while the modal dialog is up; each receives the dialog.
std::vector<std::function<void(HWND)>>* gSteps = nullptr;
// Index of the next step to run. Run resets it, and afterwards checks that it reached the number
// of steps.
std::size_t gNextStep = 0;
// Counts only the ticks that found no dialog, across the whole Run. After 100 of them, about five
// seconds at 50 ms a tick, the posted quit message ends the modal loop.
int gTicksWithoutDialog = 0;

// EnumThreadWindows callback. "#32770" is the window class of a standard dialog box. The first
// visible one is written through the LPARAM, and returning FALSE stops the enumeration there.
BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// Gives nullptr while no visible dialog of this thread exists, for example before the modal dialog
// has appeared or after it has closed.
HWND OpenDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Thread timer callback, dispatched by the dialog's own modal message loop. It runs at most one
// step per tick, so the messages a step posts are handled before the next step sees the dialog.
// Once the steps are used up, ticks that find the dialog open do nothing.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = OpenDialog();
    if (!dialog) {
        // A dialog that never came (or a step that did not close it) must not hang the test.
        if (++gTicksWithoutDialog > 100) PostQuitMessage(0);
        return;
    }
    // The index is advanced before the call, so a step that closes the dialog still counts as run.
    if (gNextStep < gSteps->size()) (*gSteps)[gNextStep++](dialog);
}

struct SettingsDialogTest : ::testing::Test {
    FakeSettingsStore store;
    RecordedEntries entries;
    shell::ShellSwitches switches;
    // A plain STATIC window serves as the dialog's owner; TearDown destroys it.
    HWND owner = nullptr;

    void SetUp() override {
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override { DestroyWindow(owner); }

    // Shows the dialog modal, runs the steps, and answers once it has closed.
    void Run(std::vector<std::function<void(HWND)>> steps) {
        // Points at this call's local vector, so it is valid only until Run returns and is cleared
        // below.
        gSteps = &steps;
        gNextStep = 0;
        gTicksWithoutDialog = 0;
        // A null window with id 0 makes a thread timer whose WM_TIMER messages the modal loop
        // sends to Tick every 50 ms. The returned id is what KillTimer needs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &Tick);
        win::SettingsDialogWindow dialog(GetModuleHandleW(nullptr), owner, store, switches, entries, "C:\\Tk");
        // Blocks until a step, or the quit message, ends the dialog.
        dialog.ShowModal();
        KillTimer(nullptr, timer);
        // Fewer steps run than were given means the dialog closed early.
        EXPECT_EQ(gNextStep, steps.size()) << "the dialog closed before every step had run";
        gSteps = nullptr;
    }

    static bool Ticked(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; }
    // Order is startup, browser, file explorer, which the expectations in the tests rely on.
    static std::vector<bool> Boxes(HWND dialog) {
        return {Ticked(dialog, IDC_CHK_STARTUP), Ticked(dialog, IDC_CHK_IE), Ticked(dialog, IDC_CHK_FE)};
    }
    // Goes to the focused control, or to the dialog if nothing has focus. The messages are posted,
    // so the modal loop handles them after the step returns, as it would a real key press such as
    // Enter or Esc.
    static void Key(HWND dialog, WPARAM key) {
        HWND focus = GetFocus();
        PostMessageW(focus ? focus : dialog, WM_KEYDOWN, key, 0);
        PostMessageW(focus ? focus : dialog, WM_KEYUP, key, 0);
    }
    // Press and release at client point (2, 2), just inside the control's top-left corner.
    static void Click(HWND control) {
        PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
};

}  // namespace

TEST_F(SettingsDialogTest, ShowsItsFramePictureRowsAndButtons) {
    std::vector<std::string> labels, boxTexts;
    std::string caption, frame, ok, cancel, face;
    LONG style = 0, exStyle = 0;
    bool picture = false, centred = false, okIsDefault = false;
    std::vector<bool> boxesRightOfLabels;
    Run({[&](HWND dialog) {
        caption = Text(dialog);
        style = GetWindowLongW(dialog, GWL_STYLE);
        exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
        frame = Text(GetDlgItem(dialog, IDC_SETTINGS_FRAME));
        picture = SendDlgItemMessageW(dialog, IDC_SETTINGS_PICTURE, STM_GETICON, 0, 0) != 0;
        // Each label is paired with its box. The box must begin at or right of the label's right
        // edge and overlap it vertically.
        for (const auto& [label, box] : {std::pair{IDC_LBL_STARTUP, IDC_CHK_STARTUP}, std::pair{IDC_LBL_IE, IDC_CHK_IE},
                                         std::pair{IDC_LBL_FE, IDC_CHK_FE}}) {
            labels.push_back(Text(GetDlgItem(dialog, label)));
            boxTexts.push_back(Text(GetDlgItem(dialog, box)));
            RECT l, b;
            GetWindowRect(GetDlgItem(dialog, label), &l);
            GetWindowRect(GetDlgItem(dialog, box), &b);
            boxesRightOfLabels.push_back(b.left >= l.right && b.top < l.bottom && b.bottom > l.top);
        }
        RECT p, f;
        GetWindowRect(GetDlgItem(dialog, IDC_SETTINGS_PICTURE), &p);
        GetWindowRect(GetDlgItem(dialog, IDC_SETTINGS_FRAME), &f);
        // The picture must begin within the frame and end before the frame's horizontal middle,
        // which is (left + right) / 2.
        picture = picture && p.left >= f.left && p.right < (f.left + f.right) / 2;
        ok = Text(GetDlgItem(dialog, IDOK));
        cancel = Text(GetDlgItem(dialog, IDCANCEL));
        // DM_GETDEFID returns the default button's id in its low word.
        okIsDefault = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)) == IDOK;
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        face = win::Narrow(font.lfFaceName);
        RECT window, screen;
        GetWindowRect(dialog, &window);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
        // Compares doubled centres, left + right against left + right, which avoids halving. A
        // tolerance of 2 is therefore one pixel of the true centre.
        centred = std::abs((window.left + window.right) - (screen.left + screen.right)) <= 2 &&
                  std::abs((window.top + window.bottom) - (screen.top + screen.bottom)) <= 2;
        // Closes the dialog so that Run can return.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(caption, "Settings");
    EXPECT_EQ(frame, "Settings");
    EXPECT_TRUE(picture) << "the settings picture at the frame's left";
    EXPECT_THAT(labels, ElementsAre("Load at windows startup", "Show Tovrinkit Menu in IE",
                                    "Show Tovrinkit Menu in File Explorer"));
    EXPECT_THAT(boxTexts, ElementsAre("", "", ""));
    EXPECT_THAT(boxesRightOfLabels, ElementsAre(true, true, true));
    EXPECT_EQ(ok, "&Ok");
    EXPECT_EQ(cancel, "&Cancel");
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(face, "Tahoma");
    EXPECT_TRUE(centred);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << "fixed size, no minimise or maximise";
    EXPECT_TRUE(style & WS_SYSMENU) << "the close box";
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW) << "no taskbar button";
}

TEST_F(SettingsDialogTest, ShowsTheRememberedSwitchesAndANewUsersStartupBoxTicked) {
    std::vector<bool> shown;
    Run({[&](HWND dialog) {
        shown = Boxes(dialog);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_THAT(shown, ElementsAre(true, false, false));

    // With these switches the boxes show false, true, true, although the store holds "1" for
    // Startup: the boxes follow the switches, not the store.
    switches = {false, "0", true, true};
    // The store says otherwise: the dialog shows the remembered switches only.
    store.WriteSetting("TovrinKits", "Settings", "Startup", "1");
    Run({[&](HWND dialog) {
        shown = Boxes(dialog);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_THAT(shown, ElementsAre(false, true, true));
}

TEST_F(SettingsDialogTest, CancelEscAndTheCloseBoxChangeNothing) {
    switches = {true, "1", false, true};
    const shell::ShellSwitches before = switches;
    // BM_CLICK toggles a box. From {true, "1", false, true}, whose boxes show true, false, true,
    // the result is false, true, false, as checked below.
    const auto changeEveryBox = [](HWND dialog) {
        for (int box : {IDC_CHK_STARTUP, IDC_CHK_IE, IDC_CHK_FE}) SendDlgItemMessageW(dialog, box, BM_CLICK, 0, 0);
    };
    std::vector<bool> changed;
    Run({changeEveryBox, [&](HWND dialog) { changed = Boxes(dialog); },
         [](HWND dialog) { SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0); }});
    EXPECT_THAT(changed, ElementsAre(false, true, false));
    Run({changeEveryBox, [](HWND dialog) { Key(dialog, VK_ESCAPE); }});
    Run({changeEveryBox, [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }});
    // None of the three ways out wrote a setting or made a shell call.
    EXPECT_THAT(store.values, IsEmpty());
    EXPECT_THAT(entries.calls, IsEmpty());
    EXPECT_EQ(switches, before);

    std::vector<bool> shown;
    Run({[&](HWND dialog) {
        shown = Boxes(dialog);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_THAT(shown, ElementsAre(true, false, true)) << "the next opening shows the old states";
}

TEST_F(SettingsDialogTest, OkByEnterStoresAppliesAndRemembersTheBoxes) {
    std::vector<bool> beforeOk;
    Run({
        [](HWND dialog) { SendDlgItemMessageW(dialog, IDC_CHK_IE, BM_CLICK, 0, 0); },
        // A click on a row's label switches its box.
        [](HWND dialog) { Click(GetDlgItem(dialog, IDC_LBL_FE)); },
        [](HWND dialog) { Click(GetDlgItem(dialog, IDC_LBL_STARTUP)); },
        [&](HWND dialog) { beforeOk = Boxes(dialog); },
        [](HWND dialog) { Key(dialog, VK_RETURN); },
    });
    // IE was clicked on, the file explorer label turned its box on, and the startup label turned
    // its box off.
    EXPECT_THAT(beforeOk, ElementsAre(false, true, true));
    EXPECT_EQ(store.ReadSetting("TovrinKits", "Settings", "Startup", "-"), "0");
    EXPECT_EQ(store.ReadSetting("TovrinKits", "Settings", "ShowinIE", "-"), "1");
    EXPECT_EQ(store.ReadSetting("TovrinKits", "Settings", "ShowinFE", "-"), "1");
    // "startup Remove" carries no command text, because RecordedEntries leaves an empty command
    // out.
    EXPECT_THAT(entries.calls, ElementsAre("startup Remove", "browser add", "explorer add"));
    EXPECT_EQ(switches, (shell::ShellSwitches{false, "0", true, true}));

    // OK without a change applies every entry again.
    entries.calls.clear();
    // Nothing changed since the last OK, yet the same three calls are expected again.
    Run({[](HWND dialog) { SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0); }});
    EXPECT_THAT(entries.calls, ElementsAre("startup Remove", "browser add", "explorer add"));
}
