#include "win/mailbox_window.h"

#include "win/errors.h"

namespace win {

namespace {

constexpr wchar_t kMailboxClass[] = L"TovrinKitsMailbox";
constexpr UINT kJobsPosted = WM_APP + 1;

}  // namespace

MailboxWindow::MailboxWindow() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MailboxWindow::Procedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kMailboxClass;
    IgnoreFailure(RegisterClassExW(&windowClass));  // already registered by an earlier mailbox is fine
    window_.reset(CreateWindowExW(0, kMailboxClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr));
    const HWND window = window_.get();
    // Posting never blocks the worker, and the mailbox calls this only until it is closed, which
    // happens before the window goes.
    mailbox_ = std::make_shared<UiMailbox>([window] {
        return window && PostMessageW(window, kJobsPosted, 0, 0) != FALSE;
    });
    if (window_) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MailboxWindow::~MailboxWindow() {
    mailbox_->Close();
    if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK MailboxWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == kJobsPosted) {
        if (auto* self = reinterpret_cast<MailboxWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            try {
                self->mailbox_->RunPosted();
            } catch (...) {
                // A job's failure stays with it: nothing unwinds into the system.
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace win
