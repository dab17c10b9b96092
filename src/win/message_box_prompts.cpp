#include "win/message_box_prompts.h"

#include "win/text.h"

namespace win {

bool MessageBoxPrompts::AskYesNo(std::string_view text, std::string_view title) {
    return MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MessageBoxPrompts::Inform(std::string_view text, std::string_view title) {
    MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), MB_OK);
}

}  // namespace win
