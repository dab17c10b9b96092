#pragma once
// The hand-off receiver on a window: WM_COPYDATA in, a private message to come back later.

#include <windows.h>

#include "app/hand_off_receiver.h"

// Posted by the main window to itself after a hand-off was copied; its handling delivers the
// copies to the command queue. WM_APP plus the number of WM_COPYDATA, unused by anything else.
inline constexpr UINT kHandOffArrived = WM_APP + WM_COPYDATA;

class WindowHandOffChannel final : public HandOffChannel {
public:
    explicit WindowHandOffChannel(HWND window) : window_(window) {}
    void ReleaseSender() override;
    bool RequestDelivery() override;

private:
    HWND window_;
};

// The window's WM_COPYDATA: the answer is always 0, whether the payload was taken or not.
LRESULT ReceiveCopyData(HandOffReceiver& receiver, HWND window, LPARAM lParam) noexcept;
