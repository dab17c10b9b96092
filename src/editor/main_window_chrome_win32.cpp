#include "editor/main_window_chrome_win32.h"

#include <windowsx.h>

#include "editor/editor_commands.h"
#include "editor/main_window_resources.h"
#include "editor/picture.h"
#include "editor/pictures_win32.h"
#include "win/dib.h"
#include "win/errors.h"
#include "win/text.h"

namespace win {

namespace {

constexpr int kToolPictures[] = {IDI_TOOL_NEWMENU,  IDI_TOOL_OPENMENU,   IDI_TOOL_SAVEMENU, IDI_TOOL_NEWITEM,
                                 IDI_TOOL_EDITITEM, IDI_TOOL_DELETEITEM, IDI_TOOL_SETTINGS, IDI_TOOL_DRAGMOVE,
                                 IDI_TOOL_PINUP,    IDI_TOOL_PINDOWN};
constexpr UINT_PTR kHintSubclassId = 1;

// The pictures go in as one strip taken from the icon resources' own pixels: making an icon of
// each (as LoadImage does) costs the system a handle and several round trips per picture, which
// under Wine held the window's start up by tens of milliseconds. A picture the strip cannot take
// (not a 32-bit 16 x 16 image) is loaded as an icon into its place.
HIMAGELIST LoadToolPictures(HINSTANCE module) {
    const int count = static_cast<int>(std::size(kToolPictures));
    HIMAGELIST list = ImageList_Create(kPictureSize, kPictureSize, ILC_COLOR32, count, 0);
    if (!list) return nullptr;
    std::uint32_t* bits = nullptr;
    const UniqueBitmap strip = CreateTopDownDib(kPictureSize * count, kPictureSize, bits);
    std::vector<int> asIcons;
    for (int i = 0; i < count; ++i) {
        const Pixels pixels = bits ? LoadIconResourcePixels(module, kToolPictures[i]) : Pixels{};
        if (pixels.size() != kPicturePixelCount) {
            asIcons.push_back(i);
            continue;
        }
        for (int y = 0; y < kPictureSize; ++y) {
            for (int x = 0; x < kPictureSize; ++x) {
                // The image list takes straight alpha, as icons carry it.
                bits[static_cast<std::size_t>(y) * kPictureSize * count + i * kPictureSize + x] =
                    Unpremultiply(pixels[static_cast<std::size_t>(y) * kPictureSize + x]);
            }
        }
    }
    GdiFlush();
    // Every picture has its place from the start: one that cannot be loaded stays blank and no
    // later one moves up into its place.
    if (!strip || ImageList_Add(list, strip.get(), nullptr) < 0) {
        IgnoreFailure(ImageList_SetImageCount(list, count));
        asIcons.clear();
        for (int i = 0; i < count; ++i) asIcons.push_back(i);
    }
    for (int i : asIcons) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kToolPictures[i]), IMAGE_ICON, 16, 16, 0));
        if (!icon) continue;
        IgnoreFailure(ImageList_ReplaceIcon(list, i, icon));
        DestroyIcon(icon);
    }
    return list;
}

int HeightOf(HWND window) {
    RECT bounds{};
    if (!window || !GetWindowRect(window, &bounds)) return 0;
    return bounds.bottom - bounds.top;
}

}  // namespace

HWND CreateFreeTooltip(HINSTANCE module) {
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, module, nullptr);
}

MainToolbar::MainToolbar(HINSTANCE module, HWND parent, int controlId, PointerMoved pointerMoved)
    : pointerMoved_(std::move(pointerMoved)) {
    toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | CCS_TOP,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), module,
                               nullptr);
    if (!toolbar_) return;
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The tooltips, before the buttons: each button added becomes one of its tools.
    tooltip_.reset(CreateFreeTooltip(module));
    SendMessageW(toolbar_, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip_.get()), 0);
    pictures_.reset(LoadToolPictures(module));
    SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pictures_.get()));

    std::vector<TBBUTTON> buttons;
    for (const ToolbarButton& button : ToolbarButtons()) {
        TBBUTTON b{};
        if (button.key.empty()) {
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = button.picture - 1;
            b.idCommand = button.commandId;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
            tooltips_[button.commandId] = Widen(button.tooltip);
        }
        buttons.push_back(b);
    }
    SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
    // The hints follow the pointer over the toolbar itself.
    IgnoreFailure(SetWindowSubclass(toolbar_, &MainToolbar::Subclass, kHintSubclassId,
                                    reinterpret_cast<DWORD_PTR>(this)));
}

MainToolbar::~MainToolbar() {
    if (!toolbar_ || !IsWindow(toolbar_)) return;
    IgnoreFailure(RemoveWindowSubclass(toolbar_, &MainToolbar::Subclass, kHintSubclassId));
    // The image list and the tooltip go with this object; the control must not use them any more.
    SendMessageW(toolbar_, TB_SETIMAGELIST, 0, 0);
    SendMessageW(toolbar_, TB_SETTOOLTIPS, 0, 0);
}

void MainToolbar::DetachTooltip() {
    if (toolbar_ && IsWindow(toolbar_)) SendMessageW(toolbar_, TB_SETTOOLTIPS, 0, 0);
}

int MainToolbar::Height() const {
    return HeightOf(toolbar_);
}

void MainToolbar::Dock() {
    if (toolbar_) SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
}

void MainToolbar::ShowPin(bool down) {
    pinDown_ = down;
    if (toolbar_) SendMessageW(toolbar_, TB_CHANGEBITMAP, IDM_PIN, (down ? kPinDownPicture : kPinUpPicture) - 1);
}

bool MainToolbar::HandleTooltip(const NMHDR& header) {
    if (header.code != TTN_GETDISPINFOW) return false;
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    const auto found = tooltips_.find(static_cast<int>(header.idFrom));
    if (found == tooltips_.end()) return false;
    // The text stays owned here for as long as the toolbar lives.
    info.lpszText = const_cast<wchar_t*>(found->second.c_str());
    info.hinst = nullptr;
    return true;
}

LRESULT CALLBACK MainToolbar::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) noexcept {
    if (message == WM_MOUSEMOVE) {
        auto* toolbar = reinterpret_cast<MainToolbar*>(self);
        try {
            if (toolbar->pointerMoved_) toolbar->pointerMoved_(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        } catch (...) {
            // A hint that cannot be shown is no reason to stop the toolbar's own handling.
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

MainStatusBar::MainStatusBar(HWND parent, int controlId) {
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

int MainStatusBar::Height() const {
    return HeightOf(status_);
}

void MainStatusBar::Dock() {
    if (!status_) return;
    SendMessageW(status_, WM_SIZE, 0, 0);
    ApplyParts();
}

void MainStatusBar::AddPanel(std::string key, std::string_view text) {
    keys_.push_back(std::move(key));
    ApplyParts();
    SetPanelText(keys_.back(), text);
}

void MainStatusBar::SetPanelText(std::string_view key, std::string_view text) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] != key) continue;
        if (status_) SendMessageW(status_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(Widen(text).c_str()));
        return;
    }
}

// Every panel but the last is of equal width; the last one takes the rest.
void MainStatusBar::ApplyParts() {
    if (!status_ || keys_.empty()) return;
    RECT client{};
    GetClientRect(status_, &client);
    const int count = static_cast<int>(keys_.size());
    std::vector<int> rights(keys_.size());
    for (int i = 0; i < count; ++i) rights[i] = i + 1 == count ? -1 : client.right * (i + 1) / count;
    SendMessageW(status_, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

}  // namespace win
