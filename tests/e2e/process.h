#pragma once
// Starting the real program from outside, and waiting while this thread keeps pumping messages
// (the program sends its hand-off to windows of this thread).

#include <windows.h>

#include <functional>
#include <string>

#include "win/unique.h"

using UniqueHandle = win::Unique<HANDLE, &CloseHandle>;

// The program under test (the harness passes its path in TK_PROGRAM).
std::wstring ProgramPath();

class Program {
public:
    // Starts the program with `arguments` after its quoted path and one blank (none when empty).
    explicit Program(const std::wstring& arguments);
    // Starts it with the exact command line given.
    static Program WithCommandLine(const std::wstring& commandLine);
    // Starts another executable (a copy of the program elsewhere, a tool of the system) with
    // `arguments` after its quoted path and one blank.
    static Program AtPath(const std::wstring& executable, const std::wstring& arguments);
    Program(Program&&) = default;
    ~Program();

    [[nodiscard]] bool Started() const { return static_cast<bool>(process_); }
    [[nodiscard]] DWORD Id() const { return id_; }
    // Waits for the program to end, pumping messages; answers false when it runs past the time.
    bool WaitForExit(DWORD timeoutMs);
    [[nodiscard]] DWORD ExitCode() const;

private:
    Program() = default;
    void Start(std::wstring commandLine, const std::wstring& executable = ProgramPath());

    UniqueHandle process_;
    DWORD id_ = 0;
};

// Pumps messages until `done` holds or the time runs out; answers `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// The windows carrying the running-copy marker, in the system's order.
std::vector<HWND> MarkedWindows();
// The marked window of one process, or none.
HWND MarkedWindowOf(DWORD processId);
