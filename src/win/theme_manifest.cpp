#include "win/theme_manifest.h"

#include <windows.h>
#include <commctrl.h>

#include "win/errors.h"
#include "win/program_folder.h"
#include "win/text.h"
#include "win/unique.h"

namespace win {

namespace {

using UniqueFile = Unique<HANDLE, &CloseHandle>;

}  // namespace

bool WindowsManifestFiles::Exists(const std::string& path) {
    // The attributes are found for any file, hidden, system and read-only ones included.
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsManifestFiles::CreateNew(const std::string& path, std::string_view bytes) {
    const std::wstring wide = Widen(path);
    bool whole = false;
    {
        // CREATE_NEW: a file that appeared meanwhile is left as it is.
        const HANDLE created =
            CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) return false;
        const UniqueFile file(created);
        DWORD written = 0;
        whole = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size();
    }
    // A manifest cut short is malformed, and a malformed manifest can keep the program from
    // starting at all: what this call made is taken away again, so that the next start writes it
    // whole.
    if (!whole) IgnoreFailure(DeleteFileW(wide.c_str()));
    return whole;
}

bool WindowsManifestFiles::MarkAsSystemFile(const std::string& path) {
    return SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE) != FALSE;
}

void WindowsManifestFiles::InitCommonControls() {
    ::InitCommonControls();
}

void InitXPTheme() {
    WindowsManifestFiles files;
    shell::InitXPTheme(files, ProgramFolder(), ProgramBaseName());
}

}  // namespace win
