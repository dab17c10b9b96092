/*
 * Fetches the executable's full path on each call and splits it at the last backslash into its
 * folder or its extension-less name.
 */
#include "win/program_folder.h"

#include <windows.h>

#include "win/text.h"

namespace win {

namespace {

std::wstring ModulePath() {
    // Long paths (\\?\ prefixes, deep installs) exceed MAX_PATH: grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer means the name was cut: a 300-character path in 260 returns
        // 260, so the buffer doubles to 520 and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string ProgramFolder() {
    const std::wstring path = ModulePath();
    const auto cut = path.find_last_of(L'\\');
    return Narrow(cut == std::wstring::npos ? std::wstring_view() : std::wstring_view(path).substr(0, cut));
}

std::string ProgramBaseName() {
    const std::wstring path = ModulePath();
    const auto cut = path.find_last_of(L'\\');
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    // Only the last dot is cut: a.b.exe gives a.b.
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
    return Narrow(name);
}

}  // namespace win
