/*
 * Converts between the placement kept in the settings store, as decimal text in twips, and the
 * calls a PlacementWindow offers, filling in defaults and choosing the topmost band. Reading goes
 * through PlacementValue and TruthValue, which turn text they cannot take into 0 or false, so a
 * damaged store still yields a placement. FillDefaults then replaces missing values.
 * PlaceOnTopOrNot, PlaceAtLoad, TogglePin and CloseToTray decide which window calls to make and
 * when the result is written back. Coordinates stay in twips until ToPixels hands them to the
 * window.
 */
#include "editor/window_placement.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "model/units.h"

namespace {

constexpr std::string_view kLeftKey = "Left", kTopKey = "Top", kWidthKey = "Width", kHeightKey = "Height";
constexpr int kTwipsPerPixel = 15;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A decimal number written whole ("1500", "-30", "1500.5"); nothing for any other text.
std::optional<double> Number(std::string_view text) {
    text = Trimmed(text);
    // from_chars does not accept a leading '+', so it is dropped here; "+" alone then leaves
    // nothing and is rejected.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Only digits, '.' and '-' pass, so from_chars never sees exponents, "inf", "nan" or hex
    // digits.
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "1-2" parses "1" and "1.2.3" parses "1.2", and both are
    // rejected for the leftover.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void PlaceOnTopOrNot(bool topmost, PlacementWindow& window, SettingsStore& store, const Placement& placement,
                     MissingValue missing) {
    if (window.IsMaximised()) {
        // A maximised window keeps its size and place; only its band changes.
        window.ChangeBand(topmost);
        return;
    }
    // The window's present size is used only to centre a missing Left or Top; the filled placement
    // is what gets stored, so a later load reads back concrete values.
    const Placement current = window.Current();
    const Placement filled =
        FillDefaults(placement, missing, window.Screen(), Extent{current.Width, current.Height});
    StorePlacement(store, filled);
    window.PlaceInBand(topmost, ToPixels(filled));
}

}  // namespace

PixelRect ToPixels(const Placement& placement) {
    return PixelRect{TwipsToPixels(placement.Left), TwipsToPixels(placement.Top), TwipsToPixels(placement.Width),
                     TwipsToPixels(placement.Height)};
}

int PlacementValue(std::string_view text) {
    const std::optional<double> number = Number(text);
    if (!number) return 0;
    // Whole twips, halves to even, as every conversion to a whole number here rounds.
    const double whole = std::nearbyint(*number);
    // Values past int's range, such as "3000000000", count as missing rather than being clamped.
    // Under the default rounding mode "1500.5" gives 1500 and "1501.5" gives 1502.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(whole);
}

Placement ReadStoredPlacement(const SettingsStore& store) {
    // Each key is read with an empty default, so an absent key reaches PlacementValue as empty
    // text and becomes 0, which FillDefaults later treats as missing.
    auto read = [&](std::string_view key) {
        return PlacementValue(store.ReadSetting(kPlacementApplication, kPlacementSection, key, ""));
    };
    return Placement{read(kLeftKey), read(kTopKey), read(kWidthKey), read(kHeightKey)};
}

void StorePlacement(SettingsStore& store, const Placement& placement) {
    // Plain decimal integers, which PlacementValue reads back unchanged.
    store.WriteSetting(kPlacementApplication, kPlacementSection, kLeftKey, std::to_string(placement.Left));
    store.WriteSetting(kPlacementApplication, kPlacementSection, kTopKey, std::to_string(placement.Top));
    store.WriteSetting(kPlacementApplication, kPlacementSection, kWidthKey, std::to_string(placement.Width));
    store.WriteSetting(kPlacementApplication, kPlacementSection, kHeightKey, std::to_string(placement.Height));
}

bool TruthValue(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    // Case is ignored only for these two words; " TRUE " matches after trimming, while "yes" falls
    // through to the number test and gives false.
    if (EqualsIgnoringCase(trimmed, "true")) return true;
    if (EqualsIgnoringCase(trimmed, "false")) return false;
    const std::optional<double> number = Number(trimmed);
    // Any non-zero number is true: "-2" and "0.5" give true, "0" and "0.0" give false.
    return number && *number != 0;
}

bool ReadWinOnTop(const SettingsStore& store) {
    return TruthValue(store.ReadSetting(kPlacementApplication, kWindowSettingsSection, kWinOnTopKey, ""));
}

void StoreWinOnTop(SettingsStore& store, bool onTop) {
    // Written as words, which TruthValue reads back in any letter case.
    store.WriteSetting(kPlacementApplication, kWindowSettingsSection, kWinOnTopKey, onTop ? "True" : "False");
}

// Example: a 1920-pixel screen is 28800 twips, and a 6000-twip window gives (28800 - 6000) / 2 =
// 11400. A window wider than the screen gives a negative offset, truncated toward zero: (9000 -
// 10001) / 2 = -500.
int CentredOffset(int screenSize, int windowSize) {
    // In 64 bits: a stored size may be anything an int holds.
    return static_cast<int>((static_cast<long long>(screenSize) - windowSize) / 2);
}

Placement FillDefaults(Placement placement, MissingValue missing, const Extent& screen, const Extent& currentSize) {
    // With ZeroOrLess a negative Left or Top is also replaced by the centred value; ExactlyZero
    // keeps negative positions and sizes.
    auto isMissing = [missing](int value) { return missing == MissingValue::ZeroOrLess ? value <= 0 : value == 0; };
    if (isMissing(placement.Left)) placement.Left = CentredOffset(screen.Width, currentSize.Width);
    if (isMissing(placement.Top)) placement.Top = CentredOffset(screen.Height, currentSize.Height);
    // The default sizes do not depend on the screen, and the centring above uses the current size,
    // not these defaults.
    if (isMissing(placement.Width)) placement.Width = kDefaultWidth;
    if (isMissing(placement.Height)) placement.Height = kDefaultHeight;
    return placement;
}

void SetWindowOnTop(PlacementWindow& window, SettingsStore& store, const Placement& placement) {
    // Here values <= 0 count as missing, while SetWindowNotOnTop replaces only exact zeros.
    PlaceOnTopOrNot(true, window, store, placement, MissingValue::ZeroOrLess);
}

void SetWindowNotOnTop(PlacementWindow& window, SettingsStore& store, const Placement& placement) {
    PlaceOnTopOrNot(false, window, store, placement, MissingValue::ExactlyZero);
}

bool PlaceAtLoad(PlacementWindow& window, SettingsStore& store) {
    const Placement stored = ReadStoredPlacement(store);
    const bool keepOnTop = ReadWinOnTop(store);
    // The centring uses the size the window has now, before the stored size is applied.
    const Placement current = window.Current();
    const Extent screen = window.Screen();
    Placement filled = FillDefaults(stored, MissingValue::ZeroOrLess, screen, Extent{current.Width, current.Height});
    // A window stored on a monitor that is no longer attached fails this test.
    if (!window.TitleBarOnAScreen(ToPixels(filled))) {
        // Centred at its own size; a window taller than the screen keeps its title bar at the top.
        filled.Left = std::max(0, CentredOffset(screen.Width, filled.Width));
        // Example: a 6000 by 7000-twip window on a 28800 by 16200-twip screen goes to Left 11400,
        // Top 4600.
        filled.Top = std::max(0, CentredOffset(screen.Height, filled.Height));
    }
    // The on-top path stores the placement and shows the window through PlaceInBand; the other
    // path only moves and shows it, storing nothing.
    if (keepOnTop) {
        SetWindowOnTop(window, store, filled);
    } else {
        window.Move(ToPixels(filled));
        window.Show();
    }
    return keepOnTop;
}

bool TogglePin(bool pinShowsDown, PlacementWindow& window, SettingsStore& store) {
    // The pin's current look gives the state being switched to: a pin showing down means on-top is
    // being turned off.
    const bool keepOnTop = !pinShowsDown;
    if (keepOnTop) {
        // The window's own placement is passed, so values are defaulted only where the window
        // reports them as missing, as when it cannot report a placement at all.
        SetWindowOnTop(window, store, window.Current());
    } else {
        SetWindowNotOnTop(window, store, window.Current());
    }
    // Stored after the move, for both directions.
    StoreWinOnTop(store, keepOnTop);
    return keepOnTop;
}

void CloseToTray(PlacementWindow& window, SettingsStore& store) {
    // Restoring first makes Current report the normal placement, so the next load does not reopen
    // at the maximised size.
    if (window.IsMaximised()) window.Restore();
    StorePlacement(store, window.Current());
    window.Hide();
}

std::optional<PixelRect> TreeBounds(int innerWidth, int innerHeight, int toolbarHeight, int statusHeight,
                                    int marginTwips) {
    // The arithmetic is done in 64 bits so that pixel heights times 15 cannot overflow. Example:
    // inner 500, toolbar 30, status 20 and margin 60 give 450 * 15 - 60 = 6690 twips, which is 446
    // pixels.
    const long long heightTwips = (static_cast<long long>(innerHeight) - toolbarHeight - statusHeight) * kTwipsPerPixel -
                                  marginTwips;
    const int height = TwipsToPixels(static_cast<double>(heightTwips));
    // A zero or negative result, as in a minimised window's client area, gives nothing rather than
    // a rectangle of negative size.
    if (innerWidth <= 0 || height <= 0) return std::nullopt;
    return PixelRect{0, toolbarHeight, innerWidth, height};
}
