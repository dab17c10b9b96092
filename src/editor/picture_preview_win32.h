#pragma once
// The item dialog's picture preview: a picture file decoded at its own size and drawn stretched to
// fill an owner-drawn static control within a thin frame, over the dialog's background.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "editor/pictures_win32.h"

namespace win {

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
