#pragma once
// Questions and messages as message boxes; the Open and Save dialogs as the system's common dialogs.

#include <windows.h>

#include "model/prompts.h"

namespace win {

class MessageBoxPrompts final : public Prompts {
public:
    explicit MessageBoxPrompts(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    bool AskYesNo(std::string_view text, std::string_view title) override;
    void Inform(std::string_view text, std::string_view title) override;
    void Notify(std::string_view text, std::string_view title) override;
    std::optional<std::string> PickFileToOpen(const FileDialogSpec& request) override;
    std::optional<std::string> PickFileToSave(const FileDialogSpec& request) override;

private:
    HWND owner_;
};

}  // namespace win
