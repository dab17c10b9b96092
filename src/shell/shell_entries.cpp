#include "shell/shell_entries.h"

#include <exception>

#include "win/errors.h"

namespace shell {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Joined(std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
}

}  // namespace

std::string StartupCommand(std::string_view programFolder) {
    return "\"" + std::string(programFolder) + "\\TovrinKits.exe\" /m";
}

void ShellEntries::SetStartupEntry(std::string_view command, std::string_view action) {
    try {
        if (action == "Add") {
            WriteStartupValue(command);
        } else {
            RemoveStartupValue();
        }
    } catch (const std::exception& error) {
        prompts_.Inform(error.what(), kApplicationTitle);
    }
}

void ShellEntries::WriteStartupValue(std::string_view command) {
    auto key = registry_.OpenKey(RegRoot::CurrentUser, kRunKey, RegAccess::All);
    if (!key) key = registry_.CreateKeyForAllAccess(RegRoot::CurrentUser, kRunKey);
    if (!key) return;
    win::IgnoreFailure(registry_.SetString(*key, kStartupValue, command));
}

void ShellEntries::RemoveStartupValue() {
    const auto key = registry_.OpenKey(RegRoot::CurrentUser, kRunKey, RegAccess::All);
    if (!key) return;
    win::IgnoreFailure(registry_.DeleteValue(*key, kStartupValue));  // absent already is fine
}

void ShellEntries::SetExplorerCommand(std::string_view action) {
    const std::string commandKey = Joined(kExplorerCommandKey, "\\command");
    const std::string verb = Lower(action);
    if (verb == "add") {
        operations_.CreateRegKey(kExplorerCommandKey);
        operations_.CreateRegKey(commandKey);
        // The executable in quotes: a program folder with blanks ("C:\Program Files\...") must not
        // let the shell start "C:\Program" with the rest as its arguments. The folder path stays
        // unquoted, so the program receives it exactly as before.
        operations_.WriteRegString(commandKey, "", "\"" + programFolder_ + "\\TovrinKits.exe\" %1");
    } else if (verb == "remove") {
        // A key with subkeys cannot be deleted: "command" goes first.
        operations_.DeleteRegKey(commandKey);
        operations_.DeleteRegKey(kExplorerCommandKey);
    }
}

void ShellEntries::SetBrowserEntries(std::string_view action) {
    // "Contexts" 3: the page's own context menu (0x1) and that of an image (0x2).
    constexpr std::uint32_t kContexts = 0x1 | 0x2;
    const std::string verb = Lower(action);
    if (verb == "add") {
        operations_.CreateRegKey(kBrowserAddToKey);
        operations_.WriteRegString(kBrowserAddToKey, "", programFolder_ + "\\IE\\TovrinAddTo.html");
        operations_.WriteRegDword(kBrowserAddToKey, "Contexts", kContexts);
        operations_.CreateRegKey(kBrowserMenuKey);
        operations_.WriteRegString(kBrowserMenuKey, "", programFolder_ + "\\IE\\Tovrinkitmenu.html");
        operations_.WriteRegDword(kBrowserMenuKey, "Contexts", kContexts);
    } else if (verb == "remove") {
        operations_.DeleteRegKey(kBrowserAddToKey);
        operations_.DeleteRegKey(kBrowserMenuKey);
    }
}

}  // namespace shell
