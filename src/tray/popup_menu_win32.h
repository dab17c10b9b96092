#pragma once
// The popup menu on the screen: the shown items of a PopupMenu as a real Win32 popup menu, with
// cascading submenus and the items' pictures, and the two ways of popping it up.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tray/popup_menu.h"
#include "win/unique.h"

// How the pictures reach the screen. Menus drawn with visual styles blend a 32-bit bitmap's alpha,
// so the items carry bitmaps; classic menus (and Wine's) copy a bitmap as it is, so that its
// transparent parts turn black and it shows inverted under the pointer: there the popup draws
// each picture itself, blended, when the menu asks for it. Asking for the drawing would drop
// visual styles, so each style is used only where it looks right.
enum class MenuPictureStyle { Bitmaps, Drawn };

// The style for the menus of this system.
[[nodiscard]] MenuPictureStyle MenuPictureStyleOfSystem();

// The Win32 menu built from the shown items of a PopupMenu. It copies all it needs from the model,
// so it stays whole when the model is released while the popup is open. Destroying it destroys
// every menu and picture it made.
class Win32Popup {
public:
    explicit Win32Popup(const PopupMenu& menu, MenuPictureStyle style = MenuPictureStyleOfSystem());
    Win32Popup(const Win32Popup&) = delete;
    Win32Popup& operator=(const Win32Popup&) = delete;

    // The top menu; its submenus belong to it. Null when the platform gave no menu.
    [[nodiscard]] HMENU Handle() const { return menu_.get(); }
    // The item index that a command chosen in the popup stands for; 0 for none.
    [[nodiscard]] int IndexForCommand(UINT command) const;
    // Gives the items of `menu` (the top menu or one of its submenus) their picture bitmaps, the
    // first time it is asked for that menu: pictures cost time, so only a menu about to open gets
    // them. Drawn pictures are made later still, when they are drawn.
    void ResolvePictures(HMENU menu);
    // The menu's questions about drawn pictures (WM_MEASUREITEM, WM_DRAWITEM); false when the
    // item is none of this popup's. A ticked item shows its check mark in the picture's place.
    bool MeasurePicture(MEASUREITEMSTRUCT& measure) const;
    bool DrawPicture(const DRAWITEMSTRUCT& draw);

private:
    struct PendingPicture {
        UINT position;
        int picture;
    };

    HBITMAP PictureBitmap(int picture);

    MenuPictureStyle style_;
    std::shared_ptr<MenuPictures> pictures_;
    struct DrawnItem {
        int picture;  // -1: none
        bool ticked;
    };
    std::unordered_map<int, DrawnItem> drawnItems_;             // by item index
    std::vector<win::Unique<HBITMAP, &DeleteObject>> bitmaps_;  // outlive menu_, which shows them
    std::unordered_map<int, HBITMAP> bitmapOfPicture_;          // null: the picture has no pixels
    std::unordered_map<HMENU, std::vector<PendingPicture>> pending_;
    std::vector<int> indexOfCommand_;                           // command c stands for indexOfCommand_[c - 1]
    win::Unique<HMENU, &DestroyMenu> menu_;
};

// Pops `menu` up at a screen point (on that point's monitor) and waits for the choice. The popup is
// destroyed before Click is raised with the chosen index, and Click is not raised when the menu
// object was released while the popup was open. `fromTray` gives the tray manners: the popup's
// window is brought to the foreground first, so that a click elsewhere closes it. Answers the
// chosen index, 0 when the popup was closed without a choice.
int TrackLauncherPopup(PopupMenu& menu, HWND owner, POINT screen, bool fromTray,
                       MenuPictureStyle style = MenuPictureStyleOfSystem());

// At a point of the owner window's client area given in twips.
int ShowAtWindowPoint(PopupMenu& menu, int xTwips, int yTwips);
// At a point of the screen given in pixels; `fromTray` as above.
int ShowAtScreenPoint(PopupMenu& menu, int x, int y, bool fromTray);
