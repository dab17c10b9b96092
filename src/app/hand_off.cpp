#include "app/hand_off.h"

std::string HandOffPayload(std::string_view codePageText) {
    if (codePageText.empty()) return std::string(1, '\0');
    return std::string(codePageText);
}

bool ShouldSendHandOff(bool runningWindowVisible, std::string_view argumentText) {
    return !runningWindowVisible || !argumentText.empty();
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
    busy_ = true;
    started_ = true;
    RunOne(ownText);
    Drain();
}

void CommandQueue::Receive(std::string text) {
    waiting_.push_back(std::move(text));
    if (!Busy()) {
        busy_ = true;
        Drain();
    }
}

void CommandQueue::Drain() {
    while (!waiting_.empty()) {
        std::string next = std::move(waiting_.front());
        waiting_.pop_front();
        RunOne(next);
    }
    busy_ = false;
}
