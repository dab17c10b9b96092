#include "editor/item_dialog_win32.h"

#include <algorithm>
#include <vector>

#include "editor/item_dialog_pickers_win32.h"
#include "editor/item_dialog_resources.h"
#include "win/errors.h"
#include "win/text.h"

namespace win {

namespace {

// A picture file is decoded at most this large on a side; the preview is far smaller.
constexpr int kLargestDecodedSide = 512;
// A preview the workers had no room for is asked for again after this long.
constexpr UINT_PTR kPreviewRetryTimer = 1;
constexpr UINT kPreviewRetryMs = 250;
// Where the kind list's pictures let the list show through.
constexpr COLORREF kKindPictureMask = RGB(255, 0, 255);
constexpr int kKindPictureIds[] = {IDB_KIND_FOLDER, IDB_KIND_FILE, IDB_KIND_WEBSITE};

std::string WindowText(HWND window) {
    if (!window) return {};
    const int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return Narrow(text.data());
}

// The same face as the dialog's, in bold, for its heading.
HFONT BoldVersionOf(HFONT font) {
    LOGFONTW description{};
    if (!font || !GetObjectW(font, sizeof description, &description)) return nullptr;
    description.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&description);
}

HIMAGELIST MakeKindPictures(HINSTANCE module) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
    if (!list) return nullptr;
    for (const int id : kKindPictureIds) {
        auto* picture = static_cast<HBITMAP>(
            LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        // A picture that cannot be had leaves its item without one; the text still says the kind.
        if (!picture) continue;
        IgnoreFailure(ImageList_AddMasked(list, picture, kKindPictureMask));
        DeleteObject(picture);
    }
    return list;
}

}  // namespace

ItemDialogWindow::ItemDialogWindow(HINSTANCE module, HWND owner, ItemDialogServices services,
                                   WindowsPictureWorkers* workers)
    : module_(module),
      owner_(owner),
      details_(*this, services),
      pictureMaker_(module),
      targetIcons_(services.fileSystem, pictureMaker_),
      workers_(workers) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES;
    IgnoreFailure(InitCommonControlsEx(&controls));
    CreateDialogParamW(module_, MAKEINTRESOURCEW(IDD_ITEM_DIALOG), owner_, &ItemDialogWindow::Procedure,
                       reinterpret_cast<LPARAM>(this));
}

ItemDialogWindow::~ItemDialogWindow() {
    if (ownerDisabled_ && owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    if (hwnd_) DestroyWindow(hwnd_);
}

// Shown modal: the owner is disabled and the dialog's own message loop runs until the dialog closes,
// is destroyed with its owner, or the program is asked to quit.
void ItemDialogWindow::ShowModal() {
    if (!hwnd_ || details_.Closed()) return;
    if (owner_ && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, FALSE);
        ownerDisabled_ = true;
    }
    modal_ = true;
    ShowWindow(hwnd_, SW_SHOW);
    IgnoreFailure(SetForegroundWindow(hwnd_));
    FocusCaption();
    MSG message;
    while (modal_ && hwnd_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The quit is the program's: passed on to the loop that ends it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EndModal();
}

void ItemDialogWindow::Hide() {
    EndModal();
}

void ItemDialogWindow::EndModal() {
    modal_ = false;
    if (ownerDisabled_) {
        ownerDisabled_ = false;
        if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    }
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

INT_PTR CALLBACK ItemDialogWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ItemDialogWindow*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<ItemDialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        self->modal_ = false;
        return FALSE;
    }
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch; the message counts as handled.
        return TRUE;
    }
}

INT_PTR ItemDialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog();
            return FALSE;  // the focus is placed when the dialog is shown
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_CLOSE:
            // The close box: as Cancel.
            details_.cmdCancel_Click();
            return TRUE;
        case WM_TIMER:
            if (wParam != kPreviewRetryTimer) return FALSE;
            KillTimer(hwnd_, kPreviewRetryTimer);
            if (previewRefused_) {
                const ImageSource source = std::move(*previewRefused_);
                previewRefused_.reset();
                MakePreview(source);
            }
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID != IDC_ITEM_ICON) return FALSE;
            preview_.Draw(item);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void ItemDialogWindow::OnInitDialog() {
    headingFont_.reset(BoldVersionOf(reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0))));
    if (headingFont_)
        SendMessageW(Control(IDC_ITEM_HEADING), WM_SETFONT, reinterpret_cast<WPARAM>(headingFont_.get()), FALSE);

    kindPictures_.reset(MakeKindPictures(module_));
    if (kindPictures_)
        SendMessageW(Control(IDC_ITEM_KIND), CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(kindPictures_.get()));

    // The preview is square on the screen, whatever dialog units make of its template size.
    if (HWND preview = Control(IDC_ITEM_ICON)) {
        RECT bounds{};
        GetWindowRect(preview, &bounds);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&bounds), 2);
        const int side = bounds.bottom - bounds.top;
        MoveWindow(preview, bounds.left, bounds.top, side, side, FALSE);
    }
    details_.Load();
}

void ItemDialogWindow::OnCommand(int control, int notification) {
    switch (control) {
        case IDC_ITEM_KIND:
            // Only the user's pick runs the kind reactions; the program's own selections do not.
            if (notification == CBN_SELCHANGE && !selectingKind_) details_.cboFileType_Click();
            return;
        case IDC_ITEM_BROWSE_FILE:
            if (notification == BN_CLICKED) details_.cmdBrowseFile_Click();
            return;
        case IDC_ITEM_BROWSE:
            if (notification == BN_CLICKED) details_.cmdBrowse_Click();
            return;
        case IDC_ITEM_DELETE_IMAGE:
            if (notification == BN_CLICKED) details_.cmdDeleteImage_Click();
            return;
        case IDOK:
            if (notification == BN_CLICKED) details_.cmdOk_Click();
            return;
        case IDCANCEL:
            // The Cancel button and Esc.
            if (notification == BN_CLICKED) details_.cmdCancel_Click();
            return;
        default:
            return;
    }
}

std::string ItemDialogWindow::CaptionText() const {
    return WindowText(Control(IDC_ITEM_CAPTION));
}

void ItemDialogWindow::SetCaptionText(std::string_view text) {
    IgnoreFailure(SetDlgItemTextW(hwnd_, IDC_ITEM_CAPTION, Widen(text).c_str()));
}

std::string ItemDialogWindow::PathText() const {
    return WindowText(Control(IDC_ITEM_PATH));
}

void ItemDialogWindow::SetPathText(std::string_view text) {
    IgnoreFailure(SetDlgItemTextW(hwnd_, IDC_ITEM_PATH, Widen(text).c_str()));
}

// While the dialog is not shown, the focus is left where it is: taking it would activate a hidden
// window.
void ItemDialogWindow::FocusCaption() {
    if (!hwnd_ || !IsWindowVisible(hwnd_)) return;
    HWND caption = Control(IDC_ITEM_CAPTION);
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(caption), TRUE);
}

void ItemDialogWindow::AddKind(std::string_view text, int picture) {
    std::wstring wide = Widen(text);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;  // at the end
    item.pszText = wide.data();
    item.iImage = picture;
    item.iSelectedImage = picture;
    SendMessageW(Control(IDC_ITEM_KIND), CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool ItemDialogWindow::SelectKind(int position) {
    HWND list = Control(IDC_ITEM_KIND);
    const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    if (position < 0 || position >= count) return false;
    selectingKind_ = true;
    const auto selected = static_cast<int>(SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0));
    selectingKind_ = false;
    return selected == position;
}

int ItemDialogWindow::SelectedKind() const {
    const auto selected = static_cast<int>(SendMessageW(Control(IDC_ITEM_KIND), CB_GETCURSEL, 0, 0));
    return selected == CB_ERR ? -1 : selected;
}

void ItemDialogWindow::SetPathLabel(std::string_view text) {
    IgnoreFailure(SetDlgItemTextW(hwnd_, IDC_ITEM_PATH_LABEL, Widen(text).c_str()));
}

void ItemDialogWindow::ShowPathButton(bool shown) {
    IgnoreFailure(ShowWindow(Control(IDC_ITEM_BROWSE_FILE), shown ? SW_SHOW : SW_HIDE));
}

// The picker's check of a file just chosen: decoded here, since the user waits for the answer.
bool ItemDialogWindow::ShowPictureFile(std::string_view path) {
    auto picture = DecodePictureFile(path, kLargestDecodedSide);
    if (!picture) return false;  // the preview stays as it is, as does the entry's picture
    ++previewChanges_;
    previewRefused_.reset();
    SetPreview(std::move(*picture));
    return true;
}

void ItemDialogWindow::ShowEntryPicture(std::string_view path) {
    ClearPreview();
    MakePreview(ImageSource::Entry(std::string(path), {}));
}

void ItemDialogWindow::ShowTargetIcon(std::string_view target) {
    ClearPreview();
    const ImageSource source = ImageSource::Entry({}, std::string(target));
    // The generic picture of the target's kind, from its text alone, until the shell's icon is in.
    Pixels standIn = targetIcons_.Placeholder(source);
    if (standIn.size() == kPicturePixelCount) SetPreview(PictureData{kPictureSize, kPictureSize, std::move(standIn)});
    MakePreview(source);
}

void ItemDialogWindow::MakePreview(const ImageSource& source) {
    const bool ofFile = !source.picture.empty();
    if (!workers_) {
        std::optional<PictureData> picture;
        if (ofFile) {
            picture = DecodePictureFile(source.picture, kLargestDecodedSide);
        } else if (Pixels icon = targetIcons_.Resolve(source); icon.size() == kPicturePixelCount) {
            picture = PictureData{kPictureSize, kPictureSize, std::move(icon)};
        }
        if (picture) SetPreview(std::move(*picture));
        return;
    }
    const std::uint64_t asked = previewChanges_;
    const std::weak_ptr<const int> alive = alive_;
    const bool started = workers_->StartPreview(
        source, kLargestDecodedSide, [this, alive, asked](std::optional<PictureData> picture) {
            // The dialog may be gone, or show something else by now.
            if (alive.expired() || asked != previewChanges_ || !picture) return;
            SetPreview(std::move(*picture));
        });
    if (!started && hwnd_) {
        previewRefused_ = source;
        IgnoreFailure(SetTimer(hwnd_, kPreviewRetryTimer, kPreviewRetryMs, nullptr));
    }
}

void ItemDialogWindow::SetPreview(PictureData picture) {
    preview_.Set(std::move(picture));
    IgnoreFailure(InvalidateRect(Control(IDC_ITEM_ICON), nullptr, FALSE));
}

void ItemDialogWindow::ClearPreview() {
    ++previewChanges_;
    previewRefused_.reset();
    preview_.Clear();
    IgnoreFailure(InvalidateRect(Control(IDC_ITEM_ICON), nullptr, FALSE));
}

std::optional<std::string> ItemDialogWindow::PickFile(std::string_view filter, std::string_view title,
                                                      std::string_view startFolder) {
    return PickFileIn(hwnd_, filter, title, startFolder);
}

std::optional<std::string> ItemDialogWindow::PickFolder(std::string_view title, unsigned flags) {
    return PickFolderIn(hwnd_, title, flags);
}

// Owned by the dialog while it shows; before (an entry that cannot be loaded), by its owner.
void ItemDialogWindow::Notify(std::string_view text, std::string_view title) {
    HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : owner_;
    MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void ItemDialogWindow::HideDialog() {
    EndModal();
}

}  // namespace win
