#pragma once
// The main window's toolbar `tbrMain` with its pictures `imgTools`, and its status bar
// `StatusMain` with the one text panel "Item1".

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/unique.h"

namespace win {

using UniqueWindow = Unique<HWND, &DestroyWindow>;

// A tooltip control that no window owns. Wine keeps a window out of the topmost band while a
// popup that it owns lies above it, and it always keeps owned popups above their owner: a
// control's own tooltip, owned by the main window, would keep the pin from working.
[[nodiscard]] HWND CreateFreeTooltip(HINSTANCE module);

class MainToolbar {
public:
    // Called with the pointer's position over the toolbar, in pixels of its client area.
    using PointerMoved = std::function<void(int x, int y)>;

    MainToolbar(HINSTANCE module, HWND parent, int controlId, PointerMoved pointerMoved);
    ~MainToolbar();
    MainToolbar(const MainToolbar&) = delete;
    MainToolbar& operator=(const MainToolbar&) = delete;

    [[nodiscard]] HWND Handle() const { return toolbar_; }
    // `imgTools`, for as long as the toolbar lives.
    [[nodiscard]] HIMAGELIST Pictures() const { return pictures_.get(); }
    [[nodiscard]] int Height() const;
    // Takes the tooltip back from the control before the control is destroyed.
    void DetachTooltip();
    // Keeps the toolbar docked to the top edge as the window changes size.
    void Dock();

    // The pin button: picture 10 ("PinDown") when the window is kept on top, 9 ("PinUp") when not.
    void ShowPin(bool down);
    [[nodiscard]] bool PinShowsDown() const { return pinDown_; }

    // The tooltip of a button (TTN_GETDISPINFOW from the toolbar's tooltip); false for another
    // notification.
    bool HandleTooltip(const NMHDR& header);

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self) noexcept;

    HWND toolbar_ = nullptr;
    UniqueWindow tooltip_;
    Unique<HIMAGELIST, &ImageList_Destroy> pictures_;
    std::map<int, std::wstring> tooltips_;  // by command number
    PointerMoved pointerMoved_;
    bool pinDown_ = false;
};

class MainStatusBar {
public:
    MainStatusBar(HWND parent, int controlId);

    [[nodiscard]] HWND Handle() const { return status_; }
    [[nodiscard]] int Height() const;
    void Dock();

    // The panels are known by key; the status bar shows them left to right.
    void AddPanel(std::string key, std::string_view text);
    void SetPanelText(std::string_view key, std::string_view text);

private:
    void ApplyParts();

    HWND status_ = nullptr;
    std::vector<std::string> keys_;
};

}  // namespace win
