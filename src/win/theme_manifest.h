#pragma once
// The visual-style manifest on the real file system.

#include <string_view>

#include "shell/manifest.h"

namespace win {

// The manifest's file operations through the wide file functions, and the common controls.
class WindowsManifestFiles final : public shell::ManifestFiles {
public:
    [[nodiscard]] bool Exists(const std::string& path) override;
    [[nodiscard]] bool CreateNew(const std::string& path, std::string_view bytes) override;
    [[nodiscard]] bool MarkAsSystemFile(const std::string& path) override;
    void InitCommonControls() override;
};

// `InitXPTheme` for the running executable: writes the manifest beside it when it is missing,
// then initialises the common controls. Runs first when the main window or an item details
// dialog is created.
void InitXPTheme();

}  // namespace win
