#include <windows.h>

#include <gtest/gtest.h>

#include "model/code_page.h"
#include "win/windows_code_page.h"

// The harness fixes the locale, so the system code page is Windows-1252 on every machine.
TEST(WindowsCodePage, TheSystemCodePageIsWindows1252) {
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(WindowsCodePage, AgreesWithTheProgramsOwnTableOnEveryByte) {
    win::WindowsCodePage system;
    Windows1252 table;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(system.Decode(byte), table.Decode(byte)) << "byte " << b;
        EXPECT_EQ(system.Encode(table.Decode(byte)), byte) << "byte " << b;
    }
}

TEST(WindowsCodePage, RefusesBestFitAndSubstitutesOnlyWhenAskedTo) {
    win::WindowsCodePage system;
    for (const char* text : {"Ā", "中文", "\xF0\x9F\x98\x80", "Ω", "ℌ"}) {
        EXPECT_EQ(system.Encode(text), std::nullopt) << text;
    }
    EXPECT_EQ(system.Encode("Café €"), std::optional<std::string>("Caf\xE9 \x80"));
    EXPECT_EQ(system.EncodeLossy("AĀB"), "A?B");
}

TEST(WindowsCodePage, ZeroBytesTakePart) {
    win::WindowsCodePage system;
    EXPECT_EQ(system.Decode(std::string(1, '\0')), std::string(1, '\0'));
    EXPECT_EQ(system.Decode(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(WindowsCodePage, StandsForTheSystemsPagesByTheirOwnNumbers) {
    EXPECT_EQ(win::WindowsCodePage().Number(), GetACP());
    EXPECT_EQ(win::WindowsCodePage(CP_ACP).Number(), GetACP());
    EXPECT_EQ(win::WindowsCodePage(CP_OEMCP).Number(), GetOEMCP());
    EXPECT_EQ(win::WindowsCodePage(1251).Number(), 1251u);
}

// A system whose ANSI code page is UTF-8 (the "Beta: use Unicode UTF-8" switch): everything is
// representable, and the conversion must not be asked for what UTF-8 refuses.
TEST(WindowsCodePage, Utf8RepresentsEveryCharacter) {
    win::WindowsCodePage utf8(CP_UTF8);
    const std::string text = "Ā 中文 \xF0\x9F\x98\x80 é € Ω";
    EXPECT_EQ(utf8.Encode(text), std::optional<std::string>(text));
    EXPECT_EQ(utf8.EncodeLossy(text), std::optional<std::string>(text));
    EXPECT_EQ(utf8.TryDecode(text), std::optional<std::string>(text));
    EXPECT_EQ(utf8.Decode(text), text);
}

// UTF-7 takes no conversion flags at all: exactness is then told by converting back.
TEST(WindowsCodePage, APageThatRefusesTheFlagsStillConvertsAndTellsExactness) {
    win::WindowsCodePage utf7(CP_UTF7);
    const std::string text = "Ā 中文 a+b";
    const auto bytes = utf7.Encode(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_FALSE(bytes->empty());
    EXPECT_EQ(utf7.Decode(*bytes), text);
    EXPECT_EQ(utf7.EncodeLossy(text), bytes);
}

// A conversion that fails is never an empty text that passes for the content.
TEST(WindowsCodePage, AFailedConversionAnswersNothing) {
    win::WindowsCodePage unusable(12345);  // no such code page
    EXPECT_EQ(unusable.Encode("abc"), std::nullopt);
    EXPECT_EQ(unusable.EncodeLossy("abc"), std::nullopt);
    EXPECT_EQ(unusable.TryDecode("abc"), std::nullopt);
    EXPECT_EQ(unusable.Encode(""), std::optional<std::string>(""));  // nothing to convert cannot fail
}
