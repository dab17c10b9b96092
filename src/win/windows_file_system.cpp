#include "win/windows_file_system.h"

#include <windows.h>

#include <algorithm>

#include "win/errors.h"
#include "win/text.h"
#include "win/unique.h"

namespace win {

namespace {

void CloseFile(HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}
using UniqueFile = Unique<HANDLE, &CloseFile>;

DWORD Attributes(std::string_view path) {
    if (path.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(Widen(path).c_str());
}

std::wstring FolderOf(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return L".";
    if (cut == 0 || (cut == 2 && path[1] == L':')) return path.substr(0, cut + 1);  // "\" or "C:\"
    return path.substr(0, cut);
}

std::string LastError() {
    return ErrorDescription(GetLastError());
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool WindowsFileSystem::IsFile(std::string_view path) const {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WindowsFileSystem::IsFolder(std::string_view path) const {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> WindowsFileSystem::ReadBytes(std::string_view path) const {
    UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

// The new content goes to a temporary file in the target's folder first and then replaces the
// target in one step, so a failure at any point leaves the previous file whole.
std::optional<std::string> WindowsFileSystem::ReplaceWhole(std::string_view path, std::string_view bytes) {
    const std::wstring target = Widen(path);
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (existing & FILE_ATTRIBUTE_DIRECTORY) return ErrorDescription(ERROR_ACCESS_DENIED);
        if (existing & FILE_ATTRIBUTE_READONLY) return ErrorDescription(ERROR_ACCESS_DENIED);
    }

    wchar_t temporary[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(FolderOf(target).c_str(), L"tkm", 0, temporary)) return LastError();
    std::optional<std::string> failure;
    {
        UniqueFile file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE || !WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get())) {
            failure = LastError();
        }
    }
    if (!failure) {
        const bool replaced =
            existing != INVALID_FILE_ATTRIBUTES
                ? ReplaceFileW(target.c_str(), temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (replaced) return std::nullopt;
        failure = LastError();
    }
    IgnoreFailure(DeleteFileW(temporary));  // a leftover temporary file harms nothing
    return failure;
}

}  // namespace win
