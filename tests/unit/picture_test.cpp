/*
 * Tests the square-picture helpers. FitPicture scales any source into a square picture, keeping
 * proportions and padding with transparency, while StretchPicture fills any target size without
 * keeping proportions. Premultiply and Unpremultiply convert between straight and premultiplied
 * alpha. Empty or zero-sized input gives an empty result.
 */
#include <vector>

#include <gtest/gtest.h>

#include "editor/picture.h"

namespace {

// Reads pixel (x, y) from a row-major picture kPictureSize wide.
std::uint32_t At(const Pixels& p, int x, int y) { return p[static_cast<std::size_t>(y) * kPictureSize + x]; }

}  // namespace

TEST(FitPicture, ShrinksLargePicturesByAveraging) {
    // 32 x 32 checkerboard of opaque white and transparent: every target pixel is half covered.
    std::vector<std::uint32_t> source(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) source[y * 32 + x] = (x + y) % 2 ? 0xFFFFFFFFu : 0u;
    const Pixels fitted = FitPicture(source.data(), 32, 32);
    ASSERT_EQ(fitted.size(), kPicturePixelCount);
    // Opaque white averaged with transparent gives alpha 0x80, and premultiplied colour channels
    // equal that alpha.
    for (std::uint32_t p : fitted) EXPECT_EQ(p, 0x80808080u);  // premultiplied half white
}

// A 64 x 32 source fits as 16 x 8, leaving four transparent rows above and below, so the picture
// spans rows 4 to 11.
TEST(FitPicture, KeepsProportionsCentredOnTransparency) {
    std::vector<std::uint32_t> wide(64 * 32, 0xFF0000FFu);
    const Pixels fitted = FitPicture(wide.data(), 64, 32);
    EXPECT_EQ(At(fitted, 0, 3), 0u);
    EXPECT_EQ(At(fitted, 0, 4), 0xFF0000FFu);
    EXPECT_EQ(At(fitted, 15, 11), 0xFF0000FFu);
    EXPECT_EQ(At(fitted, 15, 12), 0u);
}

TEST(FitPicture, EnlargesSmallPicturesAndTakesNothingFromNothing) {
    const std::uint32_t four[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // Enlarged 2 x 2 to 16 x 16, each source pixel fills its own corner quadrant.
    const Pixels fitted = FitPicture(four, 2, 2);
    EXPECT_EQ(At(fitted, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(fitted, 15, 0), 0xFF00FF00u);
    EXPECT_EQ(At(fitted, 0, 15), 0xFF0000FFu);
    EXPECT_EQ(At(fitted, 15, 15), 0xFFFFFFFFu);
    EXPECT_TRUE(FitPicture(nullptr, 0, 0).empty());
    EXPECT_TRUE(FitPicture(four, 0, 2).empty());
}

TEST(Premultiplied, ConvertsBothWays) {
    // Each colour channel is scaled by alpha 0x80/0xFF: FF becomes 80, 80 becomes 40.
    EXPECT_EQ(Premultiply(0x80FF8000u), 0x80804000u);
    EXPECT_EQ(Premultiply(0x00FFFFFFu), 0u);
    EXPECT_EQ(Unpremultiply(0x80804000u), 0x80FF8000u);
    EXPECT_EQ(Unpremultiply(0xFF123456u), 0xFF123456u);
    EXPECT_EQ(Unpremultiply(0u), 0u);
}

// The preview fills its square whatever the picture's proportions.
TEST(StretchPicture, FillsTheWholeTargetWithoutKeepingProportions) {
    const std::uint32_t wide[] = {0xFFFF0000u, 0xFF0000FFu};  // 2 x 1: red, blue
    const std::vector<std::uint32_t> stretched = StretchPicture(wide, 2, 1, 4, 4);
    ASSERT_EQ(stretched.size(), 16u);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(stretched[static_cast<std::size_t>(y) * 4 + 0], 0xFFFF0000u);
        EXPECT_EQ(stretched[static_cast<std::size_t>(y) * 4 + 1], 0xFFFF0000u);
        EXPECT_EQ(stretched[static_cast<std::size_t>(y) * 4 + 3], 0xFF0000FFu);
    }
    // Shrunk, each pixel is the average of what it covers.
    const std::vector<std::uint32_t> one = StretchPicture(wide, 2, 1, 1, 1);
    // Red and blue averaged halve each channel: FF becomes 80.
    EXPECT_EQ(one, std::vector<std::uint32_t>{0xFF800080u});
    EXPECT_TRUE(StretchPicture(wide, 2, 1, 0, 4).empty());
    EXPECT_TRUE(StretchPicture(nullptr, 2, 1, 4, 4).empty());
}
