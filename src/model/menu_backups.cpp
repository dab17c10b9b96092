/*
 * Keeps numbered backups of a menu file in a folder beside it. BackupCount reads and clamps the
 * count from the settings, and BackupPath builds each backup's name. PrepareBackup removes numbers
 * above the count and shifts the run of backups below the first free number up by one, then
 * answers slot 1 or a failure. WriteMenuFile hands that slot to WriteTextFileKeepingPrevious, so
 * the replace itself moves the old file. It tells the user of a backup failure once per path,
 * remembered in `toldFor`.
 */
#include "model/menu_backups.h"

#include <charconv>

#include "model/file_utils.h"

namespace {

// Either slash ends a folder; "C:\M\Work.tkm" gives 5.
std::size_t NameStart(std::string_view path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

bool EndsWithMenuExtension(std::string_view name) {
    constexpr std::string_view kExtension = ".tkm";
    // A name that is only ".tkm" keeps its whole text as the stem; letter case is ignored for
    // ASCII only.
    if (name.size() <= kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kExtension[i]) return false;
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

int BackupCount(const SettingsStore& settings) {
    const std::string text =
        settings.ReadSetting(kBackupApplication, kBackupSection, kBackupCountKey, std::to_string(kDefaultBackupCount));
    int count = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    // Digits beyond any int are a very large count, not a wrong one.
    if (error == std::errc::result_out_of_range && stop == end) return text.front() == '-' ? kDefaultBackupCount : kMostBackups;
    // "abc", "5x", "-1" and empty text all give the default.
    if (error != std::errc() || stop != end || count < 0) return kDefaultBackupCount;
    return count > kMostBackups ? kMostBackups : count;
}

std::string BackupFolder(std::string_view menuPath) {
    return std::string(menuPath) + std::string(kBackupFolderSuffix);
}

std::string BackupPath(std::string_view menuPath, int number) {
    std::string_view stem = menuPath.substr(NameStart(menuPath));
    // "Work.TKM" gives "Work.TKM.backups\Work.3.tkm" for number 3.
    if (EndsWithMenuExtension(stem)) stem.remove_suffix(4);
    return BackupFolder(menuPath) + "\\" + std::string(stem) + "." + std::to_string(number) + ".tkm";
}

BackupSlot PrepareBackup(FileSystem& fs, std::string_view menuPath, int count) {
    const std::string folder = BackupFolder(menuPath);
    // An empty slot path makes the write replace the file without keeping the previous one.
    if (!fs.MakeFolder(folder)) return {{}, "The folder " + Quoted(folder) + " cannot be made."};
    // A lowered count leaves backups above it; they go.
    for (int number = kMostBackups; number > count; --number) {
        const std::string old = BackupPath(menuPath, number);
        // A removal that fails is passed over, not reported.
        if (fs.IsFile(old)) (void)fs.RemoveFile(old);
    }
    // Only the numbers below the first free one move up, and the oldest goes only when none is
    // free: room made by a save whose write then failed is used again by the next save, so saves
    // that fail one after another cost no backup.
    const auto taken = [&](int number) {
        const std::string name = BackupPath(menuPath, number);
        return fs.IsFile(name) || fs.IsFolder(name);
    };
    // With count 5, 1 and 2 taken and 3 free, free is 3, so 2 moves to 3 and 1 to 2. With all five
    // taken, 5 is removed, free becomes 5, and 4 to 1 each move up one.
    int free = 1;
    while (free <= count && taken(free)) ++free;
    if (free > count) {
        const std::string oldest = BackupPath(menuPath, count);
        if (!fs.RemoveFile(oldest)) return {{}, "The oldest backup " + Quoted(oldest) + " cannot be removed."};
        free = count;
    }
    // Going downward means each rename's target is already free.
    for (int number = free - 1; number >= 1; --number) {
        const std::string from = BackupPath(menuPath, number);
        if (!fs.RenameFile(from, BackupPath(menuPath, number + 1)))
            return {{}, "The backup " + Quoted(from) + " cannot be renamed to make room."};
    }
    std::string newest = BackupPath(menuPath, 1);
    // A file or folder still at number 1 means the previous version cannot go there.
    if (taken(1)) return {{}, "The name " + Quoted(newest) + " is taken."};
    return {std::move(newest), {}};
}

bool WriteMenuFile(FileSystem& fs, const CodePage& cp, Prompts& prompts, std::string_view text, std::string_view path,
                   int count, std::string_view title, std::string& toldFor) {
    // With no backups wanted, or no file yet, this is a plain overwrite, and `toldFor` is left
    // unchanged.
    if (count <= 0 || !FileExists(fs, path)) return WriteTextFile(fs, cp, prompts, text, path, true);
    const BackupSlot slot = PrepareBackup(fs, path, count);
    const WriteOutcome written = WriteTextFileKeepingPrevious(fs, cp, prompts, text, path, slot.path);
    if (!written.written) return false;
    if (written.previousKept) {
        // A backup that worked lets a later failure for any file be told again.
        toldFor.clear();
        return true;
    }
    if (toldFor == path) return true;
    toldFor = std::string(path);
    // An empty failure means the slot was ready but the replace did not move the previous file.
    const std::string why = slot.failure.empty() ? "The file system did not keep it." : slot.failure;
    prompts.Inform("The menu was saved, but its previous version could not be kept as a backup in " +
                       Quoted(BackupFolder(path)) + ". " + why,
                   title);
    return true;
}
