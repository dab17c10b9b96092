#pragma once
// One object per window: the object rides in the window's user data from WM_NCCREATE (where it is
// the creation parameter) to WM_NCDESTROY, and no exception unwinds through the system's dispatch.
// A window class names `WindowThunk<Itself>` a friend; its window procedure forwards to Run.

#include <windows.h>

namespace win {

template <class Window>
struct WindowThunk {
    static LRESULT Run(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        try {
            return self->OnMessage(message, wParam, lParam);
        } catch (...) {
            // Nothing may unwind through the system's message dispatch; the message counts as handled.
            return 0;
        }
    }
};

}  // namespace win
