/*
 * Builds benchmark menus entry by entry until the requested count is reached. Builder hands out
 * consecutive ids from 1, so keys run M1, M2 and onward and never clash with the root key M0;
 * captions and targets are picked by id from fixed stems and from the MenuTargets lists, wrapping
 * round. GenerateMenu only adds a parent before its children, and the last block is cut short
 * wherever the limit falls; a count of zero or less gives an empty menu.
 */
#include "bench/menu_generator.h"

#include <memory>

namespace {

// Caption stems: Windows-1252 text, and text that the file keeps as character references
// (Cyrillic, Greek, Chinese, Japanese, an emoji beyond the basic plane).
const char* const kStems[] = {
    "Projekte",         "Caf\u00e9 cr\u00e8me",   "\u00dcbersicht M\u00e4rz", "\u041f\u0440\u043e\u0435\u043a\u0442\u044b",
    "\u0395\u03b3\u03b3\u03c1\u03b1\u03c6\u03b1", "\u8d44\u6599\u5939", "\u65e5\u672c\u8a9e\u30e1\u30e2",
    "Na\u00efve r\u00e9sum\u00e9", "Reports & <drafts>", "Stern \u2605 \U0001F680",
};

// Folder, File and WebSite set FileType 0, 1 and 2; Picture and Missing are files too, and a Group
// has no target.
enum class Kind { Folder, File, WebSite, Picture, Group, Missing };

class Builder {
public:
    Builder(int limit, const MenuTargets& targets) : limit_(limit), targets_(targets) {}

    [[nodiscard]] bool Full() const { return static_cast<int>(menu_.entries.size()) >= limit_; }

    // Adds one entry unless the menu is full; answers its key (empty when full).
    std::string Add(const std::string& parent, Kind kind) {
        if (Full()) return {};
        const int id = static_cast<int>(menu_.entries.size()) + 1;
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        // Stems repeat by id: with ten stems, entry 12 takes the third one and is captioned with
        // it and " 12".
        entry->Caption = std::string(kStems[id % std::size(kStems)]) + " " + std::to_string(id);
        switch (kind) {
            case Kind::Folder:
                entry->FilePath = Pick(targets_.folders, id);
                entry->FileType = 0;
                break;
            case Kind::File:
                entry->FilePath = Pick(targets_.files, id);
                entry->FileType = 1;
                break;
            case Kind::WebSite:
                // The query makes every web entry's address differ even when the list holds one
                // site.
                entry->FilePath = Pick(targets_.webSites, id) + "?entry=" + std::to_string(id);
                entry->FileType = 2;
                break;
            case Kind::Picture:
                entry->FilePath = Pick(targets_.files, id + 1);
                entry->Image = Pick(targets_.pictures, id);
                entry->FileType = 1;
                break;
            case Kind::Group:
                break;
            case Kind::Missing:
                entry->FilePath = targets_.missing;
                entry->FileType = 1;
                break;
        }
        if (parent == "M0") ++menu_.topLevel;
        menu_.entries.push_back(std::move(entry));
        return menu_.entries.back()->Menu_Key;
    }

    GeneratedMenu Take() { return std::move(menu_); }

private:
    // Wraps round: id 7 with three folders picks folders[1].
    static const std::string& Pick(const std::vector<std::string>& list, int id) {
        return list[static_cast<std::size_t>(id) % list.size()];
    }

    int limit_;
    // Held by reference: the targets must outlive the builder.
    const MenuTargets& targets_;
    GeneratedMenu menu_;
};

constexpr Kind kLeafKinds[] = {Kind::Folder, Kind::File, Kind::WebSite, Kind::Picture, Kind::Missing};

}  // namespace

GeneratedMenu GenerateMenu(int entries, MenuShape shape, const MenuTargets& targets) {
    Builder menu(entries, targets);
    int leaf = 0;
    // Leaf kinds cycle over the whole menu, not restarting in each group.
    auto nextLeaf = [&] { return kLeafKinds[leaf++ % std::size(kLeafKinds)]; };
    while (!menu.Full()) {
        if (shape == MenuShape::Flat) {
            menu.Add("M0", nextLeaf());
            continue;
        }
        // One nested block: five top-level entries, the last a group holding five groups of
        // eighteen leaves, 100 entries in all; 1000 entries make ten blocks with 50 at the top
        // level.
        menu.Add("M0", Kind::Folder);
        menu.Add("M0", Kind::File);
        menu.Add("M0", Kind::WebSite);
        menu.Add("M0", Kind::Picture);
        const std::string group = menu.Add("M0", Kind::Group);
        for (int g = 0; g < 5 && !menu.Full(); ++g) {
            const std::string inner = menu.Add(group, Kind::Group);
            for (int i = 0; i < 18 && !menu.Full(); ++i) menu.Add(inner, nextLeaf());
        }
    }
    return menu.Take();
}
