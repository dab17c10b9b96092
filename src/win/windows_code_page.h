#pragma once
// The system's ANSI code page (or another Windows code page) behind the program's CodePage.

#include "model/code_page.h"

namespace win {

class WindowsCodePage final : public CodePage {
public:
    explicit WindowsCodePage(unsigned codePage = 0 /* CP_ACP */) : codePage_(codePage) {}

    [[nodiscard]] std::string Decode(std::string_view bytes) const override;
    [[nodiscard]] std::optional<std::string> Encode(std::string_view utf8) const override;
    [[nodiscard]] std::string EncodeLossy(std::string_view utf8) const override;

private:
    unsigned codePage_;
};

}  // namespace win
