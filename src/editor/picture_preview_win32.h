#pragma once
// The item dialog's picture preview: a picture file decoded at its own size and drawn stretched to
// fill an owner-drawn static control within a thin frame, over the dialog's background.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace win {

// Premultiplied 0xAARRGGBB pixels, top row first.
struct PictureData {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// A picture file (BMP, ICO, JPEG, GIF, PNG) decoded with WIC; of an icon file the largest image. A
// side longer than `maxSide` is scaled down first, keeping the proportions. Nothing when the file
// cannot be decoded.
[[nodiscard]] std::optional<PictureData> DecodePictureFile(std::string_view path, int maxSide);

class PicturePreview {
public:
    void Set(PictureData picture);
    void Clear();
    [[nodiscard]] bool Empty() const { return picture_.pixels.empty(); }
    [[nodiscard]] const PictureData& Picture() const { return picture_; }
    // WM_DRAWITEM of the preview control: a thin frame, and the picture stretched over all within it.
    void Draw(const DRAWITEMSTRUCT& item);

private:
    PictureData picture_;
    // The picture stretched to the size it was last drawn at.
    int stretchedWidth_ = 0, stretchedHeight_ = 0;
    std::vector<std::uint32_t> stretched_;
};

}  // namespace win
