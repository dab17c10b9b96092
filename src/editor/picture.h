#pragma once
// The pictures of the image lists: 16 x 16 pixels, top row first, each 0xAARRGGBB with
// premultiplied alpha (what the popup menu draws from, see tray/menu_pictures.h).

#include <cstdint>
#include <vector>

#include "tray/menu_pictures.h"

using Pixels = std::vector<std::uint32_t>;

inline constexpr int kPictureSize = kMenuPictureSize;
inline constexpr std::size_t kPicturePixelCount = static_cast<std::size_t>(kPictureSize) * kPictureSize;

// A picture of any size made to fit 16 x 16: scaled by area averaging with its proportions kept
// and centred on a transparent square. `pixels` holds width x height premultiplied pixels, top row
// first. Answers an empty picture for an empty source.
[[nodiscard]] Pixels FitPicture(const std::uint32_t* pixels, int width, int height);

// A picture of any size stretched to exactly `targetWidth` x `targetHeight` (its proportions are not
// kept), averaging by area as FitPicture does. Empty for an empty source or target.
[[nodiscard]] std::vector<std::uint32_t> StretchPicture(const std::uint32_t* pixels, int width, int height,
                                                        int targetWidth, int targetHeight);

// Straight alpha to premultiplied alpha, and back.
[[nodiscard]] std::uint32_t Premultiply(std::uint32_t argb);
[[nodiscard]] std::uint32_t Unpremultiply(std::uint32_t argb);
