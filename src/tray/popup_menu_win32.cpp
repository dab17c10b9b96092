#include "tray/popup_menu_win32.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include <uxtheme.h>

#include "win/errors.h"
#include "win/text.h"
#include "win/dib.h"

namespace {

constexpr wchar_t kTrackerClass[] = L"TovrinKitsPopupTracker";

bool HasShownChild(const PopupMenu& model, int index) {
    for (int child : model.Children(index)) {
        const PopupMenuItem* item = model.Item(child);
        if (item && item->visible) return true;
    }
    return false;
}

UINT ItemState(const PopupMenuItem& item) {
    return (item.enabled ? MFS_ENABLED : MFS_DISABLED) | (item.ticked ? MFS_CHECKED : MFS_UNCHECKED);
}

// The column of pictures and check marks, laid out so that every caption shows whole beside it.
// With bitmaps, pictures and check marks share one column; without this style the platform
// measures the text of a menu that mixes items with and without pictures too narrow. Drawn
// pictures are given to every item, pictured or not, in a column of their own that also takes a
// ticked item's check mark: only so does a classic menu make each item wide enough for the
// column and keep the captions clear of the pictures.
void LayOutPictureColumn(HMENU menu, MenuPictureStyle style) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE;
    info.dwStyle = style == MenuPictureStyle::Bitmaps ? MNS_CHECKORBMP : MNS_NOCHECK;
    win::IgnoreFailure(SetMenuInfo(menu, &info));
}

// A drawn picture stands in a column a little wider than itself, so that it does not touch the caption.
constexpr int kDrawnPictureGap = 3;

// The platform's check mark, in the menu's current text colour over its background.
void DrawCheckMark(HDC dc, const RECT& slot) {
    const int width = GetSystemMetrics(SM_CXMENUCHECK);
    const int height = GetSystemMetrics(SM_CYMENUCHECK);
    const win::Unique<HDC, &DeleteDC> source(CreateCompatibleDC(dc));
    const win::Unique<HBITMAP, &DeleteObject> mask(CreateBitmap(width, height, 1, 1, nullptr));
    if (!source || !mask) return;
    const HGDIOBJ previous = SelectObject(source.get(), mask.get());
    RECT frame{0, 0, width, height};
    win::IgnoreFailure(DrawFrameControl(source.get(), &frame, DFC_MENU, DFCS_MENUCHECK));
    const int left = slot.left + (kMenuPictureSize - width) / 2;
    const int top = slot.top + (slot.bottom - slot.top - height) / 2;
    win::IgnoreFailure(BitBlt(dc, left, top, width, height, source.get(), 0, 0, SRCCOPY));
    SelectObject(source.get(), previous);
}

}  // namespace

MenuPictureStyle MenuPictureStyleOfSystem() {
    // Wine draws no menu with visual styles, whatever theme is chosen.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return MenuPictureStyle::Drawn;
    return IsThemeActive() ? MenuPictureStyle::Bitmaps : MenuPictureStyle::Drawn;
}

HMENU MenuObjects::NewMenu() { return CreatePopupMenu(); }

bool MenuObjects::InsertItem(HMENU menu, UINT position, const MENUITEMINFOW& item) {
    return InsertMenuItemW(menu, position, TRUE, &item) != FALSE;
}

namespace {

MenuObjects& PlatformMenuObjects() {
    static MenuObjects objects;
    return objects;
}

}  // namespace

Win32Popup::Win32Popup(const PopupMenu& model, MenuPictureStyle style, MenuObjects* objects)
    : model_(model),
      modelAlive_(model.Lifetime()),
      objects_(objects ? *objects : PlatformMenuObjects()),
      style_(style),
      pictures_(model.Pictures()),
      menu_(objects_.NewMenu()) {
    if (menu_) Fill(menu_.get(), 0);
    else complete_ = false;
}

// One level: the shown items under `parent`. An item that opens a submenu gets an empty menu,
// filled when it opens.
void Win32Popup::Fill(HMENU menu, int parent) {
    LayOutPictureColumn(menu, style_);
    if (modelAlive_.expired()) return;
    UINT position = 0;
    // Once the system refuses a menu object it refuses the next ones too, until objects are
    // released: the level's other submenus are not asked for.
    bool outOfMenus = false;
    for (int index : model_.Children(parent)) {
        const PopupMenuItem* item = model_.Item(index);
        if (!item || !item->visible) continue;
        // An item opens a submenu only when something in it is shown; one whose children are
        // all hidden is a plain item that can be chosen. Shown children also win over the
        // separator caption, so that no entry becomes unreachable.
        const bool opens = HasShownChild(model_, index);
        const bool separator = !opens && item->caption == "-";
        std::wstring text = win::Widen(item->caption);

        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.dwItemData = static_cast<ULONG_PTR>(index);
        win::Unique<HMENU, &DestroyMenu> submenu;
        bool choosable = false;
        if (separator) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask |= MIIM_STRING | MIIM_STATE;
            info.fType = MFT_STRING;
            info.dwTypeData = text.data();
            info.fState = ItemState(*item);
            if (opens && !outOfMenus) submenu.reset(objects_.NewMenu());
            if (submenu) {
                info.fMask |= MIIM_SUBMENU;
                info.hSubMenu = submenu.get();
            } else if (opens) {
                // No menu object is left for its items: it still shows where it stands, greyed,
                // rather than vanishing with everything under it.
                outOfMenus = true;
                complete_ = false;
                info.fState = (info.fState & ~MFS_ENABLED) | MFS_DISABLED;
            } else {
                choosable = true;
                info.fMask |= MIIM_ID;
                info.wID = static_cast<UINT>(indexOfCommand_.size() + 1);
            }
        }
        const int picture = !separator && pictures_ && item->picture >= 0 ? item->picture : -1;
        const bool drawn = !separator && style_ == MenuPictureStyle::Drawn;
        if (drawn) {
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = HBMMENU_CALLBACK;
        }
        // A refused item leaves the ones after it their chance: the fixed commands stay reachable.
        if (!objects_.InsertItem(menu, position, info)) {
            complete_ = false;
            continue;
        }
        if (choosable) indexOfCommand_.push_back(index);
        if (submenu) unfilled_.emplace(submenu.release(), index);  // now the parent menu's to destroy
        if (drawn) drawnItems_[index] = DrawnItem{picture, item->ticked};
        if (!drawn && picture >= 0) pending_[menu].push_back({position, picture});
        ++position;
    }
}

void Win32Popup::Open(HMENU menu) {
    if (const auto found = unfilled_.find(menu); found != unfilled_.end()) {
        const int parent = found->second;
        unfilled_.erase(found);
        Fill(menu, parent);
    }
    ResolvePictures(menu);
}

int Win32Popup::IndexForCommand(UINT command) const {
    if (command == 0 || command > indexOfCommand_.size()) return 0;
    return indexOfCommand_[command - 1];
}

void Win32Popup::ResolvePictures(HMENU menu) {
    const auto found = pending_.find(menu);
    if (found == pending_.end()) return;
    const std::vector<PendingPicture> pending = std::move(found->second);
    pending_.erase(found);
    for (const PendingPicture& item : pending) {
        HBITMAP bitmap = PictureBitmap(item.picture);
        if (!bitmap) continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = bitmap;
        win::IgnoreFailure(SetMenuItemInfoW(menu, item.position, TRUE, &info));
    }
}

bool Win32Popup::MeasurePicture(MEASUREITEMSTRUCT& measure) const {
    if (measure.CtlType != ODT_MENU || !drawnItems_.contains(static_cast<int>(measure.itemData))) return false;
    measure.itemWidth = kMenuPictureSize + kDrawnPictureGap;
    measure.itemHeight = kMenuPictureSize;
    return true;
}

bool Win32Popup::DrawPicture(const DRAWITEMSTRUCT& draw) {
    if (draw.CtlType != ODT_MENU) return false;
    const auto found = drawnItems_.find(static_cast<int>(draw.itemData));
    if (found == drawnItems_.end()) return false;
    const RECT slot{draw.rcItem.left, draw.rcItem.top, draw.rcItem.left + kMenuPictureSize, draw.rcItem.bottom};
    if (found->second.ticked) {
        DrawCheckMark(draw.hDC, slot);
        return true;
    }
    if (found->second.picture < 0) return true;
    HBITMAP bitmap = PictureBitmap(found->second.picture);
    if (!bitmap) return true;
    const win::Unique<HDC, &DeleteDC> source(CreateCompatibleDC(draw.hDC));
    if (!source) return true;
    const HGDIOBJ previous = SelectObject(source.get(), bitmap);
    // Over whatever the menu painted beneath, the highlight included; a greyed item's picture is faint.
    const bool greyed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(greyed ? 0x60 : 0xFF), AC_SRC_ALPHA};
    const int top = slot.top + (slot.bottom - slot.top - kMenuPictureSize) / 2;
    win::IgnoreFailure(GdiAlphaBlend(draw.hDC, slot.left, top, kMenuPictureSize, kMenuPictureSize, source.get(), 0, 0,
                                     kMenuPictureSize, kMenuPictureSize, blend));
    SelectObject(source.get(), previous);
    return true;
}

// A 32-bit top-down DIB section with premultiplied alpha, the form in which the platform draws a
// menu picture with its transparency and from which a drawn picture is blended. One bitmap per
// picture number, shared by the items that show it. A picture still being made shows its stand-in
// in that bitmap until RefreshPictures writes the picture into it.
HBITMAP Win32Popup::PictureBitmap(int picture) {
    if (const auto known = bitmapOfPicture_.find(picture); known != bitmapOfPicture_.end()) return known->second;
    HBITMAP& bitmap = bitmapOfPicture_[picture];

    std::vector<uint32_t> pixels;
    bool final = true;
    try {
        pixels = pictures_->PicturePixels(picture);
        final = pictures_->PictureFinal(picture);
    } catch (const std::exception&) {
        // A picture that cannot be had now is left out; the menu still opens, but is not kept,
        // so that the next popup asks for the picture again.
        pixels.clear();
        complete_ = false;
    }
    if (pixels.size() != static_cast<std::size_t>(kMenuPictureSize) * kMenuPictureSize) return bitmap;

    uint32_t* bits = nullptr;
    win::UniqueBitmap made = win::CreateTopDownDib(kMenuPictureSize, kMenuPictureSize, bits);
    if (!bits) {
        complete_ = false;  // the system refused the bitmap: the next popup tries again
        return bitmap;
    }
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
    // Kept before it is named in the cache, so a bitmap the list could not take is never cached.
    const HBITMAP handle = made.get();
    bitmaps_.push_back(std::move(made));
    bitmap = handle;
    if (!final) standIns_[picture] = bits;
    return bitmap;
}

bool Win32Popup::RefreshPictures() {
    if (standIns_.empty() || modelAlive_.expired() || !pictures_) return false;
    bool changed = false;
    for (auto it = standIns_.begin(); it != standIns_.end();) {
        const int picture = it->first;
        std::vector<uint32_t> pixels;
        try {
            if (!pictures_->PictureFinal(picture)) {
                pictures_->AskAgain(picture);
                ++it;
                continue;
            }
            pixels = pictures_->PicturePixels(picture);
        } catch (const std::exception&) {
            pixels.clear();  // the stand-in stays, in this popup only
            complete_ = false;
        }
        if (pixels.size() == static_cast<std::size_t>(kMenuPictureSize) * kMenuPictureSize) {
            GdiFlush();
            std::memcpy(it->second, pixels.data(), pixels.size() * sizeof(uint32_t));
            changed = true;
        }
        it = standIns_.erase(it);
    }
    return changed;
}

namespace {

// How often an open popup looks for pictures that have come in meanwhile.
constexpr UINT_PTR kRefreshPicturesTimer = 1;
constexpr UINT kRefreshPicturesMs = 100;

// The menus on the screen are windows of the system's menu class, owned by this thread while a
// popup of this thread is open.
BOOL CALLBACK RepaintIfMenu(HWND window, LPARAM) {
    wchar_t name[8] = {};
    if (GetClassNameW(window, name, 8) && lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(window))
        win::IgnoreFailure(InvalidateRect(window, nullptr, TRUE));
    return TRUE;
}

void RepaintOpenMenus() { win::IgnoreFailure(EnumThreadWindows(GetCurrentThreadId(), RepaintIfMenu, 0)); }

// The window that tracks the popup: the menu's notifications come to it, and it hands the
// "about to open" one to the popup so that the items and pictures of that menu are made just in time.
LRESULT CALLBACK TrackerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* popup = reinterpret_cast<Win32Popup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!popup) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        switch (message) {
        case WM_TIMER:
            if (wParam == kRefreshPicturesTimer) {
                if (popup->RefreshPictures()) RepaintOpenMenus();
                return 0;
            }
            break;
        case WM_INITMENUPOPUP:
            popup->Open(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_MEASUREITEM:
            if (popup->MeasurePicture(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_DRAWITEM:
            if (popup->DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // Out of memory for a picture: the menu shows without it.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterTrackerClass(HINSTANCE module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = TrackerProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kTrackerClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Hidden and owned by the popup's owner window, so that it stays in that window's group; made for
// one popup and destroyed with it.
win::Unique<HWND, &DestroyWindow> CreateTracker(HWND owner, Win32Popup& popup) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!RegisterTrackerClass(module)) return {};
    return win::Unique<HWND, &DestroyWindow>(CreateWindowExW(WS_EX_TOOLWINDOW, kTrackerClass, L"", WS_POPUP, 0, 0, 0, 0,
                                                             IsWindow(owner) ? owner : nullptr, nullptr, module, &popup));
}

// The popup kept with its menu, and the state of the menu it shows.
struct KeptPopup final : MenuPresentation {
    KeptPopup(const PopupMenu& menu, MenuPictureStyle style, MenuObjects* objects)
        : version(menu.Version()), style(style), popup(menu, style, objects) {}
    std::uint64_t version;
    MenuPictureStyle style;
    bool tracking = false;
    Win32Popup popup;
};

}  // namespace

int TrackLauncherPopup(PopupMenu& menu, HWND owner, POINT screen, bool fromTray, MenuPictureStyle style,
                       MenuObjects* objects) {
    // Click's handlers may release this menu object, and so may whatever the window procedures
    // run while the popup is open: after the popup closes, the object is only touched when it is
    // still alive, and only to raise Click, as the very last step.
    const std::weak_ptr<const void> lifetime = menu.Lifetime();
    int chosen = 0;
    {
        auto kept = std::dynamic_pointer_cast<KeptPopup>(menu.Presentation());
        if (objects || !kept || kept->tracking || kept->version != menu.Version() || kept->style != style ||
            !kept->popup.Complete()) {
            menu.KeepPresentation(nullptr);  // the old popup's menus go before the new ones are made
            kept = std::make_shared<KeptPopup>(menu, style, objects);
        }
        Win32Popup& popup = kept->popup;
        if (!popup.Handle() || GetMenuItemCount(popup.Handle()) <= 0) return 0;
        // A kept menu may still show stand-ins whose pictures came in while no popup was open:
        // they go in before it is first painted.
        win::IgnoreFailure(popup.RefreshPictures());
        const auto tracker = CreateTracker(owner, popup);
        if (!tracker) return 0;
        if (fromTray) win::IgnoreFailure(SetForegroundWindow(tracker.get()));
        // Timers tick while the popup is open: the system's menu loop hands them on.
        win::IgnoreFailure(SetTimer(tracker.get(), kRefreshPicturesTimer, kRefreshPicturesMs, nullptr));
        // Not TPM_NONOTIFY: the tracker needs to hear that a menu is about to open, and it is the
        // only window that hears it. TPM_RETURNCMD keeps the choice from becoming WM_COMMAND.
        UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
        flags |= GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
        kept->tracking = true;
        const auto command = static_cast<UINT>(TrackPopupMenuEx(popup.Handle(), flags, screen.x, screen.y, tracker.get(), nullptr));
        kept->tracking = false;
        // The tray manners: a message to the program makes the system switch to it properly, so
        // that the next popup from the tray also closes on a click elsewhere.
        if (fromTray) win::IgnoreFailure(PostMessageW(IsWindow(owner) ? owner : tracker.get(), WM_NULL, 0, 0));
        chosen = popup.IndexForCommand(command);
        // Kept only while it still shows the menu whole; a menu released meanwhile is not touched.
        if (!lifetime.expired()) {
            const bool keep = !objects && popup.Complete() && kept->version == menu.Version();
            menu.KeepPresentation(keep ? std::move(kept) : nullptr);
        }
    }  // the tracker first, then every menu and picture not kept
    if (chosen != 0 && !lifetime.expired()) menu.RaiseClick(chosen);
    return chosen;
}

int ShowAtWindowPoint(PopupMenu& menu, int xTwips, int yTwips) {
    const auto owner = reinterpret_cast<HWND>(menu.OwnerWindow());
    POINT point{TwipsToPixels(xTwips), TwipsToPixels(yTwips)};
    if (IsWindow(owner)) win::IgnoreFailure(ClientToScreen(owner, &point));
    return TrackLauncherPopup(menu, owner, point, false);
}

int ShowAtScreenPoint(PopupMenu& menu, int x, int y, bool fromTray) {
    return TrackLauncherPopup(menu, reinterpret_cast<HWND>(menu.OwnerWindow()), POINT{x, y}, fromTray);
}
