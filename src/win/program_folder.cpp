#include "win/program_folder.h"

#include <windows.h>

#include "win/text.h"

namespace win {

std::string ProgramFolder() {
    // Long paths (\\?\ prefixes, deep installs) exceed MAX_PATH: grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto cut = path.find_last_of(L'\\');
    return Narrow(cut == std::wstring::npos ? std::wstring_view() : std::wstring_view(path).substr(0, cut));
}

}  // namespace win
