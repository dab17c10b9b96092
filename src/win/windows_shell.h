#pragma once
// The shell's document-opening service (ShellExecuteW) behind the dispatcher's Shell.

#include <windows.h>

#include <string_view>

#include "editor/dispatcher.h"

namespace win {

class WindowsShell final : public Shell {
public:
    explicit WindowsShell(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    // Failures pass silently, as the commands want.
    void Open(std::string_view path, std::string_view verb, int showCommand) override;

    // The same call, answering whether the shell started the open.
    [[nodiscard]] bool Execute(std::string_view path, std::string_view verb, int showCommand) const;

private:
    HWND owner_;
};

}  // namespace win
