#pragma once
// Questions and messages to the user, and the common file dialogs. The program shows message
// boxes and the system's dialogs; tests script the answers.

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kApplicationTitle = "TovrinKits";

// A common file dialog: the filter in its "Name|pattern|Name|pattern" form and the title. No
// initial folder and no default extension: the name the user types is used unchanged.
struct FileDialogSpec {
    std::string_view filter;
    std::string_view title;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // A question with a question icon and Yes and No buttons; true for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view title) = 0;
    // A message with an OK button.
    virtual void Inform(std::string_view text, std::string_view title) = 0;
    // The same with the information icon, for notices that are not failures.
    virtual void Notify(std::string_view text, std::string_view title) { Inform(text, title); }
    // The Open and Save dialogs: the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> PickFileToOpen(const FileDialogSpec& request) = 0;
    virtual std::optional<std::string> PickFileToSave(const FileDialogSpec& request) = 0;
};
