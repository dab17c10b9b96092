/*
 * Makes a 32-bit DIB section whose pixels are written directly through `bits`.
 */
#include "win/dib.h"

namespace win {

UniqueBitmap CreateTopDownDib(int width, int height, std::uint32_t*& bits, HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top, so pixel (x, y) is bits[y * width + x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
    bits = bitmap ? static_cast<std::uint32_t*>(memory) : nullptr;
    return bitmap;
}

}  // namespace win
