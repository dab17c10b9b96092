// The main window's placement: stored values, first-start defaults, the always-on-top band and
// the layout of the tree.

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/window_placement.h"
#include "model/units.h"
#include "unit/fakes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The window as the load step finds it: at its design place on a 1280 x 1024 screen.
class FakePlacementWindow : public PlacementWindow {
public:
    // All values are in twips, at 15 to the pixel. The screen is 19200 x 15360 twips, and the
    // centred offsets expected below come from these two numbers.
    Placement current{kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight};
    Extent screen{1280 * 15, 1024 * 15};
    bool maximised = false;
    // The monitors attached, in pixels: the one screen unless a test adds more.
    std::vector<PixelRect> monitors{{0, 0, 1280, 1024}};
    // Each placement call the code under test makes, as text and in call order, so a test can
    // check both which calls happen and their pixel rectangles.
    std::vector<std::string> calls;

    Placement Current() const override { return current; }
    Extent Screen() const override { return screen; }
    bool IsMaximised() const override { return maximised; }
    // True when the 25-pixel strip at the top of the rectangle overlaps any monitor, whatever the
    // rest of the window does. A window at x 1270 and 467 wide still counts, since 1270 is left of
    // 1280.
    bool TitleBarOnAScreen(const PixelRect& p) const override {
        const int titleBar = 25;
        for (const PixelRect& m : monitors) {
            if (p.x < m.x + m.width && p.x + p.width > m.x && p.y < m.y + m.height && p.y + titleBar > m.y) return true;
        }
        return false;
    }
    void ChangeBand(bool topmost) override { calls.push_back(topmost ? "band topmost" : "band not topmost"); }
    void PlaceInBand(bool topmost, const PixelRect& p) override {
        calls.push_back(std::string(topmost ? "topmost " : "not topmost ") + Text(p) + " shown");
    }
    void Move(const PixelRect& p) override { calls.push_back("move " + Text(p)); }
    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
    // Leaves the maximised state and puts back the normal placement, so a caller that reads
    // Current after restoring gets 1500, 900, 7000, 8000 twips rather than the maximised bounds.
    void Restore() override {
        calls.push_back("restore");
        maximised = false;
        current = {1500, 900, 7000, 8000};  // its normal placement
    }

    static std::string Text(const PixelRect& p) {
        return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
               std::to_string(p.height);
    }
};

struct PlacementTest : ::testing::Test {
    FakePlacementWindow window;
    FakeSettingsStore store;

    void Store(const char* key, const char* value) { store.WriteSetting("Tovrinkits", "WinPos", key, value); }
    std::optional<std::string> Stored(const char* section, const char* key) {
        auto found = store.values.find(FakeSettingsStore::Address("Tovrinkits", section, key));
        if (found == store.values.end()) return std::nullopt;
        return found->second;
    }
    // Left, top, width and height as stored, with "-" for any value never written, so an empty
    // store reads as four dashes.
    std::vector<std::string> StoredPlacement() {
        std::vector<std::string> values;
        for (const char* key : {"Left", "Top", "Width", "Height"}) values.push_back(Stored("WinPos", key).value_or("-"));
        return values;
    }
};

}  // namespace

// Each pixel value is twips / 15 rounded to nearest: 7000 / 15 = 466.67 gives 467, 6952 / 15 =
// 463.47 gives 463, and negatives round the same way, so -8 / 15 = -0.53 gives -1.
TEST(Placement, TwipsBecomePixelsAtFifteenRoundingHalvesToEven) {
    struct Case {
        int twips, pixels;
    };
    const Case cases[] = {
        {0, 0},     {7, 0},     {8, 1},       {22, 1},       {23, 2},  // 1.4667 and 1.5333
        {6000, 400}, {7000, 467}, {6952, 463}, {5512, 367},
        {-7, 0},    {-8, -1},   {-30, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToPixels({c.twips, 0, 0, 0}).x, c.pixels) << c.twips << " twips";
    }
    // Exact halves go to the even neighbour: 0.5, 1.5, 2.5, 3.5 and their negatives.
    const double halves[] = {7.5, 22.5, 37.5, 52.5, -7.5, -22.5, -37.5};
    const int even[] = {0, 2, 2, 4, 0, -2, -2};
    // TwipsToPixels takes a double so that exact halves can be tested, since no whole number of
    // twips divides by 15 to a half.
    for (std::size_t i = 0; i < std::size(halves); ++i) EXPECT_EQ(TwipsToPixels(halves[i]), even[i]) << halves[i];
}

// Only a plain decimal with an optional sign and surrounding spaces counts. A fraction rounds half
// to even (1500.5 to 1500, 1501.5 to 1502), and a number past the int range, such as 2147483648,
// reads as 0 like any other bad text.
TEST(Placement, StoredValuesReadAsWholeTwipsAndAnythingElseAsZero) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"1500", 1500},   {" 900 ", 900},     {"-30", -30},       {"+7", 7},       {"0", 0},
        {"", 0},          {"abc", 0},         {"12abc", 0},       {"1e3", 0},      {"--5", 0},
        {"1500.5", 1500}, {"1501.5", 1502},   {"1500.4", 1500},   {"99999999999", 0}, {"-", 0},
        {"2147483647", 2147483647},           {"2147483648", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PlacementValue(c.text), c.value) << '"' << c.text << '"';
}

// "True" in any case, "1" and "-1" switch on; the other texts here, including "yes", "Truex" and
// an empty string, switch off.
TEST(Placement, WinOnTopIsATruthValue) {
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {{"True", true},  {"TRUE", true},  {"true", true}, {"-1", true},  {"1", true},
                          {"False", false}, {"false", false}, {"0", false}, {"", false},   {"yes", false},
                          {"Truex", false}};
    for (const Case& c : cases) EXPECT_EQ(TruthValue(c.text), c.on) << '"' << c.text << '"';
}

// Half of screen minus window, dividing toward zero: (19200 - 5295) / 2 = 6952 and (100 - 301) / 2
// = -100, not -101.
TEST(Placement, CentringHalvesTheDifferenceDroppingTheRemainder) {
    EXPECT_EQ(CentredOffset(19200, 5295), 6952);
    EXPECT_EQ(CentredOffset(15360, 4335), 5512);
    EXPECT_EQ(CentredOffset(101, 0), 50);
    EXPECT_EQ(CentredOffset(100, 301), -100);  // a window larger than the screen: toward zero
}

// With nothing stored, the design size 5295 x 4335 twips is centred at 6952, 5512, while the
// window takes the default 6000 x 7000. The window is moved before it is shown.
TEST_F(PlacementTest, FirstStartCentresTheDesignSizeAndTakesTheDefaultSize) {
    const bool onTop = PlaceAtLoad(window, store);
    EXPECT_FALSE(onTop);
    // 6952 and 5512 twips centre the design size 5295 x 4335; 6000 x 7000 twips is 400 x 467.
    EXPECT_THAT(window.calls, ElementsAre("move 463,367 400x467", "show"));
    EXPECT_THAT(store.values, IsEmpty()) << "a placement that is not on top is stored only at close";
}

TEST_F(PlacementTest, AStoredPlacementIsRestored) {
    Store("Left", "1500");
    Store("Top", "900");
    Store("Width", "7000");
    Store("Height", "8000");
    EXPECT_FALSE(PlaceAtLoad(window, store));
    EXPECT_THAT(window.calls, ElementsAre("move 100,60 467x533", "show"));
}

// On top, a single call both sets the band and shows the window, in place of the separate move and
// show.
TEST_F(PlacementTest, AStoredPlacementOnTopIsRestoredTopmostAndWrittenBackUnchanged) {
    Store("Left", "1500");
    Store("Top", "900");
    Store("Width", "7000");
    Store("Height", "8000");
    // The app, section and key are spelt in a different case from the other on-top test, yet the
    // switch is still expected to read as on.
    store.WriteSetting("TovrinKits", "settings", "WINONTOP", "True");
    EXPECT_TRUE(PlaceAtLoad(window, store));
    EXPECT_THAT(window.calls, ElementsAre("topmost 100,60 467x533 shown"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("1500", "900", "7000", "8000"));
}

// Top "x" reads as 0, so every value here is zero or less, and each takes its default: the design
// size centred at 6952, 5512, and the 6000 x 7000 size.
TEST_F(PlacementTest, MissingOddAndNegativeStoredValuesTakeTheirDefaultsAtLoad) {
    Store("Left", "-4500");  // off the screen to the left: centred again
    Store("Top", "x");
    Store("Width", "0");
    Store("Height", "-1");
    PlaceAtLoad(window, store);
    EXPECT_THAT(window.calls, ElementsAre("move 463,367 400x467", "show"));
}

// A placement stored on a monitor that is gone, or on a larger screen, would open the window
// where it can never be seen or moved back.
TEST_F(PlacementTest, AStoredPlacementOnNoMonitorIsCentredAtItsOwnSize) {
    struct Case {
        const char* name;
        const char* left;
        const char* top;
        const char* height;
        std::vector<PixelRect> monitors;
        const char* expected;
    };
    // Off every monitor, the stored size is kept and centred: (19200 - 7000) / 2 = 6100 twips is
    // 407 pixels and (15360 - 8000) / 2 = 3680 is 245. A stored height of 20000 gives a negative
    // centred top, yet the expected top is 0.
    const std::vector<Case> cases = {
        {"right of the screen", "50000", "900", "8000", {{0, 0, 1280, 1024}}, "move 407,245 467x533"},
        {"below the screen", "1500", "16000", "8000", {{0, 0, 1280, 1024}}, "move 407,245 467x533"},
        {"taller than the screen", "50000", "900", "20000", {{0, 0, 1280, 1024}}, "move 407,0 467x1333"},
        {"on a second monitor", "50000", "900", "8000", {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}},
         "move 3333,60 467x533"},
        {"title bar just on the screen", "19050", "900", "8000", {{0, 0, 1280, 1024}}, "move 1270,60 467x533"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window and store, so the calls are cleared and each stored value is
        // overwritten before the next case.
        window.calls.clear();
        window.monitors = c.monitors;
        Store("Left", c.left);
        Store("Top", c.top);
        Store("Width", "7000");
        Store("Height", c.height);
        EXPECT_FALSE(PlaceAtLoad(window, store));
        EXPECT_THAT(window.calls, ElementsAre(c.expected, "show"));
    }
}

// The stored left and top become the centred 6100 and 3680, while the width and height stay as
// they were.
TEST_F(PlacementTest, AStoredPlacementOnTopOnNoMonitorIsCentredAndStoredWhereItNowStands) {
    Store("Left", "50000");
    Store("Top", "900");
    Store("Width", "7000");
    Store("Height", "8000");
    store.WriteSetting("Tovrinkits", "Settings", "WinOnTop", "True");
    EXPECT_TRUE(PlaceAtLoad(window, store));
    EXPECT_THAT(window.calls, ElementsAre("topmost 407,245 467x533 shown"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("6100", "3680", "7000", "8000"));
}

// Left -30 and top 0 are replaced by the centred design offsets 6952 and 5512, and width 0 by 6000
// (400 pixels). Height 9000 is kept and shows as 600 pixels, and these values, replacements
// included, are what is stored.
TEST_F(PlacementTest, OnTopReplacesZeroOrLessAndStoresWhatItPlaces) {
    SetWindowOnTop(window, store, {-30, 0, 0, 9000});
    EXPECT_THAT(window.calls, ElementsAre("topmost 463,367 400x600 shown"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("6952", "5512", "6000", "9000"));
}

// Only the zero top and width are replaced. Left -30 stays and shows as -2 pixels, height -15
// shows as -1, and both negative values are stored as given.
TEST_F(PlacementTest, NotOnTopReplacesOnlyValuesOfExactlyZero) {
    SetWindowNotOnTop(window, store, {-30, 0, 0, -15});
    EXPECT_THAT(window.calls, ElementsAre("not topmost -2,367 400x-1 shown"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("-30", "5512", "6000", "-15"));
}

// The centred left and top come from the window's current 9000 x 3000, not the 6000 x 7000 being
// placed: (19200 - 9000) / 2 = 5100 and (15360 - 3000) / 2 = 6180.
TEST_F(PlacementTest, CentringUsesTheWindowsCurrentSize) {
    window.current = {0, 0, 9000, 3000};
    SetWindowNotOnTop(window, store, {0, 0, 6000, 7000});
    EXPECT_THAT(StoredPlacement(), ElementsAre("5100", "6180", "6000", "7000"));
}

TEST_F(PlacementTest, WhileMaximisedOnlyTheBandChangesAndNothingIsStored) {
    window.maximised = true;
    SetWindowOnTop(window, store, {1500, 900, 7000, 8000});
    SetWindowNotOnTop(window, store, {1500, 900, 7000, 8000});
    EXPECT_THAT(window.calls, ElementsAre("band topmost", "band not topmost"));
    EXPECT_THAT(store.values, IsEmpty());
}

// TogglePin takes the current state and returns the new one. Each switch places the window at its
// current placement and writes that placement, along with the switch as True or False.
TEST_F(PlacementTest, ThePinSwitchesOnAndOffAtTheCurrentPlacementAndStoresItsState) {
    window.current = {1500, 900, 7000, 8000};
    EXPECT_TRUE(TogglePin(false, window, store));
    EXPECT_EQ(Stored("Settings", "WinOnTop"), "True");
    EXPECT_FALSE(TogglePin(true, window, store));
    EXPECT_EQ(Stored("Settings", "WinOnTop"), "False");
    EXPECT_THAT(window.calls, ElementsAre("topmost 100,60 467x533 shown", "not topmost 100,60 467x533 shown"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("1500", "900", "7000", "8000"));
}

TEST_F(PlacementTest, ThePinWhileMaximisedChangesTheBandAndTheSwitchOnly) {
    window.maximised = true;
    EXPECT_TRUE(TogglePin(false, window, store));
    EXPECT_THAT(window.calls, ElementsAre("band topmost"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("-", "-", "-", "-"));
    EXPECT_EQ(Stored("Settings", "WinOnTop"), "True");
}

// Restore comes before the placement is read, so the normal 1500, 900, 7000, 8000 is stored rather
// than the maximised -60, -60 bounds.
TEST_F(PlacementTest, CloseToTraySetsAMaximisedWindowBackStoresItsNormalPlacementAndHides) {
    window.maximised = true;
    window.current = {-60, -60, 19320, 15000};
    CloseToTray(window, store);
    EXPECT_THAT(window.calls, ElementsAre("restore", "hide"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("1500", "900", "7000", "8000"));
}

// When not maximised, the window is not restored, and its placement is stored as it stands, even
// with a negative left.
TEST_F(PlacementTest, CloseToTrayStoresWhereTheWindowStands) {
    window.current = {-300, 45, 6000, 7000};
    CloseToTray(window, store);
    EXPECT_THAT(window.calls, ElementsAre("hide"));
    EXPECT_THAT(StoredPlacement(), ElementsAre("-300", "45", "6000", "7000"));
}

// The tree's height is the window height less the toolbar and status bar, less the margin in twips
// at 15 per pixel: 400 - 26 - 20 = 354, and with a 10-twip margin 354 - 0.67 = 353.33 gives 353.
TEST(TreeLayout, TheTreeFillsTheSpaceBetweenToolbarAndStatusBar) {
    struct Case {
        int width, height, toolbar, status, margin;
        std::optional<PixelRect> tree;
    };
    // With under one pixel left, or with a zero width or zero height, there is no tree at all
    // rather than an empty rectangle.
    const Case cases[] = {
        {384, 400, 26, 20, 0, PixelRect{0, 26, 384, 354}},
        {384, 400, 26, 20, 10, PixelRect{0, 26, 384, 353}},  // the load step's 10 twips: 353.33
        {384, 47, 26, 20, 0, PixelRect{0, 26, 384, 1}},
        {384, 47, 26, 20, 10, std::nullopt},  // 5 twips are no pixel
        {384, 46, 26, 20, 0, std::nullopt},  // no room left
        {0, 0, 26, 20, 0, std::nullopt},     // minimised
        {0, 400, 26, 20, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreeBounds(c.width, c.height, c.toolbar, c.status, c.margin), c.tree)
            << c.width << "x" << c.height << " margin " << c.margin;
    }
}
