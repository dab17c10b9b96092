// The status-bar hint that follows the pointer over the toolbar (positions in twips).

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "editor/toolbar_hints.h"

TEST(ToolbarHints, FollowThePointerAndLeaveTheTextOnTheBounds) {
    constexpr std::optional<std::string_view> kUnchanged;
    struct Case {
        int x, y;
        std::optional<std::string_view> hint;
    };
    const Case cases[] = {
        {-15, 150, "Creates a New Menu"},
        {0, 150, "Creates a New Menu"},
        {375, 150, "Creates a New Menu"},
        {390, 150, kUnchanged},  // 26 pixels: exactly on the first bound
        {391, 150, "Opens an existing Menu"},
        {854, 150, "Opens an existing Menu"},
        {855, 150, kUnchanged},
        {1000, 150, "Saves the Current Menu"},
        {1320, 150, kUnchanged},
        {1500, 150, "Adds a New Menu Item"},
        {2000, 150, "Edits the Current Menu Item"},
        {2500, 150, "Removes the Current Menu Item"},
        {3000, 150, "Access the Programs Settings"},
        {3180, 150, kUnchanged},
        {3600, 150, "Toggle whether this window is on top of the others"},
        {3615, 150, kUnchanged},
        {6000, 150, kUnchanged},
        // Above and below the buttons' band the hint goes, whatever x is.
        {100, 34, ""},
        {100, 35, "Creates a New Menu"},
        {100, 285, "Creates a New Menu"},
        {100, 286, ""},
        {390, 300, ""},
        {6000, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolbarHint(c.x, c.y), c.hint) << c.x << ", " << c.y;
    }
}
