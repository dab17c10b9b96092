#include "editor/first_run.h"

#include "editor/window_placement.h"

namespace {

// The start-up entry's command: the executable in double quotes, then " /m".
std::string StartupCommandText(std::string_view programFolder) {
    return "\"" + std::string(programFolder) + "\\TovrinKits.exe\" /m";
}

}  // namespace

bool RunFirstRunTasks(FirstRunRegistry& registry, SettingsStore& store, std::string_view programFolder,
                      const std::function<void()>& pinDown) {
    // Letter case matters: only the exact text asks for the tasks.
    if (registry.ReadRegString(kWindowSettingsRegistryPath, kFirstLoadValue) != "True") return false;
    registry.SetStartupEntry(StartupCommandText(programFolder), "Add");
    if (pinDown) pinDown();
    StoreWinOnTop(store, true);
    registry.WriteRegString(kWindowSettingsRegistryPath, kFirstLoadValue, "False");
    return true;
}
