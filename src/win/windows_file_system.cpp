#include "win/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "model/out_of_memory.h"
#include "win/errors.h"
#include "win/file_calls.h"
#include "win/text.h"
#include "win/unique.h"

namespace win {

FileCalls& Kernel32FileCalls() {
    static FileCalls calls;
    return calls;
}

namespace {

void CloseFile(HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}
using UniqueFile = Unique<HANDLE, &CloseFile>;

// From this length on a path goes to the wide calls in its \\?\ form, which they take up to
// 32,767 characters; below it (the folder limit of the classic form) it stays as typed.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;
// The longest name of one path component that the file systems allow, in UTF-16 units.
constexpr std::size_t kComponentLimit = 255;

// The absolute form of a path, with "." and ".." resolved as the classic form would resolve them
// (the \\?\ form resolves nothing), or nothing when the path cannot be made absolute.
std::optional<std::wstring> FullPath(std::string_view path) {
    const std::wstring wide = Widen(path);
    if (wide.empty()) return std::nullopt;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::nullopt;
    full.resize(length);
    return full;
}

std::wstring ForCall(const std::wstring& full) {
    if (full.size() < kLongPathFrom || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The file that an existing path finally names, its links followed, in the classic absolute
// form; nothing when it cannot be told (then the path itself is the file). A save must land in
// that file: replacing a link by renames would put a plain file in the link's place and move
// the file it points at away, into the backup name that a successful save then deletes.
std::optional<std::wstring> FinalPath(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    const DWORD needed = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (needed == 0) return std::nullopt;
    std::wstring final(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= needed) return std::nullopt;
    final.resize(length);
    if (final.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + final.substr(8);
    if (final.starts_with(L"\\\\?\\")) return final.substr(4);
    return final;
}

// The form in which a path is handed to the platform's calls.
std::wstring Win32Path(std::string_view path) {
    if (auto full = FullPath(path)) return ForCall(*full);
    return Widen(path);
}

DWORD Attributes(std::string_view path) {
    if (path.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(Win32Path(path).c_str());
}

std::string LastError() {
    return ErrorDescription(GetLastError());
}

// Eight hex digits that differ between calls, processes and runs; a clash is caught by CREATE_NEW.
std::wstring UniqueTag() {
    static std::atomic<unsigned> counter{0};
    unsigned value = (GetTickCount() * 2654435761u) ^ (GetCurrentProcessId() * 40503u) ^ (counter++ * 0x9E3779B9u);
    std::wstring tag(8, L'0');
    for (auto it = tag.rbegin(); it != tag.rend(); ++it, value >>= 4) *it = L"0123456789abcdef"[value & 0xF];
    return tag;
}

// A name beside the target, recognisable as belonging to it: the target's name (shortened when
// the component would grow beyond its limit) followed by the suffix.
std::wstring SiblingName(const std::wstring& target, const std::wstring& suffix) {
    const auto cut = target.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
    std::wstring name = cut == std::wstring::npos ? target : target.substr(cut + 1);
    if (name.size() + suffix.size() > kComponentLimit) {
        name.resize(kComponentLimit - suffix.size());
        if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();  // half a pair
    }
    return folder + name + suffix;
}

struct Temporary {
    UniqueFile file;
    std::wstring path;    // absolute, in the classic form (for messages)
    std::wstring backup;  // where ReplaceFileW moves the previous file; free when chosen
};

std::optional<Temporary> CreateTemporary(FileCalls& calls, const std::wstring& target, DWORD& error) {
    error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring stem = L".~" + UniqueTag();
        Temporary temporary{UniqueFile(), SiblingName(target, stem + L".tmp"), SiblingName(target, stem + L".bak")};
        // A backup kept by an earlier failed save may be the only copy of something: never reuse its name.
        if (calls.Attributes(ForCall(temporary.backup).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        temporary.file = UniqueFile(calls.CreateNew(ForCall(temporary.path).c_str()));
        if (temporary.file.get() != INVALID_HANDLE_VALUE) return temporary;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

bool WriteAll(FileCalls& calls, HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!calls.Write(file, bytes.data(), chunk, &written)) return false;
        if (written == 0) {  // no progress: the volume takes no more
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}


// After a replace (or, with no previous file, a move) that failed: decides by what is on disk, not
// by the code alone (the codes describe the common cases), and deletes a file only when its
// content is certainly somewhere else as well. `backupName` is where the replace was to put the
// previous file; when `keptByUser` it is a backup that stays.
FileSystem::Replaced Recover(FileCalls& calls, DWORD error, std::string_view path, const std::wstring& target,
                             const Temporary& temporary, const std::wstring& backupName, bool keptByUser) {
    const std::wstring temp = ForCall(temporary.path);
    const std::wstring backup = ForCall(backupName);
    const auto exists = [&](const std::wstring& name) { return calls.Attributes(name.c_str()) != INVALID_FILE_ATTRIBUTES; };
    const bool targetThere = exists(target);
    const bool backupThere = exists(backup);
    if (targetThere && !backupThere) {  // stopped before the target was touched (a lock, a refusal)
        IgnoreFailure(calls.Delete(temp.c_str()));
        return {DescribeReplaceFailure(ErrorDescription(error), path, KeptContent{true, {}, {}})};
    }
    // The target is gone (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 moved it to the backup name): finish
    // the move that the replace could not make.
    if (!targetThere && exists(temp) && calls.Move(temp.c_str(), target.c_str())) {
        if (backupThere && !keptByUser) IgnoreFailure(calls.Delete(backup.c_str()));
        return {std::nullopt, backupThere && keptByUser};
    }
    KeptContent kept;
    if (exists(temp)) kept.newContentAt = Narrow(temporary.path);
    if (backupThere) kept.previousContentAt = Narrow(backupName);
    return {DescribeReplaceFailure(ErrorDescription(error), path, kept)};
}
}  // namespace

WindowsFileSystem::WindowsFileSystem() : calls_(&Kernel32FileCalls()) {}

bool WindowsFileSystem::IsFile(std::string_view path) const {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WindowsFileSystem::IsFolder(std::string_view path) const {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> WindowsFileSystem::ReadBytes(std::string_view path) const {
    UniqueFile file(CreateFileW(Win32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    return NothingWhenOutOfMemory([&]() -> std::optional<std::string> {
        std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD read = 0;
            if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
                return std::nullopt;
            }
            if (read == 0) break;
            done += read;
        }
        bytes.resize(done);
        return bytes;
    });
}

std::optional<std::string> WindowsFileSystem::ReplaceWhole(std::string_view path, std::string_view bytes) {
    return Replace(path, bytes, {}).failure;
}

FileSystem::Replaced WindowsFileSystem::ReplaceKeepingPrevious(std::string_view path, std::string_view bytes,
                                                               std::string_view keepPreviousAs) {
    return Replace(path, bytes, keepPreviousAs);
}

bool WindowsFileSystem::MakeFolder(std::string_view path) {
    if (IsFolder(path)) return true;
    return !path.empty() && calls_->MakeFolder(Win32Path(path).c_str());
}

bool WindowsFileSystem::RenameFile(std::string_view from, std::string_view to) {
    return !from.empty() && !to.empty() && calls_->Rename(Win32Path(from).c_str(), Win32Path(to).c_str());
}

bool WindowsFileSystem::RemoveFile(std::string_view path) {
    return !path.empty() && calls_->Delete(Win32Path(path).c_str());
}

// The new content goes to a temporary file beside the target first and then replaces the target
// in one step, so a failure before that step leaves the previous file whole. The replace is given
// a backup name: when it stops between its two renames, the platform then leaves the previous
// file under that name (without one, under a name nobody knows), and the new content is still in
// the temporary file. Whatever happens, the description says where the content is.
//
// With `keepPreviousAs`, that name is the backup name, and the previous file stays there after a
// replace that worked. Where the platform cannot move it there (another volume, a folder it may
// not write), the replace goes ahead with a name of its own, as without it.
FileSystem::Replaced WindowsFileSystem::Replace(std::string_view path, std::string_view bytes,
                                                std::string_view keepPreviousAs) {
    FileCalls& calls = *calls_;
    auto full = FullPath(path);
    if (!full) return {DescribeReplaceFailure(path.empty() ? ErrorDescription(ERROR_PATH_NOT_FOUND) : LastError(), path, {})};
    if (auto final = FinalPath(ForCall(*full))) full = std::move(final);
    const std::wstring target = ForCall(*full);
    const DWORD existing = calls.Attributes(target.c_str());
    const bool hadFile = existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY);
    const KeptContent untouched{hadFile, {}, {}};
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        return {DescribeReplaceFailure(ErrorDescription(ERROR_ACCESS_DENIED), path, untouched)};
    }

    DWORD error = 0;
    auto temporary = CreateTemporary(calls, *full, error);
    if (!temporary) return {DescribeReplaceFailure(ErrorDescription(error), path, untouched)};
    const std::wstring temp = ForCall(temporary->path);
    if (!WriteAll(calls, temporary->file.get(), bytes) || !calls.Flush(temporary->file.get())) {
        error = GetLastError();
        temporary->file.reset();
        IgnoreFailure(calls.Delete(temp.c_str()));  // a part-written copy holds nothing worth keeping
        return {DescribeReplaceFailure(ErrorDescription(error), path, untouched)};
    }
    temporary->file.reset();

    const auto exists = [&](const std::wstring& name) { return calls.Attributes(name.c_str()) != INVALID_FILE_ATTRIBUTES; };
    if (!hadFile) {
        if (calls.Move(temp.c_str(), target.c_str())) return {};
        return {Recover(calls, GetLastError(), path, target, *temporary, temporary->backup, false).failure};
    }

    // The kept name, when it is free; an earlier file there is never replaced.
    std::optional<std::wstring> keepAs;
    if (auto keepFull = keepPreviousAs.empty() ? std::nullopt : FullPath(keepPreviousAs)) {
        if (!exists(ForCall(*keepFull))) keepAs = std::move(keepFull);
    }
    if (keepAs) {
        const std::wstring kept = ForCall(*keepAs);
        if (calls.Replace(target.c_str(), temp.c_str(), kept.c_str())) return {std::nullopt, true};
        error = GetLastError();
        // Anything but a replace that stopped before touching the target is recovered by what is
        // on disk; one that did not start (the kept name cannot be used) is tried once more below.
        if (!exists(target) || exists(kept) || !exists(temp)) return Recover(calls, error, path, target, *temporary, *keepAs, true);
    }
    if (calls.Replace(target.c_str(), temp.c_str(), ForCall(temporary->backup).c_str())) {
        IgnoreFailure(calls.Delete(ForCall(temporary->backup).c_str()));  // the target holds the new content
        return {};
    }
    return Recover(calls, GetLastError(), path, target, *temporary, temporary->backup, false);
}

}  // namespace win
