#pragma once
// The popup menu component: a keyed, numbered item table with pictures and visibility. The
// launcher menu is one of these; the Win32 presenter turns the visible items into a real popup.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/units.h"
#include "tray/menu_pictures.h"

struct PopupMenuItem {
    int index = 0;       // 1, 2, ... in the order of adding; 0 is the top level
    int parent = 0;      // index of the item whose submenu holds this one; 0 for the top level
    std::string caption; // "-" makes a separator; "&" marks the keyboard cue
    std::string helpText;
    int itemData = 0;
    int picture = -1;    // 0-based number in the bound picture list; -1 for none
    bool ticked = false;
    bool enabled = true;
    bool visible = true;
    bool entry = false;  // an item of the user's entries, added by AddEntryItem
    std::string key;
    std::vector<int> children;  // indexes of the items in this item's submenu, in order
};

// What a presenter made for a menu and keeps with it (see PopupMenu::KeepPresentation).
class MenuPresentation {
public:
    virtual ~MenuPresentation() = default;
};

class PopupMenu {
public:
    using ClickHandler = std::function<void(int index)>;

    PopupMenu() = default;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    void SetOwnerWindow(std::uintptr_t window);
    void SetMenuFlag(bool flag);
    void BindImageList(std::shared_ptr<MenuPictures> pictures);

    // Appends an item after the parent's other items and answers its index. A parent index that
    // names no item means the top level.
    int AddMenuItem(std::string_view caption, std::string_view helpText, int itemData, int parentIndex,
                    int picture, bool ticked, bool enabled, std::string_view key);
    // Room for this many items in all, made at once before a whole menu is added.
    void Reserve(int items);
    // The index of the item with that key; 0 (the top level) for a key the menu does not hold.
    [[nodiscard]] int IndexForKey(std::string_view key) const;
    // An item of the user's entries, added like AddMenuItem. Entries name their items and their
    // parents among entries only: a hand-edited file may key an entry like a fixed item ("exit",
    // "open", a separator's key), and such an entry must neither hang under nor change that item.
    int AddEntryItem(std::string_view caption, int parentIndex, int picture, std::string_view key);
    // The index of the entry item with that key; 0 (the top level) when no entry item has it.
    [[nodiscard]] int IndexForEntryKey(std::string_view key) const;
    [[nodiscard]] bool IsEntryItem(int index) const;
    [[nodiscard]] std::string KeyForIndex(int index) const;
    void SetItemIcon(int index, int picture);
    void SetItemCaption(int index, std::string_view caption);
    void SetItemVisible(int index, bool visible);

    // The table, for the presenter and for tests.
    [[nodiscard]] const PopupMenuItem* Item(int index) const;
    [[nodiscard]] const std::vector<int>& Children(int parentIndex) const;
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] std::uintptr_t OwnerWindow() const { return owner_; }
    [[nodiscard]] bool MenuFlag() const { return flag_; }
    [[nodiscard]] const std::shared_ptr<MenuPictures>& Pictures() const { return pictures_; }
    // Changes whenever what the popup shows may have changed: an item added, a caption, a
    // picture or the image list set, an item shown or hidden. A presenter that keeps what it made
    // for the menu makes it again when this differs from the value it was made at.
    [[nodiscard]] std::uint64_t Version() const { return version_; }

    // Something a presenter made for this menu and keeps for the next time it is shown (the
    // platform's menu, which is costly to make for a level of thousands); released with the menu.
    void KeepPresentation(std::shared_ptr<MenuPresentation> presentation) const {
        presentation_ = std::move(presentation);
    }
    [[nodiscard]] const std::shared_ptr<MenuPresentation>& Presentation() const { return presentation_; }

    // The Click event: raised with the chosen index after the popup has closed.
    void OnClick(ClickHandler handler) { click_ = std::move(handler); }
    void RaiseClick(int index) const;

    // Expires when this menu is destroyed: a popup that is still open when its menu is replaced
    // (a hand-off can rebuild the launcher menu while it is shown) must not raise Click on it.
    [[nodiscard]] std::weak_ptr<const void> Lifetime() const { return alive_; }

private:
    PopupMenuItem* Find(int index);

    std::vector<PopupMenuItem> items_;  // items_[i] has index i + 1
    std::vector<int> topLevel_;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> byKey_;  // the first item of each key
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> entryByKey_;  // the first entry item of each key
    std::uintptr_t owner_ = 0;
    bool flag_ = false;
    std::shared_ptr<MenuPictures> pictures_;
    ClickHandler click_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    std::uint64_t version_ = 0;
    // Last, so that it goes first: what it holds may still look at the menu until then.
    mutable std::shared_ptr<MenuPresentation> presentation_;
};

