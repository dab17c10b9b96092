#pragma once
// The first-run tasks, run once on the first tick of `Timer1`: when "FirstLoad" asks for them,
// the program starts at log-on from now on and its window stays on top.

#include <functional>
#include <string>
#include <string_view>

#include "model/settings_store.h"

// Where the settings store keeps application "Tovrinkits", section "Settings", as a full
// registry path: "FirstLoad" is read and written there with the registry operations.
inline constexpr std::string_view kWindowSettingsRegistryPath = "HKEY_CURRENT_USER\\Software\\Tovrinkits\\Settings";
inline constexpr std::string_view kFirstLoadValue = "FirstLoad";

// The registry operations the first-run tasks use.
class FirstRunRegistry {
public:
    virtual ~FirstRunRegistry() = default;
    [[nodiscard]] virtual std::string ReadRegString(std::string_view path, std::string_view name) = 0;
    virtual void WriteRegString(std::string_view path, std::string_view name, std::string_view text) = 0;
    virtual void SetStartupEntry(std::string_view command, std::string_view action) = 0;
};

// Runs the tasks when "FirstLoad" reads exactly "True": the start-up entry, `pinDown` (the pin
// shows "PinDown" and KeepOnTop is set), "WinOnTop" = "True", "FirstLoad" = "False". Answers
// whether they ran.
bool RunFirstRunTasks(FirstRunRegistry& registry, SettingsStore& store, std::string_view programFolder,
                      const std::function<void()>& pinDown);
