#include "model/menu_document.h"

#include <algorithm>
#include <utility>

#include "model/file_utils.h"
#include "model/menu_backups.h"
#include "model/menu_file.h"
#include "model/menu_items.h"

namespace {

// Windows compares file names without regard to letter case and takes a forward slash for a
// backslash; ASCII letters are what matter for telling whether a save goes over the file that did
// not load.
bool SamePath(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto plain = [](char c) {
            if (c == '/') return '\\';
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return plain(x) == plain(y);
    });
}

// The hourglass for as long as a file is read, taken down on every way out.
class BusyPointer {
public:
    explicit BusyPointer(DocumentViews& views) : views_(views) { views_.ShowBusyPointer(true); }
    ~BusyPointer() { views_.ShowBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    DocumentViews& views_;
};

// How far a file's text was taken in.
enum class Loaded { Whole, Partly };

// Reads a menu file into gMenuItems. A file that exists but cannot be read, is not a menu file,
// holds elements the reader had to pass over or characters it had to leave out did not load
// whole: saving over it would lose what a person could still recover from it. A missing file and an empty one are whole empty menus.
Loaded ReadMenuFile(const FileSystem& fs, const CodePage& codePage, const std::string& path) {
    std::optional<std::string> text = TryReadTextFile(fs, codePage, path);
    if (!text) return Loaded::Partly;
    if (text->empty()) return Loaded::Whole;
    const MenuTextReport report = gMenuItems ? ParseMenuTextInPlace(*text, *gMenuItems) : MenuTextReport{};
    return report.wellFormed && report.skipped == 0 && report.altered == 0 ? Loaded::Whole : Loaded::Partly;
}

}  // namespace

MenuDocument::MenuDocument(FileSystem& fs, const CodePage& codePage, Prompts& prompts, SettingsStore& settings,
                           DocumentViews& views, DocumentState& state)
    : fs_(fs), codePage_(codePage), prompts_(prompts), settings_(settings), views_(views), state_(state) {}

void MenuDocument::SetProgramTitle(std::string title) {
    programTitle_ = std::move(title);
}

std::string MenuDocument::Caption() const {
    if (state_.CurrentFile.empty()) return programTitle_;
    // The caption needs the name alone: nothing asks the file's volume, which may not answer.
    return programTitle_ + " - " + LastPartOfPath(state_.CurrentFile);
}

std::string MenuDocument::DialogTitle(std::string_view action) const {
    return programTitle_ + " " + std::string(action);
}

// There is no Cancel: whatever the user answers, and also when the save is abandoned in the Save
// dialog, the calling command goes on.
void MenuDocument::AskSaveChanges(bool force) {
    AskAndSave(force);
}

MenuDocument::SaveResult MenuDocument::AskAndSave(bool force) {
    if (!state_.IsDirty) return SaveResult::NothingToSave;
    if (!force && !prompts_.AskYesNo(kSaveChangesQuestion, programTitle_)) return SaveResult::Abandoned;
    // A copy: the save renames the document while it runs.
    const std::string path = state_.CurrentFile;
    return Save(path, false);
}

// The one exception to going on: a save that the user asked for and that failed (its message was
// shown). Dropping the document then would lose the very changes the user wanted kept.
bool MenuDocument::SaveChangesBeforeReplacing() {
    return AskAndSave(false) != SaveResult::Failed;
}

void MenuDocument::NewMenuDocument() {
    if (!SaveChangesBeforeReplacing()) return;
    state_.CurrentFile.clear();
    state_.UnreadableOriginal.clear();
    CreateMenuItems();
    views_.RebuildViews();
    state_.IsDirty = false;
    views_.SetCaption(Caption());
}

void MenuDocument::OpenMenuFile(const std::string& requested) {
    if (!SaveChangesBeforeReplacing()) {
        views_.CollapseTree();
        return;
    }
    std::string path = requested;
    if (path.empty()) {
        const std::string title = DialogTitle("Open menu");
        path = prompts_.PickFileToOpen(FileDialogSpec{kMenuFileFilter, title}).value_or(std::string());
    }
    if (!path.empty()) {
        BusyPointer busy(views_);
        CreateMenuItems();
        const Loaded loaded = ReadMenuFile(fs_, codePage_, path);
        views_.RebuildViews();  // shows every entry, which marks the document changed
        state_.CurrentFile = path;
        state_.IsDirty = false;
        if (loaded == Loaded::Whole) state_.UnreadableOriginal.clear();
        else state_.UnreadableOriginal = path;
        views_.SetCaption(Caption());
    }
    views_.CollapseTree();
}

void MenuDocument::SaveMenuFile(const std::string& path, bool saveAs) {
    Save(path, saveAs);
}

MenuDocument::SaveResult MenuDocument::Save(const std::string& requested, bool saveAs) {
    if (!state_.IsDirty && !saveAs) return SaveResult::NothingToSave;
    std::string path = requested;
    if (path.empty()) {
        const std::string title = DialogTitle("Save menu as");
        auto chosen = prompts_.PickFileToSave(FileDialogSpec{kMenuFileFilter, title});
        if (!chosen || chosen->empty()) return SaveResult::Abandoned;
        if (FileExists(fs_, *chosen) && !prompts_.AskYesNo(kDocumentOverwriteQuestion, programTitle_))
            return SaveResult::Abandoned;
        path = std::move(*chosen);
    }

    // The file holds the tree's entries in the tree's order; each entry's data comes from the
    // collection, and a node whose key names no entry is passed over.
    std::vector<MenuItemPtr> entries;
    if (gMenuItems) {
        for (const std::string& key : views_.NodeKeysInOrder()) {
            if (MenuItemPtr entry = gMenuItems->MenuItem(key)) entries.push_back(std::move(entry));
        }
    }

    if (!state_.UnreadableOriginal.empty() && SamePath(state_.UnreadableOriginal, path)) {
        if (!KeepUnreadableOriginal(path)) return SaveResult::Failed;  // told; the menu stays changed
        state_.UnreadableOriginal.clear();
    }

    // A write that failed has shown its message and left the previous file whole; the document
    // keeps its name and stays changed, so the change is still saved at exit or by the next save.
    // The previous version is kept as a numbered backup on the way.
    if (!WriteMenuFile(fs_, codePage_, prompts_, FormatMenuText(entries, codePage_), path, BackupCount(settings_),
                       programTitle_, backupToldFor_))
        return SaveResult::Failed;
    state_.IsDirty = false;
    state_.CurrentFile = path;
    views_.SetCaption(Caption());
    return SaveResult::Saved;
}

// Copies the file that did not load to the first free name beside it ("Work.tkm.unreadable",
// then "-2", "-3", ...), never over an earlier copy. False, after telling the user, when the copy
// cannot be made: the file must then not be saved over.
bool MenuDocument::KeepUnreadableOriginal(const std::string& path) {
    if (!fs_.IsFile(path)) return true;  // gone meanwhile: nothing left to lose
    std::string keptAs = FreeKeepingName(path);
    std::optional<std::string> failure;
    if (keptAs.empty()) {
        keptAs = path + std::string(kUnreadableSuffix);
        failure = "Every name for a copy beside it is taken.";
    } else if (const std::optional<std::string> bytes = fs_.ReadBytes(path); !bytes) {
        failure = "The file cannot be read.";
    } else {
        failure = fs_.ReplaceWhole(keptAs, *bytes);
    }
    if (!failure) return true;
    prompts_.Inform("The file " + path + " did not load completely when it was opened. Before it is saved over, " +
                        "it is kept as " + keptAs + ", and that failed:\r\n" + *failure +
                        "\r\n\r\nThe menu was not saved. Use Save As to save it under another name.",
                    programTitle_);
    return false;
}

std::string MenuDocument::FreeKeepingName(const std::string& path) const {
    constexpr int kMostCopies = 9999;
    const std::string base = path + std::string(kUnreadableSuffix);
    for (int number = 1; number <= kMostCopies; ++number) {
        std::string name = number == 1 ? base : base + "-" + std::to_string(number);
        if (!fs_.IsFile(name) && !fs_.IsFolder(name)) return name;
    }
    return {};
}

void MenuDocument::StartEmpty() {
    const bool dirty = state_.IsDirty;
    state_.CurrentFile.clear();
    state_.UnreadableOriginal.clear();
    CreateMenuItems();
    views_.RebuildViews();
    state_.IsDirty = dirty;
    views_.SetCaption(Caption());
}

void MenuDocument::SaveOnExit(std::string_view programFolder) {
    if (state_.CurrentFile.empty()) {
        std::string path(programFolder);
        if (path.empty() || path.back() != '\\') path += '\\';
        state_.CurrentFile = path + std::string(kUntitledFileName);
    }
    AskSaveChanges(true);
    // Still changed means the save failed (its message was shown). A file at CurrentFile is then
    // the previous state of this very menu, whole, and is what the next start should open. With
    // no file there (an untitled menu in a folder that cannot be written, say), pointing "LastOpen"
    // at it would open an empty menu next time and forget the last menu that does exist.
    if (state_.IsDirty && !FileExists(fs_, state_.CurrentFile)) return;
    settings_.WriteSetting(kLastOpenApplication, kLastOpenSection, kLastOpenKey, state_.CurrentFile);
}
