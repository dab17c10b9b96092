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

// The platform's menu objects. A process may hold only so many (on Windows 10,000 USER objects by
// default), so making a menu or inserting an item can be refused; a test puts in objects that
// refuse on demand.
class MenuObjects {
public:
    virtual ~MenuObjects() = default;
    // A new, empty popup menu; null when refused.
    [[nodiscard]] virtual HMENU NewMenu();
    virtual bool InsertItem(HMENU menu, UINT position, const MENUITEMINFOW& item);
};

// The Win32 menu of the shown items of a PopupMenu. Only the top menu is filled when it is made;
// an item that opens a submenu carries an empty menu that is filled with its items when the
// system is about to open it (Open), so that a popup costs what the user opens, however many
// entries the menu holds. A menu once filled stays so until the popup is destroyed, which
// destroys every menu and picture it made.
//
// It reads the PopupMenu as menus open and stops reading it once that object is released: a
// submenu first opened after that stays empty (no Click is raised for such a popup anyway).
class Win32Popup {
public:
    explicit Win32Popup(const PopupMenu& menu, MenuPictureStyle style = MenuPictureStyleOfSystem(),
                        MenuObjects* objects = nullptr);
    Win32Popup(const Win32Popup&) = delete;
    Win32Popup& operator=(const Win32Popup&) = delete;

    // The top menu; its submenus belong to it. Null when the platform gave no menu.
    [[nodiscard]] HMENU Handle() const { return menu_.get(); }
    // The item index that a command chosen in the popup stands for; 0 for none.
    [[nodiscard]] int IndexForCommand(UINT command) const;
    // Makes `menu` (the top menu or one of its submenus) ready to be shown, as the system asks
    // with WM_INITMENUPOPUP just before it opens: fills a submenu with its items the first time,
    // then gives them their pictures (ResolvePictures).
    void Open(HMENU menu);
    // Gives the items of a filled menu their picture bitmaps, the first time it is asked for that
    // menu: pictures cost time, so only a menu about to open gets them. Drawn pictures are made
    // later still, when they are drawn.
    void ResolvePictures(HMENU menu);
    // The menu's questions about drawn pictures (WM_MEASUREITEM, WM_DRAWITEM); false when the
    // item is none of this popup's. A ticked item shows its check mark in the picture's place.
    bool MeasurePicture(MEASUREITEMSTRUCT& measure) const;
    bool DrawPicture(const DRAWITEMSTRUCT& draw);
    // Pictures still being made elsewhere show a stand-in: this puts in those that are in now,
    // asks again for the others, and answers whether any changed, so that the open menus are
    // painted again.
    bool RefreshPictures();
    // Whether any shown picture is a stand-in still.
    [[nodiscard]] bool HasStandIns() const { return !standIns_.empty(); }
    // False once the platform refused a menu object, an item or a picture's bitmap, or a
    // picture could not be had: such a popup shows less than the menu holds, and is not kept to
    // be shown again.
    [[nodiscard]] bool Complete() const { return complete_; }

private:
    struct PendingPicture {
        UINT position;
        int picture;
    };
    struct DrawnItem {
        int picture;  // -1: none
        bool ticked;
    };

    void Fill(HMENU menu, int parent);
    HBITMAP PictureBitmap(int picture);

    const PopupMenu& model_;
    std::weak_ptr<const void> modelAlive_;
    MenuObjects& objects_;
    MenuPictureStyle style_;
    std::shared_ptr<MenuPictures> pictures_;
    std::unordered_map<int, DrawnItem> drawnItems_;             // by item index
    std::vector<win::Unique<HBITMAP, &DeleteObject>> bitmaps_;  // outlive menu_, which shows them
    std::unordered_map<int, HBITMAP> bitmapOfPicture_;          // null: the picture has no pixels
    std::unordered_map<int, std::uint32_t*> standIns_;          // picture -> the bits of its stand-in's bitmap
    std::unordered_map<HMENU, std::vector<PendingPicture>> pending_;
    std::unordered_map<HMENU, int> unfilled_;                   // submenu -> the item whose items it shows
    std::vector<int> indexOfCommand_;                           // command c stands for indexOfCommand_[c - 1]
    bool complete_ = true;
    win::Unique<HMENU, &DestroyMenu> menu_;
};

// Pops `menu` up at a screen point (on that point's monitor) and waits for the choice. While it is
// open, pictures that come in replace their stand-ins. The platform's menu is kept with `menu`
// and shown again while the menu is unchanged (PopupMenu::Version): the platform inserts an item
// in time that grows with the items before it, so a level of thousands costs seconds to make
// and must not be made again at every popup. Popups given their own `objects` are never kept.
// The popup has closed before Click is raised with the chosen index (what it kept goes with the
// menu object), and Click is not raised when the menu object was released while the popup was
// open. `fromTray` gives the tray manners: the popup's window is brought to the foreground first,
// so that a click elsewhere closes it. Answers the chosen index, 0 when the popup was closed
// without a choice.
int TrackLauncherPopup(PopupMenu& menu, HWND owner, POINT screen, bool fromTray,
                       MenuPictureStyle style = MenuPictureStyleOfSystem(), MenuObjects* objects = nullptr);

// At a point of the owner window's client area given in twips.
int ShowAtWindowPoint(PopupMenu& menu, int xTwips, int yTwips);
// At a point of the screen given in pixels; `fromTray` as above.
int ShowAtScreenPoint(PopupMenu& menu, int x, int y, bool fromTray);
