#pragma once
// The menu file: one "menus" element with a "Menu" element per entry, as 8-bit text.

#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"
#include "model/menu_items.h"

struct MenuTextReport {
    bool wellFormed = false;  // false: the text was not XML, and nothing was read
    int added = 0;            // entries stored in the collection
    int skipped = 0;          // elements that could not be used, or repeated a key
    int altered = 0;          // entries read without characters that XML cannot carry
};

// Reads the entries of a menu file's text (already decoded to UTF-8) into `items`, in document
// order. Unusable elements are skipped; the first entry with a key wins.
MenuTextReport ParseMenuText(std::string_view text, clsMenuItems& items);
// The same, into the program's collection.
MenuTextReport ParseMenuText(std::string_view text);
// The same, reading the text where it stands: `text` is used up (a large file is not copied).
MenuTextReport ParseMenuTextInPlace(std::string& text, clsMenuItems& items);

// The text of a menu file holding `entries` in the given order. Every character that `cp`
// cannot represent is written as a character reference, so the text encodes without loss.
[[nodiscard]] std::string FormatMenuText(const std::vector<MenuItemPtr>& entries, const CodePage& cp);
