#pragma once
// The status-bar hint that follows the pointer over the toolbar.

#include <optional>
#include <string_view>

// The hint for a pointer at (x, y) twips in the toolbar: empty text outside the band of the
// buttons, a button's description over it, and nothing (the hint stays as it is) exactly on a
// bound between two buttons or beyond the last one.
[[nodiscard]] std::optional<std::string_view> ToolbarHint(int x, int y);
