#include "win/windows_code_page.h"

#include <windows.h>

#include "win/text.h"

namespace win {

namespace {

// The conversion flags that refuse best-fit mapping; code pages that take no flags (UTF-7,
// UTF-8 and some others) reject them, so those convert plainly.
std::string FromWide(unsigned codePage, std::wstring_view wide, bool* lossy) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const bool plain = codePage == CP_UTF8 || codePage == CP_UTF7;
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* report = plain ? nullptr : &usedDefault;
    int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, report);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, out.data(), length, nullptr, report);
    if (lossy) *lossy = usedDefault != FALSE;
    return out;
}

}  // namespace

std::string WindowsCodePage::Decode(std::string_view bytes) const {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage_, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage_, 0, bytes.data(), size, wide.data(), length);
    return Narrow(wide);
}

std::optional<std::string> WindowsCodePage::Encode(std::string_view utf8) const {
    bool lossy = false;
    auto out = FromWide(codePage_, Widen(utf8), &lossy);
    if (lossy) return std::nullopt;
    return out;
}

std::string WindowsCodePage::EncodeLossy(std::string_view utf8) const {
    return FromWide(codePage_, Widen(utf8), nullptr);
}

}  // namespace win
