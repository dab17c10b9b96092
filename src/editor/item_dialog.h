#pragma once
// The item details dialog `frmMenu` ("Menu Details"): creates one menu entry or edits one. What the
// dialog decides lives here; the window itself (controls, pickers, message boxes) is reached
// through ItemDialogView, so that every step can be driven without a screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "editor/dispatcher.h"
#include "editor/menu_views.h"
#include "model/file_system.h"
#include "model/settings_store.h"

inline constexpr std::string_view kItemDialogCaption = "Menu Details";
inline constexpr std::string_view kInvalidMenuItem = "Invalid Menuitem!";
inline constexpr std::string_view kCaptionRequired = "Menu caption is required!";
// Said when the picture picker's choice cannot be shown as a picture; the dialog keeps what it had.
inline constexpr std::string_view kPictureNotLoaded = "The file could not be loaded as a picture:";

// The kind list, in its fixed order: the selected position is the entry's FileType.
inline constexpr int kKindFolder = 0, kKindFile = 1, kKindWebsite = 2;
inline constexpr std::array<std::string_view, 3> kKindWords = {"Folder", "File", "Website"};
// Each item text is one space, the word and trailing spaces up to this length.
inline constexpr std::size_t kKindTextLength = 72;
[[nodiscard]] std::string KindItemText(int position);

// The path label before a kind names it, and after.
inline constexpr std::string_view kPathLabelInitial = "Path";
inline constexpr std::array<std::string_view, 3> kPathLabels = {"Folder", "File", "URL"};

// The default pictures, in the program folder.
inline constexpr std::string_view kFolderPicture = "\\Images\\folder.bmp";
inline constexpr std::string_view kWebPicture = "\\Images\\web.bmp";

inline constexpr std::string_view kFileFilter = "All Files (*.*)|*.*";
inline constexpr std::string_view kFileTitleEnd = " Open file for menu item";
inline constexpr std::string_view kPictureFilter =
    "All Picture Files (*.jpg, *.gif, *.bmp, *.ico)|*.jpg;*.gif;*.bmp;*.ico";
inline constexpr std::string_view kPictureTitleEnd = " Open icon for menu item";
inline constexpr std::string_view kFolderPickerTitle = "Open folder for menu item";
// The folder picker's flag that lets only file-system folders be chosen (BIF_RETURNONLYFSDIRS).
inline constexpr unsigned kOnlyFileSystemFolders = 1;

// The part of a Windows path before its last backslash: "C:\Docs" for "C:\Docs\a.txt", "C:\" for
// "C:\a.txt"; empty when there is no backslash.
[[nodiscard]] std::string FolderOfPath(std::string_view path);

// What the item dialogs remember while the program runs (never stored).
struct ItemDialogMemory {
    std::string LastIconFile;  // the picture chosen last with a picture picker
    std::string LastFileDir;   // where a file picker started last
};

// The dialog window's side: its controls, its pickers and its message boxes.
class ItemDialogView {
public:
    virtual ~ItemDialogView() = default;

    [[nodiscard]] virtual std::string CaptionText() const = 0;
    virtual void SetCaptionText(std::string_view text) = 0;
    [[nodiscard]] virtual std::string PathText() const = 0;
    virtual void SetPathText(std::string_view text) = 0;
    virtual void FocusCaption() = 0;

    // The kind list: items appended with their picture (0 folder, 1 document, 2 globe).
    virtual void AddKind(std::string_view text, int picture) = 0;
    // Selects a position without raising the list's notifications; false when there is no item there
    // (the selection then stays as it was).
    virtual bool SelectKind(int position) = 0;
    // The selected position; -1 when none.
    [[nodiscard]] virtual int SelectedKind() const = 0;

    virtual void SetPathLabel(std::string_view text) = 0;
    virtual void ShowPathButton(bool shown) = 0;

    // The preview. A picture file shown stretched; false, with the preview emptied, when it cannot
    // be loaded as a picture. It is decoded here and now, waiting for the file's volume: only for
    // a file the user has just picked.
    virtual bool ShowPictureFile(std::string_view path) = 0;
    // An entry's picture file, decoded away from the interface thread (its volume may not answer):
    // the preview empties now and shows the picture once it is in, or stays empty when the file
    // is no picture. Whatever the preview is told later wins over it.
    virtual void ShowEntryPicture(std::string_view path) = 0;
    // The icon that the shell shows for a target (as the tree shows the entry without a picture),
    // made as ShowEntryPicture does; the generic picture of the target's kind shows until then.
    virtual void ShowTargetIcon(std::string_view target) = 0;
    virtual void ClearPreview() = 0;

    // The platform's file picker with an empty file name: the chosen file, or nothing on cancel.
    virtual std::optional<std::string> PickFile(std::string_view filter, std::string_view title,
                                                std::string_view startFolder) = 0;
    // The shell's folder picker from the desktop, no folder preselected: the chosen item's
    // file-system path (empty when it has none), or nothing on cancel.
    virtual std::optional<std::string> PickFolder(std::string_view title, unsigned flags) = 0;

    // A message box with the information icon, owned by the dialog.
    virtual void Notify(std::string_view text, std::string_view title) = 0;

    // Hides the dialog, and ends its modal showing if it is shown.
    virtual void HideDialog() = 0;
};

// `BrowseForFolder(owner, title, flags)`: the folder picker of the view's window; a flags value of 0
// asks for file-system folders only. Empty text when the user cancels or the item has no path.
[[nodiscard]] std::string BrowseForFolder(ItemDialogView& owner, std::string_view title, unsigned flags);

// What one dialog works with besides its window. The dialog touches gMenuItems, the open
// document's collection.
struct ItemDialogServices {
    MenuViews& views;                 // the main window's AddMenu and EditMenu
    DispatchWindow& window;           // DialogOpen, KeepOnTop and the main window's placement
    SettingsStore& settings;
    const FileSystem& fileSystem;
    ItemDialogMemory& memory;
    std::string programFolder;        // without a trailing backslash
    std::string programTitle;         // `ProgramTitle`: the title of the dialog's messages
};

class ItemDetails {
public:
    ItemDetails(ItemDialogView& view, ItemDialogServices services);
    ItemDetails(const ItemDetails&) = delete;
    ItemDetails& operator=(const ItemDetails&) = delete;

    // The opening steps (`Form_Load`), before the dialog is shown.
    void Load();
    void ClearItems();
    // Prepares the dialog to edit the entry; false, with "Invalid Menuitem!" shown and the dialog
    // closed, when the collection has no such entry.
    bool LoadItem(std::string_view key);

    // `Mparentkey`
    void SetParentKey(std::string_view key) { parentKey_ = key; }
    [[nodiscard]] const std::string& ParentKey() const { return parentKey_; }
    [[nodiscard]] const std::string& EditKey() const { return editKey_; }
    [[nodiscard]] const std::string& PicturePath() const { return picturePath_; }
    [[nodiscard]] const std::string& StartLocation() const { return startLocation_; }

    // The user picked a kind in the list: both reactions, in their order.
    void cboFileType_Click();
    void UpdateKindPicture();
    void UpdateKindFields();

    void cmdBrowseFile_Click();
    void cmdBrowse_Click();
    void cmdDeleteImage_Click();
    void cmdOk_Click();
    // Cancel, Esc and the close box.
    void cmdCancel_Click();

    // The closing steps: asked to close (`QueryUnload`), then closed (`Unload`). Once closed, the
    // dialog does nothing more.
    void Close();
    [[nodiscard]] bool Closed() const { return closed_; }

private:
    // The path label and path button of a kind, without touching the picture.
    void ShowKindFields(int position);
    // A default picture of the program folder becomes the picture path and is shown.
    void UseDefaultPicture(std::string_view relative);
    void QueryUnload();
    void Unload();

    ItemDialogView& view_;
    ItemDialogServices services_;
    std::string parentKey_;      // `Mparentkey`
    std::string editKey_;        // `EditKey`
    std::string loadedCaption_;  // the caption LoadItem found, stored as OldCaption on OK
    std::string picturePath_;    // stored as the entry's Image on OK
    std::string startLocation_;  // shared by the file picker and the picture picker
    bool closed_ = false;
};
