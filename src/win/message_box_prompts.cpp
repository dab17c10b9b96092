#include "win/message_box_prompts.h"

#include <commdlg.h>

#include <vector>

#include "win/text.h"

namespace win {

namespace {

// The dialog with an empty file name; the name the user chose, or nothing when cancelled (or when
// the dialog itself failed, which the user has already seen).
std::optional<std::string> PickFile(HWND owner, const FileDialogSpec& request, bool save) {
    const std::wstring filter = DialogFilter(request.filter);
    const std::wstring title = Widen(request.title);
    std::vector<wchar_t> name(32768, L'\0');  // room for any path the file system takes
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    // No default extension and no overwrite prompt of the dialog's own: the typed name is used as
    // it stands, and the document asks its own question before it replaces a file.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen || name[0] == L'\0') return std::nullopt;
    return Narrow(name.data());
}

}  // namespace

bool MessageBoxPrompts::AskYesNo(std::string_view text, std::string_view title) {
    return MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MessageBoxPrompts::Inform(std::string_view text, std::string_view title) {
    MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), MB_OK);
}

void MessageBoxPrompts::Notify(std::string_view text, std::string_view title) {
    MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

std::optional<std::string> MessageBoxPrompts::PickFileToOpen(const FileDialogSpec& request) {
    return PickFile(owner_, request, false);
}

std::optional<std::string> MessageBoxPrompts::PickFileToSave(const FileDialogSpec& request) {
    return PickFile(owner_, request, true);
}

}  // namespace win
