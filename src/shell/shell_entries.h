#pragma once
// The registry entries that connect the program to the desktop shell: the start-up entry, the
// "Add To Tovrinkit" folder command of the file explorer and the two browser context-menu
// entries. Each is added or removed on request; failures pass silently, step by step.

#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/prompts.h"
#include "shell/registry.h"
#include "shell/registry_operations.h"
#include "shell/settings.h"

namespace shell {

inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kStartupValue = "TovrinKits";
inline constexpr std::string_view kExplorerCommandKey = "HKEY_CLASSES_ROOT\\Folder\\Shell\\Add To Tovrinkit";
inline constexpr std::string_view kBrowserAddToKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Add To Tovrinkit";
inline constexpr std::string_view kBrowserMenuKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\Tovrinkit Menu";

// The start-up command text both callers give: the executable in double quotes, then " /m".
[[nodiscard]] std::string StartupCommand(std::string_view programFolder);

class ShellEntries final : public ShellIntegration {
public:
    // `programFolder` is the folder of the running executable without a trailing backslash.
    ShellEntries(Registry& registry, const CodePage& codePage, Prompts& prompts, std::string programFolder)
        : registry_(registry), prompts_(prompts), operations_(registry, codePage, prompts),
          programFolder_(std::move(programFolder)) {}

    // "Add" (exactly) stores `command` as the start-up value; any other action removes it.
    void SetStartupEntry(std::string_view command, std::string_view action) override;
    // "add" or "remove", in any letter case; any other action does nothing.
    void SetExplorerCommand(std::string_view action) override;
    void SetBrowserEntries(std::string_view action) override;

private:
    void WriteStartupValue(std::string_view command);
    void RemoveStartupValue();

    Registry& registry_;
    Prompts& prompts_;
    RegistryOperations operations_;
    std::string programFolder_;
};

}  // namespace shell
