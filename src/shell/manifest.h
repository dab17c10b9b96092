#pragma once
// The visual-style manifest beside the executable: written once when it is missing, so that the
// program's windows are drawn with version 6 of the common controls, and never touched again.

#include <string>
#include <string_view>

namespace shell {

// The manifest's path: the program folder (a backslash after it unless it ends with one), the
// executable's file name without its extension, and ".exe.manifest"; a name that itself ends in
// ".exe" (in any letter case) takes only ".manifest".
[[nodiscard]] std::string ManifestPath(std::string_view programFolder, std::string_view exeBaseName);

// The manifest's ten lines, each ended by a carriage return and a line feed.
[[nodiscard]] std::string_view ManifestText();

// What writing the manifest needs of the platform.
class ManifestFiles {
public:
    virtual ~ManifestFiles() = default;
    // Whether anything is at the path, hidden, system and read-only files included.
    [[nodiscard]] virtual bool Exists(const std::string& path) = 0;
    // Creates the file with these bytes; fails when something is already there. Answers whether
    // the whole content was written.
    [[nodiscard]] virtual bool CreateNew(const std::string& path, std::string_view bytes) = 0;
    // Read-only, hidden, system and archive.
    [[nodiscard]] virtual bool MarkAsSystemFile(const std::string& path) = 0;
    virtual void InitCommonControls() = 0;
};

// `InitXPTheme`: the manifest when it is missing, then the common controls. Every step that
// fails is passed over and the next one runs; an existing file is never looked into or changed.
void InitXPTheme(ManifestFiles& files, std::string_view programFolder, std::string_view exeBaseName);

}  // namespace shell
