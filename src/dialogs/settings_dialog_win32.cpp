/*
 * Runs the settings dialog: the three check boxes are filled from the remembered switches when it
 * opens, and on OK their states go to `shell::SaveSettings` with the store, the shell entries, the
 * program folder and the switches. A click on a label flips its check box. `Procedure` keeps the
 * window object in the dialog's user data from WM_INITDIALOG up to WM_NCDESTROY and passes
 * messages to `OnMessage`. `RegistrySettingsDialog` owns the registry and the shell entries that
 * the dialog window refers to, so all three live and die together.
 */
#include "dialogs/settings_dialog_win32.h"

#include <utility>

#include "dialogs/settings_dialog_resources.h"
#include "shell/shell_entries.h"
#include "win/errors.h"
#include "win/windows_registry.h"

namespace win {

namespace {

// The check box each label stands for: a click on the label switches its box, as on the box.
int BoxOfLabel(int label) {
    switch (label) {
        case IDC_LBL_STARTUP: return IDC_CHK_STARTUP;
        case IDC_LBL_IE: return IDC_CHK_IE;
        case IDC_LBL_FE: return IDC_CHK_FE;
        // Any other control, such as a check box or the frame, maps to 0, and `OnMessage` then
        // does not treat it as a label.
        default: return 0;
    }
}

void Check(HWND dialog, int box, bool ticked) {
    IgnoreFailure(CheckDlgButton(dialog, box, ticked ? BST_CHECKED : BST_UNCHECKED));
}

bool IsTicked(HWND dialog, int box) {
    return IsDlgButtonChecked(dialog, box) == BST_CHECKED;
}

// The dialog and what it applies its OK to, living as long as one use of the dialog.
class RegistrySettingsDialog final : public SettingsDialog {
public:
    // Members start in declaration order: `registry_`, then `entries_` over it, then `dialog_`
    // over `entries_`. So `entries_` receives `programFolder` before `dialog_` moves it away.
    RegistrySettingsDialog(HINSTANCE module, HWND owner, SettingsStore& store, shell::ShellSwitches& switches,
                           const CodePage& codePage, Prompts& prompts, std::string programFolder)
        : entries_(registry_, codePage, prompts, programFolder),
          dialog_(module, owner, store, switches, entries_, std::move(programFolder)) {}
    void ShowModal() override { dialog_.ShowModal(); }

private:
    WindowsRegistry registry_;
    shell::ShellEntries entries_;
    SettingsDialogWindow dialog_;
};

}  // namespace

void SettingsDialogWindow::ShowModal() {
    IgnoreFailure(DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_SETTINGS), owner_, &SettingsDialogWindow::Procedure,
                                  reinterpret_cast<LPARAM>(this)));
}

void SettingsDialogWindow::ShowBoxes(const shell::SettingsBoxes& boxes) {
    Check(hwnd_, IDC_CHK_STARTUP, boxes.chkStartup);
    Check(hwnd_, IDC_CHK_IE, boxes.chkIE);
    Check(hwnd_, IDC_CHK_FE, boxes.chkFE);
}

shell::SettingsBoxes SettingsDialogWindow::Boxes() const {
    return {IsTicked(hwnd_, IDC_CHK_STARTUP), IsTicked(hwnd_, IDC_CHK_IE), IsTicked(hwnd_, IDC_CHK_FE)};
}

INT_PTR SettingsDialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // `Form_Load`: the remembered switches, never the store.
            ShowBoxes(shell::LoadSetting(switches_));
            return TRUE;  // the focus goes to the first control that takes it
        case WM_COMMAND: {
            const int control = LOWORD(wParam);
            if (control == IDOK) {
                // `cmdOk_Click`.
                shell::SaveSettings(Boxes(), store_, entries_, programFolder_, switches_);
                IgnoreFailure(EndDialog(hwnd_, IDOK));
                return TRUE;
            }
            if (control == IDCANCEL) {
                // "&Cancel", Esc and the close box: nothing is stored or applied.
                IgnoreFailure(EndDialog(hwnd_, IDCANCEL));
                return TRUE;
            }
            // The label counts only on its STN_CLICKED notification; the focus then moves to the
            // box, as a click on the box itself would leave it.
            if (const int box = BoxOfLabel(control); box != 0 && HIWORD(wParam) == STN_CLICKED) {
                Check(hwnd_, box, !IsTicked(hwnd_, box));
                IgnoreFailure(SetFocus(GetDlgItem(hwnd_, box)));
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK SettingsDialogWindow::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // The object pointer arrives only with WM_INITDIALOG. Any message before it finds no user data
    // and returns FALSE at the null check below.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<SettingsDialogWindow*>(lParam);
        self->hwnd_ = dialog;
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SettingsDialogWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    // The user data and `hwnd_` are cleared at the last message, so nothing after it can reach the
    // object through this window.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        return FALSE;
    }
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's dialog manager.
        return FALSE;
    }
}

std::unique_ptr<SettingsDialog> NewSettingsDialog(HINSTANCE module, HWND owner, SettingsStore& store,
                                                  shell::ShellSwitches& switches, const CodePage& codePage,
                                                  Prompts& prompts, std::string programFolder) {
    return std::make_unique<RegistrySettingsDialog>(module, owner, store, switches, codePage, prompts,
                                                    std::move(programFolder));
}

}  // namespace win
