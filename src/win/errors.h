#pragma once
// Descriptions of the platform's failure codes, and the one way a failure is deliberately ignored.

#include <string>

namespace win {

// The system's own description of an error code, without the trailing line break.
[[nodiscard]] std::string ErrorDescription(unsigned long code);

// Marks a platform call whose failure the program chooses to pass over silently.
template <class Result>
void IgnoreFailure(Result&&) noexcept {}

}  // namespace win
