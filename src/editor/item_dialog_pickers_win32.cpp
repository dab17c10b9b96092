/*
 * Wraps the two Win32 pickers the item dialog uses in calls that take and return narrow text.
 * PickFileIn fills an Open dialog description from the widened filter, title and start folder.
 * PickFolderIn runs the shell's folder picker and turns the chosen item into a path, freeing the
 * item. Both return nothing on cancel.
 */
#include "editor/item_dialog_pickers_win32.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "win/text.h"

namespace win {

namespace {

// The buffer the chosen folder's path is written into: 300 characters, more than any path the
// call can give.
constexpr std::size_t kFolderPathCapacity = 300;

}  // namespace

std::optional<std::string> PickFileIn(HWND owner, std::string_view filter, std::string_view title,
                                      std::string_view startFolder) {
    const std::wstring filterText = DialogFilter(filter);
    const std::wstring titleText = Widen(title);
    const std::wstring folder = Widen(startFolder);
    // Zero-filled, so the dialog opens with an empty file name.
    std::vector<wchar_t> name(32768, L'\0');  // room for any path the file system takes
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filterText.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // An empty start folder passes null, leaving the choice to the dialog.
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = titleText.c_str();
    // OFN_NOCHANGEDIR leaves the process's current directory as it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog) || name[0] == L'\0') return std::nullopt;
    return Narrow(name.data());
}

std::optional<std::string> PickFolderIn(HWND owner, std::string_view title, unsigned flags) {
    const std::wstring titleText = Widen(title);
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = nullptr;
    browse.lpszTitle = titleText.c_str();
    browse.ulFlags = flags;
    browse.lpfn = nullptr;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) return std::nullopt;
    wchar_t path[kFolderPathCapacity] = {};
    const BOOL found = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    // An item without a file-system path gives empty text rather than nothing, so callers can tell
    // it from a cancel.
    if (!found) return std::string();
    return Narrow(std::wstring(path, wcsnlen(path, kFolderPathCapacity)));
}

}  // namespace win
