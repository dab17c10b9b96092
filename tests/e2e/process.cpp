/*
 * Starts the program under test as a child process and waits on it while pumping this thread's
 * messages, so windows of this thread keep answering while the test blocks. Program owns the
 * process handle. Every constructor goes through Start, and the destructor ends a copy that is
 * still running. The marked-window lookups find windows carrying a property of value 1, then
 * filter them by owning process.
 */
#include "e2e/process.h"

#include <vector>

#include "app/hand_off.h"

std::wstring ProgramPath() {
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(L"TK_PROGRAM", buffer, 1024);
    // A missing variable gives length 0. A value that does not fit gives the size needed, which is
    // at least 1024. Both cases yield an empty path.
    return std::wstring(buffer, length < 1024 ? length : 0);
}

Program::Program(const std::wstring& arguments) {
    std::wstring line = L"\"" + ProgramPath() + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    Start(line);
}

Program Program::WithCommandLine(const std::wstring& commandLine) {
    Program program;
    program.Start(commandLine);
    return program;
}

Program Program::AtPath(const std::wstring& executable, const std::wstring& arguments) {
    Program program;
    program.Start(L"\"" + executable + L"\"" + (arguments.empty() ? L"" : L" " + arguments), executable);
    return program;
}

void Program::Start(std::wstring line, const std::wstring& path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The executable is passed separately, so the line's first token only names it to the program.
    // CreateProcessW may modify the line, which is why it is taken by value. On failure process_
    // stays empty and Started() is false.
    if (CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_.reset(info.hProcess);
        id_ = info.dwProcessId;
    }
}

Program::~Program() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        // A copy that is still running is killed with exit code 99 and given five seconds to end.
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool Program::WaitForExit(DWORD timeoutMs) {
    if (!process_) return false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
        HANDLE handles[] = {process_.get()};
        // Wakes either when the process ends or when any input reaches this thread. In the second
        // case the queue is drained and the wait resumes with the time that is left.
        const DWORD woke = MsgWaitForMultipleObjects(1, handles, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

DWORD Program::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_) GetExitCodeProcess(process_.get(), &code);
    return code;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) return false;
        // Sleeps at most 20 ms between checks, and wakes sooner when messages arrive.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

namespace {

BOOL CALLBACK CollectMarked(HWND window, LPARAM list) {
    // GetPropA gives null for windows without the property, so only windows whose marker is
    // exactly 1 are collected.
    if (reinterpret_cast<UINT_PTR>(GetPropA(window, kInstanceMarker)) == 1) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> MarkedWindows() {
    std::vector<HWND> windows;
    EnumWindows(&CollectMarked, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND MarkedWindowOf(DWORD processId) {
    for (HWND window : MarkedWindows()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}
