#include "win/windows_shell.h"

#include <shellapi.h>

#include <string>

#include "win/com_apartment.h"
#include "win/errors.h"
#include "win/text.h"

namespace win {

namespace {

bool ExecuteOn(HWND owner, const std::wstring& path, const std::wstring& verb, int showCommand) {
    // The shell may hand the open to an extension through COM.
    const ComApartment com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // A target that cannot be opened is passed over without the shell's own message box; and the
    // call finishes its work before it returns, since the thread it runs on has no message loop
    // of its own to finish it later.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = owner;
    // An empty verb is the target's default action, which the shell takes from a null verb.
    info.lpVerb = verb.empty() ? nullptr : verb.c_str();
    info.lpFile = path.c_str();
    info.nShow = showCommand;
    return ShellExecuteExW(&info) != FALSE && reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
}

}  // namespace

WindowsShell::~WindowsShell() = default;

void WindowsShell::Open(std::string_view path, std::string_view verb, int showCommand) {
    if (!workers_) workers_ = std::make_unique<WorkPool>(kShellWorkerLimits, EnterComOnThisThread, LeaveComOnThisThread);
    // The task owns copies of everything it uses: it may still run when this object is gone.
    IgnoreFailure(workers_->TrySubmit([owner = owner_, widePath = Widen(path), wideVerb = Widen(verb), showCommand] {
        IgnoreFailure(ExecuteOn(owner, widePath, wideVerb, showCommand));
    }));
}

bool WindowsShell::Execute(std::string_view path, std::string_view verb, int showCommand) const {
    return ExecuteOn(owner_, Widen(path), Widen(verb), showCommand);
}

}  // namespace win
