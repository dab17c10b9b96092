// Stands in for a running copy of the program that does not end when asked to (one that waits for
// an answer in one of its windows): a main window of the program's class that ignores WM_CLOSE.
// It ends when the event named on its command line is set, or after a minute.
#include <windows.h>

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show) {
    (void)previous;
    (void)show;
    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TovrinKitsMain";
    if (!RegisterClassW(&windowClass)) return 1;
    if (!CreateWindowExW(0, L"TovrinKitsMain", L"Tovrin Kits 1.0", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                         instance, NULL))
        return 1;
    HANDLE end = CreateEventA(NULL, TRUE, FALSE, arguments);
    const DWORD deadline = GetTickCount() + 60000;
    for (;;) {
        const DWORD now = GetTickCount();
        if ((LONG)(deadline - now) <= 0) break;
        if (MsgWaitForMultipleObjects(1, &end, FALSE, deadline - now, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return 0;
}
