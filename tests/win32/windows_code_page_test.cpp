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
