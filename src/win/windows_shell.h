#pragma once
// The shell's document-opening service (ShellExecuteExW) behind the dispatcher's Shell. Opening
// runs on worker threads: a target on a volume that does not answer holds a worker for the
// network's time-out, never the tray menu or the tree.

#include <windows.h>

#include <memory>
#include <string_view>

#include "editor/dispatcher.h"
#include "model/work_pool.h"

namespace win {

// A few opens may hang at once (targets on a sleeping share) while the next ones still start at
// once; beyond those, a few more wait, and an open that finds no room is dropped, silently, as a
// failed open is.
inline constexpr WorkPoolLimits kShellWorkerLimits{4, 16};

class WindowsShell final : public Shell {
public:
    explicit WindowsShell(HWND owner = nullptr) : owner_(owner) {}
    // Does not wait for an open that is still running.
    ~WindowsShell() override;
    WindowsShell(const WindowsShell&) = delete;
    WindowsShell& operator=(const WindowsShell&) = delete;

    void SetOwner(HWND owner) { owner_ = owner; }

    // Hands the open to a worker and returns at once. Failures pass silently, as the commands want.
    void Open(std::string_view path, std::string_view verb, int showCommand) override;

    // The same call here and now, answering whether the shell started the open.
    [[nodiscard]] bool Execute(std::string_view path, std::string_view verb, int showCommand) const;

private:
    HWND owner_;
    std::unique_ptr<WorkPool> workers_;  // made for the first open
};

}  // namespace win
