#pragma once
// The item details dialog's window: the dialog template of the resources, its kind list (a
// ComboBoxEx with three pictures), the picture preview, the pickers and the message boxes. It is
// made hidden, loaded, and then shown modal over its owner; what it decides is ItemDetails'.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/dispatcher.h"
#include "editor/entry_pictures.h"
#include "editor/item_dialog.h"
#include "editor/picture_preview_win32.h"
#include "editor/picture_workers_win32.h"
#include "editor/pictures_win32.h"
#include "win/unique.h"

namespace win {

class ItemDialogWindow final : public ItemDialog, private ItemDialogView {
public:
    // Creates the dialog hidden, owned by `owner`, and runs its opening steps. Handle() is null when
    // the window could not be made. The entries' pictures in the preview are made on `workers`;
    // without them, here.
    ItemDialogWindow(HINSTANCE module, HWND owner, ItemDialogServices services,
                     WindowsPictureWorkers* workers = nullptr);
    ~ItemDialogWindow() override;
    ItemDialogWindow(const ItemDialogWindow&) = delete;
    ItemDialogWindow& operator=(const ItemDialogWindow&) = delete;

    [[nodiscard]] HWND Handle() const { return hwnd_; }
    [[nodiscard]] ItemDetails& Details() { return details_; }
    // What the preview shows: empty when nothing.
    [[nodiscard]] const PictureData& PreviewPicture() const { return preview_.Picture(); }

    // ItemDialog
    void SetParentKey(std::string_view key) override { details_.SetParentKey(key); }
    bool LoadItem(std::string_view key) override { return details_.LoadItem(key); }
    void ShowModal() override;
    void Hide() override;

private:
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnCommand(int control, int notification);
    [[nodiscard]] HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
    // Ends the modal showing; the owner is enabled again before the dialog hides, so that it is the
    // window that becomes active.
    void EndModal();

    // ItemDialogView
    [[nodiscard]] std::string CaptionText() const override;
    void SetCaptionText(std::string_view text) override;
    [[nodiscard]] std::string PathText() const override;
    void SetPathText(std::string_view text) override;
    void FocusCaption() override;
    void AddKind(std::string_view text, int picture) override;
    bool SelectKind(int position) override;
    [[nodiscard]] int SelectedKind() const override;
    void SetPathLabel(std::string_view text) override;
    void ShowPathButton(bool shown) override;
    bool ShowPictureFile(std::string_view path) override;
    void ShowEntryPicture(std::string_view path) override;
    void ShowTargetIcon(std::string_view target) override;
    void ClearPreview() override;
    // Asks for the preview of an entry's picture (file or target icon); it shows when it is in,
    // unless the preview has been changed meanwhile.
    void MakePreview(const ImageSource& source);
    void SetPreview(PictureData picture);
    std::optional<std::string> PickFile(std::string_view filter, std::string_view title,
                                        std::string_view startFolder) override;
    std::optional<std::string> PickFolder(std::string_view title, unsigned flags) override;
    void Notify(std::string_view text, std::string_view title) override;
    void HideDialog() override;

    HINSTANCE module_;
    HWND owner_;
    HWND hwnd_ = nullptr;
    ItemDetails details_;
    // The target icons of entries without a picture, as the tree draws them.
    WindowsPictureMaker pictureMaker_;
    EntryPictureResolver targetIcons_;
    PicturePreview preview_;
    WindowsPictureWorkers* workers_;
    std::uint64_t previewChanges_ = 0;            // tells a preview's answer from a later one's
    std::optional<ImageSource> previewRefused_;   // asked again shortly: the workers were full
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);  // expires with the dialog
    Unique<HFONT, &DeleteObject> headingFont_;
    Unique<HIMAGELIST, &ImageList_Destroy> kindPictures_;
    bool modal_ = false;
    bool ownerDisabled_ = false;   // the modal showing disabled the owner
    bool selectingKind_ = false;   // a selection of the program's own, not the user's pick
};

}  // namespace win
