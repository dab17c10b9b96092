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

namespace {

// The platform's own conversions, word for word: what the code page must give for any text.
std::string PlatformDecode(unsigned codePage, const std::string& bytes) {
    if (bytes.empty()) return {};
    std::wstring wide(bytes.size() * 2, L'\0');
    wide.resize(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    std::string utf8(wide.size() * 4, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
    return utf8;
}

// The bytes, and whether every character had its own.
std::pair<std::string, bool> PlatformEncode(unsigned codePage, const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    std::string bytes(wide.size() * 2 + 1, '\0');
    BOOL usedDefault = FALSE;
    bytes.resize(WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr, &usedDefault));
    return {bytes, usedDefault == FALSE};
}

}  // namespace

// Single-byte pages are converted by tables of their own; every answer is the platform's.
TEST(WindowsCodePage, EveryPageConvertsAsThePlatformDoes) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::string texts[] = {"",
                                 std::string("a\0b", 3),
                                 "Plain ASCII & <tags>",
                                 "Café crème, Übersicht März, € ‰ ™",
                                 "Проекты и задачи",
                                 "Εγγραφα",
                                 "资料夹 日本語メモ",
                                 "Stern ★ \xF0\x9F\x9A\x80 rocket",
                                 "ŁódźĀāŐő",
                                 "\xC2\x81\xC2\x8D\xC2\x90 controls"};
    for (unsigned page : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 437u, 850u, 866u,
                          28591u, 28592u, 20866u, 932u, 936u}) {
        SCOPED_TRACE("code page " + std::to_string(page));
        win::WindowsCodePage codePage(page);
        EXPECT_EQ(codePage.Decode(everyByte), PlatformDecode(page, everyByte));
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(codePage.Decode(byte), PlatformDecode(page, byte)) << "byte " << b;
        }
        for (const std::string& text : texts) {
            const auto [bytes, exact] = PlatformEncode(page, text);
            EXPECT_EQ(codePage.EncodeLossy(text), std::optional<std::string>(bytes)) << text;
            EXPECT_EQ(codePage.Encode(text), exact ? std::optional<std::string>(bytes) : std::nullopt) << text;
        }
    }
}

// Every character of the basic plane on every page installed here, one by one: the tables of a
// single-byte page give the platform's bytes and its verdict on exactness for each, and pages of
// several bytes answer as the platform does.
TEST(WindowsCodePage, EveryCharacterOfEveryPageConvertsAsThePlatformDoes) {
    for (unsigned page : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 437u, 737u, 775u,
                          850u, 852u, 855u, 857u, 860u, 861u, 862u, 863u, 864u, 865u, 866u, 869u, 10000u, 10007u,
                          20127u, 20866u, 21866u, 28591u, 28592u, 28595u, 28597u, 28599u, 28605u, 932u, 936u,
                          949u, 950u, 1361u, 20932u}) {
        CPINFO info{};
        if (!GetCPInfo(page, &info)) continue;  // not installed here
        SCOPED_TRACE("code page " + std::to_string(page));
        win::WindowsCodePage codePage(page);
        int mismatches = 0;
        for (char32_t c = 1; c < 0x10000 && mismatches < 5; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string text;
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
            const auto [bytes, exact] = PlatformEncode(page, text);
            if (codePage.EncodeLossy(text) != std::optional<std::string>(bytes) ||
                codePage.Encode(text) != (exact ? std::optional<std::string>(bytes) : std::nullopt)) {
                ++mismatches;
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
            }
        }
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(codePage.Decode(byte), PlatformDecode(page, byte)) << "byte " << b;
        }
    }
}
