/*
 * Lets a save test make any one file operation fail. Each override runs the test's function for
 * that operation when one is set, and otherwise the base win::FileCalls call. Only CreateNew and
 * Write add to a counter, and they count each attempt whether it succeeds or not. Heal clears
 * every function, so later calls go to the base again.
 */
#pragma once
// The kernel32 calls of a save, each of which a test can replace to fail on demand; the others
// stay real. Every call is counted.

#include <windows.h>

#include <functional>

#include "win/file_calls.h"

// Sets the thread's last error before returning FALSE, so code that checks GetLastError after a
// failed call sees the chosen code; for example, flush = [](HANDLE) { return
// Fail(ERROR_DISK_FULL); }.
inline BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

struct FaultyCalls : win::FileCalls {
    std::function<HANDLE(const wchar_t*)> createNew;
    std::function<BOOL(HANDLE, const void*, DWORD, DWORD*)> write;
    std::function<BOOL(HANDLE)> flush;
    std::function<BOOL(const wchar_t*, const wchar_t*, const wchar_t*)> replace;
    std::function<BOOL(const wchar_t*, const wchar_t*)> move;
    std::function<BOOL(const wchar_t*, const wchar_t*)> rename;
    std::function<BOOL(const wchar_t*)> makeFolder;
    int creates = 0, writes = 0;

    // The counter rises before the call is chosen, so a replaced call that fails is counted the
    // same as a real one.
    HANDLE CreateNew(const wchar_t* path) override {
        ++creates;
        return createNew ? createNew(path) : FileCalls::CreateNew(path);
    }
    BOOL Write(HANDLE file, const void* data, DWORD size, DWORD* written) override {
        ++writes;
        return write ? write(file, data, size, written) : FileCalls::Write(file, data, size, written);
    }
    BOOL Flush(HANDLE file) override { return flush ? flush(file) : FileCalls::Flush(file); }
    BOOL Replace(const wchar_t* target, const wchar_t* replacement, const wchar_t* backup) override {
        return replace ? replace(target, replacement, backup) : FileCalls::Replace(target, replacement, backup);
    }
    BOOL Move(const wchar_t* from, const wchar_t* to) override { return move ? move(from, to) : FileCalls::Move(from, to); }
    BOOL Rename(const wchar_t* from, const wchar_t* to) override {
        return rename ? rename(from, to) : FileCalls::Rename(from, to);
    }
    BOOL MakeFolder(const wchar_t* path) override { return makeFolder ? makeFolder(path) : FileCalls::MakeFolder(path); }

    // Every call real again.
    void Heal() {
        createNew = nullptr;
        write = nullptr;
        flush = nullptr;
        replace = nullptr;
        move = nullptr;
        rename = nullptr;
        makeFolder = nullptr;
    }
};
