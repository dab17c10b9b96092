#pragma once
// Window and control coordinates are kept in twips (1/1440 inch); the window system takes pixels.

// Twips to pixels at the fixed 15 twips per pixel, whatever the screen, rounding halves to even.
[[nodiscard]] int TwipsToPixels(double twips);

// Pixels to twips at the same fixed factor.
[[nodiscard]] constexpr int PixelsToTwips(int pixels) { return pixels * 15; }
