/*
 * Builds the path of the visual-style manifest beside the executable and writes the fixed manifest
 * text there through ManifestFiles. InitXPTheme checks for the file first, creates it only when
 * nothing is there, marks a file it has just created as a system file, and then initializes the
 * common controls whatever the file steps answered.
 */
#include "shell/manifest.h"

#include <algorithm>

#include "win/errors.h"

namespace shell {

namespace {

// Compares the last four characters with ".exe", lowering only the name's ASCII capitals, so
// "Tool.EXE" matches while "Tool.exe1" does not.
bool EndsWithExe(std::string_view name) {
    constexpr std::string_view kExe = ".exe";
    // Without this guard, name.end() minus four would point before the start of a name shorter
    // than ".exe".
    if (name.size() < kExe.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(kExe.begin(), kExe.end(), name.end() - kExe.size(),
                      [&](char a, char b) { return a == lower(b); });
}

// Single-byte text; the values of the dependency are those of the platform's own common-controls
// assembly.
constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "     <assemblyIdentity version=\"1.0.0.0\" processorArchitecture=\"X86\" "
    "name=\"Brightfold.WindowsXP.Example\" type=\"win32\" />\r\n"
    "     <description>Windows XP Theme.</description>\r\n"
    "     <dependency>\r\n"
    "          <dependentAssembly>\r\n"
    "               <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
    "version=\"6.0.0.0\" processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\" />\r\n"
    "          </dependentAssembly>\r\n"
    "     </dependency>\r\n"
    "</assembly>\r\n";

}  // namespace

std::string ManifestPath(std::string_view programFolder, std::string_view exeBaseName) {
    std::string path(programFolder);
    // An empty folder also gets the backslash, so "" with "Tool" gives "\Tool.exe.manifest", while
    // "C:\App\" keeps its single backslash.
    if (path.empty() || path.back() != '\\') path += '\\';
    path += exeBaseName;
    path += EndsWithExe(exeBaseName) ? ".manifest" : ".exe.manifest";
    return path;
}

std::string_view ManifestText() {
    return kManifest;
}

void InitXPTheme(ManifestFiles& files, std::string_view programFolder, std::string_view exeBaseName) {
    const std::string path = ManifestPath(programFolder, exeBaseName);
    // The && limits the marking to a file this call has just created; when CreateNew fails,
    // nothing is marked.
    if (!files.Exists(path) && files.CreateNew(path, kManifest)) {
        win::IgnoreFailure(files.MarkAsSystemFile(path));  // a plain file works as well
    }
    files.InitCommonControls();
}

}  // namespace shell
