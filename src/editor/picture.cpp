/*
 * Scales premultiplied 0xAARRGGBB pictures by area averaging and converts pixels between straight
 * and premultiplied alpha. A picture is either fitted and centred in the 16 x 16 square or
 * stretched to a given size. FitPicture and StretchPicture only check their input and size the
 * output. Both leave the weighting to AreaAverage, which writes into the caller's buffer at an
 * offset, so one routine serves both the padded square and the plain stretch.
 */
#include "editor/picture.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// Each target pixel averages the source area it covers, weighted by how much of every source
// pixel falls inside it. On premultiplied pixels this keeps transparent edges free of dark fringes;
// it serves shrinking (the usual case) and enlarging alike. The result goes into `out` (rows of
// `outStride` pixels) at `left`, `top`.
void AreaAverage(const std::uint32_t* pixels, int width, int height, int targetWidth, int targetHeight,
                 std::uint32_t* out, int outStride, int left, int top) {
    // Each target pixel covers stepX by stepY source pixels: shrinking 32 to 16 gives 2.0, and
    // enlarging 8 to 16 gives 0.5.
    const double stepX = static_cast<double>(width) / targetWidth;
    const double stepY = static_cast<double>(height) / targetHeight;
    for (int ty = 0; ty < targetHeight; ++ty) {
        const double y0 = ty * stepY, y1 = y0 + stepY;
        for (int tx = 0; tx < targetWidth; ++tx) {
            const double x0 = tx * stepX, x1 = x0 + stepX;
            double sum[4] = {0, 0, 0, 0};
            double area = 0;
            // Starts at the source row holding y0 and stops at the first row at or past y1, or at
            // the bottom edge when rounding carries y1 beyond it.
            for (int sy = static_cast<int>(y0); sy < height && sy < y1; ++sy) {
                // The row's weight is its overlap with [y0, y1): with stepY 0.5 and ty 1, row 0
                // overlaps [0.5, 1) and weighs 0.5.
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0) continue;
                for (int sx = static_cast<int>(x0); sx < width && sx < x1; ++sx) {
                    const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0) continue;
                    const double w = wx * wy;
                    const std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
                    for (int c = 0; c < 4; ++c) sum[c] += w * Channel(p, c * 8);
                    area += w;
                }
            }
            std::uint32_t result = 0;
            for (int c = 0; c < 4; ++c) {
                // The first row and column always overlap the covered area, so `area` is above
                // zero; rounding and clamping keep each channel within 0 to 255.
                const auto value = static_cast<std::uint32_t>(std::clamp(std::lround(sum[c] / area), 0L, 255L));
                result |= value << (c * 8);
            }
            out[static_cast<std::size_t>(top + ty) * outStride + left + tx] = result;
        }
    }
}

}  // namespace

std::uint32_t Premultiply(std::uint32_t argb) {
    const std::uint32_t a = Channel(argb, 24);
    // Rounds to the nearest value: alpha 128 turns channel 255 into (255 * 128 + 127) / 255 = 128.
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale(Channel(argb, 16)) << 16 | scale(Channel(argb, 8)) << 8 | scale(Channel(argb, 0));
}

std::uint32_t Unpremultiply(std::uint32_t argb) {
    const std::uint32_t a = Channel(argb, 24);
    // A fully transparent pixel keeps no colour, so it comes back as all zero.
    if (a == 0) return 0;
    // Divides with rounding and caps at 255, since a channel at or near its alpha would round past
    // a byte: alpha 128 and channel 128 give (32640 + 64) / 128 = 255.
    auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | scale(Channel(argb, 16)) << 16 | scale(Channel(argb, 8)) << 8 | scale(Channel(argb, 0));
}

Pixels FitPicture(const std::uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return {};
    // The smaller ratio keeps the proportions: a 32 x 64 picture gets scale 0.25 and becomes 8 x
    // 16.
    const double scale = std::min(static_cast<double>(kPictureSize) / width, static_cast<double>(kPictureSize) / height);
    // Clamped to at least 1 so that a very thin picture keeps a column or a row: 100 x 1 becomes
    // 16 x 1, not 16 x 0.
    const int targetWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kPictureSize);
    const int targetHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kPictureSize);
    Pixels out(kPicturePixelCount, 0);
    // Centring offsets: the 8 x 16 example sits at left 4, top 0, and the pixels around it stay
    // transparent zero.
    AreaAverage(pixels, width, height, targetWidth, targetHeight, out.data(), kPictureSize,
                (kPictureSize - targetWidth) / 2, (kPictureSize - targetHeight) / 2);
    return out;
}

std::vector<std::uint32_t> StretchPicture(const std::uint32_t* pixels, int width, int height, int targetWidth,
                                          int targetHeight) {
    if (!pixels || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(targetWidth) * targetHeight, 0);
    AreaAverage(pixels, width, height, targetWidth, targetHeight, out.data(), targetWidth, 0, 0);
    return out;
}
