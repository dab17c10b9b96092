#include "shell/registry_operations.h"

#include <algorithm>

#include "shell/reg_path.h"
#include "win/errors.h"

namespace shell {

struct RegistryOperations::Location {
    RegRoot root;
    std::string subkey;  // in code-page bytes
};

std::optional<RegistryOperations::Location> RegistryOperations::Locate(std::string_view path) {
    auto split = SplitRegPath(path, prompts_);
    if (!split) return std::nullopt;
    // A key name that cannot be converted names no key (never the root in its place).
    auto subkey = codePage_.EncodeLossy(split->subkey);
    if (!subkey) return std::nullopt;
    return Location{split->root, std::move(*subkey)};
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
    const auto value = codePage_.EncodeLossy(name);
    const auto bytes = codePage_.EncodeLossy(text);
    if (!value || !bytes) return;
    win::IgnoreFailure(registry_.SetString(*key, *value, *bytes));
}

void RegistryOperations::WriteRegDword(std::string_view path, std::string_view name, std::uint32_t number) {
    const auto at = Locate(path);
    if (!at) return;
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::Write);
    if (!key) return;
    const auto value = codePage_.EncodeLossy(name);
    if (!value) return;
    win::IgnoreFailure(registry_.SetDword(*key, *value, number));
}

std::string RegistryOperations::ReadRegString(std::string_view path, std::string_view name) {
    const auto at = Locate(path);
    if (!at) return {};
    const auto key = registry_.OpenKey(at->root, at->subkey, RegAccess::Read);
    if (!key) return {};
    const auto value = codePage_.EncodeLossy(name);
    if (!value) return {};
    const auto data = registry_.QueryString(*key, *value);
    if (!data) return {};
    // The value is read into a buffer of kReadRegStringBytes: data that does not fit there whole,
    // or whose text leaves no room for the NUL, is not read at all.
    const std::string_view bytes(*data);
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (std::max(bytes.size(), text.size() + 1) > kReadRegStringBytes) return {};
    const auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : codePage_.Decode(text.substr(start));
}

}  // namespace shell
