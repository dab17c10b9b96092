#pragma once
// A plain top-level window for in-process tests to put real controls into.

#include <windows.h>

// Registers `className` with `procedure` (an earlier registration of the same class is fine) and
// makes a window of it, `width` x `height` at the screen's corner.
inline HWND CreateTestHost(const wchar_t* className, WNDPROC procedure, int width, int height) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, className, L"host", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
