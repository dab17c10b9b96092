#include "win/windows_code_page.h"

#include <windows.h>

#include <array>
#include <unordered_map>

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

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of well-formed UTF-8 (shortest form, no surrogates, at most U+10FFFF), or
// nothing for anything else.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return std::nullopt;
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at += length;
    return c;
}

}  // namespace

struct WindowsCodePage::SingleByteTables {
    std::array<std::string, 256> text;                    // each byte as UTF-8
    std::unordered_map<char32_t, unsigned char> byteOf;   // the characters that have a byte of their own
    char defaultByte = '?';

    // Nothing when the page is not a single-byte one, or the platform cannot convert one of its bytes.
    static std::shared_ptr<const SingleByteTables> Make(unsigned codePage) {
        CPINFO info{};
        if (codePage == CP_UTF7 || codePage == CP_UTF8 || !GetCPInfo(codePage, &info) || info.MaxCharSize != 1)
            return nullptr;
        auto tables = std::make_shared<SingleByteTables>();
        tables->defaultByte = static_cast<char>(info.DefaultChar[0]);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            wchar_t wide = 0;
            if (MultiByteToWideChar(codePage, 0, &byte, 1, &wide, 1) != 1 || (wide >= 0xD800 && wide <= 0xDFFF))
                return nullptr;
            AppendUtf8(tables->text[b], wide);
            // Only what converts back to this very byte, with no best fit: what the platform writes
            // for the character when asked for an exact conversion.
            // A page whose exact conversion the platform refuses altogether (some symbol pages refuse
            // the flag) is left to the platform's own calls.
            char back = 0;
            BOOL usedDefault = FALSE;
            const int written =
                WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &wide, 1, &back, 1, nullptr, &usedDefault);
            if (written == 0) return nullptr;
            if (written == 1 && !usedDefault && back == byte) tables->byteOf.emplace(wide, static_cast<unsigned char>(b));
        }
        return tables;
    }

    [[nodiscard]] std::string Decode(std::string_view bytes) const {
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 8);
        for (const char byte : bytes) out += text[static_cast<unsigned char>(byte)];
        return out;
    }

    // Nothing for text that is not well-formed UTF-8 (left to the platform). A character without a
    // byte of its own becomes the default byte, once for each UTF-16 unit it takes, as the
    // platform converts it.
    [[nodiscard]] std::optional<Converted> Encode(std::string_view utf8) const {
        Converted out;
        out.bytes.reserve(utf8.size());
        for (std::size_t at = 0; at < utf8.size();) {
            const std::optional<char32_t> c = NextUtf8(utf8, at);
            if (!c) return std::nullopt;
            if (const auto found = byteOf.find(*c); found != byteOf.end()) {
                out.bytes += static_cast<char>(found->second);
                continue;
            }
            out.exact = false;
            out.bytes += defaultByte;
            if (*c >= 0x10000) out.bytes += defaultByte;
        }
        return out;
    }
};

WindowsCodePage::WindowsCodePage(unsigned codePage)
    : codePage_(Resolve(codePage)), tables_(SingleByteTables::Make(codePage_)) {}

std::optional<std::string> WindowsCodePage::TryDecode(std::string_view bytes) const {
    if (tables_) return tables_->Decode(bytes);
    auto wide = ToWide(codePage_, bytes);
    if (!wide) return std::nullopt;
    return Narrow(*wide);
}

std::string WindowsCodePage::Decode(std::string_view bytes) const {
    return TryDecode(bytes).value_or(std::string());
}

std::optional<std::string> WindowsCodePage::Encode(std::string_view utf8) const {
    std::optional<Converted> out = tables_ ? tables_->Encode(utf8) : std::nullopt;
    if (!out) out = FromWide(codePage_, Widen(utf8));
    if (!out || !out->exact) return std::nullopt;
    return std::move(out->bytes);
}

std::optional<std::string> WindowsCodePage::EncodeLossy(std::string_view utf8) const {
    std::optional<Converted> out = tables_ ? tables_->Encode(utf8) : std::nullopt;
    if (!out) out = FromWide(codePage_, Widen(utf8));
    if (!out) return std::nullopt;
    return std::move(out->bytes);
}

}  // namespace win
