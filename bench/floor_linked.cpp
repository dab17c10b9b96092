// The minimal exe (floor_window.cpp) as a program with the launcher's features must be loaded: the
// same system libraries in its import table and the same manifest, which binds the common controls
// of version 6. It calls none of them; it starts, shows one empty window, paints it and ends when
// closed, like the minimal exe. The difference between the two is what loading and starting those
// libraries costs a process on this system before its own code runs.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <wincodec.h>

// An entry point of every library the launcher imports. Referenced where the compiler cannot drop
// them (a table with external linkage), and never called: the import table is all that is wanted.
using Entry = void (*)();
extern Entry volatile gImports[];
Entry volatile gImports[] = {
    reinterpret_cast<Entry>(&InitCommonControlsEx), reinterpret_cast<Entry>(&GetOpenFileNameW),
    reinterpret_cast<Entry>(&CoInitializeEx),       reinterpret_cast<Entry>(&SHGetFileInfoW),
    reinterpret_cast<Entry>(&IsThemeActive),        reinterpret_cast<Entry>(&RegOpenKeyExW),
    reinterpret_cast<Entry>(&GetStockObject),       reinterpret_cast<Entry>(&WICConvertBitmapSource),
};

namespace {

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"TkFloorWindow";
    if (!RegisterClassExW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 400, 400, nullptr, nullptr, module, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
