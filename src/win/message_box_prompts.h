#pragma once
// Questions and messages as message boxes.

#include <windows.h>

#include "model/prompts.h"

namespace win {

class MessageBoxPrompts final : public Prompts {
public:
    explicit MessageBoxPrompts(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    bool AskYesNo(std::string_view text, std::string_view title) override;
    void Inform(std::string_view text, std::string_view title) override;

private:
    HWND owner_;
};

}  // namespace win
