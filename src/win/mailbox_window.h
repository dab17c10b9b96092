#pragma once
// The interface thread's end of a UiMailbox: a message-only window that runs the posted jobs when
// a worker wakes it. Made, used and destroyed on the interface thread.

#include <windows.h>

#include <memory>

#include "model/ui_mailbox.h"
#include "win/unique.h"

namespace win {

class MailboxWindow {
public:
    MailboxWindow();
    // Closes the mailbox first: nothing posted after this runs, and no worker wakes the window.
    ~MailboxWindow();
    MailboxWindow(const MailboxWindow&) = delete;
    MailboxWindow& operator=(const MailboxWindow&) = delete;

    // False when the window could not be made: then nothing posted would ever run.
    [[nodiscard]] bool Ready() const { return static_cast<bool>(window_); }
    // What the workers post to; they keep it as long as they need it.
    [[nodiscard]] const std::shared_ptr<UiMailbox>& Mailbox() const { return mailbox_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    Unique<HWND, &DestroyWindow> window_;
    std::shared_ptr<UiMailbox> mailbox_;
};

}  // namespace win
