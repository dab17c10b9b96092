#include "editor/toolbar_hints.h"

namespace {

// The toolbar's buttons from the left: each hint holds strictly between its bounds.
struct Band {
    int right;  // twips; the left bound is the previous band's right
    std::string_view hint;
};

constexpr Band kBands[] = {
    {390, "Creates a New Menu"},
    {855, "Opens an existing Menu"},
    {1320, "Saves the Current Menu"},
    {1785, "Adds a New Menu Item"},
    {2250, "Edits the Current Menu Item"},
    {2715, "Removes the Current Menu Item"},
    {3180, "Access the Programs Settings"},
    {3615, "Toggle whether this window is on top of the others"},
};

constexpr int kBandTop = 35, kBandBottom = 285;

}  // namespace

std::optional<std::string_view> ToolbarHint(int x, int y) {
    if (y < kBandTop || y > kBandBottom) return std::string_view{};
    // The first button reaches to the toolbar's left edge and beyond it.
    if (x < kBands[0].right) return kBands[0].hint;
    for (std::size_t i = 1; i < std::size(kBands); ++i) {
        if (x > kBands[i - 1].right && x < kBands[i].right) return kBands[i].hint;
    }
    return std::nullopt;
}
