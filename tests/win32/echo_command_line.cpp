// Stands in for the program where the shell starts it: writes its own command line, as UTF-8,
// into a file beside itself named after it ("TovrinKits.exe.txt"), so a test can see which
// executable the shell started and with what.
#include <windows.h>

#include <string>

#include "win/text.h"

int wmain() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::string line = win::Narrow(GetCommandLineW());
    const HANDLE file = CreateFileW((self + L".txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return ok ? 0 : 1;
}
