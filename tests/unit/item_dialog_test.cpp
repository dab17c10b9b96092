// The item details dialog's decisions, over a scripted window and the editor's real views.

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/item_dialog.h"
#include "editor/window_placement.h"
#include "unit/fakes.h"
#include "unit/item_dialog_fakes.h"
#include "unit/popup_menu_helpers.h"
#include "unit/views_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Default pictures are expected under this folder; picture paths in the tests are compared against
// kFolderBmp and kWebBmp.
const std::string kProgramFolder = "C:\\Program Files\\TovrinKits";
const std::string kFolderBmp = kProgramFolder + "\\Images\\folder.bmp";
const std::string kWebBmp = kProgramFolder + "\\Images\\web.bmp";
// The title handed to the dialog; notes and picker titles are expected to carry it.
const std::string kTitle = "Tovrin Kits 1.0";

// The editor's views come from FakeViews, and the dialog is built over the scripted window, owner
// and settings declared here.
struct ItemDialogTest : ::testing::Test, FakeViews {
    FakeItemDialogView view;
    FakeDialogOwner window;
    FakeSettingsStore settings;
    // Only view is reset by Open, so memory (LastFileDir, LastIconFile) carries over from one
    // dialog to the next within a test.
    ItemDialogMemory memory;
    std::unique_ptr<ItemDetails> dialog;

    void SetUp() override {
        CreateMenuItems();
        views.BuildViews();
        // Only these four files load as pictures; any other file given to ShowPictureFile fails.
        view.loadable = {kFolderBmp, kWebBmp, "C:\\Pictures\\mine.bmp", "C:\\Pictures\\other.ico"};
    }

    // A fresh dialog, loaded as the command creates it.
    ItemDetails& Open() {
        // Open replaces view with a fresh one, which would drop loadable, so the set is saved and
        // restored; picks, notes and focus counts do start over.
        const std::set<std::string> loadable = view.loadable;
        view = FakeItemDialogView();
        view.loadable = loadable;
        // Services are given in the order the dialog takes them: views, owner window, settings,
        // file system, memory, program folder, title.
        dialog = std::make_unique<ItemDetails>(
            view, ItemDialogServices{views, window, settings, fs, memory, kProgramFolder, kTitle});
        // Load runs before any test step, as the command that opens the dialog would run it.
        dialog->Load();
        return *dialog;
    }
    ItemDetails& OpenToAdd(const std::string& parent) {
        // The parent is set after Load, since Open has already loaded the dialog.
        Open().SetParentKey(parent);
        return *dialog;
    }
    ItemDetails& OpenToEdit(const std::string& key) {
        Open();
        // EXPECT rather than ASSERT: a failed load is reported but the test goes on with whatever
        // state the dialog is in.
        EXPECT_TRUE(dialog->LoadItem(key));
        return *dialog;
    }
    // Sets the selection on the window first and then fires the click handler, the order a user's
    // choice from the list produces.
    void Pick(int kind) {
        view.selected = kind;
        dialog->cboFileType_Click();
    }

    // Adds an entry to the collection and to the views under key "M" plus id; for example,
    // Store(3, ...) makes key M3.
    MenuItemPtr Store(int id, const std::string& parent, const std::string& caption, int fileType = 0,
                      const std::string& target = "C:\\target", const std::string& picture = {}) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = caption;
        entry->FilePath = target;
        entry->Image = picture;
        entry->FileType = fileType;
        // A refused add, such as a taken key, is reported here, but the entry is still passed to
        // the views.
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        views.AddMenu(entry);
        return entry;
    }
    std::string NodeText(const std::string& key) { return tree.Node(tree.Find(key)).text; }
    // The key of the node that is the parent of the given key's node in the tree.
    std::string NodeParent(const std::string& key) { return tree.Node(tree.Node(tree.Find(key)).parent).key; }
    std::string ItemCaption(const std::string& key) {
        PopupMenu& menu = *views.LauncherMenu();
        return menu.Item(menu.IndexForKey(key))->caption;
    }
    // The picture path held by the image list's source for that key.
    std::string ImageSourcePicture(const std::string& key) {
        return images->Get(images->Find(key)).source.picture;
    }
};

TEST_F(ItemDialogTest, OpeningFillsTheKindListAndStartsEmptyOnFolder) {
    Open();
    ASSERT_EQ(view.kinds.size(), 3u);
    // Each kind text is padded to 72 characters: " Folder" is 7 characters plus 65 spaces, " File"
    // 5 plus 67, " Website" 8 plus 64.
    EXPECT_EQ(view.kinds[0], " Folder" + std::string(65, ' '));
    EXPECT_EQ(view.kinds[1], " File" + std::string(67, ' '));
    EXPECT_EQ(view.kinds[2], " Website" + std::string(64, ' '));
    // Picture numbers 0, 1 and 2 go with the kinds in list order.
    EXPECT_THAT(view.kindPictures, ElementsAre(0, 1, 2));
    EXPECT_EQ(view.selected, kKindFolder);
    // The selection of the empty dialog names the path's kind but brings no picture.
    EXPECT_EQ(view.pathLabel, "Folder");
    EXPECT_TRUE(view.pathButtonShown);
    EXPECT_EQ(view.preview, Preview::Empty());
    EXPECT_EQ(dialog->PicturePath(), "");
    EXPECT_EQ(view.caption, "");
    EXPECT_TRUE(window.dialogOpen);
    // No picker has run yet, so there is no start location.
    EXPECT_TRUE(dialog->StartLocation().empty());
}

// The user's pick of a kind, whatever the dialog showed before (here a picture of the user's).
struct KindCase {
    // One row per kind: the expected picture path, preview, path label and whether the path button
    // shows.
    int kind;
    std::string picturePath;
    Preview preview;
    std::string label;
    bool pathButton;
};

class KindReactions : public ItemDialogTest, public ::testing::WithParamInterface<KindCase> {};

// The user's own picture is chosen first, so each row shows what picking that kind does to a
// picture that was already there.
TEST_P(KindReactions, APickSetsPicturePathLabelAndButton) {
    const KindCase& expected = GetParam();
    OpenToAdd("M0");
    // One scripted answer: the picture picker returns this file.
    view.fileAnswers = {"C:\\Pictures\\mine.bmp"};
    dialog->cmdBrowse_Click();
    ASSERT_EQ(dialog->PicturePath(), "C:\\Pictures\\mine.bmp");

    Pick(expected.kind);
    EXPECT_EQ(dialog->PicturePath(), expected.picturePath);
    EXPECT_EQ(view.preview, expected.preview);
    EXPECT_EQ(view.pathLabel, expected.label);
    EXPECT_EQ(view.pathButtonShown, expected.pathButton);
}

// Folder and Website replace the user's picture with the program's default one and preview it;
// File clears it.
INSTANTIATE_TEST_SUITE_P(
    Dialog, KindReactions,
    ::testing::Values(KindCase{kKindFolder, kFolderBmp, Preview::Picture(kFolderBmp), "Folder", true},
                      // File clears the picture, also one the picture picker chose.
                      KindCase{kKindFile, "", Preview::Empty(), "File", true},
                      KindCase{kKindWebsite, kWebBmp, Preview::Picture(kWebBmp), "URL", false}));

// Website hides the path button and sets label URL; moving on to File must undo both and bring no
// picture.
TEST_F(ItemDialogTest, LeavingWebsiteBringsThePathButtonBack) {
    OpenToAdd("M0");
    Pick(kKindWebsite);
    Pick(kKindFile);
    EXPECT_TRUE(view.pathButtonShown);
    EXPECT_EQ(view.pathLabel, "File");
    EXPECT_EQ(dialog->PicturePath(), "");
}

// A default picture that is missing (or not a picture): nothing to preview, but the entry still
// names the program's picture.
TEST_F(ItemDialogTest, AMissingDefaultPictureLeavesThePreviewEmptyAndThePathSet) {
    OpenToAdd("M0");
    // Cleared after OpenToAdd, because Open restores loadable from before the dialog opened.
    view.loadable.clear();
    Pick(kKindWebsite);
    EXPECT_EQ(view.preview, Preview::Empty());
    EXPECT_EQ(dialog->PicturePath(), kWebBmp);
    Pick(kKindFolder);
    EXPECT_EQ(view.preview, Preview::Empty());
    EXPECT_EQ(dialog->PicturePath(), kFolderBmp);
    // The default pictures never go through ShowPictureFile, so nothing is decoded on the
    // interface thread.
    EXPECT_EQ(view.decodedHere, 0);
}

// LoadItem shows the entry's own picture and then selects its kind: the picture stays, while label
// and button follow the kind. A FileType outside the list leaves " Folder" selected.
struct LoadCase {
    int fileType;
    int selected;
    std::string label;
    bool pathButton;
};

class LoadedKind : public ItemDialogTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadedKind, KeepsTheEntrysPictureAndShowsItsKind) {
    const LoadCase& expected = GetParam();
    // Stores entry M3 with the row's FileType and the user's picture; the target text is the same
    // for every row.
    Store(3, "M0", "Mine", expected.fileType, "https://example.org/", "C:\\Pictures\\mine.bmp");
    OpenToEdit("M3");
    EXPECT_EQ(view.caption, "Mine");
    EXPECT_EQ(view.path, "https://example.org/");
    EXPECT_EQ(dialog->PicturePath(), "C:\\Pictures\\mine.bmp");
    EXPECT_EQ(view.preview, Preview::Picture("C:\\Pictures\\mine.bmp"));
    EXPECT_EQ(view.decodedHere, 0);  // made away from the interface thread: its volume may not answer
    EXPECT_EQ(view.selected, expected.selected);
    EXPECT_EQ(view.pathLabel, expected.label);
    EXPECT_EQ(view.pathButtonShown, expected.pathButton);
    EXPECT_EQ(dialog->EditKey(), "M3");

    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M3")->FileType, expected.selected);
    EXPECT_EQ(gMenuItems->MenuItem("M3")->Image, "C:\\Pictures\\mine.bmp");
}

// FileType 7 and -1 are outside the three kinds and select position 0; OK then stores 0, replacing
// the out-of-range value.
INSTANTIATE_TEST_SUITE_P(Dialog, LoadedKind,
                         ::testing::Values(LoadCase{0, 0, "Folder", true}, LoadCase{1, 1, "File", true},
                                           LoadCase{2, 2, "URL", false}, LoadCase{7, 0, "Folder", true},
                                           LoadCase{-1, 0, "Folder", true}));

// With no stored picture the preview shows the target's icon, yet OK still saves an empty Image.
TEST_F(ItemDialogTest, AnEntryWithoutPictureShowsItsTargetsIconButStoresNone) {
    Store(4, "M0", "Notes", kKindFile, "C:\\notes.txt");
    OpenToEdit("M4");
    EXPECT_EQ(view.preview, Preview::TargetIcon("C:\\notes.txt"));
    EXPECT_EQ(dialog->PicturePath(), "");
    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M4")->Image, "");
}

// The picture is not in loadable, so the preview stays empty, but OK keeps the stored path
// unchanged.
TEST_F(ItemDialogTest, AStoredPictureThatDoesNotLoadIsKeptWithAnEmptyPreview) {
    Store(4, "M0", "Gone", kKindFile, "C:\\a.txt", "C:\\Pictures\\gone.bmp");
    OpenToEdit("M4");
    EXPECT_EQ(view.preview, Preview::Empty());
    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M4")->Image, "C:\\Pictures\\gone.bmp");
}

// M9 was never stored, so loading it fails, shows one note with the title, and closes and hides
// the dialog.
TEST_F(ItemDialogTest, LoadingAMissingEntrySaysSoAndClosesTheDialog) {
    Store(1, "M0", "One");
    Open();
    EXPECT_FALSE(dialog->LoadItem("M9"));
    EXPECT_THAT(view.notes, ElementsAre(std::pair<std::string, std::string>("Invalid Menuitem!", kTitle)));
    EXPECT_TRUE(dialog->Closed());
    EXPECT_TRUE(view.hidden);
    EXPECT_FALSE(window.dialogOpen);
    EXPECT_EQ(dialog->EditKey(), "");
    // Closed means done: OK afterwards adds nothing.
    view.caption = "Late";
    dialog->cmdOk_Click();
    // Only the stored M1 exists after the late OK.
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1"));
}

TEST_F(ItemDialogTest, ACaptionOfSpacesOnlyIsRefusedAndTheDialogKeepsWhatWasTyped) {
    // Empty and all-space captions are each refused; each pass opens a fresh dialog, so notes and
    // focusCalls start over.
    for (const std::string caption : {"", " ", "     "}) {
        OpenToAdd("M0");
        view.caption = caption;
        view.path = "C:\\kept";
        const int focusBefore = view.focusCalls;
        dialog->cmdOk_Click();
        // Exactly one note, with kTitle as its title.
        EXPECT_THAT(view.notes, ElementsAre(std::pair<std::string, std::string>("Menu caption is required!", kTitle)))
            << "'" << caption << "'";
        EXPECT_EQ(view.focusCalls, focusBefore + 1);
        EXPECT_FALSE(dialog->Closed());
        EXPECT_TRUE(window.dialogOpen);
        EXPECT_EQ(view.caption, caption);
        EXPECT_EQ(view.path, "C:\\kept");
        // No entry is added in any pass.
        EXPECT_THAT(gMenuItems->Ids(), IsEmpty());
    }
}

// The new entry is expected in four places: the collection, the tree under its parent, the image
// list and the launcher menu.
TEST_F(ItemDialogTest, OkAddsTheEntryUnderTheParentInCollectionTreeImagesAndLauncherMenu) {
    Store(1, "M0", "Documents");
    OpenToAdd("M1");
    view.caption = "  Letters  ";
    view.path = "C:\\Letters";
    dialog->cmdOk_Click();

    // With M1 stored, the new entry is expected at id 2 under key M2.
    const MenuItemPtr added = gMenuItems->MenuItem("M2");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Menu_ID, 2);
    EXPECT_EQ(added->Caption, "  Letters  ");  // spaces kept
    EXPECT_EQ(added->FilePath, "C:\\Letters");
    EXPECT_EQ(added->FileType, kKindFolder);   // a new dialog's kind unless the user picks another
    EXPECT_EQ(added->Image, "");
    EXPECT_EQ(added->Parant_Menu, "M1");
    // A new entry has no earlier caption, so OldCaption stays empty.
    EXPECT_EQ(added->OldCaption, "");
    EXPECT_EQ(NodeText("M2"), "  Letters  ");
    EXPECT_EQ(NodeParent("M2"), "M1");
    EXPECT_TRUE(images->Exists("M2"));
    EXPECT_EQ(ItemCaption("M2"), "  Letters  ");
    EXPECT_TRUE(document.IsDirty);
    EXPECT_TRUE(dialog->Closed());
    // After a successful OK the parent key is cleared and the owner no longer counts the dialog as
    // open.
    EXPECT_TRUE(dialog->ParentKey().empty());
    EXPECT_FALSE(window.dialogOpen);
}

TEST_F(ItemDialogTest, OkOnAWebsiteStoresItsKindAndTheProgramsGlobe) {
    OpenToAdd("M0");
    Pick(kKindWebsite);
    view.caption = "Wine";
    view.path = "https://www.winehq.org/";
    dialog->cmdOk_Click();
    // With nothing stored, the first new entry gets key M1.
    const MenuItemPtr added = gMenuItems->MenuItem("M1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FileType, kKindWebsite);
    EXPECT_EQ(added->Image, kWebBmp);
    EXPECT_EQ(ImageSourcePicture("M1"), kWebBmp);
}

// The edit changes caption, target and picture of the middle of three entries.
TEST_F(ItemDialogTest, OkOnAnEditChangesTheEntryInPlaceEverywhere) {
    Store(1, "M0", "First");
    Store(2, "M0", "Second", kKindFile, "C:\\old.txt");
    Store(3, "M0", "Third");
    OpenToEdit("M2");
    view.caption = "Renamed";
    view.path = "C:\\new.txt";
    view.fileAnswers = {"C:\\Pictures\\other.ico"};
    dialog->cmdBrowse_Click();
    dialog->cmdOk_Click();

    const MenuItemPtr edited = gMenuItems->MenuItem("M2");
    EXPECT_EQ(edited->Caption, "Renamed");
    EXPECT_EQ(edited->OldCaption, "Second");
    EXPECT_EQ(edited->FilePath, "C:\\new.txt");
    EXPECT_EQ(edited->Image, "C:\\Pictures\\other.ico");
    EXPECT_EQ(edited->FileType, kKindFile);
    EXPECT_EQ(edited->Parant_Menu, "M0");
    // The edited entry keeps its place between M1 and M3 rather than moving to the end.
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M2", "M3"));  // kept its place
    EXPECT_EQ(NodeText("M2"), "Renamed");
    EXPECT_EQ(ItemCaption("M2"), "Renamed");
    EXPECT_EQ(ImageSourcePicture("M2"), "C:\\Pictures\\other.ico");
    EXPECT_TRUE(dialog->Closed());
}

// Two rounds of editing the same entry: OldCaption is taken when the dialog opens, not from what
// was typed in between.
TEST_F(ItemDialogTest, OldCaptionIsTheCaptionTheEntryHadWhenTheDialogOpened) {
    Store(1, "M0", "Original");
    OpenToEdit("M1");
    // Several captions typed in turn; only the caption held before the dialog opened counts as
    // old.
    for (const char* typed : {"A", "AB", "Another"}) view.caption = typed;
    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M1")->OldCaption, "Original");

    // In the second round the entry's caption is "Another", saved by the first round, so that
    // becomes OldCaption.
    OpenToEdit("M1");
    view.caption = "Third";
    view.caption = "Fourth";
    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "Fourth");
    EXPECT_EQ(gMenuItems->MenuItem("M1")->OldCaption, "Another");
}

TEST_F(ItemDialogTest, OkDoesNothingWhenTheEditedEntryIsGoneOrNoNewEntryCanBeHad) {
    Store(1, "M0", "Doomed");
    OpenToEdit("M1");
    // The entry is removed while the dialog is open on it, so OK finds nothing to change.
    gMenuItems->RemoveMenu("M1");
    view.caption = "Changed";
    dialog->cmdOk_Click();
    EXPECT_FALSE(dialog->Closed());
    EXPECT_TRUE(view.notes.empty());

    // The highest id is taken: NewMenu has none to give.
    Store(std::numeric_limits<int32_t>::max(), "M0", "Last");
    OpenToAdd("M0");
    view.caption = "One more";
    // The node count is recorded to show that the refused add puts nothing into the tree.
    const int nodes = tree.Count();
    dialog->cmdOk_Click();
    EXPECT_FALSE(dialog->Closed());
    // Only the "Last" entry remains, since M1 was removed earlier.
    EXPECT_EQ(gMenuItems->Count(), 1u);
    EXPECT_EQ(tree.Count(), nodes);
}

// A hand-edited file may store an entry under a key that does not match its id: the new entry's
// key is then taken. It is not shown as a second node under that key; the user is told and keeps
// the dialog.
TEST_F(ItemDialogTest, ANewEntryWhoseKeyIsTakenIsNotShownAndTheDialogStaysOpen) {
    // The entry has id 1 but key M2; the next new entry gets id 2, so its key M2 is already taken.
    auto odd = std::make_shared<clsMenuItem>();
    odd->Menu_ID = 1;
    odd->Menu_Key = "M2";
    odd->Parant_Menu = "M0";
    odd->Caption = "Odd";
    ASSERT_TRUE(gMenuItems->AddMenu(odd));
    views.AddMenu(odd);
    OpenToAdd("M0");
    view.caption = "New";
    dialog->cmdOk_Click();
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(view.notes[0].first, "S3700: Menu already exists.");
    EXPECT_FALSE(dialog->Closed());
    EXPECT_EQ(gMenuItems->MenuItem("M2"), odd);
    EXPECT_EQ(NodeText("M2"), "Odd");
    // The tree still holds the node count it had before OK, with no second node under M2.
    EXPECT_EQ(tree.Count(), 2);
}

// Cases: a file in the box starts at its folder; an existing folder starts there; an empty box
// falls back to LastFileDir; a missing file's folder part is still used; a root file gives "C:\".
TEST_F(ItemDialogTest, ThePathButtonOnFileStartsAtThePathAndPutsTheChosenFileThere) {
    // Registers C:\Docs\a.txt as a file and C:\Docs as a folder, so the first two cases reach the
    // same start by different routes.
    fs.files["C:\\Docs\\a.txt"] = "";
    fs.folders.insert("C:\\Docs");
    struct Case {
        std::string pathBox, lastFileDir, start;
    };
    for (const Case& c : {Case{"C:\\Docs\\a.txt", "", "C:\\Docs"}, Case{"C:\\Docs", "", "C:\\Docs"},
                          Case{"", "C:\\Before", "C:\\Before"}, Case{"C:\\Gone\\b.exe", "", "C:\\Gone"},
                          Case{"C:\\c.txt", "", "C:\\"}}) {
        OpenToAdd("M0");
        Pick(kKindFile);
        view.path = c.pathBox;
        memory.LastFileDir = c.lastFileDir;
        view.fileAnswers = {"C:\\Docs\\chosen.txt"};
        dialog->cmdBrowseFile_Click();
        ASSERT_EQ(view.filePicks.size(), 1u) << c.pathBox;
        EXPECT_EQ(view.filePicks[0],
                  (FakeItemDialogView::FilePick{"All Files (*.*)|*.*", "Tovrin Kits 1.0 Open file for menu item", c.start}));
        // The start location chosen becomes the remembered LastFileDir.
        EXPECT_EQ(memory.LastFileDir, c.start);
        EXPECT_EQ(view.path, "C:\\Docs\\chosen.txt");
        EXPECT_TRUE(view.folderPicks.empty());
    }
}

// No answers are scripted, so both pickers find an empty queue and cancel.
TEST_F(ItemDialogTest, CancellingAPickerChangesNothing) {
    Store(1, "M0", "Mine", kKindFile, "C:\\a.txt", "C:\\Pictures\\mine.bmp");
    OpenToEdit("M1");
    dialog->cmdBrowseFile_Click();  // the file picker, cancelled
    dialog->cmdBrowse_Click();      // the picture picker, cancelled
    EXPECT_EQ(view.filePicks.size(), 2u);
    EXPECT_EQ(view.path, "C:\\a.txt");
    EXPECT_EQ(view.preview, Preview::Picture("C:\\Pictures\\mine.bmp"));
    EXPECT_EQ(dialog->PicturePath(), "C:\\Pictures\\mine.bmp");
    // A cancelled picture pick leaves the remembered picture file unset.
    EXPECT_TRUE(memory.LastIconFile.empty());
}

TEST_F(ItemDialogTest, ThePathButtonOnFolderOpensTheFolderPickerOnly) {
    OpenToAdd("M0");
    view.path = "C:\\Typed";
    // The first answer cancels, the second chooses a folder.
    view.folderAnswers = {std::nullopt, "C:\\Chosen Folder"};
    dialog->cmdBrowseFile_Click();  // cancelled
    EXPECT_EQ(view.path, "C:\\Typed");
    dialog->cmdBrowseFile_Click();
    EXPECT_EQ(view.path, "C:\\Chosen Folder");
    // The flag value 1 is what BrowseForFolder passes when asked with 0, as the BrowseForFolder
    // test below shows.
    EXPECT_THAT(view.folderPicks, ElementsAre(std::pair<std::string, unsigned>("Open folder for menu item", 1u),
                                              std::pair<std::string, unsigned>("Open folder for menu item", 1u)));
    EXPECT_TRUE(view.filePicks.empty());
    // A chosen item without a file-system path (empty text) changes nothing either.
    view.folderAnswers = {""};
    dialog->cmdBrowseFile_Click();
    EXPECT_EQ(view.path, "C:\\Chosen Folder");
}

// With Website selected the path button is hidden, and clicking it anyway opens neither picker.
TEST_F(ItemDialogTest, WebsiteHidesThePathButtonAndItDoesNothing) {
    OpenToAdd("M0");
    Pick(kKindWebsite);
    EXPECT_FALSE(view.pathButtonShown);
    dialog->cmdBrowseFile_Click();
    EXPECT_TRUE(view.filePicks.empty());
    EXPECT_TRUE(view.folderPicks.empty());
}

TEST_F(ItemDialogTest, ThePicturePickerStartsAtTheLastPicturesFolderAndRemembersTheChoice) {
    memory.LastIconFile = "C:\\Pictures\\earlier.gif";
    OpenToAdd("M0");
    view.fileAnswers = {"C:\\Pictures\\mine.bmp"};
    dialog->cmdBrowse_Click();
    ASSERT_EQ(view.filePicks.size(), 1u);
    EXPECT_EQ(view.filePicks[0],
              (FakeItemDialogView::FilePick{"All Picture Files (*.jpg, *.gif, *.bmp, *.ico)|*.jpg;*.gif;*.bmp;*.ico",
                                            "Tovrin Kits 1.0 Open icon for menu item", "C:\\Pictures"}));
    EXPECT_EQ(view.preview, Preview::Picture("C:\\Pictures\\mine.bmp"));
    EXPECT_EQ(dialog->PicturePath(), "C:\\Pictures\\mine.bmp");
    EXPECT_EQ(memory.LastIconFile, "C:\\Pictures\\mine.bmp");

    // The start location is the dialog's and shared: the file picker's sets the next picture picker's.
    Pick(kKindFile);
    view.path = "D:\\Work";
    // D:\Work is made a folder so the file picker starts there; that start is then used by the
    // next picture picker, whose request is filePicks[2].
    fs.folders.insert("D:\\Work");
    dialog->cmdBrowseFile_Click();
    dialog->cmdBrowse_Click();
    ASSERT_EQ(view.filePicks.size(), 3u);
    EXPECT_EQ(view.filePicks[2].start, "D:\\Work");
}

// broken.jpg is not in loadable, so ShowPictureFile fails and the pick is refused with one note
// naming the file.
TEST_F(ItemDialogTest, APickedFileThatIsNoPictureIsRefusedAndTheOldPictureStays) {
    Store(1, "M0", "Mine", kKindFile, "C:\\a.txt", "C:\\Pictures\\mine.bmp");
    OpenToEdit("M1");
    view.fileAnswers = {"C:\\Pictures\\broken.jpg"};
    dialog->cmdBrowse_Click();
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(view.notes[0], std::make_pair(std::string("The file could not be loaded as a picture:\nC:\\Pictures\\broken.jpg"),
                                            kTitle));
    EXPECT_EQ(view.preview, Preview::Picture("C:\\Pictures\\mine.bmp"));
    EXPECT_EQ(dialog->PicturePath(), "C:\\Pictures\\mine.bmp");
    // A refused picture is not remembered as the last picture file.
    EXPECT_TRUE(memory.LastIconFile.empty());
}

TEST_F(ItemDialogTest, ClearImageRemovesThePicture) {
    Store(1, "M0", "Mine", kKindWebsite, "https://example.org/", "C:\\Pictures\\mine.bmp");
    OpenToEdit("M1");
    // Clearing the picture empties the preview, and OK then stores an empty Image.
    dialog->cmdDeleteImage_Click();
    EXPECT_EQ(view.preview, Preview::Empty());
    dialog->cmdOk_Click();
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Image, "");
}

TEST_F(ItemDialogTest, CancelChangesNothingAndRunsTheClosingSteps) {
    Store(1, "M0", "Kept", kKindFile, "C:\\a.txt");
    // IsDirty is reset after Store, so the test can see that Cancel leaves it false.
    document.IsDirty = false;
    OpenToEdit("M1");
    view.caption = "Typed over";
    Pick(kKindWebsite);
    dialog->cmdCancel_Click();
    const MenuItemPtr entry = gMenuItems->MenuItem("M1");
    EXPECT_EQ(entry->Caption, "Kept");
    EXPECT_EQ(entry->FileType, kKindFile);
    EXPECT_EQ(entry->Image, "");
    EXPECT_EQ(NodeText("M1"), "Kept");
    EXPECT_FALSE(document.IsDirty);
    EXPECT_TRUE(dialog->Closed());
    EXPECT_TRUE(view.hidden);
    EXPECT_FALSE(window.dialogOpen);
    // The main window's placement went through the store; not on top, so it was not placed.
    EXPECT_EQ(ReadStoredPlacement(settings), (Placement{1500, 1200, 6000, 7000}));
    EXPECT_TRUE(window.placement.placed.empty());
}

TEST_F(ItemDialogTest, ClosingWhileKeptOnTopPutsTheMainWindowOnTopAtThePlacementReadBack) {
    window.keepOnTop = true;
    // A placement different from the default shows that closing reads the current placement back.
    window.placement.current = {1507, 1200, 6000, 7000};
    OpenToAdd("M0");
    dialog->cmdCancel_Click();
    ASSERT_EQ(window.placement.placed.size(), 1u);
    EXPECT_TRUE(window.placement.placed[0].first);
    EXPECT_EQ(window.placement.placed[0].second, ToPixels(Placement{1507, 1200, 6000, 7000}));
    // The stored Left is the read-back value 1507.
    EXPECT_EQ(settings.ReadSetting("Tovrinkits", "WinPos", "Left", ""), "1507");
    // A second close request (the close box after OK) does nothing more.
    dialog->cmdCancel_Click();
    EXPECT_EQ(window.placement.placed.size(), 1u);
}

TEST(BrowseForFolder, AsksForFileSystemFoldersWhenNoFlagsAreGivenAndAnswersEmptyOnCancel) {
    FakeItemDialogView view;
    // Three answers: a folder, a cancel, then a folder.
    view.folderAnswers = {"C:\\One", std::nullopt, "C:\\Two"};
    EXPECT_EQ(BrowseForFolder(view, "Title", 0), "C:\\One");
    // A cancel answers with the empty string.
    EXPECT_EQ(BrowseForFolder(view, "Title", 0), "");
    // A nonzero flag value is passed on as given; only 0 becomes 1.
    EXPECT_EQ(BrowseForFolder(view, "Title", 0x40), "C:\\Two");
    EXPECT_THAT(view.folderPicks, ElementsAre(std::pair<std::string, unsigned>("Title", 1u),
                                              std::pair<std::string, unsigned>("Title", 1u),
                                              std::pair<std::string, unsigned>("Title", 0x40u)));
}

TEST(FolderOfPath, IsThePartBeforeTheLastBackslash) {
    EXPECT_EQ(FolderOfPath("C:\\Docs\\a.txt"), "C:\\Docs");
    // A file at a drive's root keeps the backslash: the result is "C:\", not "C:".
    EXPECT_EQ(FolderOfPath("C:\\a.txt"), "C:\\");
    EXPECT_EQ(FolderOfPath("\\\\server\\share\\a.txt"), "\\\\server\\share");
    // A name without a backslash has no folder part, so the result is empty.
    EXPECT_EQ(FolderOfPath("a.txt"), "");
    EXPECT_EQ(FolderOfPath(""), "");
}

}  // namespace
