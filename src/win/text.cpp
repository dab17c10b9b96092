/*
 * Converts between the program's UTF-8 and the UTF-16 the wide calls take, each conversion in two
 * passes: measure, then fill.
 */
#include "win/text.h"

#include <windows.h>

namespace win {

std::wstring Widen(std::string_view utf8) {
    // Empty input returns at once, since the conversion call rejects a zero length.
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring DialogFilter(std::string_view filter) {
    std::wstring parts = Widen(filter);
    for (wchar_t& c : parts) {
        if (c == L'|') c = L'\0';
    }
    // Menus|*.TKM becomes Menus\0*.TKM\0\0: this zero ends the last part, the next one the list.
    parts.push_back(L'\0');
    parts.push_back(L'\0');
    return parts;
}

}  // namespace win
