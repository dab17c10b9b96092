#pragma once
// The three shell-integration switches (start at log-on, the browser entries, the explorer folder
// command): read from the settings store with every command line and kept in memory, shown by the
// settings dialog, and on its OK stored and applied to the registry at once.

#include <string>
#include <string_view>

#include "model/settings_store.h"

namespace shell {

inline constexpr std::string_view kSwitchesApplication = "TovrinKits";
inline constexpr std::string_view kSwitchesSection = "Settings";
inline constexpr std::string_view kStartupKey = "Startup";
inline constexpr std::string_view kShowInIEKey = "ShowinIE";
inline constexpr std::string_view kShowInFEKey = "ShowinFE";

// The switches as the process remembers them between command lines.
struct ShellSwitches {
    bool StartupSwitch = false;
    std::string StartupStored;  // the "Startup" text as last read or stored; empty: never stored
    bool IESwitch = false;
    bool FESwitch = false;
    bool operator==(const ShellSwitches&) const = default;
};

// A stored text as a switch: "True"/"False" in any letter case, or a decimal number (off for
// zero, on for any other value, however large); blanks around either are ignored. Any other
// text is off.
[[nodiscard]] bool SwitchValue(std::string_view text);

// `ReadSwitches`: the three switches and the stored "Startup" text from the store. Nothing else:
// the registry entries themselves are neither looked at nor rewritten.
void ReadSwitches(const SettingsStore& store, ShellSwitches& switches);

// The dialog's three check boxes.
struct SettingsBoxes {
    bool chkStartup = false;
    bool chkIE = false;
    bool chkFE = false;
    bool operator==(const SettingsBoxes&) const = default;
};

// `LoadSetting`: the boxes from the remembered switches. The start-up box is ticked as well when
// "Startup" has never been stored, so a new user is offered the start at log-on.
[[nodiscard]] SettingsBoxes LoadSetting(const ShellSwitches& switches);

// The registry entries that OK applies (ShellEntries on the real registry).
class ShellIntegration {
public:
    virtual ~ShellIntegration() = default;
    // "Add" with the command text, or "Remove".
    virtual void SetStartupEntry(std::string_view command, std::string_view action) = 0;
    // "add" or "remove".
    virtual void SetBrowserEntries(std::string_view action) = 0;
    virtual void SetExplorerCommand(std::string_view action) = 0;
};

// `SaveSettings`: stores the boxes as "1"/"0", adds or removes every entry (also those whose box
// did not change, so an entry deleted by hand comes back), and remembers the new states.
void SaveSettings(const SettingsBoxes& boxes, SettingsStore& store, ShellIntegration& entries,
                  std::string_view programFolder, ShellSwitches& switches);

}  // namespace shell
