/*
 * Checks ArgumentText, which takes a command line and the program's own path and answers the text
 * after the program's name and the one blank that follows it. Each ArgumentCase is one such line,
 * run with the same installed path.
 */
#include <gtest/gtest.h>

#include "app/argument_text.h"

struct ArgumentCase {
    std::string line;
    std::string expected;
};

class ArgumentTexts : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTexts, AreWhatFollowsTheProgramAndOneBlank) {
    EXPECT_EQ(ArgumentText(GetParam().line, "C:\\Program Files\\Tovrin Kits\\TovrinKits.exe"), GetParam().expected);
}

// The cases show the program is matched with or without quotes, in any letter case, with or
// without ".exe", with forward slashes, or by its bare name. An unrecognised first word is still
// taken as the program, and an unclosed quote leaves nothing.
INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentTexts, ::testing::Values(
    ArgumentCase{"\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" /m", "/m"},
    ArgumentCase{"\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\"", ""},
    ArgumentCase{"\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" ", ""},
    ArgumentCase{"\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\"  two blanks", " two blanks"},
    ArgumentCase{"\"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe\" /f\"C:\\My Menus\\a.tkm\"", "/f\"C:\\My Menus\\a.tkm\""},
    ArgumentCase{"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe C:\\Some Folder\\", "C:\\Some Folder\\"},
    ArgumentCase{"c:\\program files\\tovrin kits\\TOVRINKITS.EXE /m", "/m"},
    ArgumentCase{"C:\\Program Files\\Tovrin Kits\\TovrinKits C:\\x", "C:\\x"},
    ArgumentCase{"C:\\Program Files\\Tovrin Kits\\TovrinKits.exe C:\\Other\\TovrinKits.exe", "C:\\Other\\TovrinKits.exe"},
    ArgumentCase{"TovrinKits.exe ie^Start page^about:blank", "ie^Start page^about:blank"},
    ArgumentCase{"TovrinKits sm", "sm"},
    ArgumentCase{".\\TovrinKits.exe notes.txt", "notes.txt"},
    ArgumentCase{"C:/Program Files/Tovrin Kits/TovrinKits.exe /m", "/m"},
    ArgumentCase{"other.exe /m", "/m"},                  // not recognised: the first word is the program
    ArgumentCase{"\"C:\\unclosed quote /m", ""},
    ArgumentCase{"", ""}));
