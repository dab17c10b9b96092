#pragma once
// A folder of its own under the temporary folder, removed with everything in it afterwards.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "win/text.h"

class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"tk-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter_++);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() {
        // Clear read-only marks first so that the removal cannot be refused.
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                SetFileAttributesW((path_ + L"\\" + found.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        std::wstring from = path_ + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or a name inside it, as UTF-8.
    std::string Path(const std::string& name = {}) const {
        return win::Narrow(path_) + (name.empty() ? "" : "\\" + name);
    }

private:
    std::wstring path_;
    static inline int counter_ = 0;
};
