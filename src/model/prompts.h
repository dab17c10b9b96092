#pragma once
// Questions and messages to the user. The program shows message boxes; tests script the answers.

#include <string_view>

inline constexpr std::string_view kApplicationTitle = "TovrinKits";

class Prompts {
public:
    virtual ~Prompts() = default;
    // A question with a question icon and Yes and No buttons; true for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view title) = 0;
    // A message with an OK button.
    virtual void Inform(std::string_view text, std::string_view title) = 0;
};
