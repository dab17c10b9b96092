/*
 * Tests for the menu document's commands (new, open, save, save as, start and exit), each run
 * against fakes that record what happens. The Document fixture wires a recording file system,
 * scripted prompts, a settings store, the tree model, the menu views and an adapter into one
 * MenuDocument. The document and the views share one DocumentState (CurrentFile, IsDirty,
 * UnreadableOriginal), and entries live in the global gMenuItems collection. Each test sets files
 * and prompt answers, runs a command, then checks the shared event list, the written bytes, the
 * state and the caption. A table-driven suite covers every command from four starting states, and
 * later tests cover failed writes, keeping files that did not load, and a large round trip.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/document_views_adapter.h"
#include "editor/menu_views.h"
#include "model/menu_document.h"
#include "model/menu_file.h"
#include "unit/fakes.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Program title given to the document; every expected caption and prompt title below is built from
// it.
const std::string kTitle = "Tovrin Kits 1.0";
const std::string kWork = "C:\\Menus\\Work.tkm";
const std::string kOther = "C:\\Menus\\Other.tkm";
const std::string kSaved = "C:\\Menus\\Saved.tkm";  // no file there at the start
const std::string kProgramFolder = "C:\\Program Files\\TovrinKits";
// The file name SaveOnExit gives an untitled menu in the program folder, as the exit tests expect.
const std::string kUntitled = "C:\\Program Files\\TovrinKits\\Untitled.tkm";

// Two entries: M1 under the root M0, and M2 under M1, so opening this file gives a tree of three
// nodes counting the root.
const std::string kWorkText =
    R"(<menus><Menu id="1" key="M1" parent="M0" image="" FilePath="C:\Work" FileType="1">Work</Menu>)"
    R"(<Menu id="2" key="M2" parent="M1" image="" FilePath="C:\Work\plan.txt" FileType="0">Plan</Menu></menus>)";
// One entry, M7, under the root, so opening this file gives a tree of two nodes.
const std::string kOtherText =
    R"(<menus><Menu id="7" key="M7" parent="M0" image="" FilePath="http://example.org/" FileType="2">Site</Menu></menus>)";

// The file system, with every read and write noted in the test's event list.
class RecordingFileSystem : public FakeFileSystem {
public:
    // Keeps a reference to the fixture's event list, which must outlive this object; in the
    // fixture it is declared first and so built first.
    explicit RecordingFileSystem(std::vector<std::string>& events) : events_(events) {}
    std::vector<std::string> writes;  // every path a write was tried at, in turn

    // Logs before delegating, so a read that finds nothing still shows in the event order.
    std::optional<std::string> ReadBytes(std::string_view path) const override {
        events_.push_back("read " + std::string(path));
        return FakeFileSystem::ReadBytes(path);
    }
    // Logs before delegating, so a write the fake fails through failWrites still counts as tried;
    // AKeepingThatFailsBlocksTheSave relies on a failed copy appearing in writes.
    std::optional<std::string> ReplaceWhole(std::string_view path, std::string_view bytes) override {
        events_.push_back("write " + std::string(path));
        writes.emplace_back(path);
        return FakeFileSystem::ReplaceWhole(path, bytes);
    }

private:
    std::vector<std::string>& events_;
};

// The real views, with the document's calls on them noted in the event list.
class RecordingViews final : public DocumentViews {
public:
    // Wraps the adapter so rebuilds and collapses reach the real views and also land in the shared
    // event list.
    RecordingViews(DocumentViews& inner, std::vector<std::string>& events) : inner_(inner), events_(events) {}
    // Only rebuild and collapse are logged here; the caption and the busy pointer are logged by
    // the adapter's callbacks in the fixture, so each appears once.
    void RebuildViews() override {
        events_.push_back("rebuild");
        inner_.RebuildViews();
    }
    void CollapseTree() override {
        events_.push_back("collapse");
        inner_.CollapseTree();
    }
    std::vector<std::string> NodeKeysInOrder() const override { return inner_.NodeKeysInOrder(); }
    void SetCaption(std::string_view caption) override { inner_.SetCaption(caption); }
    void ShowBusyPointer(bool busy) override { inner_.ShowBusyPointer(busy); }

private:
    DocumentViews& inner_;
    std::vector<std::string>& events_;
};

// Members are built in declaration order, and the order matters: events comes before the file
// system and the callbacks that append to it, the views come before the adapter that wraps them,
// and the document comes last because it holds references to all of them.
struct Document : ::testing::Test {
    std::vector<std::string> events;
    RecordingFileSystem fs{events};
    Windows1252 cp;
    FakePrompts prompts;
    FakeSettingsStore settings;
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    // One state object shared by the views and the document, so a change shown in the views and a
    // flag set by the document are the same flag.
    DocumentState state;
    MenuViews menuViews{tree, images, state};
    // Starts as a marker, so a test can tell that the caption callback never ran.
    std::string caption = "(never set)";
    // The two callbacks log "caption ..." and "busy"/"idle", which lets the opening test check
    // that the caption is set while the busy pointer is still shown.
    MenuViewsDocument adapter{menuViews,
                              [this](std::string_view text) {
                                  caption = text;
                                  events.push_back("caption " + caption);
                              },
                              [this](bool busy) { events.push_back(busy ? "busy" : "idle"); }};
    RecordingViews views{adapter, events};
    MenuDocument document{fs, cp, prompts, settings, views, state};

    // Each test starts from an empty untitled menu, with the setup's own events cleared.
    void SetUp() override {
        // The folders the fake knows as existing; the tests write into the menus folder and the
        // program folder.
        fs.folders = {"C:", "C:\\Menus", kProgramFolder};
        fs.files = {{kWork, kWorkText}, {kOther, kOtherText}};
        // The title is set before StartEmpty so the first caption already carries it.
        document.SetProgramTitle(kTitle);
        document.StartEmpty();
        Forget();
    }

    // What happened so far no longer counts.
    void Forget() {
        // Clears everything the checks compare against: events, tried writes and shown prompts.
        events.clear();
        fs.writes.clear();
        prompts.shown.clear();
    }

    // An entry added the way the item dialog adds one: stored, then shown (which marks the change).
    MenuItemPtr Add(int id, const std::string& parent, const std::string& text) {
        // For example, Add(5, "M1", "Added") makes entry M5 under M1 with FilePath
        // C:\Targets\Added; the tests use each id once per collection.
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = text;
        entry->FilePath = "C:\\Targets\\" + text;
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        // Showing the entry in the views is what marks the document changed, as the fixture's
        // comment says; storing it alone does not.
        menuViews.AddMenu(entry);
        return entry;
    }

    // Dropping a dragged node on another: the branch is rebuilt under the new parent, its entries
    // are stored again (and so move to the end of the collection), the old nodes go, and the
    // launcher menu is rebuilt.
    void Drag(const std::string& key, const std::string& newParent) {
        // The old node's position is taken before the move because the move appends new nodes; the
        // old node is then removed by that position.
        const int position = tree.Position(tree.Find(key));
        MoveEntryBranch(key, newParent);
        ASSERT_TRUE(tree.RemoveAt(position));
        // The launcher menu is rebuilt and the document marked changed, as a real drop does.
        menuViews.RefreshMenu(true);
        state.IsDirty = true;
    }
    void MoveEntryBranch(std::string key, std::string newParent) {  // copies: the tree grows meanwhile
        // Dropping a node on itself does nothing.
        if (key == newParent) return;
        const NodeId old = tree.Find(key);
        // The old node's key is cleared first, so that from here on Find(key) resolves to the copy
        // added below; the children's recursive calls pass key as their new parent and rely on
        // that.
        ASSERT_TRUE(tree.SetKey(old, ""));
        // Text and image are copied out before Add, since the tree grows and references into it
        // may not survive.
        const std::string text = tree.Node(old).text, image = tree.Node(old).image;
        const NodeId added = tree.Add(tree.Find(newParent), key, text, image);
        tree.SetExpanded(added, true);
        MenuItemPtr entry = gMenuItems->MenuItem(key);
        entry->Parant_Menu = newParent;
        // Storing the entry again moves it to the end of the collection. In the drag test, moving
        // M1 under M4 leaves the collection as M2, M4, M6, then M1, M3, M5 in the order the branch
        // is walked.
        gMenuItems->UpdateMenu(entry);
        // Walks the old node's children, which are still in place, and rebuilds each one under the
        // new copy of this node.
        for (NodeId child : tree.Children(old)) MoveEntryBranch(tree.Node(child).key, key);
        tree.Select(added);
    }

    // The keys of a written menu file, in file order.
    std::vector<std::string> KeysIn(const std::string& path) {
        // Parses the written bytes with the same code page and parser as the document. A
        // well-formed file with no skipped elements is required, so a broken write fails here
        // instead of looking like a short list. at() fails the test if the path was never written.
        clsMenuItems read;
        const MenuTextReport report = ParseMenuText(cp.Decode(fs.files.at(path)), read);
        EXPECT_TRUE(report.wellFormed);
        EXPECT_EQ(report.skipped, 0);
        return read.Ids();
    }
    // The kinds of the shown prompts, in order: "question", "save", "open" or "message".
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const auto& shown : prompts.shown) kinds.push_back(shown.kind);
        return kinds;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompts.shown)
            if (shown.kind == "message") texts.push_back(shown.text);
        return texts;
    }
    // "(none)" as the default tells a missing setting apart from any real path.
    std::string LastOpen() const { return settings.ReadSetting("Tovrinkits", "Files", "LastOpen", "(none)"); }
    // Keys of the expanded nodes in creation order; after a collapse only the root M0 is expected.
    std::vector<std::string> ExpandedKeys() const {
        std::vector<std::string> keys;
        for (NodeId node : tree.InCreationOrder())
            if (tree.Node(node).expanded) keys.push_back(tree.Node(node).key);
        return keys;
    }
};

// --- the state table: every command from every state ------------------------------------------

enum class Start { UntitledClean, UntitledChanged, NamedClean, NamedChanged };

// One row of the command table: a starting state, a command, the scripted answers, and the
// expected prompts, writes and resulting state.
struct Case {
    const char* name;
    Start start;
    const char* command;  // "new", "open", "save", "saveas"
    bool yes;             // the answer to every question
    // The Save dialog's answer; nullopt cancels the dialog.
    std::optional<std::string> saveAnswer;
    // The Open dialog's answer; nullopt cancels the dialog.
    std::optional<std::string> openAnswer;
    std::vector<std::string> shown;    // the questions and dialogs, in turn
    std::vector<std::string> written;  // the files written, in turn
    // Empty for an untitled menu.
    std::string file;                  // CurrentFile afterwards
    bool dirty;
    std::string caption;
};

// Lets gtest print a failing row by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// An untitled menu shows the bare title; a named one adds " - " and the file name without its
// folder.
const std::string kUntitledCaption = kTitle;
const std::string kWorkCaption = kTitle + " - Work.tkm";
const std::string kOtherCaption = kTitle + " - Other.tkm";
const std::string kSavedCaption = kTitle + " - Saved.tkm";
// A dialog answer that cancels the dialog.
const std::nullopt_t kCancel = std::nullopt;
using Q = std::vector<std::string>;

// Note the row OpenCancelledUntitledChangedSaved. The save made before the Open dialog names the
// menu kSaved, so cancelling the dialog leaves it named and unchanged. Named rows that answer yes
// write their own file without a Save dialog.
const Case kCases[] = {
    // New: the question only for a changed menu; the new menu is untitled and unchanged.
    {"NewFromUntitledClean", Start::UntitledClean, "new", true, kCancel, kCancel, {}, {}, "", false, kUntitledCaption},
    {"NewFromUntitledChangedSaved", Start::UntitledChanged, "new", true, kSaved, kCancel, Q{"question", "save"}, {kSaved}, "", false, kUntitledCaption},
    {"NewFromUntitledChangedNo", Start::UntitledChanged, "new", false, kCancel, kCancel, Q{"question"}, {}, "", false, kUntitledCaption},
    {"NewFromUntitledChangedSaveCancelled", Start::UntitledChanged, "new", true, kCancel, kCancel, Q{"question", "save"}, {}, "", false, kUntitledCaption},
    {"NewFromNamedClean", Start::NamedClean, "new", true, kCancel, kCancel, {}, {}, "", false, kUntitledCaption},
    {"NewFromNamedChangedSaved", Start::NamedChanged, "new", true, kCancel, kCancel, Q{"question"}, {kWork}, "", false, kUntitledCaption},
    {"NewFromNamedChangedNo", Start::NamedChanged, "new", false, kCancel, kCancel, Q{"question"}, {}, "", false, kUntitledCaption},
    // Open: the question, then the Open dialog; the opened file is named and unchanged.
    {"OpenFromUntitledClean", Start::UntitledClean, "open", true, kCancel, kOther, Q{"open"}, {}, kOther, false, kOtherCaption},
    {"OpenFromUntitledChangedSaved", Start::UntitledChanged, "open", true, kSaved, kOther, Q{"question", "save", "open"}, {kSaved}, kOther, false, kOtherCaption},
    {"OpenFromUntitledChangedNo", Start::UntitledChanged, "open", false, kCancel, kOther, Q{"question", "open"}, {}, kOther, false, kOtherCaption},
    {"OpenFromNamedClean", Start::NamedClean, "open", true, kCancel, kOther, Q{"open"}, {}, kOther, false, kOtherCaption},
    {"OpenFromNamedChangedSaved", Start::NamedChanged, "open", true, kCancel, kOther, Q{"question", "open"}, {kWork}, kOther, false, kOtherCaption},
    {"OpenFromNamedChangedNo", Start::NamedChanged, "open", false, kCancel, kOther, Q{"question", "open"}, {}, kOther, false, kOtherCaption},
    // A cancelled Open dialog leaves the document as it is (or as the question's save left it).
    {"OpenCancelledUntitledClean", Start::UntitledClean, "open", true, kCancel, kCancel, Q{"open"}, {}, "", false, kUntitledCaption},
    {"OpenCancelledUntitledChangedNo", Start::UntitledChanged, "open", false, kCancel, kCancel, Q{"question", "open"}, {}, "", true, kUntitledCaption},
    {"OpenCancelledUntitledChangedSaved", Start::UntitledChanged, "open", true, kSaved, kCancel, Q{"question", "save", "open"}, {kSaved}, kSaved, false, kSavedCaption},
    {"OpenCancelledNamedClean", Start::NamedClean, "open", true, kCancel, kCancel, Q{"open"}, {}, kWork, false, kWorkCaption},
    {"OpenCancelledNamedChangedSaved", Start::NamedChanged, "open", true, kCancel, kCancel, Q{"question", "open"}, {kWork}, kWork, false, kWorkCaption},
    {"OpenCancelledNamedChangedNo", Start::NamedChanged, "open", false, kCancel, kCancel, Q{"question", "open"}, {}, kWork, true, kWorkCaption},
    // Save: nothing when unchanged, even untitled; the Save dialog for a changed untitled menu.
    {"SaveUntitledClean", Start::UntitledClean, "save", true, kSaved, kCancel, {}, {}, "", false, kUntitledCaption},
    {"SaveUntitledChanged", Start::UntitledChanged, "save", true, kSaved, kCancel, Q{"save"}, {kSaved}, kSaved, false, kSavedCaption},
    {"SaveUntitledChangedCancelled", Start::UntitledChanged, "save", true, kCancel, kCancel, Q{"save"}, {}, "", true, kUntitledCaption},
    {"SaveNamedClean", Start::NamedClean, "save", true, kSaved, kCancel, {}, {}, kWork, false, kWorkCaption},
    {"SaveNamedChanged", Start::NamedChanged, "save", true, kSaved, kCancel, {}, {kWork}, kWork, false, kWorkCaption},
    // Save As: always the dialog and a write, changed or not.
    {"SaveAsUntitledClean", Start::UntitledClean, "saveas", true, kSaved, kCancel, Q{"save"}, {kSaved}, kSaved, false, kSavedCaption},
    {"SaveAsUntitledChanged", Start::UntitledChanged, "saveas", true, kSaved, kCancel, Q{"save"}, {kSaved}, kSaved, false, kSavedCaption},
    {"SaveAsNamedClean", Start::NamedClean, "saveas", true, kSaved, kCancel, Q{"save"}, {kSaved}, kSaved, false, kSavedCaption},
    {"SaveAsNamedChanged", Start::NamedChanged, "saveas", true, kSaved, kCancel, Q{"save"}, {kSaved}, kSaved, false, kSavedCaption},
    {"SaveAsNamedChangedCancelled", Start::NamedChanged, "saveas", true, kCancel, kCancel, Q{"save"}, {}, kWork, true, kWorkCaption},
    {"SaveAsNamedCleanCancelled", Start::NamedClean, "saveas", true, kCancel, kCancel, Q{"save"}, {}, kWork, false, kWorkCaption},
};

// Puts the document into a starting state and then runs one command.
struct StateTable : Document, ::testing::WithParamInterface<Case> {
    // UntitledChanged adds M1 to an empty menu. NamedClean opens kWork (M1, M2). NamedChanged also
    // adds M5 under M1. Forget then drops these steps' effects, so only the command's effects are
    // checked.
    void Enter(Start start) {
        switch (start) {
            case Start::UntitledClean: break;
            case Start::UntitledChanged: Add(1, "M0", "Added"); break;
            case Start::NamedClean: document.OpenMenuFile(kWork); break;
            case Start::NamedChanged:
                document.OpenMenuFile(kWork);
                Add(5, "M1", "Added");
                break;
        }
        Forget();
    }
    // "save" passes the current file without forcing the dialog, which is "" for an untitled menu;
    // "saveas" passes no name and forces the dialog.
    void Run(const std::string& command) {
        if (command == "new") document.NewMenuDocument();
        else if (command == "open") document.OpenMenuFile("");
        else if (command == "save") document.SaveMenuFile(state.CurrentFile, false);
        else if (command == "saveas") document.SaveMenuFile("", true);
        else FAIL() << command;
    }
};

}  // namespace

TEST_P(StateTable, CommandFromState) {
    // The flow: enter the starting state, script the answers, run the command, compare.
    const Case& c = GetParam();
    Enter(c.start);
    // Captured only to be printed if the caption check fails.
    const std::string captionBefore = caption;
    prompts.answer = c.yes;
    // One queued answer per dialog; a second dialog of the same kind would find none.
    prompts.saveAnswers = {c.saveAnswer};
    prompts.openAnswers = {c.openAnswer};

    Run(c.command);

    EXPECT_EQ(Kinds(), c.shown);
    EXPECT_EQ(fs.writes, c.written);
    EXPECT_EQ(state.CurrentFile, c.file);
    EXPECT_EQ(state.IsDirty, c.dirty);
    EXPECT_EQ(caption, c.caption) << "before: " << captionBefore;
    // Whatever was opened is what the views show, and what was written is what the views held.
    if (c.file == kOther) {
        EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M7"));
        EXPECT_EQ(tree.Count(), 2);
    }
    // Indexed by the Start value, so this list must stay in the enum's order: untitled clean holds
    // nothing, untitled changed holds M1, named clean holds M1 and M2, named changed adds M5.
    // Every file written must hold exactly those keys.
    const std::vector<std::vector<std::string>> held = {{}, {"M1"}, {"M1", "M2"}, {"M1", "M2", "M5"}};
    for (const std::string& path : c.written) EXPECT_EQ(KeysIn(path), held[static_cast<int>(c.start)]) << path;
}

// Each test is named after its row, so row names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Document, StateTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the texts of the questions and dialogs ------------------------------------------------------

TEST_F(Document, QuestionsAndDialogsCarryTheirTextsAndTheProgramTitle) {
    // The title is changed after setup, so the prompts must read it when they are shown.
    document.SetProgramTitle("Kits 2");
    Add(1, "M0", "Added");
    prompts.answer = true;
    // Other exists, so the save is followed by an overwrite question before the Open dialog.
    prompts.saveAnswers = {kOther};  // exists: the overwrite question
    prompts.openAnswers = {kWork};
    document.OpenMenuFile("");

    // The filter handed to both the Save and the Open dialog.
    const std::string filter = "Menu Files (*.tkm)|*.tkm|All Files (*.*)|*.*";
    EXPECT_THAT(prompts.shown,
                ElementsAre(FakePrompts::Shown{"question", "Menu is changed. Do you want to save the changes?", "Kits 2"},
                            FakePrompts::Shown{"save", filter, "Kits 2 Save menu as"},
                            FakePrompts::Shown{"question", "File already exists. Do you want to overwrite?", "Kits 2"},
                            FakePrompts::Shown{"open", filter, "Kits 2 Open menu"}));
    // Saving to Other and then opening Work leaves Work's name in the caption.
    EXPECT_EQ(caption, "Kits 2 - Work.tkm");
}

// Refusing to overwrite ends the save: no write, the old bytes stay, and the menu stays untitled
// and changed.
TEST_F(Document, NoToTheOverwriteQuestionWritesNothingAndChangesNothing) {
    Add(1, "M0", "Added");
    Forget();
    prompts.answer = false;
    prompts.saveAnswers = {kOther};
    document.SaveMenuFile("", true);

    EXPECT_THAT(Kinds(), ElementsAre("save", "question"));
    EXPECT_THAT(fs.writes, IsEmpty());
    EXPECT_EQ(fs.files[kOther], kOtherText);
    EXPECT_EQ(state.CurrentFile, "");
    EXPECT_TRUE(state.IsDirty);
    // Forget ran after the Add, so an empty list also shows there was no busy pointer and no
    // rebuild.
    EXPECT_THAT(events, IsEmpty());  // no caption either
}

TEST_F(Document, YesToTheOverwriteQuestionReplacesTheFile) {
    Add(1, "M0", "Added");
    prompts.answer = true;
    prompts.saveAnswers = {kOther};
    document.SaveMenuFile("", true);

    EXPECT_THAT(KeysIn(kOther), ElementsAre("M1"));
    EXPECT_EQ(state.CurrentFile, kOther);
    EXPECT_EQ(caption, kOtherCaption);
}

// A name typed without an extension gets none added, and the caption shows it as typed.
TEST_F(Document, ATypedNameIsUsedUnchanged) {
    Add(1, "M0", "Added");
    prompts.saveAnswers = {"C:\\Menus\\plain"};
    document.SaveMenuFile("", true);

    EXPECT_THAT(fs.writes, ElementsAre("C:\\Menus\\plain"));
    EXPECT_FALSE(fs.files.contains("C:\\Menus\\plain.tkm"));
    EXPECT_EQ(state.CurrentFile, "C:\\Menus\\plain");
    EXPECT_EQ(caption, kTitle + " - plain");
}

// With no entries the whole file is the empty root element.
TEST_F(Document, AMenuWithoutEntriesIsSavedAsTheEmptyElement) {
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile("", true);
    EXPECT_EQ(fs.files.at(kSaved), "<menus/>");
}

// --- opening -------------------------------------------------------------------------------------

TEST_F(Document, OpeningReadsWhileBusyRebuildsNamesAndCollapsesLast) {
    // The order checked below: the busy pointer, the read, the rebuild, the caption, back to idle,
    // and the collapse last of all.
    document.OpenMenuFile(kWork);

    EXPECT_THAT(events, ElementsAre("busy", "read " + kWork, "rebuild", "caption " + kWorkCaption, "idle", "collapse"));
    // Every entry was shown (which marks a change), and still the opened menu is unchanged.
    EXPECT_FALSE(state.IsDirty);
    // Opening a file leaves the document named after it.
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M2"));
    // Root plus the two entries of Work.
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_THAT(ExpandedKeys(), ElementsAre("M0"));  // only the root stays open
    // Nothing changed since: "save" writes nothing.
    document.SaveMenuFile(state.CurrentFile, false);
    EXPECT_THAT(fs.writes, IsEmpty());
}

// The added entry makes the menu changed, so Open first asks whether to save; the answer is No.
TEST_F(Document, OpeningReplacesTheCollectionInsteadOfAddingToIt) {
    Add(1, "M0", "Added");
    const auto before = gMenuItems;
    prompts.answer = false;
    document.OpenMenuFile(kOther);
    // A new collection object, not the old one refilled.
    EXPECT_NE(gMenuItems, before);
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M7"));
}

// The menu is changed, and answering No skips the save; no Open answer is queued, so the dialog is
// cancelled.
TEST_F(Document, ACancelledOpenDialogOnlyCollapsesTheTree) {
    Add(1, "M0", "Added");
    Add(2, "M1", "Child");
    Forget();
    prompts.answer = false;
    document.OpenMenuFile("");

    // The collapse is the only effect: no read, no rebuild and no caption.
    EXPECT_THAT(events, ElementsAre("collapse"));
    EXPECT_THAT(ExpandedKeys(), ElementsAre("M0"));
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M2"));
}

TEST_F(Document, AMissingFileOpensAsAnEmptyMenuUnderItsName) {
    // A path the fake does not hold; it opens empty under that name, silently.
    document.OpenMenuFile("C:\\Menus\\Gone.tkm");
    EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
    EXPECT_EQ(state.CurrentFile, "C:\\Menus\\Gone.tkm");
    EXPECT_EQ(caption, kTitle + " - Gone.tkm");
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// --- start and exit --------------------------------------------------------------------------------

TEST_F(Document, StartingEmptyDropsTheDocumentWithoutAQuestionAndKeepsTheChangedFlag) {
    document.OpenMenuFile(kWork);
    Add(5, "M0", "Added");
    Forget();
    document.StartEmpty();

    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(fs.writes, IsEmpty());
    EXPECT_EQ(state.CurrentFile, "");
    EXPECT_TRUE(state.IsDirty);
    EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
    // Only the root node remains.
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(caption, kTitle);
    EXPECT_THAT(events, Contains("rebuild"));

    // The second half shows that an unchanged flag stays unchanged.
    state.IsDirty = false;
    document.StartEmpty();
    EXPECT_FALSE(state.IsDirty);
}

TEST_F(Document, ExitWritesAChangedUntitledMenuAsUntitledInTheProgramFolderWithoutAQuestion) {
    // The caption and the path hold characters outside ASCII, so the expected bytes below show how
    // the document's code page writes them.
    auto entry = Add(1, "M0", "Café €");
    entry->FilePath = "C:\\Café";
    // The changed untitled menu is written to Untitled.tkm in the folder given, without a
    // question, and that name becomes the current file and LastOpen.
    document.SaveOnExit(kProgramFolder);

    EXPECT_THAT(prompts.shown, IsEmpty());
    // The unset image and FileType are written as an empty string and 0.
    EXPECT_EQ(fs.files.at(kUntitled),
              "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\Caf\xE9\" FileType=\"0\">"
              "Caf\xE9 \x80</Menu></menus>");
    EXPECT_EQ(LastOpen(), kUntitled);
    EXPECT_EQ(state.CurrentFile, kUntitled);
    EXPECT_FALSE(state.IsDirty);
}

TEST_F(Document, ExitWithAnUnchangedUntitledMenuWritesNothingButRemembersTheName) {
    // Nothing is written for an unchanged menu, yet LastOpen still names the untitled file.
    document.SaveOnExit(kProgramFolder);
    EXPECT_THAT(fs.writes, IsEmpty());
    EXPECT_EQ(LastOpen(), kUntitled);
}

// A named menu is saved to its own file at exit, without a question.
TEST_F(Document, ExitSavesAChangedNamedMenuToItsOwnFile) {
    document.OpenMenuFile(kWork);
    Add(5, "M2", "Added");
    document.SaveOnExit(kProgramFolder);
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1", "M2", "M5"));
    EXPECT_EQ(LastOpen(), kWork);
}

// A folder that cannot be written (the program folder under Program Files, say): the untitled
// menu has no file, and "LastOpen" keeps naming the last menu that exists.
TEST_F(Document, ExitThatCannotWriteAnUntitledMenuKeepsTheLastOpenThatExists) {
    // LastOpen names Other before the exit, so the check can show it was left alone.
    settings.WriteSetting("TovrinKits", "Files", "LastOpen", kOther);
    // The fake fails writes to this path with this text, which the document shows after "Error on
    // writing to file:".
    fs.failWrites[kUntitled] = "Access is denied.";
    Add(1, "M0", "Added");
    document.SaveOnExit(kProgramFolder);

    EXPECT_THAT(Messages(), ElementsAre("Error on writing to file:Access is denied."));
    EXPECT_FALSE(fs.files.contains(kUntitled));
    EXPECT_EQ(LastOpen(), kOther);
    EXPECT_TRUE(state.IsDirty);
}

// The failed write leaves Work's old bytes whole, and LastOpen still names Work.
TEST_F(Document, ExitThatCannotWriteANamedMenuStillRemembersItsWholePreviousFile) {
    document.OpenMenuFile(kWork);
    Add(5, "M0", "Added");
    fs.failWrites[kWork] = "The disk is full.";
    document.SaveOnExit(kProgramFolder);

    EXPECT_THAT(Messages(), ElementsAre("Error on writing to file:The disk is full."));
    EXPECT_EQ(fs.files.at(kWork), kWorkText);
    EXPECT_EQ(LastOpen(), kWork);
}

// --- the order of a saved file -------------------------------------------------------------------

TEST_F(Document, ASavedFileFollowsTheTreeAfterADragMovedABranch) {
    // The tree here: One (M1), Two (M2) and Six (M6) under the root; Four (M4) under Two; Three
    // (M3) under One; Five (M5) under Three.
    Add(1, "M0", "One");
    Add(2, "M0", "Two");
    Add(3, "M1", "Three");
    Add(4, "M2", "Four");
    Add(5, "M3", "Five");
    Add(6, "M0", "Six");
    Drag("M1", "M4");  // One, with Three and Five under it, goes under Four
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile("", true);

    // The entries that stayed, in their old order, then the moved branch, parent first.
    EXPECT_THAT(KeysIn(kSaved), ElementsAre("M2", "M4", "M6", "M1", "M3", "M5"));

    // The file follows the tree, not the collection: storing an entry again moves it to the end of
    // the collection only, and an entry gone from the collection has no place in the file.
    gMenuItems->UpdateMenu(gMenuItems->MenuItem("M2"));
    gMenuItems->RemoveMenu("M6");
    ASSERT_THAT(gMenuItems->Ids(), ElementsAre("M4", "M1", "M3", "M5", "M2"));
    // The only queued Save answer was used at the first save, so this dialog gets none.
    document.SaveMenuFile("", true);  // the dialog is cancelled
    prompts.saveAnswers = {kOther};
    // Other already exists, so the overwrite question must be answered yes.
    prompts.answer = true;
    document.SaveMenuFile("", true);
    // The tree's order again: M2, still first in the tree, comes first, and M6, gone from the
    // collection, is left out.
    EXPECT_THAT(KeysIn(kOther), ElementsAre("M2", "M4", "M1", "M3", "M5"));

    // And it reads back as the same tree.
    document.OpenMenuFile(kSaved);
    // Reading the first file back puts each moved entry under its new parent.
    EXPECT_EQ(tree.Node(tree.Node(tree.Find("M1")).parent).key, "M4");
    EXPECT_EQ(tree.Node(tree.Node(tree.Find("M5")).parent).key, "M3");
}

// The adapter reports the keys of every node but the root, in creation order. A removed node is
// left out, and a node without a key gives "".
TEST(MenuViewsDocument, NodeKeysLeaveOutTheRootAndFollowCreationOrder) {
    TreeModel tree;
    DocumentState state;
    MenuViews views{tree, std::make_shared<ImageList>(), state};
    MenuViewsDocument adapter{views, nullptr, nullptr};
    EXPECT_THAT(adapter.NodeKeysInOrder(), IsEmpty());  // no tree built yet
    // Until the collection exists and the views are built there is no root; after that, the root
    // alone still gives an empty list.
    CreateMenuItems();
    views.BuildViews();
    EXPECT_THAT(adapter.NodeKeysInOrder(), IsEmpty());
    const NodeId a = tree.Add(tree.Find("M0"), "M1", "a", "");
    tree.Add(tree.Find("M0"), "M2", "b", "");
    tree.Add(a, "M3", "c", "");
    tree.Add(a, "", "keyless", "");
    tree.Remove(tree.Find("M2"));
    // M2 was removed, and the keyless node under M1 gives "".
    EXPECT_THAT(adapter.NodeKeysInOrder(), ElementsAre("M1", "M3", ""));
    adapter.SetCaption("no window to tell");  // no callbacks given: nothing happens
    adapter.ShowBusyPointer(true);
}

// --- a write that fails ----------------------------------------------------------------------------

TEST_F(Document, AFailedWriteKeepsTheMenuChangedUnderItsOldNameAndCaption) {
    // Opening Work and adding M5 under the root makes a named, changed menu whose file write then
    // fails.
    document.OpenMenuFile(kWork);
    Add(5, "M0", "Added");
    fs.failWrites[kWork] = "Access is denied.";
    Forget();
    document.SaveMenuFile(state.CurrentFile, false);

    EXPECT_THAT(prompts.shown,
                ElementsAre(FakePrompts::Shown{"message", "Error on writing to file:Access is denied.", "TovrinKits"}));
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_EQ(caption, kWorkCaption);
    // The failed save sets no caption at all.
    EXPECT_THAT(events, Not(Contains(HasSubstr("caption"))));
    EXPECT_EQ(fs.files.at(kWork), kWorkText);

    // Under a new name the same: the document keeps the name of the file it still belongs to.
    fs.failWrites[kSaved] = "Access is denied.";
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile("", true);
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(caption, kWorkCaption);
}

// The Save dialog answers kSaved and the write there fails, so the menu stays untitled and
// changed.
TEST_F(Document, AFailedWriteOfAnUntitledMenuLeavesItUntitled) {
    Add(1, "M0", "Added");
    fs.failWrites[kSaved] = "Access is denied.";
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile(state.CurrentFile, false);
    EXPECT_EQ(state.CurrentFile, "");
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(caption, kTitle);
}

// The user asked for the changes to be saved and they could not be: the command that would drop
// them stops instead (a cancelled Save dialog, by contrast, lets it go on).
TEST_F(Document, NewAndOpenDoNotDropChangesWhoseSaveFailed) {
    // The question is answered yes, so both New and Open try to save first, and that save fails.
    document.OpenMenuFile(kWork);
    Add(5, "M0", "Added");
    fs.failWrites[kWork] = "Access is denied.";
    prompts.answer = true;
    prompts.openAnswers = {kOther};

    // New stops: the name, the flag and the entry M5 stay.
    document.NewMenuDocument();
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_TRUE(state.IsDirty);
    EXPECT_TRUE(gMenuItems->MenuExists("M5"));

    Forget();
    document.OpenMenuFile("");
    // A message for the failed save replaces the Open dialog, and no rebuild follows.
    EXPECT_THAT(Kinds(), ElementsAre("question", "message"));  // no Open dialog
    EXPECT_THAT(events, Not(Contains("rebuild")));
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_TRUE(gMenuItems->MenuExists("M5"));
    EXPECT_EQ(caption, kWorkCaption);
}

// --- a file that did not load ------------------------------------------------------------------

struct UnreadableFile : Document {
    const std::string kBroken = "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\x\" Fi";
    // The name the original is copied to before the first save over it; taken names get -2, -3 and
    // so on.
    const std::string kKept = kWork + ".unreadable";
};

TEST_F(UnreadableFile, OpensAsAnEmptyMenuUnderItsNameWithoutAMessage) {
    // Open reads the broken bytes, finds nothing it can use, and opens empty under the file's name
    // without a message.
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
    EXPECT_EQ(state.CurrentFile, kWork);
    EXPECT_FALSE(state.IsDirty);
    EXPECT_EQ(caption, kWorkCaption);
    EXPECT_THAT(prompts.shown, IsEmpty());
}

// The first save copies the original to kKept and then writes Work; the second save writes Work
// only.
TEST_F(UnreadableFile, TheFirstSaveOverItKeepsTheOriginalBesideItAndTheSecondDoesNot) {
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Stray edit");
    document.SaveMenuFile(state.CurrentFile, false);

    EXPECT_EQ(fs.files.at(kKept), kBroken);
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
    EXPECT_FALSE(state.IsDirty);
    EXPECT_THAT(prompts.shown, IsEmpty());

    Add(2, "M0", "Second edit");
    Forget();
    document.SaveMenuFile(state.CurrentFile, false);
    // Only Work is written; the copy from the first save is not made again.
    EXPECT_THAT(fs.writes, ElementsAre(kWork));
    EXPECT_EQ(fs.files.at(kKept), kBroken);
}

// The exit save keeps the original the same way the Save command does.
TEST_F(UnreadableFile, TheSilentSaveAtExitKeepsItToo) {
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Stray edit");
    document.SaveOnExit(kProgramFolder);
    EXPECT_EQ(fs.files.at(kKept), kBroken);
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
    EXPECT_EQ(LastOpen(), kWork);
}

// The names kKept and -2 are files and -3 is a folder, so the copy goes to -4 and the earlier
// files keep their bytes.
TEST_F(UnreadableFile, EarlierCopiesAreNeverOverwritten) {
    fs.files[kKept] = "first copy";
    fs.files[kKept + "-2"] = "second copy";
    fs.folders.insert(kKept + "-3");
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Stray edit");
    document.SaveMenuFile(state.CurrentFile, false);

    EXPECT_EQ(fs.files.at(kKept), "first copy");
    EXPECT_EQ(fs.files.at(kKept + "-2"), "second copy");
    EXPECT_EQ(fs.files.at(kKept + "-4"), kBroken);
}

// Save As aimed at the same path asks the overwrite question, since Work exists, and still copies
// the original first.
TEST_F(UnreadableFile, ASaveAsOverItKeepsItAsWell) {
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Stray edit");
    prompts.answer = true;
    prompts.saveAnswers = {kWork};
    document.SaveMenuFile("", true);
    EXPECT_THAT(Kinds(), ElementsAre("save", "question"));  // the overwrite question
    EXPECT_EQ(fs.files.at(kKept), kBroken);
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
}

// The Save dialog names the file in its own spelling; the file that did not load may have come
// from a command line or "LastOpen" spelt otherwise. Each spelling below names the same file
// (the fake holds it under both, as Windows finds it under both).
TEST_F(UnreadableFile, ASaveAsOverItUnderAnotherSpellingKeepsItAsWell) {
    // Each pass opens the broken file under another spelling and saves to Work as the dialog
    // spells it. Each pass resets the copy and the prompts.
    for (const std::string opened : {std::string("c:\\menus\\WORK.TKM"), std::string("C:/Menus/Work.tkm")}) {
        SCOPED_TRACE(opened);
        Forget();
        fs.files.erase(kKept);
        fs.files[kWork] = kBroken;
        fs.files[opened] = kBroken;
        document.OpenMenuFile(opened);
        // The spelling is kept as it was given to Open.
        EXPECT_EQ(state.UnreadableOriginal, opened);
        Add(1, "M0", "Stray edit");
        prompts.answer = true;
        prompts.saveAnswers = {kWork};
        document.SaveMenuFile("", true);
        // The copy is named after the dialog's spelling, and it is written before the file.
        EXPECT_THAT(fs.writes, ElementsAre(kKept, kWork));
        EXPECT_THAT(Kinds(), ElementsAre("save", "question"));
        ASSERT_TRUE(fs.files.contains(kKept));
        EXPECT_EQ(fs.files.at(kKept), kBroken);
        EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
    }
}

// The kinds of file that do not load whole; each is kept before it is saved over.
TEST_F(UnreadableFile, EveryFileThatDidNotLoadWholeIsKept) {
    // In the third kind the first element has no id; the other three kinds hold no usable element.
    // Each is kept.
    const std::vector<std::pair<const char*, std::string>> kinds = {
        {"not XML", "this is not a menu"},
        {"XML of another kind", "<html><body/></html>"},
        {"an element without its id",
         R"(<menus><Menu key="M1" parent="M0" image="" FilePath="C:\a" FileType="0">A</Menu>)"
         R"(<Menu id="2" key="M2" parent="M0" image="" FilePath="C:\b" FileType="0">B</Menu></menus>)"},
        {"white space only", "  \r\n"},
    };
    for (const auto& [name, bytes] : kinds) {
        SCOPED_TRACE(name);
        // Each pass starts without a copy; reopening replaces the collection, so id 9 is fresh
        // each time.
        fs.files.erase(kKept);
        fs.files[kWork] = bytes;
        document.OpenMenuFile(kWork);
        Add(9, "M0", "Stray edit");
        document.SaveMenuFile(state.CurrentFile, false);
        EXPECT_EQ(fs.files.at(kKept), bytes);
        EXPECT_FALSE(state.IsDirty);
    }
}

TEST_F(UnreadableFile, AnEmptyOrMissingFileNeedsNoKeeping) {
    // An empty file and a missing one (Saved, below) both lose nothing when saved over, so neither
    // is copied.
    fs.files[kWork] = "";
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Added");
    document.SaveMenuFile(state.CurrentFile, false);
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));

    document.OpenMenuFile(kSaved);
    Add(1, "M0", "Added");
    document.SaveMenuFile(state.CurrentFile, false);

    // No file name anywhere carries the copy's suffix.
    for (const auto& [path, bytes] : fs.files) EXPECT_THAT(path, Not(HasSubstr(".unreadable")));
}

TEST_F(UnreadableFile, AFileThatCannotBeReadIsNeverSavedOver) {
    // The bytes are well formed, but the fake refuses to read them, so the document cannot copy
    // them first.
    fs.files[kWork] = "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\x\" FileType=\"0\"/></menus>";
    fs.unreadable.insert(kWork);
    document.OpenMenuFile(kWork);
    EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
    Add(1, "M0", "Added");
    Forget();
    // The save is refused before any write; the message names the copy that could not be made and
    // the reason.
    document.SaveMenuFile(state.CurrentFile, false);

    EXPECT_THAT(fs.writes, IsEmpty());
    ASSERT_THAT(Messages(), ElementsAre(HasSubstr("The menu was not saved.")));
    EXPECT_THAT(Messages()[0], HasSubstr(kKept));
    EXPECT_THAT(Messages()[0], HasSubstr("The file cannot be read."));
    EXPECT_EQ(prompts.shown[0].title, kTitle);
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(state.CurrentFile, kWork);

    // Save As elsewhere still works, and leaves the unreadable file alone.
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile("", true);
    EXPECT_THAT(KeysIn(kSaved), ElementsAre("M1"));
    EXPECT_FALSE(fs.files.contains(kKept));
}

// The copy is tried first and fails, so Work is never written and the menu stays changed under its
// name.
TEST_F(UnreadableFile, AKeepingThatFailsBlocksTheSave) {
    fs.files[kWork] = kBroken;
    fs.failWrites[kKept] = "Access is denied.";
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Added");
    Forget();
    document.SaveMenuFile(state.CurrentFile, false);

    EXPECT_THAT(fs.writes, ElementsAre(kKept));
    EXPECT_EQ(fs.files.at(kWork), kBroken);
    ASSERT_THAT(Messages(), ElementsAre(HasSubstr("Access is denied.")));
    EXPECT_TRUE(state.IsDirty);
    EXPECT_EQ(caption, kWorkCaption);

    // Once it can be kept, the next save keeps it and then writes.
    fs.failWrites.clear();
    document.SaveMenuFile(state.CurrentFile, false);
    EXPECT_EQ(fs.files.at(kKept), kBroken);
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
}

// Here the copy succeeds but the write after it fails; the next save must not copy a second time.
TEST_F(UnreadableFile, AKeptOriginalIsNotKeptAgainWhenTheWriteAfterItFailed) {
    fs.files[kWork] = kBroken;
    fs.failWrites[kWork] = "Access is denied.";
    document.OpenMenuFile(kWork);
    Add(1, "M0", "Added");
    document.SaveMenuFile(state.CurrentFile, false);
    EXPECT_EQ(fs.files.at(kKept), kBroken);
    EXPECT_TRUE(state.IsDirty);

    fs.failWrites.clear();
    document.SaveMenuFile(state.CurrentFile, false);
    // No -2 copy: the first copy still counts.
    EXPECT_FALSE(fs.files.contains(kKept + "-2"));
    EXPECT_THAT(KeysIn(kWork), ElementsAre("M1"));
}

// Opening a whole file or starting a new document clears the record of an original to keep;
// opening the broken file sets it again.
TEST_F(UnreadableFile, ANewDocumentOrAWholeFileEndsTheKeeping) {
    fs.files[kWork] = kBroken;
    document.OpenMenuFile(kWork);
    document.OpenMenuFile(kOther);
    EXPECT_EQ(state.UnreadableOriginal, "");
    document.OpenMenuFile(kWork);
    EXPECT_EQ(state.UnreadableOriginal, kWork);
    document.NewMenuDocument();
    EXPECT_EQ(state.UnreadableOriginal, "");
}

// --- a large document ----------------------------------------------------------------------------

TEST_F(Document, TwentyThousandEntriesSurviveASaveAndAnOpen) {
    // Entries 1 to 200 sit under the root, and each later id goes under id/3, which is always a
    // smaller id and so already added. For example, 20000 goes under 6666, 6666 under 2222, 2222
    // under 740, 740 under 246, 246 under 82, and 82 under the root.
    constexpr int kCount = 20000;
    CreateMenuItems();
    for (int id = 1; id <= kCount; ++id) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        // A wide top level, with branches a few levels deep under some of it.
        entry->Parant_Menu = id <= 200 ? "M0" : "M" + std::to_string(id / 3);
        // Angle brackets, ampersands and quotes in captions and paths exercise the escaping on
        // write and on read.
        entry->Caption = "Entry <" + std::to_string(id) + "> & more";
        entry->FilePath = "C:\\Targets\\\"" + std::to_string(id) + "\"";
        entry->FileType = id % 3;
        ASSERT_TRUE(gMenuItems->AddMenu(entry));
    }
    // The tree is built from the filled collection in one pass: the root plus one node per entry.
    views.RebuildViews();
    ASSERT_EQ(tree.Count(), kCount + 1);
    prompts.saveAnswers = {kSaved};
    document.SaveMenuFile("", true);
    const std::vector<std::string> saved = KeysIn(kSaved);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kCount));

    const std::vector<std::string> keys = gMenuItems->Ids();
    std::vector<clsMenuItem> before;
    // Copies of every entry, taken before New and Open replace the collection.
    for (const auto& key : keys) before.push_back(*gMenuItems->MenuItem(key));

    document.NewMenuDocument();
    document.OpenMenuFile(kSaved);
    // The menu was saved just before, so New asks nothing, and the reopened menu is unchanged.
    EXPECT_FALSE(state.IsDirty);
    EXPECT_EQ(tree.Count(), kCount + 1);
    // Reading back keeps the file order as the collection's order.
    ASSERT_EQ(gMenuItems->Ids(), saved);
    for (const clsMenuItem& old : before) {
        const MenuItemPtr now = gMenuItems->MenuItem(old.Menu_Key);
        ASSERT_TRUE(now) << old.Menu_Key;
        EXPECT_EQ(now->Menu_ID, old.Menu_ID);
        EXPECT_EQ(now->Parant_Menu, old.Parant_Menu);
        EXPECT_EQ(now->Caption, old.Caption);
        EXPECT_EQ(now->FilePath, old.FilePath);
        EXPECT_EQ(now->FileType, old.FileType);
    }
    // Saved again, the file is the same to the byte.
    prompts.saveAnswers = {kOther};
    prompts.answer = true;
    // Other exists, so the overwrite question is answered yes; identical bytes show that writing
    // is stable over a save and reload.
    document.SaveMenuFile("", true);
    EXPECT_EQ(fs.files.at(kOther), fs.files.at(kSaved));
}
