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
    void AddTargetIcon(std::string_view path, std::string_view key);
    void CollapseTree();

    [[nodiscard]] TreeModel& Tree() { return tree_; }
    [[nodiscard]] ImageList& imgList() { return *images_; }
    [[nodiscard]] const std::shared_ptr<ImageList>& SharedImages() const { return images_; }
    [[nodiscard]] const ImageList& imgMenu() const { return fixed_; }
    [[nodiscard]] DocumentState& Document() { return document_; }

private:
    void ChooseEntryImage(const clsMenuItem& entry);
    [[nodiscard]] int PictureNumber(std::string_view key) const;

    TreeModel& tree_;
    std::shared_ptr<ImageList> images_;
    ImageList fixed_;
    DocumentState& document_;
    std::shared_ptr<PopupMenu> popup_;
    std::uintptr_t owner_ = 0;
    MenuConnector connect_;
};
