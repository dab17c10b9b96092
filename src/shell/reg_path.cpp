/*
 * Maps the seven root-key names to RegRoot in both directions through one table, and splits a full
 * path at its first backslash into a root and a subkey.
 */
#include "shell/reg_path.h"

#include <array>
#include <utility>

namespace shell {

namespace {

constexpr std::array<std::pair<std::string_view, RegRoot>, 7> kRoots{{
    {"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot},
    {"HKEY_CURRENT_USER", RegRoot::CurrentUser},
    {"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},
    {"HKEY_USERS", RegRoot::Users},
    {"HKEY_PERFORMANCE_DATA", RegRoot::PerformanceData},
    {"HKEY_CURRENT_CONFIG", RegRoot::CurrentConfig},
    {"HKEY_DYN_DATA", RegRoot::DynData},
}};

}  // namespace

// A linear, case-sensitive search, so "hkey_users" answers nothing.
std::optional<RegRoot> RootKeyFromName(std::string_view name) {
    for (const auto& [rootName, root] : kRoots) {
        if (rootName == name) return root;
    }
    return std::nullopt;
}

std::string_view RootName(RegRoot root) {
    for (const auto& [rootName, candidate] : kRoots) {
        if (candidate == root) return rootName;
    }
    // A RegRoot value outside the table answers an empty name.
    return {};
}

std::optional<RegPath> SplitRegPath(std::string_view path, Prompts& prompts) {
    // Checked before any split, so "HKEY_CURRENT_USER\" is refused with the message although its
    // root exists.
    if (path.ends_with('\\') || !path.starts_with("HKEY_")) {
        prompts.Notify("Incorrect Format:\n\n" + std::string(path), kProgramTitle);
        return std::nullopt;
    }
    const auto cut = path.find('\\');
    const auto root = RootKeyFromName(path.substr(0, cut));
    if (!root) return std::nullopt;
    // With no backslash the result is the root itself: "HKEY_USERS" gives Users and "", while
    // "HKEY_USERS\S-1" gives Users and "S-1".
    return RegPath{*root, cut == std::string_view::npos ? std::string() : std::string(path.substr(cut + 1))};
}

}  // namespace shell
