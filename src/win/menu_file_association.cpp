/*
 * Binds the shell's association logic to the real registry and the running executable's base name,
 * passing a callback that tells the shell associations changed.
 */
#include "win/menu_file_association.h"

#include <windows.h>
#include <shlobj.h>

#include "win/program_folder.h"
#include "win/windows_registry.h"

namespace win {

shell::AssociationResult RegisterMenuFileType(std::string_view programFolder) {
    WindowsRegistry registry;
    return shell::RegisterMenuFileType(registry, programFolder, ProgramBaseName(), [] {
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    });
}

}  // namespace win
