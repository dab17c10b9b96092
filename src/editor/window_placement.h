#pragma once
// Where the main window stands: the placement stored between runs, the defaults of a first
// start, the always-on-top band, and the layout of the tree between toolbar and status bar.
// Placements are whole twips; only the window itself deals in pixels.

#include <optional>
#include <string_view>

#include "model/settings_store.h"

inline constexpr std::string_view kPlacementApplication = "Tovrinkits";
inline constexpr std::string_view kPlacementSection = "WinPos";
inline constexpr std::string_view kWindowSettingsSection = "Settings";
inline constexpr std::string_view kWinOnTopKey = "WinOnTop";

// The window as designed, in twips: where it stands before the stored placement is applied.
inline constexpr int kDesignLeft = 60, kDesignTop = 750, kDesignWidth = 5295, kDesignHeight = 4335;
// The size a placement takes when none is stored.
inline constexpr int kDefaultWidth = 6000, kDefaultHeight = 7000;

struct Placement {
    int Left = 0, Top = 0, Width = 0, Height = 0;  // twips
    bool operator==(const Placement&) const = default;
};

struct Extent {
    int Width = 0, Height = 0;  // twips
    bool operator==(const Extent&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The four values of a placement converted for the window system (15 twips per pixel, halves
// to even).
[[nodiscard]] PixelRect ToPixels(const Placement& placement);

// What only the window can do for its placement.
class PlacementWindow {
public:
    virtual ~PlacementWindow() = default;
    [[nodiscard]] virtual Placement Current() const = 0;  // the window's placement now, in twips
    [[nodiscard]] virtual Extent Screen() const = 0;      // the screen's size, in twips
    [[nodiscard]] virtual bool IsMaximised() const = 0;
    // Whether the title bar of a window at these pixels would lie, at least in part, on one of
    // the monitors now attached.
    [[nodiscard]] virtual bool TitleBarOnAScreen(const PixelRect& pixels) const = 0;
    // Into or out of the topmost band without moving or sizing (SWP_NOMOVE | SWP_NOSIZE).
    virtual void ChangeBand(bool topmost) = 0;
    // Into or out of the topmost band at the given place, and shown (SWP_SHOWWINDOW).
    virtual void PlaceInBand(bool topmost, const PixelRect& pixels) = 0;
    // Moves and sizes the window without touching its band or its visibility.
    virtual void Move(const PixelRect& pixels) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Sets a maximised window back to its normal placement.
    virtual void Restore() = 0;
};

// A stored placement value as a whole number of twips: missing, not a number, or out of range
// counts as 0.
[[nodiscard]] int PlacementValue(std::string_view text);
[[nodiscard]] Placement ReadStoredPlacement(const SettingsStore& store);
// Stores the four values as decimal text under "WinPos".
void StorePlacement(SettingsStore& store, const Placement& placement);

// A stored truth value: "True"/"False" in any letter case, or a number (0 is false); anything
// else, and nothing, is false.
[[nodiscard]] bool TruthValue(std::string_view text);
[[nodiscard]] bool ReadWinOnTop(const SettingsStore& store);
void StoreWinOnTop(SettingsStore& store, bool onTop);

// The Left (or Top) that centres a window of `windowSize` on a screen of `screenSize`: the
// difference in whole twips, halved with the remainder dropped.
[[nodiscard]] int CentredOffset(int screenSize, int windowSize);

// The defaults of a placement: Left and Top centre the window's current size on the screen,
// Width 6000, Height 7000. `replace` decides which values are taken as missing.
enum class MissingValue { ZeroOrLess, ExactlyZero };
[[nodiscard]] Placement FillDefaults(Placement placement, MissingValue missing, const Extent& screen,
                                     const Extent& currentSize);

// Puts the window above all others at the placement (missing values defaulted, <= 0) and stores
// it; while maximised only the band changes and nothing is stored.
void SetWindowOnTop(PlacementWindow& window, SettingsStore& store, const Placement& placement);
// Takes the window out of the topmost band at the placement (only values of exactly 0 count as
// missing) and stores it; while maximised only the band changes and nothing is stored.
void SetWindowNotOnTop(PlacementWindow& window, SettingsStore& store, const Placement& placement);

// The load step's placement: reads the stored placement and "WinOnTop", fills in the defaults
// and shows the window there, on top or not. A stored place whose title bar is on no monitor
// (stored on a monitor that is gone, or on a larger screen) is centred on the screen instead, so
// that the window can always be seen and moved. Answers KeepOnTop.
bool PlaceAtLoad(PlacementWindow& window, SettingsStore& store);

// The pin button: switched on when it shows "PinUp" (the window goes on top at its current
// placement), off otherwise; the new state is stored as "WinOnTop". Answers the new KeepOnTop.
bool TogglePin(bool pinShowsDown, PlacementWindow& window, SettingsStore& store);

// A close asked for from the title bar: a maximised window is set back to normal, its placement
// is stored and it hides; the program goes on in the tray.
void CloseToTray(PlacementWindow& window, SettingsStore& store);

// Where the tree goes, in pixels: under the toolbar, the full inner width, down to the status
// bar less `marginTwips`. Nothing when there is no room (a minimised window).
[[nodiscard]] std::optional<PixelRect> TreeBounds(int innerWidth, int innerHeight, int toolbarHeight,
                                                  int statusHeight, int marginTwips);
