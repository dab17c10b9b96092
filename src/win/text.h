#pragma once
// UTF-8 inside the program, UTF-16 at the Win32 call.

#include <string>
#include <string_view>

namespace win {

[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view utf16);

// A file dialog's filter, "Name|pattern|Name|pattern", as the dialog takes it: each part ended by
// a zero, the list by two.
[[nodiscard]] std::wstring DialogFilter(std::string_view filter);

}  // namespace win
