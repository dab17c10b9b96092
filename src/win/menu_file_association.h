#pragma once
// The association of menu files with the running program, on the real registry and shell.

#include <string_view>

#include "shell/association.h"

namespace win {

// `RegisterMenuFileType`: registers ".TKM" for the running executable under its present name and
// tells the shell that associations changed. Failures pass silently.
shell::AssociationResult RegisterMenuFileType(std::string_view programFolder);

}  // namespace win
