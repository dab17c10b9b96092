#include "win/windows_code_page.h"

#include <windows.h>

#include "win/text.h"

namespace win {

namespace {

unsigned Resolve(unsigned codePage) {
    if (codePage == CP_ACP) return GetACP();
    if (codePage == CP_OEMCP) return GetOEMCP();
    return codePage;
}

// A zero answer is a failed conversion (the input is never empty here), never an empty result.
std::optional<std::string> ToBytes(unsigned codePage, DWORD flags, std::wstring_view wide, BOOL* usedDefault) {
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
    if (length <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    const int written = WideCharToMultiByte(codePage, flags, wide.data(), size, out.data(), length, nullptr, usedDefault);
    if (written <= 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<std::wstring> ToWide(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    if (written <= 0) return std::nullopt;
    wide.resize(static_cast<std::size_t>(written));
    return wide;
}

struct Converted {
    std::string bytes;
    bool exact = true;  // every character has its own representation (no default, no best fit)
};

std::optional<Converted> FromWide(unsigned codePage, std::wstring_view wide) {
    if (wide.empty()) return Converted{};
    // UTF-8 represents every character, and the platform refuses both the no-best-fit flag and
    // the used-default report for it.
    if (codePage == CP_UTF8) {
        auto bytes = ToBytes(codePage, 0, wide, nullptr);
        if (!bytes) return std::nullopt;
        return Converted{std::move(*bytes), true};
    }
    BOOL usedDefault = FALSE;
    if (auto bytes = ToBytes(codePage, WC_NO_BEST_FIT_CHARS, wide, &usedDefault)) {
        return Converted{std::move(*bytes), usedDefault == FALSE};
    }
    const DWORD why = GetLastError();
    if (why != ERROR_INVALID_FLAGS && why != ERROR_INVALID_PARAMETER) return std::nullopt;
    // Pages that take no flags (UTF-7, the ISO-2022 family and others): convert plainly and tell
    // exactness by converting back, which also catches a best-fit substitution.
    auto bytes = ToBytes(codePage, 0, wide, nullptr);
    if (!bytes) return std::nullopt;
    const auto back = ToWide(codePage, *bytes);
    const bool exact = back && *back == wide;
    return Converted{std::move(*bytes), exact};
}

}  // namespace

WindowsCodePage::WindowsCodePage(unsigned codePage) : codePage_(Resolve(codePage)) {}

std::optional<std::string> WindowsCodePage::TryDecode(std::string_view bytes) const {
    auto wide = ToWide(codePage_, bytes);
    if (!wide) return std::nullopt;
    return Narrow(*wide);
}

std::string WindowsCodePage::Decode(std::string_view bytes) const {
    return TryDecode(bytes).value_or(std::string());
}

std::optional<std::string> WindowsCodePage::Encode(std::string_view utf8) const {
    auto out = FromWide(codePage_, Widen(utf8));
    if (!out || !out->exact) return std::nullopt;
    return std::move(out->bytes);
}

std::optional<std::string> WindowsCodePage::EncodeLossy(std::string_view utf8) const {
    auto out = FromWide(codePage_, Widen(utf8));
    if (!out) return std::nullopt;
    return std::move(out->bytes);
}

}  // namespace win
