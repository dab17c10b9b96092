/*
 * Keeps the decoded picture together with a copy stretched to the size it was last drawn at, and
 * paints it when the control is drawn. Set drops the cached stretch so that the next Draw rebuilds
 * it. Draw also rebuilds it when the control's inner size changes. It then blends the
 * premultiplied pixels over the button-face colour into a top-down DIB and copies that onto the
 * control.
 */
#include "editor/picture_preview_win32.h"

#include <algorithm>

#include "editor/picture.h"
#include "win/dib.h"
#include "win/errors.h"

namespace win {

void PicturePreview::Set(PictureData picture) {
    picture_ = std::move(picture);
    // Emptying the cache here keeps a new picture of the same size from being drawn from the old
    // stretch.
    stretched_.clear();
    stretchedWidth_ = stretchedHeight_ = 0;
}

void PicturePreview::Clear() {
    Set({});
}

// A one-pixel frame in the colour of window borders, and the picture stretched inside it.
void PicturePreview::Draw(const DRAWITEMSTRUCT& item) {
    IgnoreFailure(FrameRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOWFRAME)));
    RECT area = item.rcItem;
    IgnoreFailure(InflateRect(&area, -1, -1));
    const int width = area.right - area.left, height = area.bottom - area.top;
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (Empty() || width <= 0 || height <= 0) {
        IgnoreFailure(FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE)));
        return;
    }
    // Restretches only when the inner area has changed size, so repaints at one size reuse the
    // cached pixels.
    if (width != stretchedWidth_ || height != stretchedHeight_ || stretched_.empty()) {
        stretched_ = StretchPicture(picture_.pixels.data(), picture_.width, picture_.height, width, height);
        stretchedWidth_ = width;
        stretchedHeight_ = height;
    }
    // Premultiplied pixels over the background: what shows through is the background's share.
    std::uint32_t* bits = nullptr;
    const UniqueBitmap canvas = CreateTopDownDib(width, height, bits, item.hDC);
    if (!canvas || !bits) return;
    // Ordered blue, green, red so that index c matches the channel at bits 8 * c of a 0xAARRGGBB
    // pixel.
    const std::uint32_t backdrop[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (std::size_t i = 0; i < stretched_.size(); ++i) {
        const std::uint32_t p = stretched_[i];
        const std::uint32_t through = 255 - (p >> 24);
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            // Adds the background's uncovered share to the premultiplied colour, so a pixel with
            // alpha 0 shows the background unchanged.
            const std::uint32_t value = std::min<std::uint32_t>(255, ((p >> (8 * c)) & 0xFF) + (backdrop[c] * through + 127) / 255);
            out |= value << (8 * c);
        }
        bits[i] = out;
    }
    GdiFlush();
    HDC memory = CreateCompatibleDC(item.hDC);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, canvas.get());
    IgnoreFailure(BitBlt(item.hDC, area.left, area.top, width, height, memory, 0, 0, SRCCOPY));
    // The old object goes back before the DC is deleted, so the bitmap is no longer selected when
    // `canvas` releases it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace win
