#include "editor/menu_views.h"

#include "tray/launcher_menu.h"

MenuViews::MenuViews(TreeModel& tree, std::shared_ptr<ImageList> images, DocumentState& document)
    : tree_(tree), images_(std::move(images)), document_(document) {
    for (std::string_view key : kFixedImageKeys) fixed_.Add(std::string(key), ImageSource::Fixed(std::string(key)));
}

void MenuViews::SetPictureResolver(PictureResolver* resolver) {
    images_->SetResolver(resolver);
    fixed_.SetResolver(resolver);
}

void MenuViews::BuildLauncherMenu() {
    // The old menu goes only when the new one takes its place; a Click handler that rebuilds the
    // menu runs from a copy of itself (see PopupMenu::RaiseClick), so nothing of the old object is
    // used after this.
    popup_ = ::BuildLauncherMenu(owner_, images_, [this](std::string_view key) { return images_->Position(key); });
    if (connect_) connect_(*popup_);
}

void MenuViews::BuildViews() {
    ResetImageList();
    BuildLauncherMenu();
    BuildTree();
}

void MenuViews::ResetImageList() {
    tree_.AttachImageList(false);
    images_->Clear();
    for (ImageId id : fixed_.InOrder()) {
        // The fixed pictures are made once and copied at every reset.
        const Pixels& pixels = fixed_.Resolve(id);
        const ImageList::Image& image = fixed_.Get(id);
        images_->Add(image.key, image.source, pixels.empty() ? std::nullopt : std::optional<Pixels>(pixels));
    }
    tree_.AttachImageList(true);
}

void MenuViews::BuildTree() {
    TreeUpdate batch(tree_);
    tree_.AttachImageList(true);
    tree_.Clear();
    tree_.Add(kNoNode, std::string(kRootKey), std::string(kRootText), std::string(kRootImage));
    if (gMenuItems) {
        for (const std::string& key : gMenuItems->Ids()) {
            if (MenuItemPtr entry = gMenuItems->MenuItem(key)) AddMenu(entry);
        }
    }
    CollapseTree();
}

void MenuViews::AddMenu(const MenuItemPtr& entry) {
    if (!entry) return;
    const clsMenuItem& item = *entry;
    const std::string& key = item.Menu_Key;
    // A key that names a node already (the root's own "M0", or an entry shown twice) cannot have a
    // node of its own; the entry is left out of the views rather than stopping the whole build.
    if (key == kRootKey || tree_.Find(key) != kNoNode) return;

    if (!key.empty()) ChooseEntryImage(item);

    // An entry whose parent has no node (missing from the document, or shown after its child)
    // stands under the root; its stored parent is kept, so saving does not lose it.
    NodeId parent = tree_.Find(item.Parant_Menu);
    if (parent == kNoNode) parent = tree_.Find(kRootKey);
    const NodeId node = tree_.Add(parent, key, item.Caption, key);
    if (node == kNoNode) return;
    tree_.EnsureVisible(node);
    tree_.SetExpanded(node, true);

    if (popup_) {
        const int picture = PictureNumber(key);
        const int parentIndex = popup_->IndexForKey(item.Parant_Menu);
        if (tree_.Count() == 2 && popup_->IndexForKey(kEntrySeparatorKey) == 0)
            popup_->AddMenuItem("-", "", 0, parentIndex, -1, false, true, kEntrySeparatorKey);
        const int index = popup_->AddMenuItem(item.Caption, "", 0, parentIndex, -1, false, true, key);
        if (picture > 0) popup_->SetItemIcon(index, picture);
    }

    tree_.Select(node);
    document_.IsDirty = true;
}

void MenuViews::EditMenu(const MenuItemPtr& entry) {
    if (!entry) return;
    const clsMenuItem& item = *entry;
    const std::string& key = item.Menu_Key;
    if (key != kRootKey) {
        if (ImageExists(key)) images_->Remove(key);
        if (!key.empty()) ChooseEntryImage(item);

        if (const NodeId node = tree_.Find(key); node != kNoNode) {
            tree_.SetText(node, item.Caption);
            tree_.SetImage(node, key);
            tree_.EnsureVisible(node);
            tree_.SetExpanded(node, true);
            if (popup_) popup_->SetItemCaption(popup_->IndexForKey(key), item.Caption);
            // The removal above moved every later image one position down.
            SyncMenuIcons();
        }
    }
    document_.IsDirty = true;
}

void MenuViews::SyncMenuIcons() {
    if (!popup_ || !gMenuItems) return;
    for (const std::string& key : gMenuItems->Ids()) {
        const int picture = PictureNumber(key);
        popup_->SetItemIcon(popup_->IndexForKey(key), picture > 0 ? picture : -1);
    }
}

void MenuViews::RefreshMenu(bool reload) {
    if (reload) BuildLauncherMenu();
    if (!popup_ || !gMenuItems) return;
    bool first = true;
    for (const std::string& key : gMenuItems->Ids()) {
        const MenuItemPtr entry = gMenuItems->MenuItem(key);
        if (!entry || entry->Menu_Key == kRootKey) continue;
        const int picture = PictureNumber(entry->Menu_Key);
        const int parentIndex = popup_->IndexForKey(entry->Parant_Menu);
        if (first) {
            popup_->AddMenuItem("-", "", 0, parentIndex, -1, false, true, kEntrySeparatorKey);
            first = false;
        }
        const int index = popup_->AddMenuItem(entry->Caption, "", 0, parentIndex, -1, false, true, entry->Menu_Key);
        if (picture > 0) popup_->SetItemIcon(index, picture);
    }
}

bool MenuViews::ImageExists(std::string_view key) const { return images_->Exists(key); }

// Whatever cannot be added is passed over: an image already under the key stays.
void MenuViews::AddTargetIcon(std::string_view path, std::string_view key) {
    images_->Add(std::string(key), ImageSource::Entry({}, std::string(path)));
}

void MenuViews::CollapseTree() {
    TreeUpdate batch(tree_);
    const std::vector<NodeId> nodes = tree_.InCreationOrder();
    for (NodeId node : nodes) tree_.SetExpanded(node, false);
    if (!nodes.empty()) tree_.SetExpanded(nodes.front(), true);
}

// The picture is made when it is first shown: the user's picture file when it can be decoded,
// else the target's shell icon, else a generic icon (see EntryPictureResolver).
void MenuViews::ChooseEntryImage(const clsMenuItem& entry) {
    // An image left under a reused key would show another entry's picture.
    if (images_->Exists(entry.Menu_Key)) images_->Remove(entry.Menu_Key);
    images_->Add(entry.Menu_Key, ImageSource::Entry(entry.Image, entry.FilePath));
}

int MenuViews::PictureNumber(std::string_view key) const {
    const int position = images_->Position(key);
    return position > 0 ? position - 1 : -1;
}
