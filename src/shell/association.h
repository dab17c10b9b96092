#pragma once
// The association of menu files (".TKM") with the running program: the extension, the file class
// "TovrinKits.Project" with its description, its "open" verb and command and its icon, written
// into the registry's classes at every start, after which the shell is told that associations
// changed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/registry.h"

namespace shell {

inline constexpr std::string_view kMenuFileExtension = "TKM";
inline constexpr std::string_view kMenuFileClass = "TovrinKits.Project";
inline constexpr std::string_view kMenuFileClassDescription = "TovrinKits Menu File";
inline constexpr std::string_view kOpenVerbText = "&Open";
inline constexpr std::string_view kMenuFileIcon = "\\Icons\\tk05.ico";
// Where HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER keep their classes.
inline constexpr std::string_view kClassesSubkey = "SOFTWARE\\Classes\\";
// `ValueType` of a string value (REG_SZ).
inline constexpr std::uint32_t kStringValueType = 1;

// A string value becomes expandable (REG_EXPAND_SZ) when it holds two "%" with at least one
// other character between the first and a later one.
[[nodiscard]] bool NeedsExpansion(std::string_view text);

// Writes one value at a time at the place its properties name.
class cRegistry {
public:
    explicit cRegistry(Registry& registry) : registry_(registry) {}

    RegRoot ClassKey = RegRoot::ClassesRoot;
    std::string SectionKey;  // the subkey under ClassKey
    std::string ValueKey;    // the value's name; empty for the key's default value
    std::uint32_t ValueType = kStringValueType;

    // Writing `Value`: creates or opens SectionKey and stores the text there. Answers false when
    // the key can be neither created nor opened or the value cannot be set (and for any type but
    // a string, the only one written here).
    [[nodiscard]] bool Value(std::string_view text);
    // Writes the text under HKEY_CLASSES_ROOT, then under HKEY_LOCAL_MACHINE\SOFTWARE\Classes;
    // SectionKey is left as it was. Stops at the first write that fails and answers false.
    [[nodiscard]] bool SetClassValue(std::string_view text);
    // The extension, the class, its verb and its command under both class roots, in that order;
    // stops at the first write that fails and answers false.
    [[nodiscard]] bool CreateEXEAssociation(std::string_view sExePath, std::string_view sClassName,
                                            std::string_view sClassDescription, std::string_view sAssociation,
                                            std::string_view sOpenMenuText);

private:
    Registry& registry_;
};

// `sExePath` without blanks around it, in double quotes (those it has are kept).
[[nodiscard]] std::string QuotedExePath(std::string_view sExePath);
// The command of the "open" verb: the quoted path, a blank, "/f" and "%1" in double quotes.
[[nodiscard]] std::string OpenCommand(std::string_view sExePath);
// The running executable under its present name: the folder, a backslash, the file name without
// its extension, and ".exe".
[[nodiscard]] std::string ExecutablePath(std::string_view programFolder, std::string_view exeBaseName);

// Where the association ended up.
enum class AssociationResult {
    Machine,  // the classes of the machine, as the shell sees them for every user
    PerUser,  // the machine's classes refused the writes; the user's own classes took them
    None,     // neither could be written
};

// `RegisterMenuFileType`: the eight writes of the association, the class's icon (a failure there
// is passed over) and the shell's notice. When the machine's classes refuse a write (a user
// without administrator's rights on Windows), the same extension, class, verb, command and icon
// go into HKEY_CURRENT_USER\SOFTWARE\Classes instead, which the shell merges into the classes of
// that user. The notice is sent whenever one of the two took the association.
AssociationResult RegisterMenuFileType(Registry& registry, std::string_view programFolder,
                                       std::string_view exeBaseName, const std::function<void()>& notifyShell);

}  // namespace shell
