#pragma once
// Driving a modal dialog from inside its own message loop: scripted steps on a thread timer, the
// pickers and message boxes it opens, and what its controls draw.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/item_dialog_resources.h"

// Steps run one after another while a modal loop (the dialog's, or a picker's inside it) pumps:
// each waits until its condition holds. A script that does not finish in time closes what is open,
// so that a failing test cannot hang.
class Script {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> run;
    };
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        timer_ = SetTimer(nullptr, 0, 30, &Script::Tick);
    }
    ~Script() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    [[nodiscard]] bool Finished() const { return next_ == steps_.size(); }
    std::function<void()> onTimeout;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = current_;
        if (!self || self->running_) return;
        self->running_ = true;
        if (self->next_ < self->steps_.size() && self->steps_[self->next_].ready()) {
            const std::size_t step = self->next_++;
            self->steps_[step].run();
        } else if (!self->Finished() && std::chrono::steady_clock::now() > self->deadline_) {
            self->next_ = self->steps_.size();
            if (self->onTimeout) self->onTimeout();
        }
        self->running_ = false;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    UINT_PTR timer_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    static inline Script* current_ = nullptr;
};

struct PickerSearch {
    HWND owner, found;
};

inline BOOL CALLBACK FindPicker(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<PickerSearch*>(data);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.owner) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of this thread owned by `owner`: a picker or a message box the item dialog opened.
inline HWND PickerOwnedBy(HWND owner) {
    PickerSearch search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindPicker, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline void Click(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// The user's pick in the kind list: the selection, then the list's notification.
inline void PickKind(HWND dialog, int position) {
    HWND list = GetDlgItem(dialog, IDC_ITEM_KIND);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ITEM_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The preview as it draws itself: its pixels, top row first (0x00RRGGBB), and its side.
inline std::vector<std::uint32_t> PreviewPixels(HWND dialog, int& side) {
    HWND preview = GetDlgItem(dialog, IDC_ITEM_ICON);
    RECT client{};
    GetClientRect(preview, &client);
    side = client.right;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(preview, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    std::vector<std::uint32_t> pixels(bits, bits + static_cast<std::size_t>(client.right) * client.bottom);
    for (auto& p : pixels) p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

inline std::uint32_t Rgb(COLORREF colour) {
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}
