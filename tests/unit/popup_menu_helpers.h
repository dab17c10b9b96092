#pragma once
// What the menu tests share: reading a menu level as the user would see it, pictures with a
// record of what was asked for, and the rule by which the editor adds an entry's item.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tray/launcher_menu.h"
#include "tray/popup_menu.h"

// The captions of the shown items of one level, in order.
inline std::vector<std::string> VisibleCaptions(const PopupMenu& menu, int parent = 0) {
    std::vector<std::string> captions;
    for (int index : menu.Children(parent)) {
        const PopupMenuItem* item = menu.Item(index);
        if (item && item->visible) captions.push_back(item->caption);
    }
    return captions;
}

inline std::vector<std::string> Keys(const PopupMenu& menu, int parent = 0) {
    std::vector<std::string> keys;
    for (int index : menu.Children(parent)) keys.push_back(menu.KeyForIndex(index));
    return keys;
}

// Plain pictures: number n is filled with one colour derived from n, so a test can tell which
// picture an item shows, except for the last pixel, which is transparent, and the one before it,
// half-transparent white. Numbers in `missing` have no image.
class RecordingPictures : public MenuPictures {
public:
    std::vector<int> asked;
    std::set<int> missing;

    static constexpr uint32_t kHalfWhite = 0x80808080u;  // premultiplied
    static uint32_t Colour(int number) { return 0xFF000000u | static_cast<uint32_t>(number * 0x010305 + 0x102030); }

    std::vector<uint32_t> PicturePixels(int number) override {
        asked.push_back(number);
        if (missing.contains(number)) return {};
        std::vector<uint32_t> pixels(kMenuPictureSize * kMenuPictureSize, Colour(number));
        pixels.back() = 0;
        pixels[pixels.size() - 2] = kHalfWhite;
        return pixels;
    }
};

// The fixed images at the start of the working image list, in their order.
inline int FixedImagePosition(std::string_view key) {
    static constexpr std::string_view order[] = {"mainmenu", "new",      "open",       "save",
                                                 "newmenu",  "editmenu", "removemenu", "tools"};
    for (int i = 0; i < 8; ++i)
        if (order[i] == key) return i + 1;
    return 0;
}

// The editor's rule for one entry: under its parent's item (the top level when the parent has
// none), preceded by the entries' separator when it is the first entry.
inline int AddEntryItem(PopupMenu& menu, std::string_view key, std::string_view caption, std::string_view parentKey,
                        int picture = -1) {
    const int parent = menu.IndexForKey(parentKey);
    if (menu.IndexForKey(kEntrySeparatorKey) == 0) menu.AddMenuItem("-", "", 0, parent, -1, false, true, kEntrySeparatorKey);
    const int index = menu.AddMenuItem(caption, "", 0, parent, -1, false, true, key);
    if (picture > 0) menu.SetItemIcon(index, picture);
    return index;
}
