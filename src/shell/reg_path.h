#pragma once
// Full registry paths: the name of a root key, a backslash and the subkey
// ("HKEY_CLASSES_ROOT\Folder\Shell\Add To Tovrinkit").

#include <optional>
#include <string>
#include <string_view>

#include "model/prompts.h"
#include "shell/registry.h"

namespace shell {

// The title of the program's own questions and messages.
inline constexpr std::string_view kProgramTitle = "Tovrin Kits 1.0";

struct RegPath {
    RegRoot root;
    std::string subkey;  // empty for the root key itself
    bool operator==(const RegPath&) const = default;
};

// The root key that a name stands for ("HKEY_CURRENT_USER"; letter case matters), or nothing.
[[nodiscard]] std::optional<RegRoot> RootKeyFromName(std::string_view name);

// The name of a root key, as RootKeyFromName takes it.
[[nodiscard]] std::string_view RootName(RegRoot root);

// Splits a full path into root and subkey. A path that ends in a backslash or does not begin with
// "HKEY_" is shown as "Incorrect Format:" and answers nothing; an unknown root answers nothing
// without a message.
[[nodiscard]] std::optional<RegPath> SplitRegPath(std::string_view path, Prompts& prompts);

}  // namespace shell
