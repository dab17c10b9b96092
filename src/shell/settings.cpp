/*
 * Turns stored switch texts into booleans, fills the dialog's boxes from the remembered switches
 * and, on OK, stores the boxes, reapplies every shell entry and updates the remembered switches.
 * ReadSwitches and SaveSettings both fill the ShellSwitches that LoadSetting reads, so the dialog
 * shows what was last read or saved. The "Startup" text is kept beside its boolean so that a value
 * that was never stored can be told apart from a stored zero.
 */
#include "shell/settings.h"

#include <algorithm>

#include "shell/shell_entries.h"

namespace shell {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` is a decimal number ("1", "-1", "+0.50", "1e3", ".5", a number of any length)
// and, if so, whether it is other than zero. The value is never computed, so a number too large
// for any type is still on, and the zero-ness is decided by the digits alone.
enum class NumberKind { NotANumber, Zero, NonZero };

// Walks an optional sign, then digits with at most one point, then an optional exponent that needs
// at least one digit. Anything left over makes the text no number. "-0.00" is Zero, while "1e",
// "." and "1.2.3" are no numbers. "0e5" is Zero because the exponent's digits are never looked at.
NumberKind ClassifyNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    bool digits = false, nonZero = false, point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            digits = true;
            nonZero = nonZero || c != '0';
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return NumberKind::NotANumber;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponentStart = at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        if (at == exponentStart) return NumberKind::NotANumber;
    }
    if (at != text.size()) return NumberKind::NotANumber;
    return nonZero ? NumberKind::NonZero : NumberKind::Zero;
}

const char* Stored(bool ticked) {
    return ticked ? "1" : "0";
}

}  // namespace

bool SwitchValue(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    if (EqualsIgnoringCase(trimmed, "true")) return true;
    if (EqualsIgnoringCase(trimmed, "false")) return false;
    // Anything else that is no number ("yes", "on", "&H1", "1,000") is off: a switch that nobody
    // can read switches nothing on.
    return ClassifyNumber(trimmed) == NumberKind::NonZero;
}

void ReadSwitches(const SettingsStore& store, ShellSwitches& switches) {
    // The default "False" turns a missing entry off. The second read, with the default "", gives
    // LoadSetting an empty text when "Startup" is missing.
    switches.StartupSwitch = SwitchValue(store.ReadSetting(kSwitchesApplication, kSwitchesSection, kStartupKey, "False"));
    switches.StartupStored = store.ReadSetting(kSwitchesApplication, kSwitchesSection, kStartupKey, "");
    switches.IESwitch = SwitchValue(store.ReadSetting(kSwitchesApplication, kSwitchesSection, kShowInIEKey, "False"));
    switches.FESwitch = SwitchValue(store.ReadSetting(kSwitchesApplication, kSwitchesSection, kShowInFEKey, "False"));
}

SettingsBoxes LoadSetting(const ShellSwitches& switches) {
    SettingsBoxes boxes;
    // An empty StartupStored ticks the box even though StartupSwitch is false, while a stored "0"
    // leaves it clear.
    boxes.chkStartup = switches.StartupSwitch || switches.StartupStored.empty();
    boxes.chkIE = switches.IESwitch;
    boxes.chkFE = switches.FESwitch;
    return boxes;
}

void SaveSettings(const SettingsBoxes& boxes, SettingsStore& store, ShellIntegration& entries,
                  std::string_view programFolder, ShellSwitches& switches) {
    // 1.
    store.WriteSetting(kSwitchesApplication, kSwitchesSection, kStartupKey, Stored(boxes.chkStartup));
    store.WriteSetting(kSwitchesApplication, kSwitchesSection, kShowInIEKey, Stored(boxes.chkIE));
    store.WriteSetting(kSwitchesApplication, kSwitchesSection, kShowInFEKey, Stored(boxes.chkFE));
    // 2. to 4., whether or not a box changed.
    if (boxes.chkStartup) {
        entries.SetStartupEntry(StartupCommand(programFolder), "Add");
    } else {
        // The command is empty here because ShellEntries uses the command only for the action
        // "Add".
        entries.SetStartupEntry("", "Remove");
    }
    entries.SetBrowserEntries(boxes.chkIE ? "add" : "remove");
    entries.SetExplorerCommand(boxes.chkFE ? "add" : "remove");
    // 5.
    switches.StartupSwitch = boxes.chkStartup;
    switches.IESwitch = boxes.chkIE;
    switches.FESwitch = boxes.chkFE;
    // From now on StartupStored is never empty, so LoadSetting no longer ticks the start-up box by
    // default.
    switches.StartupStored = Stored(boxes.chkStartup);
}

}  // namespace shell
