#pragma once
// The platform's pickers as the item dialog uses them: the common Open dialog with a start folder,
// and the shell's folder picker.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The Open dialog, owned by `owner`, with an empty file name, the filter ("Name|pattern|..."), the
// title and the folder it starts in (empty: the dialog's own choice). The chosen file's full path,
// or nothing when the user cancels.
[[nodiscard]] std::optional<std::string> PickFileIn(HWND owner, std::string_view filter, std::string_view title,
                                                    std::string_view startFolder);

// `SHBrowseForFolder`, owned by `owner`: no root (the whole namespace from the desktop), no
// display-name buffer, the title, the flags, no callback (so no folder is preselected). The chosen
// item's file-system path (empty when it has none), or nothing when the user cancels.
[[nodiscard]] std::optional<std::string> PickFolderIn(HWND owner, std::string_view title, unsigned flags);

}  // namespace win
