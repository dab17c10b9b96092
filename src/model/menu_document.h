#pragma once
// The open menu document: the New, Open, Save and Save As commands, the question before unsaved
// changes are dropped, the window caption that names the document, and the rules at start and exit.
// The entries live in gMenuItems; the views and the window are reached through DocumentViews.

#include <string>
#include <string_view>
#include <vector>

#include "editor/document_state.h"
#include "model/code_page.h"
#include "model/file_system.h"
#include "model/prompts.h"
#include "model/settings_store.h"

// What the document needs of the editor: its views and its window.
class DocumentViews {
public:
    virtual ~DocumentViews() = default;
    virtual void RebuildViews() = 0;  // ResetImageList, BuildLauncherMenu, BuildTree, in this order
    virtual void CollapseTree() = 0;
    // The tree's node keys in node order (creation order), the root excluded.
    [[nodiscard]] virtual std::vector<std::string> NodeKeysInOrder() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual void ShowBusyPointer(bool busy) = 0;  // the hourglass while a file is read
};

inline constexpr std::string_view kMenuFileFilter = "Menu Files (*.tkm)|*.tkm|All Files (*.*)|*.*";
inline constexpr std::string_view kSaveChangesQuestion = "Menu is changed. Do you want to save the changes?";
inline constexpr std::string_view kDocumentOverwriteQuestion = "File already exists. Do you want to overwrite?";
inline constexpr std::string_view kUntitledFileName = "Untitled.tkm";
// Where the file that was current at exit is remembered. The application name is the program
// title; the settings store takes it to be the same application as "Tovrinkits".
inline constexpr std::string_view kLastOpenApplication = "TovrinKits";
inline constexpr std::string_view kLastOpenSection = "Files";
inline constexpr std::string_view kLastOpenKey = "LastOpen";
// What a file that did not load is kept as, beside itself, before it is first saved over.
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

class MenuDocument {
public:
    static constexpr std::string_view kDefaultProgramTitle = "Tovrin Kits 1.0";

    MenuDocument(FileSystem& fs, const CodePage& codePage, Prompts& prompts, SettingsStore& settings,
                 DocumentViews& views, DocumentState& state);
    MenuDocument(const MenuDocument&) = delete;
    MenuDocument& operator=(const MenuDocument&) = delete;

    void SetProgramTitle(std::string title);  // `ProgramTitle`: caption prefix and the questions' title
    [[nodiscard]] const std::string& ProgramTitle() const { return programTitle_; }

    void NewMenuDocument();
    void OpenMenuFile(const std::string& path);  // empty: ask with the Open dialog
    void SaveMenuFile(const std::string& path, bool saveAs);
    void AskSaveChanges(bool force);
    // Start-up with no file to load: CurrentFile empty, a new empty collection, views rebuilt;
    // unsaved changes dropped without a question, IsDirty keeps its value.
    void StartEmpty();
    // The unload step's document rules: an untitled menu becomes "<programFolder>\Untitled.tkm",
    // a changed menu is saved there without a question, and CurrentFile is stored as "LastOpen"
    // (application "TovrinKits", section "Files"). When that save fails and no file is at
    // CurrentFile, "LastOpen" keeps its previous value instead.
    void SaveOnExit(std::string_view programFolder);

    // The caption for the current document: the title alone while untitled.
    [[nodiscard]] std::string Caption() const;

private:
    enum class SaveResult { Saved, NothingToSave, Abandoned, Failed };
    SaveResult Save(const std::string& path, bool saveAs);
    SaveResult AskAndSave(bool force);
    // AskSaveChanges for a command that replaces the document: false when the user wanted the
    // changes saved and the save failed, so the command must not drop them.
    [[nodiscard]] bool SaveChangesBeforeReplacing();

    [[nodiscard]] bool KeepUnreadableOriginal(const std::string& path);
    [[nodiscard]] std::string FreeKeepingName(const std::string& path) const;
    [[nodiscard]] std::string DialogTitle(std::string_view action) const;

    FileSystem& fs_;
    const CodePage& codePage_;
    Prompts& prompts_;
    SettingsStore& settings_;
    DocumentViews& views_;
    DocumentState& state_;
    std::string programTitle_{kDefaultProgramTitle};
    std::string backupToldFor_;  // the file whose failed backup the user was told of
};
