#include "app/hand_off.h"

std::string HandOffPayload(std::string_view codePageText) {
    if (codePageText.empty()) return std::string(1, '\0');
    return std::string(codePageText);
}

bool ShouldSendHandOff(bool runningWindowVisible, std::string_view argumentText) {
    return !runningWindowVisible || !argumentText.empty();
}

namespace {
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorAlreadyExists = 183;
}  // namespace

// ERROR_ALREADY_EXISTS comes with a handle to the other copy's mutex. ERROR_ACCESS_DENIED comes
// without one: the mutex exists, but its owner keeps this copy out (a first copy that runs
// elevated): another copy runs all the same. Any other failure (a different kind of object that
// took the name, the system out of handles) says nothing about other copies; the caller then
// decides by the marked window, so that an unusable mutex never keeps the program from starting.
FirstInstance DecideFirstInstance(bool gotHandle, uint32_t lastError) {
    if (lastError == kErrorAlreadyExists || (!gotHandle && lastError == kErrorAccessDenied)) return FirstInstance::No;
    return gotHandle ? FirstInstance::Yes : FirstInstance::Unknown;
}

// The foreground right goes over first: whatever the running copy does with the message (the
// "/m" command, an added entry shown) it may then bring its window to the front.
void HandOver(RunningWindow& running, std::string_view argumentText) {
    running.AllowForeground();
    if (ShouldSendHandOff(running.Visible(), argumentText)) {
        running.SendHandOff(HandOffPayload(argumentText));
    } else {
        running.Restore();
    }
}

bool AcceptPayloadSize(int32_t cbData) {
    return cbData > 0 && static_cast<uint32_t>(cbData) <= kMaxPayloadBytes;
}

// Commands run on a continue-on-error basis: one that fails is dropped and the next one runs.
void CommandQueue::RunOne(const std::string& text) {
    try {
        run_(text);
    } catch (...) {
        return;
    }
}

void CommandQueue::RunStartup(const std::string& ownText) {
    started_ = true;
    if (closed_) return;
    busy_ = true;
    RunOne(ownText);
    Drain();
}

void CommandQueue::Receive(std::string text) {
    if (closed_) return;
    waiting_.push_back(std::move(text));
    if (!Busy()) {
        busy_ = true;
        Drain();
    }
}

void CommandQueue::Close() {
    closed_ = true;
    waiting_.clear();
}

void CommandQueue::Drain() {
    while (!closed_ && !waiting_.empty()) {
        std::string next = std::move(waiting_.front());
        waiting_.pop_front();
        RunOne(next);
    }
    busy_ = false;
}
