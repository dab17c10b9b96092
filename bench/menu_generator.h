#pragma once
// Menus of any size for the benchmarks, written as the program writes them: nested groups, every
// kind of target (a folder, a file, a web site, an entry with a picture file of its own, a group
// that only holds entries), a target that no longer exists, and captions in several scripts, some
// of which the 8-bit code page of the file cannot hold.

#include <string>
#include <vector>

#include "model/menu_items.h"

// Where the generated entries point. Every list must hold at least one path.
struct MenuTargets {
    std::vector<std::string> folders;   // existing folders
    std::vector<std::string> files;     // existing files
    std::vector<std::string> webSites;  // addresses
    std::vector<std::string> pictures;  // picture files the entries show instead of the target's icon
    std::string missing;                // a file that does not exist
};

enum class MenuShape {
    // Per hundred entries: at the top level one entry of each of the five kinds, the group
    // holding five groups of nineteen entries each. A twentieth of the entries is at the top level.
    Nested,
    // Every entry at the top level.
    Flat,
};

struct GeneratedMenu {
    std::vector<MenuItemPtr> entries;  // every entry after its parent
    int topLevel = 0;                  // entries whose parent is "M0"
};

[[nodiscard]] GeneratedMenu GenerateMenu(int entries, MenuShape shape, const MenuTargets& targets);
