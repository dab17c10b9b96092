#pragma once
// The main window's placement on the screen, and the show operations other parts call.

#include <windows.h>

#include "editor/window_placement.h"

namespace win {

class WindowPlacementOf final : public PlacementWindow {
public:
    explicit WindowPlacementOf(HWND window) : window_(window) {}

    [[nodiscard]] Placement Current() const override;
    [[nodiscard]] Extent Screen() const override;
    [[nodiscard]] bool IsMaximised() const override;
    [[nodiscard]] bool TitleBarOnAScreen(const PixelRect& pixels) const override;
    void ChangeBand(bool topmost) override;
    void PlaceInBand(bool topmost, const PixelRect& pixels) override;
    void Move(const PixelRect& pixels) override;
    void Show() override;
    void Hide() override;
    void Restore() override;

private:
    HWND window_;
};

// `ShowWindow` with one command each: SW_RESTORE, SW_SHOW and SW_SHOWNORMAL.
void RestoreWindow(HWND window);
void ShowWindowAsIs(HWND window);
void ShowWindowNormal(HWND window);

}  // namespace win
