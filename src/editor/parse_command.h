#pragma once
// The document part of carrying out a command text (`ParseCommand`): which menu file is loaded,
// the caption, the running window's handle in the settings, and the "/f" and "/m" forms.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/file_system.h"
#include "model/settings_store.h"

inline constexpr std::string_view kProgramTitleText = "Tovrin Kits 1.0";
inline constexpr std::string_view kWinHandleKey = "WinHandle";

// The document operations a command text uses.
class CommandDocument {
public:
    virtual ~CommandDocument() = default;
    virtual void SetProgramTitle(std::string title) = 0;
    virtual void OpenMenuFile(const std::string& path) = 0;
    // No file to load: an empty untitled menu, unsaved changes dropped without a question.
    virtual void StartEmpty() = 0;
};

// What a command text asks of the main window.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    virtual void SetCaption(std::string_view caption) = 0;
    [[nodiscard]] virtual std::uintptr_t HandleValue() const = 0;  // the window handle as a number
    // The "show" command.
    virtual void ShowCommand() = 0;
};

// The file a command text loads: the "/f" path without its double quotes, else "LastOpen".
[[nodiscard]] std::string FileToLoad(std::string_view text, const SettingsStore& store);

void ParseCommand(std::string_view text, SettingsStore& store, const FileSystem& fs, CommandDocument& document,
                  CommandWindow& window);
