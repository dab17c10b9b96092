/*
 * Checks the single-byte code page conversions and the UTF-8 reader. Every byte value survives
 * Decode then Encode, and chosen bytes map to the expected UTF-8 in both directions. Encode
 * refuses text the page cannot hold, while EncodeLossy puts a question mark in its place.
 * Malformed UTF-8 gives the replacement character and moves exactly one byte on.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/code_page.h"

TEST(Windows1252, EveryByteDecodesAndEncodesBackToItself) {
    Windows1252 cp;
    std::string all;
    // Builds all 256 byte values in order, zero included, so one round trip covers the whole page.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const auto text = cp.Decode(all);
    EXPECT_EQ(cp.Encode(text), all);
}

TEST(Windows1252, MapsLikeWindows) {
    Windows1252 cp;
    struct Case { std::string byte; std::string utf8; };
    // Each case is checked both ways, so a byte that decodes correctly but encodes back to
    // something else still fails.
    for (const auto& c : {Case{"\x80", "€"}, Case{"\x81", "\xC2\x81"}, Case{"\x8D", "\xC2\x8D"}, Case{"\x8F", "\xC2\x8F"},
                          Case{"\x90", "\xC2\x90"}, Case{"\x9D", "\xC2\x9D"}, Case{"\x9F", "Ÿ"}, Case{"\xA0", "\xC2\xA0"},
                          Case{"\xE9", "é"}, Case{"\xFF", "ÿ"}, Case{std::string(1, '\0'), std::string(1, '\0')}}) {
        EXPECT_EQ(cp.Decode(c.byte), c.utf8);
        EXPECT_EQ(cp.Encode(c.utf8), c.byte);
    }
}

TEST(Windows1252, RefusesWhatItCannotRepresentWithoutBestFit) {
    Windows1252 cp;
    for (const char* text : {"Ā", "中", "\xF0\x9F\x98\x80", "Ω", "a\xE2\x80"}) {
        // A cut-off multi-byte sequence after valid text is refused like a character outside the
        // page.
        EXPECT_EQ(cp.Encode(text), std::nullopt) << text;
    }
    EXPECT_EQ(cp.EncodeLossy("AĀB"), "A?B");
}

TEST(Utf8, MalformedInputAlwaysMovesOn) {
    for (const std::string& text : std::vector<std::string>{"\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        std::size_t pos = 0;
        // Advancing one byte on any malformed start keeps a decoding loop from stalling or
        // skipping valid bytes that follow.
        EXPECT_EQ(utf8::Next(text, pos), utf8::kReplacement);
        EXPECT_EQ(pos, 1u);
    }
}
