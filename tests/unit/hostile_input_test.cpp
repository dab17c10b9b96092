// Menu files and command texts of hostile shapes, through the document, the views and the save as
// the program runs them: huge captions and paths, a huge file, parents that loop or are missing,
// numbers at the 32-bit limits. Each opens, shows, and saves back what it read.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/document_views_adapter.h"
#include "editor/menu_views.h"
#include "editor/parse_command.h"
#include "model/menu_document.h"
#include "model/menu_file.h"
#include "unit/fakes.h"

using ::testing::IsEmpty;

namespace {

const std::string kFile = "C:\\Menus\\Hostile.tkm";
const std::string kSaved = "C:\\Menus\\Saved.tkm";

std::string Element(const std::string& id, const std::string& key, const std::string& parent, const std::string& path,
                    const std::string& type, const std::string& caption) {
    return "<Menu id=\"" + id + "\" key=\"" + key + "\" parent=\"" + parent + "\" image=\"\" FilePath=\"" + path +
           "\" FileType=\"" + type + "\">" + caption + "</Menu>";
}

struct Hostile : ::testing::Test {
    FakeFileSystem fs;
    Windows1252 cp;
    FakePrompts prompts;
    FakeSettingsStore settings;
    TreeModel tree;
    DocumentState state;
    MenuViews views{tree, std::make_shared<ImageList>(), state};
    MenuViewsDocument adapter{views, [](std::string_view) {}, [](bool) {}};
    MenuDocument document{fs, cp, prompts, settings, adapter, state};

    void SetUp() override {
        fs.folders = {"C:", "C:\\Menus"};
        views.BuildLauncherMenu();
    }
    void TearDown() override { gMenuItems.reset(); }

    // Opens the file's bytes, then saves the menu under another name: the saved bytes.
    std::string OpenAndSaveElsewhere(const std::string& bytes) {
        fs.files[kFile] = bytes;
        document.OpenMenuFile(kFile);
        state.IsDirty = true;
        document.SaveMenuFile(kSaved, false);
        EXPECT_FALSE(state.IsDirty);
        EXPECT_EQ(fs.files[kFile], bytes) << "the opened file is untouched";
        return fs.files[kSaved];
    }
};

}  // namespace

TEST_F(Hostile, CaptionsAndPathsOfAMebibyte) {
    const std::string caption(1 << 20, 'c'), path = "C:\\" + std::string((1 << 20) - 3, 'p');
    const std::string file = "<menus>" + Element("1", "M1", "M0", path, "0", caption) + "</menus>";
    EXPECT_EQ(OpenAndSaveElsewhere(file), file);
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(views.LauncherMenu()->Item(views.LauncherMenu()->IndexForEntryKey("M1"))->caption, caption);
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(Hostile, AHundredThousandEntries) {
    std::string file = "<menus>";
    for (int i = 1; i <= 100000; ++i) {
        const std::string id = std::to_string(i);
        file += Element(id, "M" + id, i % 100 == 1 ? "M0" : "M" + std::to_string(i - 1), "C:\\" + id, "1", "Entry " + id);
    }
    file += "</menus>";
    EXPECT_EQ(OpenAndSaveElsewhere(file), file);
    EXPECT_EQ(tree.Count(), 100001);
}

// Parents that loop, an entry that is its own parent, and parents that do not exist: every entry
// is shown (under the top level where its parent has no node), and saved with its parent as read.
TEST_F(Hostile, ParentCyclesSelfParentsAndOrphans) {
    const std::string file = "<menus>" + Element("1", "M1", "M2", "", "0", "cycle a") +
                             Element("2", "M2", "M1", "", "0", "cycle b") + Element("3", "M3", "M3", "", "0", "self") +
                             Element("4", "M4", "M99", "", "0", "orphan") + Element("5", "M5", "", "", "0", "no parent") +
                             Element("6", "M6", "M4", "", "0", "under the orphan") + "</menus>";
    EXPECT_EQ(OpenAndSaveElsewhere(file), file);
    EXPECT_EQ(tree.Count(), 7);
    const auto parentOf = [&](const char* key) { return tree.Node(tree.Find(key)).parent; };
    const NodeId root = tree.Find("M0");
    for (const char* key : {"M1", "M3", "M4", "M5"}) EXPECT_EQ(parentOf(key), root) << key;
    EXPECT_EQ(parentOf("M2"), tree.Find("M1"));
    EXPECT_EQ(parentOf("M6"), tree.Find("M4"));
    EXPECT_EQ(state.UnreadableOriginal, "") << "a whole file, not one kept aside";
}

TEST_F(Hostile, IdsAndFileTypesAtTheLimits) {
    const std::string file = "<menus>" + Element("-2147483648", "M-2147483648", "M0", "", "-2147483648", "lowest") +
                             Element("2147483647", "M2147483647", "M0", "", "2147483647", "highest") + "</menus>";
    EXPECT_EQ(OpenAndSaveElsewhere(file), file);
    EXPECT_EQ(gMenuItems->Count(), 2u);

    // No id above the highest can be formed: an entry handed over is refused with the reason,
    // and the menu is as it was.
    settings.WriteSetting("Tovrinkits", "Settings", "Command", "C:\\Projects");
    struct Target : AddToMenuTarget {
        std::vector<std::string> failures;
        std::string SelectedKey() const override { return ""; }
        void ShowAddedEntry(const MenuItemPtr&) override { failures.push_back("shown"); }
        void PumpMessages() override {}
        void RunShow() override {}
        void ShowFailure(std::string_view text) override { failures.emplace_back(text); }
    } target;
    AddToMenuClick(settings, fs, gMenuItems.get(), target);
    ASSERT_EQ(target.failures.size(), 1u);
    EXPECT_THAT(target.failures[0], ::testing::StartsWith("S370005_100 Error:"));
    EXPECT_EQ(gMenuItems->Count(), 2u);

    // Numbers beyond 32 bits are not numbers of an entry: skipped, and the file kept aside.
    const std::string beyond = "<menus>" + Element("2147483648", "M1", "M0", "", "0", "id") +
                               Element("2", "M2", "M0", "", "4294967296", "type") +
                               Element("3", "M3", "M0", "", "0", "kept") + "</menus>";
    fs.files[kFile] = beyond;
    document.OpenMenuFile(kFile);
    EXPECT_EQ(gMenuItems->Count(), 1u);
    EXPECT_EQ(state.UnreadableOriginal, kFile);
    state.IsDirty = true;
    document.SaveMenuFile(kFile, false);
    EXPECT_EQ(fs.files[kFile + ".unreadable"], beyond) << "what could not be read is kept";
}

TEST_F(Hostile, DuplicateKeysKeepTheFirstAndTheFileAside) {
    const std::string file = "<menus>" + Element("1", "M1", "M0", "", "0", "first") +
                             Element("1", "M1", "M0", "", "0", "second") + Element("2", "M1", "M0", "", "0", "third") +
                             "</menus>";
    fs.files[kFile] = file;
    document.OpenMenuFile(kFile);
    EXPECT_EQ(gMenuItems->Count(), 1u);
    EXPECT_EQ(gMenuItems->MenuItem("M1")->Caption, "first");
    state.IsDirty = true;
    document.SaveMenuFile(kFile, false);
    EXPECT_EQ(fs.files[kFile + ".unreadable"], file);
    EXPECT_THAT(prompts.shown, IsEmpty());
}
