#pragma once
// The small registry operations on full paths ("HKEY_CURRENT_USER\Software\Tovrinkits\Settings"),
// with which the shell entries and "FirstLoad" are written. Text in and out is UTF-8 and reaches
// the registry whole; only the read limit counts the text's bytes in the system code page. None of them reports a platform failure: each leaves the
// registry as far as it got.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/prompts.h"
#include "shell/registry.h"

namespace shell {

// The most that ReadRegString reads: a buffer of this many system code page bytes, the
// terminating NUL included.
inline constexpr std::size_t kReadRegStringBytes = 255;

class RegistryOperations {
public:
    RegistryOperations(Registry& registry, const CodePage& codePage, Prompts& prompts)
        : registry_(registry), codePage_(codePage), prompts_(prompts) {}

    void CreateRegKey(std::string_view path);
    void DeleteRegKey(std::string_view path);
    // `name` "" is the key's default value. The key must exist; it is not created here.
    void WriteRegString(std::string_view path, std::string_view name, std::string_view text);
    void WriteRegDword(std::string_view path, std::string_view name, std::uint32_t number);
    // The text up to its first NUL without leading spaces; empty when the value cannot be read or
    // needs more than kReadRegStringBytes with its NUL.
    [[nodiscard]] std::string ReadRegString(std::string_view path, std::string_view name);

private:
    struct Location;
    [[nodiscard]] std::optional<Location> Locate(std::string_view path);

    Registry& registry_;
    const CodePage& codePage_;
    Prompts& prompts_;
};

}  // namespace shell
