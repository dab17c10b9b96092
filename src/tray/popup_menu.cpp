#include "tray/popup_menu.h"

#include <utility>

void PopupMenu::SetOwnerWindow(std::uintptr_t window) { owner_ = window; }

// The flag changes nothing the program can see; it is kept so that the menu answers what it was told.
void PopupMenu::SetMenuFlag(bool flag) { flag_ = flag; }

void PopupMenu::BindImageList(std::shared_ptr<MenuPictures> pictures) {
    pictures_ = std::move(pictures);
    ++version_;
}

void PopupMenu::Reserve(int items) {
    if (items <= 0) return;
    const auto count = static_cast<std::size_t>(items);
    items_.reserve(count);
    byKey_.reserve(count);
    entryByKey_.reserve(count);
}

int PopupMenu::AddMenuItem(std::string_view caption, std::string_view helpText, int itemData, int parentIndex,
                           int picture, bool ticked, bool enabled, std::string_view key) {
    const int index = Count() + 1;
    // Callers pass IndexForKey of a parent that may not be in the menu (the root "M0" never is):
    // whatever names no item stands for the top level, so such an entry is shown rather than lost.
    PopupMenuItem* parent = Find(parentIndex);

    PopupMenuItem item;
    item.index = index;
    item.parent = parent ? parentIndex : 0;
    item.caption = caption;
    item.helpText = helpText;
    item.itemData = itemData;
    item.picture = picture < 0 ? -1 : picture;
    item.ticked = ticked;
    item.enabled = enabled;
    item.key = key;

    (parent ? parent->children : topLevel_).push_back(index);
    // A repeated key still adds its item, but the key keeps naming the first one: commands and
    // parents that were resolved before stay where they were. An empty key names nothing.
    if (!key.empty()) byKey_.try_emplace(std::string(key), index);
    items_.push_back(std::move(item));
    ++version_;
    return index;
}

int PopupMenu::AddEntryItem(std::string_view caption, int parentIndex, int picture, std::string_view key) {
    const int index = AddMenuItem(caption, "", 0, parentIndex, picture, false, true, key);
    items_.back().entry = true;
    ++version_;
    if (!key.empty()) entryByKey_.try_emplace(std::string(key), index);
    return index;
}

int PopupMenu::IndexForKey(std::string_view key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? 0 : found->second;
}

int PopupMenu::IndexForEntryKey(std::string_view key) const {
    const auto found = entryByKey_.find(key);
    return found == entryByKey_.end() ? 0 : found->second;
}

bool PopupMenu::IsEntryItem(int index) const {
    const PopupMenuItem* item = Item(index);
    return item && item->entry;
}

std::string PopupMenu::KeyForIndex(int index) const {
    const PopupMenuItem* item = Item(index);
    return item ? item->key : std::string();
}

// The setters pass over an index that names no item: callers hand them IndexForKey of a key
// that may be missing, which answers 0. Setting a picture always counts as a change: the image
// list may hold another image at the same number since it was last set.
void PopupMenu::SetItemIcon(int index, int picture) {
    if (PopupMenuItem* item = Find(index)) {
        item->picture = picture < 0 ? -1 : picture;
        ++version_;
    }
}

void PopupMenu::SetItemCaption(int index, std::string_view caption) {
    if (PopupMenuItem* item = Find(index); item && item->caption != caption) {
        item->caption = caption;
        ++version_;
    }
}

// The tray and the editor show the menu with different items; each popup sets them, mostly to
// what they already are.
void PopupMenu::SetItemVisible(int index, bool visible) {
    if (PopupMenuItem* item = Find(index); item && item->visible != visible) {
        item->visible = visible;
        ++version_;
    }
}

const PopupMenuItem* PopupMenu::Item(int index) const {
    if (index < 1 || index > Count()) return nullptr;
    return &items_[static_cast<std::size_t>(index - 1)];
}

PopupMenuItem* PopupMenu::Find(int index) { return const_cast<PopupMenuItem*>(std::as_const(*this).Item(index)); }

const std::vector<int>& PopupMenu::Children(int parentIndex) const {
    static const std::vector<int> none;
    if (parentIndex == 0) return topLevel_;
    const PopupMenuItem* item = Item(parentIndex);
    return item ? item->children : none;
}

void PopupMenu::RaiseClick(int index) const {
    // The handler may release this very menu (a command that rebuilds the launcher menu): it runs
    // from a copy, so that the function being called is not destroyed under it.
    if (!click_) return;
    const ClickHandler handler = click_;
    handler(index);
}

