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
    // Made room for at once: growing one by one rebuilds the key lookups again and again.
    if (gMenuItems) {
        tree_.Reserve(gMenuItems->Count() + 1);
        if (popup_) popup_->Reserve(popup_->Count() + static_cast<int>(gMenuItems->Count()) + 1);
    }
    const NodeId root = tree_.Add(kNoNode, std::string(kRootKey), std::string(kRootText), std::string(kRootImage));
    if (gMenuItems) {
        for (const std::string& key : gMenuItems->Ids()) {
            if (MenuItemPtr entry = gMenuItems->MenuItem(key)) ShowEntry(entry, true);
        }
    }
    CollapseTree();
    // Showing entries one by one selected each in turn, and the collapse then pulled the selection
    // up to the root: a build that showed any entry leaves the root selected.
    if (tree_.Count() > 1) tree_.Select(root);
}

void MenuViews::AddMenu(const MenuItemPtr& entry) { ShowEntry(entry, false); }

void MenuViews::ShowEntry(const MenuItemPtr& entry, bool wholeBuild) {
    if (!entry) return;
    const clsMenuItem& item = *entry;
    const std::string& key = item.Menu_Key;
    // A key that names a node already (the root's own "M0", or an entry shown twice) cannot have a
    // node of its own; the entry is left out of the views rather than stopping the whole build.
    if (key == kRootKey || tree_.Find(key) != kNoNode) return;

    if (!key.empty()) ChooseEntryImage(item);

    // An entry whose parent has no node (missing from the document, or shown after its child)
    // stands under the root; its stored parent is kept, so saving does not lose it. The tree holds
    // only the root and entries, so the parent is found among entries.
    NodeId parent = tree_.Find(item.Parant_Menu);
    if (parent == kNoNode) parent = tree_.Find(kRootKey);
    const NodeId node = tree_.Add(parent, key, item.Caption, key.empty() ? std::string() : EntryImageKey(key));
    if (node == kNoNode) return;
    if (!wholeBuild) {
        tree_.EnsureVisible(node);
        tree_.SetExpanded(node, true);
    }

    if (popup_) {
        const int picture = EntryPictureNumber(key);
        // Among entries only: a parent such as "exit" or "sep1" names no entry and means the top level.
        const int parentIndex = popup_->IndexForEntryKey(item.Parant_Menu);
        if (tree_.Count() == 2 && !HasEntrySeparator())
            popup_->AddMenuItem("-", "", 0, parentIndex, -1, false, true, kEntrySeparatorKey);
        const int index = popup_->AddEntryItem(item.Caption, parentIndex, -1, key);
        if (picture > 0) popup_->SetItemIcon(index, picture);
    }

    if (!wholeBuild) tree_.Select(node);
    document_.IsDirty = true;
}

void MenuViews::EditMenu(const MenuItemPtr& entry) {
    if (!entry) return;
    const clsMenuItem& item = *entry;
    const std::string& key = item.Menu_Key;
    if (key != kRootKey) {
        if (!key.empty()) ChooseEntryImage(item);  // replaces the entry's old image

        if (const NodeId node = tree_.Find(key); node != kNoNode) {
            tree_.SetText(node, item.Caption);
            tree_.SetImage(node, key.empty() ? std::string() : EntryImageKey(key));
            tree_.EnsureVisible(node);
            tree_.SetExpanded(node, true);
            if (popup_) popup_->SetItemCaption(popup_->IndexForEntryKey(key), item.Caption);
            // The removal of the old image moved every later image one position down.
            SyncMenuIcons();
        }
    }
    document_.IsDirty = true;
}

void MenuViews::SyncMenuIcons() {
    if (!popup_ || !gMenuItems) return;
    for (const std::string& key : gMenuItems->Ids()) {
        const int picture = EntryPictureNumber(key);
        popup_->SetItemIcon(popup_->IndexForEntryKey(key), picture > 0 ? picture : -1);
    }
}

void MenuViews::RefreshMenu(bool reload) {
    if (reload) BuildLauncherMenu();
    if (!popup_ || !gMenuItems) return;
    bool first = true;
    for (const std::string& key : gMenuItems->Ids()) {
        const MenuItemPtr entry = gMenuItems->MenuItem(key);
        if (!entry || entry->Menu_Key == kRootKey) continue;
        const int picture = EntryPictureNumber(entry->Menu_Key);
        const int parentIndex = popup_->IndexForEntryKey(entry->Parant_Menu);
        if (first) {
            popup_->AddMenuItem("-", "", 0, parentIndex, -1, false, true, kEntrySeparatorKey);
            first = false;
        }
        const int index = popup_->AddEntryItem(entry->Caption, parentIndex, -1, entry->Menu_Key);
        if (picture > 0) popup_->SetItemIcon(index, picture);
    }
}

bool MenuViews::ImageExists(std::string_view key) const { return images_->Exists(key); }

bool MenuViews::RemoveEntryImage(std::string_view entryKey) {
    return !entryKey.empty() && images_->Remove(EntryImageKey(entryKey));
}

// Whatever cannot be added is passed over: an image already under the key stays.
void MenuViews::AddTargetIcon(std::string_view path, std::string_view key) {
    images_->Add(std::string(key), ImageSource::Entry({}, std::string(path)));
}

// An entry's image is keyed by the entry's key (see EntryImageKey), the root's by its fixed image.
NodeId MenuViews::NodeShowingImage(std::string_view imageKey) const {
    std::string_view entryKey = imageKey;
    if (entryKey.starts_with(kEntryImagePrefix)) entryKey.remove_prefix(kEntryImagePrefix.size());
    NodeId node = tree_.Find(entryKey);
    if (node == kNoNode && imageKey == kRootImage) node = tree_.Find(kRootKey);
    return node != kNoNode && tree_.Node(node).image == imageKey ? node : kNoNode;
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
    RemoveEntryImage(entry.Menu_Key);
    images_->Add(EntryImageKey(entry.Menu_Key), ImageSource::Entry(entry.Image, entry.FilePath));
}

int MenuViews::EntryPictureNumber(std::string_view entryKey) const {
    if (entryKey.empty()) return -1;
    const int position = images_->Position(EntryImageKey(entryKey));
    return position > 0 ? position - 1 : -1;
}

// The entries' separator is a plain item; an entry keyed like it does not count.
bool MenuViews::HasEntrySeparator() const {
    const int index = popup_->IndexForKey(kEntrySeparatorKey);
    return index != 0 && !popup_->IsEntryItem(index);
}

std::string EntryImageKey(std::string_view entryKey) {
    bool taken = entryKey.starts_with(kEntryImagePrefix);
    for (std::string_view fixed : kFixedImageKeys) taken = taken || entryKey == fixed;
    if (!taken) return std::string(entryKey);
    std::string key(kEntryImagePrefix);
    key += entryKey;
    return key;
}
