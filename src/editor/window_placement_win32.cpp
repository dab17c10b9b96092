#include "editor/window_placement_win32.h"

#include <algorithm>

#include "win/errors.h"

namespace win {

namespace {

// Placements are kept in twips at the fixed 15 twips per pixel, whatever the screen.
constexpr int kTwipsPerPixel = 15;

}  // namespace

Placement WindowPlacementOf::Current() const {
    RECT bounds{};
    if (IsIconic(window_)) {
        // A minimised window stands at its caption's parking place with the caption's size; the
        // placement that counts is the one it comes back to. That one is kept in workspace
        // coordinates, which are offset from the screen's by the taskbar on its monitor.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(window_, &placement)) return {};
        bounds = placement.rcNormalPosition;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &monitor)) {
            IgnoreFailure(OffsetRect(&bounds, monitor.rcWork.left - monitor.rcMonitor.left,
                                     monitor.rcWork.top - monitor.rcMonitor.top));
        }
    } else if (!GetWindowRect(window_, &bounds)) {
        return {};
    }
    return Placement{bounds.left * kTwipsPerPixel, bounds.top * kTwipsPerPixel,
                     (bounds.right - bounds.left) * kTwipsPerPixel, (bounds.bottom - bounds.top) * kTwipsPerPixel};
}

Extent WindowPlacementOf::Screen() const {
    return Extent{GetSystemMetrics(SM_CXSCREEN) * kTwipsPerPixel, GetSystemMetrics(SM_CYSCREEN) * kTwipsPerPixel};
}

bool WindowPlacementOf::IsMaximised() const {
    return IsZoomed(window_) != FALSE;
}

bool WindowPlacementOf::TitleBarOnAScreen(const PixelRect& pixels) const {
    // The strip the user grabs to move the window: its frame and caption.
    const int strip = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const RECT titleBar{pixels.x, pixels.y, pixels.x + std::max(pixels.width, 1),
                        pixels.y + std::max(std::min(pixels.height, strip), 1)};
    return MonitorFromRect(&titleBar, MONITOR_DEFAULTTONULL) != nullptr;
}

void WindowPlacementOf::ChangeBand(bool topmost) {
    // A failed placement leaves the window where it was; nothing else depends on it.
    IgnoreFailure(SetWindowPos(window_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE));
}

void WindowPlacementOf::PlaceInBand(bool topmost, const PixelRect& pixels) {
    IgnoreFailure(SetWindowPos(window_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, pixels.x, pixels.y, pixels.width,
                               pixels.height, SWP_SHOWWINDOW));
}

void WindowPlacementOf::Move(const PixelRect& pixels) {
    IgnoreFailure(SetWindowPos(window_, nullptr, pixels.x, pixels.y, pixels.width, pixels.height,
                               SWP_NOZORDER | SWP_NOACTIVATE));
}

void WindowPlacementOf::Show() {
    ShowWindowAsIs(window_);
}

void WindowPlacementOf::Hide() {
    IgnoreFailure(ShowWindow(window_, SW_HIDE));
}

void WindowPlacementOf::Restore() {
    RestoreWindow(window_);
}

// ShowWindow answers whether the window was visible before: no failure to look at.
void RestoreWindow(HWND window) {
    IgnoreFailure(ShowWindow(window, SW_RESTORE));
}

void ShowWindowAsIs(HWND window) {
    IgnoreFailure(ShowWindow(window, SW_SHOW));
}

void ShowWindowNormal(HWND window) {
    IgnoreFailure(ShowWindow(window, SW_SHOWNORMAL));
}

}  // namespace win
