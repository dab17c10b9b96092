/*
 * Runs the first-run tasks once, when the registry's "FirstLoad" value reads "True", then sets it
 * to "False" so that later starts skip them.
 */
#include "editor/first_run.h"

#include "editor/window_placement.h"
#include "shell/shell_entries.h"

bool RunFirstRunTasks(FirstRunRegistry& registry, SettingsStore& store, std::string_view programFolder,
                      const std::function<void()>& pinDown) {
    // Letter case matters: only the exact text asks for the tasks.
    if (registry.ReadRegString(kWindowSettingsRegistryPath, kFirstLoadValue) != "True") return false;
    registry.SetStartupEntry(shell::StartupCommand(programFolder), "Add");
    // An empty pinDown is skipped.
    if (pinDown) pinDown();
    StoreWinOnTop(store, true);
    registry.WriteRegString(kWindowSettingsRegistryPath, kFirstLoadValue, "False");
    return true;
}
