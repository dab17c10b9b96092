#include "editor/parse_command.h"

#include <algorithm>

#include "editor/window_placement.h"
#include "model/file_utils.h"
#include "model/menu_document.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string FileToLoad(std::string_view text, const SettingsStore& store) {
    if (!StartsWith(text, "/f")) return store.ReadSetting(kLastOpenApplication, kLastOpenSection, kLastOpenKey, "");
    // The association passes the path in double quotes.
    std::string path(text.substr(2));
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

void ParseCommand(std::string_view text, SettingsStore& store, const FileSystem& fs, CommandDocument& document,
                  CommandWindow& window) {
    const std::string file = FileToLoad(text, store);
    // The hand-over to an older copy ("ie" texts, and any other text in a copy started with one)
    // comes with the commands that add entries; until then such a text only reloads the document.

    document.SetProgramTitle(std::string(kProgramTitleText));
    window.SetCaption(kProgramTitleText);
    store.WriteSetting(kPlacementApplication, kWindowSettingsSection, kWinHandleKey,
                       std::to_string(window.HandleValue()));
    // The shell-integration switches are read here once the settings dialog exists.

    if (FileExists(fs, file)) {
        document.OpenMenuFile(file);
    } else {
        document.StartEmpty();
    }

    if (StartsWith(text, "/f")) return;
    if (text == "/m") {
        window.ShowCommand();
        return;
    }
    // "sm" (pop the launcher menu up) and paths to add come with the commands that add entries.
}
