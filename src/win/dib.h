#pragma once
// 32-bit pictures the program can write pixel by pixel.

#include <windows.h>

#include <cstdint>

#include "win/unique.h"

namespace win {

using UniqueBitmap = Unique<HBITMAP, &DeleteObject>;

// A 32-bit top-down DIB section; `bits` receives its first pixel (each 0xAARRGGBB, which held
// little-endian is the DIB's B, G, R, A byte order), or null when none could be made.
[[nodiscard]] UniqueBitmap CreateTopDownDib(int width, int height, std::uint32_t*& bits, HDC dc = nullptr);

}  // namespace win
