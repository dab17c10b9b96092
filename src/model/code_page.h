#pragma once
// The system's 8-bit code page, in which menu files, the hand-off payload and registry text are
// kept. Text inside the program is UTF-8; these conversions are the only way in and out.

#include <optional>
#include <string>
#include <string_view>

class CodePage {
public:
    virtual ~CodePage() = default;

    // Every byte sequence decodes; the result is UTF-8 (empty when the conversion itself fails).
    [[nodiscard]] virtual std::string Decode(std::string_view bytes) const = 0;

    // As Decode, but nothing when the conversion itself fails, so that a reader can tell a file
    // it could not take in from an empty one.
    [[nodiscard]] virtual std::optional<std::string> TryDecode(std::string_view bytes) const { return Decode(bytes); }

    // The code page bytes of a UTF-8 text, or nothing when some character has no exact
    // representation (no best-fit mapping: "Ā" is not "A") or the conversion fails.
    [[nodiscard]] virtual std::optional<std::string> Encode(std::string_view utf8) const = 0;

    // The code page bytes, with the code page's default character for what it cannot represent;
    // nothing when the conversion itself fails.
    [[nodiscard]] virtual std::optional<std::string> EncodeLossy(std::string_view utf8) const = 0;
};

// Windows-1252 exactly as Windows maps it, including the five bytes that it passes through as
// C1 controls (0x81, 0x8D, 0x8F, 0x90, 0x9D).
class Windows1252 final : public CodePage {
public:
    [[nodiscard]] std::string Decode(std::string_view bytes) const override;
    [[nodiscard]] std::optional<std::string> Encode(std::string_view utf8) const override;
    [[nodiscard]] std::optional<std::string> EncodeLossy(std::string_view utf8) const override;
};

namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances it; malformed input yields U+FFFD and moves on by
// one byte, so every input terminates.
char32_t Next(std::string_view text, std::size_t& pos);

void Append(std::string& out, char32_t cp);

}  // namespace utf8
