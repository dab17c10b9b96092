#include "win/windows_shell.h"

#include <shellapi.h>

#include <string>

#include "win/errors.h"
#include "win/text.h"

namespace win {

void WindowsShell::Open(std::string_view path, std::string_view verb, int showCommand) {
    IgnoreFailure(Execute(path, verb, showCommand));
}

bool WindowsShell::Execute(std::string_view path, std::string_view verb, int showCommand) const {
    const std::wstring widePath = Widen(path);
    const std::wstring wideVerb = Widen(verb);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // A target that cannot be opened is passed over without the shell's own message box.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner_;
    // An empty verb is the target's default action, which the shell takes from a null verb.
    info.lpVerb = wideVerb.empty() ? nullptr : wideVerb.c_str();
    info.lpFile = widePath.c_str();
    info.nShow = showCommand;
    return ShellExecuteExW(&info) != FALSE && reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
}

}  // namespace win
