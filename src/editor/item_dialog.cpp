#include "editor/item_dialog.h"

#include "editor/window_placement.h"
#include "model/file_utils.h"
#include "model/menu_items.h"

namespace {

// What the caption check looks at: the caption without leading and trailing spaces.
std::string_view WithoutOuterSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsKind(int position) { return position >= 0 && position < static_cast<int>(kKindWords.size()); }

}  // namespace

std::string KindItemText(int position) {
    if (!IsKind(position)) return {};
    std::string text = " " + std::string(kKindWords[static_cast<std::size_t>(position)]);
    text.resize(kKindTextLength, ' ');
    return text;
}

std::string FolderOfPath(std::string_view path) {
    const auto cut = path.find_last_of('\\');
    if (cut == std::string_view::npos) return {};
    std::string folder(path.substr(0, cut));
    // "C:" alone names the drive's current folder, not its root.
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

std::string BrowseForFolder(ItemDialogView& owner, std::string_view title, unsigned flags) {
    if (flags == 0) flags = kOnlyFileSystemFolders;
    return owner.PickFolder(title, flags).value_or(std::string());
}

ItemDetails::ItemDetails(ItemDialogView& view, ItemDialogServices services)
    : view_(view), services_(std::move(services)) {}

void ItemDetails::Load() {
    view_.ClearPreview();
    picturePath_.clear();
    for (int position = 0; position < static_cast<int>(kKindWords.size()); ++position)
        view_.AddKind(KindItemText(position), position);
    services_.window.SetDialogOpen(true);
    ClearItems();
}

// The kind selected here raises neither reaction (see ShowKindFields): an empty dialog has no
// picture, whatever kind it starts with.
void ItemDetails::ClearItems() {
    view_.SetCaptionText("");
    picturePath_.clear();
    view_.SetPathText("");
    if (view_.SelectKind(kKindFolder)) ShowKindFields(kKindFolder);
    view_.FocusCaption();
    view_.ClearPreview();
}

bool ItemDetails::LoadItem(std::string_view key) {
    const MenuItemPtr entry = gMenuItems ? gMenuItems->MenuItem(key) : nullptr;
    if (!entry) {
        view_.Notify(kInvalidMenuItem, services_.programTitle);
        Close();
        return false;
    }
    editKey_ = key;
    view_.SetCaptionText(entry->Caption);
    loadedCaption_ = entry->Caption;
    picturePath_ = entry->Image;
    if (!picturePath_.empty()) {
        // A picture that cannot be loaded leaves the preview empty; its path is stored again on OK.
        view_.ShowEntryPicture(picturePath_);
    } else {
        // The target's own icon, as the tree shows it; no picture is stored for it.
        view_.ShowTargetIcon(entry->FilePath);
    }
    // The entry's kind, selected without its reactions so that the picture just loaded stays. A
    // FileType the list does not hold leaves the selection as it was.
    view_.SelectKind(entry->FileType);
    ShowKindFields(view_.SelectedKind());
    view_.SetPathText(entry->FilePath);
    return true;
}

void ItemDetails::cboFileType_Click() {
    if (closed_) return;
    UpdateKindPicture();
    UpdateKindFields();
}

void ItemDetails::UpdateKindPicture() {
    switch (view_.SelectedKind()) {
        case kKindFolder:
            UseDefaultPicture(kFolderPicture);
            break;
        case kKindFile:
            picturePath_.clear();
            view_.ClearPreview();
            break;
        case kKindWebsite:
            UseDefaultPicture(kWebPicture);
            break;
        default:
            break;
    }
}

void ItemDetails::UpdateKindFields() {
    const int position = view_.SelectedKind();
    ShowKindFields(position);
    if (position == kKindWebsite) UseDefaultPicture(kWebPicture);
}

void ItemDetails::ShowKindFields(int position) {
    if (!IsKind(position)) return;
    view_.SetPathLabel(kPathLabels[static_cast<std::size_t>(position)]);
    view_.ShowPathButton(position != kKindWebsite);
}

// A default picture that is missing or unreadable leaves the preview empty but stays the picture
// path: the entry then names the program's picture, and shows it once the file is back.
void ItemDetails::UseDefaultPicture(std::string_view relative) {
    picturePath_ = services_.programFolder + std::string(relative);
    view_.ShowEntryPicture(picturePath_);
}

void ItemDetails::cmdBrowseFile_Click() {
    if (closed_) return;
    switch (view_.SelectedKind()) {
        case kKindFile: {
            const std::string text = view_.PathText();
            const FileSystem& fs = services_.fileSystem;
            if (text.empty()) {
                startLocation_ = services_.memory.LastFileDir;
            } else if (FileExists(fs, text)) {
                startLocation_ = FolderOfPath(text);
            } else if (FolderExists(fs, text)) {
                startLocation_ = text;
            } else {
                // A file that is gone, or a folder not made yet: the picker starts where it was.
                const std::string folder = FolderOfPath(text);
                startLocation_ = folder.empty() ? text : folder;
            }
            services_.memory.LastFileDir = startLocation_;
            const auto chosen =
                view_.PickFile(kFileFilter, services_.programTitle + std::string(kFileTitleEnd), startLocation_);
            if (chosen) view_.SetPathText(*chosen);
            break;
        }
        case kKindFolder: {
            const std::string folder = BrowseForFolder(view_, kFolderPickerTitle, 0);
            if (!folder.empty()) view_.SetPathText(folder);
            break;
        }
        default:
            break;
    }
}

void ItemDetails::cmdBrowse_Click() {
    if (closed_) return;
    if (startLocation_.empty()) startLocation_ = FolderOfPath(services_.memory.LastIconFile);
    const auto chosen =
        view_.PickFile(kPictureFilter, services_.programTitle + std::string(kPictureTitleEnd), startLocation_);
    if (!chosen) return;
    if (!view_.ShowPictureFile(*chosen)) {
        // Not a picture the program can show: the entry keeps the picture it had.
        view_.Notify(std::string(kPictureNotLoaded) + "\n" + *chosen, services_.programTitle);
        return;
    }
    picturePath_ = *chosen;
    services_.memory.LastIconFile = *chosen;
}

void ItemDetails::cmdDeleteImage_Click() {
    if (closed_) return;
    picturePath_.clear();
    view_.ClearPreview();
}

void ItemDetails::cmdOk_Click() {
    if (closed_) return;
    const std::string caption = view_.CaptionText();
    if (WithoutOuterSpaces(caption).empty()) {
        view_.Notify(kCaptionRequired, services_.programTitle);
        view_.FocusCaption();
        return;
    }
    clsMenuItems* items = gMenuItems.get();
    if (!editKey_.empty()) {
        // The entry is changed in place: it keeps its place in the collection's order.
        const MenuItemPtr entry = items ? items->MenuItem(editKey_) : nullptr;
        if (!entry) return;
        entry->Caption = caption;
        entry->OldCaption = loadedCaption_;
        entry->Image = picturePath_;
        entry->FilePath = view_.PathText();
        entry->FileType = view_.SelectedKind();
        services_.views.EditMenu(entry);
    } else {
        const MenuItemPtr entry = items ? items->NewMenu() : nullptr;
        if (!entry) return;
        entry->Caption = caption;
        entry->Image = picturePath_;
        entry->FilePath = view_.PathText();
        entry->FileType = view_.SelectedKind();
        entry->Menu_Key = "M" + std::to_string(entry->Menu_ID);
        entry->Parant_Menu = parentKey_;
        // A key that a hand-edited file gave to another entry: showing this one as well would put
        // two nodes under one key. The user is told, and keeps what was typed.
        if (!items->AddMenu(entry)) {
            view_.Notify(items->Error(), services_.programTitle);
            return;
        }
        services_.views.AddMenu(entry);
    }
    Close();
}

void ItemDetails::cmdCancel_Click() {
    Close();
}

void ItemDetails::Close() {
    if (closed_) return;
    QueryUnload();
    Unload();
}

void ItemDetails::QueryUnload() {
    services_.window.SetDialogOpen(false);
}

void ItemDetails::Unload() {
    closed_ = true;
    services_.window.SetDialogOpen(false);
    view_.HideDialog();
    parentKey_.clear();
    // The main window's placement goes through the settings store, and the window goes back on top
    // at what was read back.
    PlacementWindow& placement = services_.window.PlacementOfWindow();
    StorePlacement(services_.settings, placement.Current());
    const Placement stored = ReadStoredPlacement(services_.settings);
    if (services_.window.KeepOnTop()) SetWindowOnTop(placement, services_.settings, stored);
}
