#pragma once
// Where the running program lies.

#include <string>

namespace win {

// The folder of the running executable in UTF-8, without a trailing backslash ("C:" for an
// executable in the root of drive C), so that "\TovrinKits.exe" or "\Images\web.bmp" append to it.
[[nodiscard]] std::string ProgramFolder();

// The running executable's file name without its extension ("TovrinKits"), under whatever name
// it has now.
[[nodiscard]] std::string ProgramBaseName();

}  // namespace win
