#pragma once
// What a test sees of the running program from outside: its folder, its settings in the registry,
// the files it writes, and its windows.

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

// The program's folder as it sees it (the harness names the program with forward slashes).
std::string ProgramFolder();

// A setting of the program, under HKEY_CURRENT_USER\Software\Tovrinkits\<section>.
std::optional<std::string> Setting(const wchar_t* section, const wchar_t* key);
void StoreSetting(const wchar_t* section, const wchar_t* key, const std::string& text);

// A whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void RemoveFile(const std::string& path);

// A message to another process's window that cannot hang the test.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
std::string WindowText(HWND window);

DWORD ProcessOf(HWND window);
// The top-level windows of a class (and caption, when given) that belong to a process.
std::vector<HWND> WindowsOf(DWORD processId, const wchar_t* windowClass, const wchar_t* caption = nullptr);
// A shown message box of the program (a dialog-class window of its process), other than `other`.
HWND MessageBoxOf(DWORD processId, HWND other = nullptr);
// The texts of a box's static controls, joined.
std::string BoxText(HWND box);

// Memory in another process for one tree item at a time, which the tree fills in its own process.
class RemoteItem {
public:
    explicit RemoteItem(DWORD processId);
    ~RemoteItem();
    RemoteItem(const RemoteItem&) = delete;
    RemoteItem& operator=(const RemoteItem&) = delete;

    // The node's text.
    std::string Text(HWND tree, HTREEITEM item);
    // The node's label in the tree's client area; nothing when it is not shown.
    std::optional<RECT> LabelRect(HWND tree, HTREEITEM item);

private:
    HANDLE process_ = nullptr;
    void* memory_ = nullptr;
};

// Runs a program of the machine that runs Wine (xdotool), waiting for it; false where there is none.
bool RunOnHost(const std::vector<std::string>& arguments);
