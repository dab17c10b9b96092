#pragma once
// The kernel32 calls through which WindowsFileSystem writes a file, gathered in one small seam:
// the real calls by default, and in tests a subclass that makes any of them fail on demand
// (a refused handle, a disk that fills half-way, a replace that stops between its two renames).
// Each answers as the call it stands for and leaves its failure in GetLastError.

#include <windows.h>

namespace win {

class FileCalls {
public:
    virtual ~FileCalls() = default;

    virtual DWORD Attributes(const wchar_t* path) { return GetFileAttributesW(path); }
    // A new file for writing only, never one that already exists, shared with nobody.
    virtual HANDLE CreateNew(const wchar_t* path) {
        return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    virtual BOOL Write(HANDLE file, const void* data, DWORD size, DWORD* written) {
        return WriteFile(file, data, size, written, nullptr);
    }
    virtual BOOL Flush(HANDLE file) { return FlushFileBuffers(file); }
    virtual BOOL Replace(const wchar_t* target, const wchar_t* replacement, const wchar_t* backup) {
        return ReplaceFileW(target, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    }
    virtual BOOL Move(const wchar_t* from, const wchar_t* to) {
        return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    virtual BOOL Delete(const wchar_t* path) { return DeleteFileW(path); }
    // Another name for a file, never over one that exists.
    virtual BOOL Rename(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH); }
    virtual BOOL MakeFolder(const wchar_t* path) { return CreateDirectoryW(path, nullptr); }
};

// The real calls, shared by every WindowsFileSystem that is not given others.
[[nodiscard]] FileCalls& Kernel32FileCalls();

}  // namespace win
