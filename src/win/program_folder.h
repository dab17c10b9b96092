#pragma once
// Where the running program lies.

#include <string>

namespace win {

// The folder of the running executable in UTF-8, without a trailing backslash ("C:" for an
// executable in the root of drive C), so that "\TovrinKits.exe" or "\Images\web.bmp" append to it.
[[nodiscard]] std::string ProgramFolder();

}  // namespace win
