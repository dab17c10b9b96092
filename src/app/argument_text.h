#pragma once
// The argument text: the command line after the program's own path and the one blank after it.

#include <string>
#include <string_view>

// `commandLine` is the whole command line as the system gives it; `modulePath` the full path of
// the running executable, in the same encoding. The program's path is recognised in double
// quotes (up to the closing quote) or, unquoted, as the text that names the running executable,
// so that an unquoted path with blanks is skipped whole.
[[nodiscard]] std::string ArgumentText(std::string_view commandLine, std::string_view modulePath);
