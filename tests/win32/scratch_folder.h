#pragma once
// A folder of its own under the temporary folder, removed with everything in it afterwards
// (paths beyond MAX_PATH included).

#include <windows.h>
#include <shellapi.h>  // some tests take the shell calls from here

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
    ~ScratchFolder() { RemoveTree(L"\\\\?\\" + path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or a name inside it, as UTF-8.
    std::string Path(const std::string& name = {}) const {
        return win::Narrow(path_) + (name.empty() ? "" : "\\" + name);
    }

private:
    // Read-only marks are cleared first so that the removal cannot be refused.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring inside = folder + L"\\" + name;
                SetFileAttributesW(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(inside);
                } else {
                    DeleteFileW(inside.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
    static inline int counter_ = 0;
};
