#pragma once
// Numbered backups of a menu file. Before a save replaces the file, its previous version is kept
// in a folder beside it named after the file ("Work.tkm.backups"), as "Work.1.tkm" (the newest)
// up to "Work.<count>.tkm" (the oldest): ordinary menu files that the Open command opens. The
// previous file is moved there by the replace itself, so a save still writes the menu once.

#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/file_system.h"
#include "model/prompts.h"
#include "model/settings_store.h"

// How many versions are kept: application "Tovrinkits", section "Settings", key "BackupCount",
// a decimal number; 0 keeps none.
inline constexpr std::string_view kBackupApplication = "Tovrinkits";
inline constexpr std::string_view kBackupSection = "Settings";
inline constexpr std::string_view kBackupCountKey = "BackupCount";
inline constexpr int kDefaultBackupCount = 5;
inline constexpr int kMostBackups = 99;
inline constexpr std::string_view kBackupFolderSuffix = ".backups";

// The stored count; the default for a value that is not a number, at most kMostBackups.
[[nodiscard]] int BackupCount(const SettingsStore& settings);

// "<folder>\<name>.backups" for "<folder>\<name>".
[[nodiscard]] std::string BackupFolder(std::string_view menuPath);
// "<folder>\<name>.backups\<stem>.<number>.tkm", the stem being the name without ".tkm".
[[nodiscard]] std::string BackupPath(std::string_view menuPath, int number);

struct BackupSlot {
    std::string path;     // where the previous version goes; empty when it cannot be kept
    std::string failure;  // why not
};

// Makes room for the newest backup of the file: numbers above `count` go; the numbers below the
// first free one move one up (when none is free, number `count` goes first); number 1 is
// answered free. Only files of the backup folder are touched.
[[nodiscard]] BackupSlot PrepareBackup(FileSystem& fs, std::string_view menuPath, int count);

// Writes a menu file's text as WriteTextFile does (overwriting), first keeping the previous
// version as the newest of `count` backups when the file exists. A backup that cannot be kept
// does not stop the save: the menu is saved and the user told why, once for a file until a backup
// of it works again (`toldFor` remembers the file). Answers whether the text was written.
bool WriteMenuFile(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text, std::string_view path,
                   int count, std::string_view title, std::string& toldFor);
