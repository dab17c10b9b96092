#pragma once
// The system's ANSI code page (or another Windows code page) behind the program's CodePage.

#include <memory>

#include "model/code_page.h"

namespace win {

class WindowsCodePage final : public CodePage {
public:
    // 0 (CP_ACP) stands for the system's ANSI code page and 1 (CP_OEMCP) for its OEM code page;
    // both are resolved here to the page's own number.
    explicit WindowsCodePage(unsigned codePage = 0 /* CP_ACP */);

    // The number of the code page that the conversions use (never CP_ACP itself).
    [[nodiscard]] unsigned Number() const { return codePage_; }

    [[nodiscard]] std::string Decode(std::string_view bytes) const override;
    [[nodiscard]] std::optional<std::string> TryDecode(std::string_view bytes) const override;
    [[nodiscard]] std::optional<std::string> Encode(std::string_view utf8) const override;
    [[nodiscard]] std::optional<std::string> EncodeLossy(std::string_view utf8) const override;

    // A single-byte code page (most are) is converted with tables made once from the platform's
    // own conversion of each byte and character, directly between its bytes and UTF-8: the same
    // text, without the UTF-16 copy in between. Defined in the source.
    struct SingleByteTables;

private:
    unsigned codePage_;
    std::shared_ptr<const SingleByteTables> tables_;  // none for other code pages
};

}  // namespace win
