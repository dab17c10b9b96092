#pragma once
// The editor's main window: the first copy's window that later copies hand their commands to.

#include <windows.h>

#include <string>

#include "app/hand_off.h"
#include "win/windows_code_page.h"

inline constexpr wchar_t kMainWindowClass[] = L"TovrinKitsMain";
inline constexpr char kDesignCaption[] = "Tovrin Kits";
inline constexpr char kProgramTitle[] = "Tovrin Kits 1.0";

class MainWindow {
public:
    MainWindow(HINSTANCE module, std::string ownArgumentText);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // Creates the window, runs its load step and shows it.
    [[nodiscard]] bool Create();
    // The message loop; answers the exit code.
    int Run();

    [[nodiscard]] HWND Handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void Load();
    void ReceiveHandOff(const COPYDATASTRUCT* data);
    void ParseCommand(const std::string& text);

    HINSTANCE module_;
    HWND hwnd_ = nullptr;
    std::string ownText_;
    std::string programTitle_;
    win::WindowsCodePage codePage_;
    CommandQueue commands_;
};
