#pragma once
// The three views of the entry collection, kept in step with it: the tree, the working image list
// and the launcher menu. Every one names an entry by its key (Menu_Key).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "editor/document_state.h"
#include "editor/image_list.h"
#include "editor/tree_model.h"
#include "model/menu_items.h"
#include "tray/popup_menu.h"

inline constexpr std::string_view kRootKey = "M0";
inline constexpr std::string_view kRootText = "Main Menus";
inline constexpr std::string_view kRootImage = "mainmenu";

// The product's fixed images (`imgMenu`), in their order.
inline constexpr std::string_view kFixedImageKeys[] = {"mainmenu", "new",      "open",       "save",
                                                       "newmenu",  "editmenu", "removemenu", "tools"};

// The key of an entry's image in the working image list: the entry's own key, except where that
// would name one of the fixed images (a hand-edited file may key an entry "open" or "tools"). Such
// an entry's image goes under its key behind kEntryImagePrefix, as does that of any entry whose key
// already begins with the prefix, so that no two keys meet and no entry takes a fixed image's place.
inline constexpr std::string_view kEntryImagePrefix = "entry:";
[[nodiscard]] std::string EntryImageKey(std::string_view entryKey);

class MenuViews {
public:
    using MenuConnector = std::function<void(PopupMenu&)>;

    MenuViews(TreeModel& tree, std::shared_ptr<ImageList> images, DocumentState& document);
    MenuViews(const MenuViews&) = delete;
    MenuViews& operator=(const MenuViews&) = delete;

    // The window that owns the launcher menu, and what connects a freshly built menu (its Click).
    void SetMenuOwner(std::uintptr_t window) { owner_ = window; }
    void OnLauncherMenuBuilt(MenuConnector connect) { connect_ = std::move(connect); }
    // Makes the pictures of both image lists when they are first needed.
    void SetPictureResolver(PictureResolver* resolver);
    // Makes the entries' pictures on workers from now on (see ImageList::SetPictureMaking).
    void SetPictureMaking(PictureMaking* making) { images_->SetPictureMaking(making); }

    // `mPopUp`; none before the first BuildLauncherMenu and after ReleaseLauncherMenu.
    [[nodiscard]] PopupMenu* LauncherMenu() const { return popup_.get(); }
    // Replaces the launcher menu by one with only the fixed items.
    void BuildLauncherMenu();
    void ReleaseLauncherMenu() { popup_.reset(); }

    // The views of a document just started or loaded, in their fixed order.
    void BuildViews();

    void ResetImageList();
    void BuildTree();
    // Shows a stored entry: its image, its node under its parent and its launcher-menu item.
    void AddMenu(const MenuItemPtr& entry);
    // Shows an edited entry again: a new image at the end of the list, the node's text, the item's
    // caption, and every item's picture renumbered.
    void EditMenu(const MenuItemPtr& entry);
    void RefreshMenu(bool reload);
    void SyncMenuIcons();
    [[nodiscard]] bool ImageExists(std::string_view key) const;
    // Removes the image of the entry with that key (see EntryImageKey); false when it has none.
    // A removal of entries takes their images with this, never by the entry key itself, which
    // may name a fixed image.
    bool RemoveEntryImage(std::string_view entryKey);
    void AddTargetIcon(std::string_view path, std::string_view key);
    // The node whose row shows the image under `imageKey`; kNoNode when none does.
    [[nodiscard]] NodeId NodeShowingImage(std::string_view imageKey) const;
    void CollapseTree();

    [[nodiscard]] TreeModel& Tree() { return tree_; }
    [[nodiscard]] ImageList& imgList() { return *images_; }
    [[nodiscard]] const std::shared_ptr<ImageList>& SharedImages() const { return images_; }
    [[nodiscard]] const ImageList& imgMenu() const { return fixed_; }
    [[nodiscard]] DocumentState& Document() { return document_; }

private:
    // Shows one entry. A whole build leaves out the per-entry reveal, expansion and selection: the
    // collapse at its end decides what shows, and revealing each node of a deep chain walks all of
    // its ancestors every time.
    void ShowEntry(const MenuItemPtr& entry, bool wholeBuild);
    void ChooseEntryImage(const clsMenuItem& entry);
    // The picture number of an entry's image; -1 when it has none.
    [[nodiscard]] int EntryPictureNumber(std::string_view entryKey) const;
    [[nodiscard]] bool HasEntrySeparator() const;

    TreeModel& tree_;
    std::shared_ptr<ImageList> images_;
    ImageList fixed_;
    DocumentState& document_;
    std::shared_ptr<PopupMenu> popup_;
    std::uintptr_t owner_ = 0;
    MenuConnector connect_;
};
