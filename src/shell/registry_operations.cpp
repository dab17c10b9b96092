#include "shell/registry_operations.h"

#include <algorithm>
#include <utility>

#include "shell/reg_path.h"
#include "win/errors.h"

namespace shell {

struct RegistryOperations::Location {
    RegRoot root;
    std::string subkey;
};

std::optional<RegistryOperations::Location> RegistryOperations::Locate(std::string_view path) {
    auto split = SplitRegPath(path, prompts_);
    if (!split) return std::nullopt;
    return Location{split->root, std::move(split->subkey)};
}

void RegistryOperations::CreateRegKey(std::string_view path) {
    const auto at = Locate(path);
    if (!at) return;
    // Opened only to be created; closed again at once.
    const auto key = registry_.CreateKey(at->root, at->subkey);
}

void RegistryOperations::DeleteRegKey(std::string_view path) {
    const auto at = Locate(path);
    if (!at) return;
    // A key that cannot be opened for all access is one that cannot be deleted either.
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::All);
    if (!key) return;
    win::IgnoreFailure(registry_.DeleteKey(at->root, at->subkey));  // a key with subkeys stays
}

void RegistryOperations::WriteRegString(std::string_view path, std::string_view name, std::string_view text) {
    const auto at = Locate(path);
    if (!at) return;
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::Write);
    if (!key) return;
    win::IgnoreFailure(registry_.SetString(*key, name, text));
}

void RegistryOperations::WriteRegDword(std::string_view path, std::string_view name, std::uint32_t number) {
    const auto at = Locate(path);
    if (!at) return;
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::Write);
    if (!key) return;
    win::IgnoreFailure(registry_.SetDword(*key, name, number));
}

std::string RegistryOperations::ReadRegString(std::string_view path, std::string_view name) {
    const auto at = Locate(path);
    if (!at) return {};
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::Read);
    if (!key) return {};
    const auto data = registry_.QueryString(*key, name);
    if (!data) return {};
    // The value counts as read into a buffer of kReadRegStringBytes code-page bytes: data that
    // would not fit there whole, or whose text would leave no room for the NUL, is not read at
    // all. What is read comes back whole, also the characters that the code page lacks.
    const std::string_view all(*data);
    const std::string_view text = all.substr(0, all.find('\0'));
    const auto codePageBytes = [this](std::string_view utf8) -> std::size_t {
        // A text the code page cannot convert at all counts as one that does not fit.
        const auto bytes = codePage_.EncodeLossy(utf8);
        return bytes ? bytes->size() : kReadRegStringBytes;
    };
    if (std::max(codePageBytes(all), codePageBytes(text) + 1) > kReadRegStringBytes) return {};
    const auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace shell
