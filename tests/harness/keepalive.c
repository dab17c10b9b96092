/* Keeps the harness's Wine desktop and services alive between test programs, so that each test
   starts in a fraction of a second. It waits until the wineserver is stopped.

   Given a file name, it makes that file once it holds the desktop. The harness waits for it:
   a test program that reached the desktop first would start Wine's desktop process itself, and
   that process keeps the test's error output open until the wineserver ends, so the test's
   reader (ctest) waits for the test's end until its time-out. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance; (void)previous; (void)show;
    GetDesktopWindow();
    if (commandLine && commandLine[0]) {
        /* A name with spaces arrives in quotes. */
        char name[MAX_PATH * 2];
        lstrcpynA(name, commandLine[0] == '"' ? commandLine + 1 : commandLine, sizeof name);
        const int length = lstrlenA(name);
        if (length > 0 && name[length - 1] == '"') name[length - 1] = '\0';
        HANDLE ready = CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    }
    HANDLE never = CreateEventW(NULL, TRUE, FALSE, NULL);
    WaitForSingleObject(never, INFINITE);
    return 0;
}
