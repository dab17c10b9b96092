/*
 * Converts between Windows-1252 bytes and UTF-8. Decoding maps each byte to one code point,
 * through kHigh for 0x80..0x9F and unchanged otherwise, and writes it with utf8::Append. Encoding
 * walks the text with utf8::Next and maps each code point back with FromUnicode, so malformed
 * UTF-8 reaches FromUnicode as U+FFFD.
 */
#include "model/code_page.h"

#include <array>
#include <unordered_map>

namespace utf8 {

// Precondition: pos < text.size(); the callers' loops ensure it.
char32_t Next(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Example: C3 A9 is a two-byte sequence with 3 in the lead's low bits; (3 << 6) | 0x29 gives
    // U+00E9.
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else { ++pos; return kReplacement; }
    // The last continuation byte is at pos + extra, so the whole sequence must lie before the end.
    if (pos + extra >= text.size()) { ++pos; return kReplacement; }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) { ++pos; return kReplacement; }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogate
    // halves and values past U+10FFFF are rejected as well.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return kReplacement; }
    pos += extra + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    // Values with no UTF-8 form are written as U+FFFD, so every call appends 1 to 4 bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // cp is at most 0x10FFFF here, so cp >> 18 fits the lead's three low bits.
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace utf8

namespace {

// 0x80..0x9F; the five undefined bytes map to the C1 control of the same value, as on Windows.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ToUnicode(unsigned char b) {
    // Bytes below 0x80 and from 0xA0 up are the same code point, so only 32 entries are needed.
    return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : b;
}

std::optional<char> FromUnicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // A function-local static is initialised once, even with concurrent first callers, and only
    // read afterwards.
    static const auto* const reverse = [] {
        auto* map = new std::unordered_map<char32_t, char>;
        for (unsigned i = 0; i < kHigh.size(); ++i) map->emplace(kHigh[i], static_cast<char>(0x80 + i));
        return map;
    }();
    auto found = reverse->find(cp);
    if (found == reverse->end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::string Windows1252::Decode(std::string_view bytes) const {
    std::string out;
    // Each byte gives one to three UTF-8 bytes, so this is a lower bound.
    out.reserve(bytes.size());
    for (char c : bytes) utf8::Append(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Windows1252::Encode(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        auto b = FromUnicode(utf8::Next(text, pos));
        // The first character without a byte makes the whole result nothing; no partial text is
        // returned.
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

std::optional<std::string> Windows1252::EncodeLossy(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    // Never answers nothing: each malformed byte becomes its own character, and every unmapped
    // character becomes '?'.
    for (std::size_t pos = 0; pos < text.size();) out.push_back(FromUnicode(utf8::Next(text, pos)).value_or('?'));
    return out;
}
