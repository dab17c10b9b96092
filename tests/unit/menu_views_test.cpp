#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/menu_views.h"
#include "model/menu_file.h"
#include "tray/launcher_menu.h"
#include "unit/fakes.h"
#include "unit/views_fixture.h"
#include "unit/picture_fakes.h"
#include "unit/popup_menu_helpers.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const std::vector<std::string> kFixedKeys = {"additem", "sep1", "edititem", "removeitem", "sep2", "new",
                                             "open",    "sep3", "save",     "saveas",     "sep4", "show",
                                             "settings", "sep5", "closemenu", "exit"};

std::vector<std::string> With(std::vector<std::string> keys, std::initializer_list<const char*> more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

struct Views : ::testing::Test, FakeViews {

    void SetUp() override {
        CreateMenuItems();
        views.BuildViews();
    }

    MenuItemPtr Store(int id, const std::string& parent, const std::string& path = {}, const std::string& picture = {}) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = "Entry " + std::to_string(id);
        entry->FilePath = path.empty() ? "C:\\target" + std::to_string(id) : path;
        entry->Image = picture;
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        return entry;
    }

    PopupMenu& Menu() { return *views.LauncherMenu(); }
    const PopupMenuItem& Item(const std::string& key) { return *Menu().Item(Menu().IndexForKey(key)); }
    std::string Text(const std::string& key) { return tree.Node(tree.Find(key)).text; }
    std::string ParentKey(const std::string& key) {
        const NodeId parent = tree.Node(tree.Find(key)).parent;
        return parent == kNoNode ? "" : tree.Node(parent).key;
    }
    std::vector<std::string> TreePositions() {
        std::vector<std::string> keys;
        for (int p = 1; p <= tree.Count(); ++p) keys.push_back(tree.Node(tree.At(p)).key);
        return keys;
    }
    std::vector<std::string> VisibleNodes() {
        std::vector<std::string> keys;
        for (NodeId node : tree.InCreationOrder())
            if (tree.IsVisible(node)) keys.push_back(tree.Node(node).key);
        return keys;
    }
    // The key of the image that an item's picture number points at, "" for none.
    std::string PictureKey(const std::string& itemKey) {
        const int picture = Item(itemKey).picture;
        if (picture < 0) return "";
        return images->Get(images->At(picture + 1)).key;
    }
    // Every entry's item shows the image stored under the entry's own key.
    void ExpectEveryItemShowsItsOwnImage() {
        for (const std::string& key : gMenuItems->Ids()) EXPECT_EQ(PictureKey(key), key) << key;
    }
};

}  // namespace

TEST_F(Views, AnEmptyMenuHasTheRootAndTheFixedItemsOnly) {
    EXPECT_THAT(TreePositions(), ElementsAre("M0"));
    const TreeNode& root = tree.Node(tree.At(1));
    EXPECT_EQ(root.text, "Main Menus");
    EXPECT_EQ(root.image, "mainmenu");
    EXPECT_TRUE(root.expanded);
    EXPECT_TRUE(tree.ImageListAttached());
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(kFixedKeys));
    EXPECT_THAT(VisibleCaptions(Menu()), ::testing::Contains("E&xit"));
    std::vector<std::string> imageKeys;
    for (ImageId id : images->InOrder()) imageKeys.push_back(images->Get(id).key);
    EXPECT_THAT(imageKeys, ElementsAre("mainmenu", "new", "open", "save", "newmenu", "editmenu", "removemenu", "tools"));
    EXPECT_EQ(images->PicturePixels(7), FakePictureMaker::Flat(FakePictureMaker::FixedColour("tools")));
    EXPECT_FALSE(document.IsDirty);
}

TEST_F(Views, TheFirstEntryBringsTheSeparatorAndOnlyTheFirst) {
    views.AddMenu(Store(1, "M0"));
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1"})));
    views.AddMenu(Store(2, "M0"));
    views.AddMenu(Store(3, "M1"));
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1", "M2"})));
    EXPECT_THAT(Keys(Menu(), Menu().IndexForKey("M1")), ElementsAre("M3"));

    EXPECT_THAT(TreePositions(), ElementsAre("M0", "M1", "M2", "M3"));
    EXPECT_EQ(ParentKey("M3"), "M1");
    EXPECT_EQ(tree.Node(tree.Find("M3")).image, "M3");
    EXPECT_EQ(tree.Selected(), tree.Find("M3"));
    EXPECT_TRUE(tree.IsVisible(tree.Find("M3")));
    EXPECT_EQ(Item("M1").picture, 8);  // the first image after the eight fixed ones
    ExpectEveryItemShowsItsOwnImage();
    EXPECT_TRUE(document.IsDirty);
}

TEST_F(Views, ANestedMenuIsBuiltInCollectionOrderAndOpensCollapsed) {
    Store(1, "M0");
    Store(2, "M1");
    Store(3, "M2");
    Store(4, "M0");
    Store(5, "M1");
    views.BuildViews();

    EXPECT_THAT(TreePositions(), ElementsAre("M0", "M1", "M2", "M3", "M4", "M5"));
    EXPECT_EQ(ParentKey("M3"), "M2");
    EXPECT_EQ(ParentKey("M5"), "M1");
    EXPECT_THAT(VisibleNodes(), ElementsAre("M0", "M1", "M4"));
    // Collapsing the root's branch during the collapse moved the selection up to the root.
    EXPECT_EQ(tree.Selected(), tree.Find("M0"));

    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1", "M4"})));
    EXPECT_THAT(Keys(Menu(), Menu().IndexForKey("M1")), ElementsAre("M2", "M5"));
    EXPECT_THAT(Keys(Menu(), Menu().IndexForKey("M2")), ElementsAre("M3"));
    ExpectEveryItemShowsItsOwnImage();
}

TEST_F(Views, AnEntryWithoutItsParentStandsUnderTheRootAndKeepsItsParent) {
    Store(2, "M3");  // its parent comes after it
    Store(3, "M0");
    Store(4, "M99");  // its parent is not in the menu at all
    Store(5, "M4");
    views.BuildViews();

    EXPECT_THAT(TreePositions(), ElementsAre("M0", "M2", "M3", "M4", "M5"));
    EXPECT_EQ(ParentKey("M2"), "M0");
    EXPECT_EQ(ParentKey("M4"), "M0");
    EXPECT_EQ(ParentKey("M5"), "M4");
    EXPECT_EQ(gMenuItems->MenuItem("M2")->Parant_Menu, "M3");
    EXPECT_EQ(gMenuItems->MenuItem("M4")->Parant_Menu, "M99");
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M2", "M3", "M4"})));
}

// The edit that moves an image from the middle of the list to its end.
TEST_F(Views, EditingMovesTheImageToTheEndAndRenumbersEveryItem) {
    Store(1, "M0");
    Store(2, "M0");
    Store(3, "M2");
    Store(4, "M0");
    views.BuildViews();
    maker.shellIcons = {"C:\\target1", "C:\\target2", "C:\\target3", "C:\\target4"};
    EXPECT_EQ(images->Position("M2"), 10);

    const MenuItemPtr edited = gMenuItems->MenuItem("M2");
    edited->Caption = "Renamed";
    edited->Image = "C:\\pic.gif";
    fs.files["C:\\pic.gif"] = "GIF89a";
    maker.decodable = {"C:\\pic.gif"};
    document.IsDirty = false;
    views.EditMenu(edited);

    EXPECT_EQ(images->Position("M2"), images->Count());
    EXPECT_EQ(images->Position("M3"), 10);
    ExpectEveryItemShowsItsOwnImage();
    for (const std::string& key : gMenuItems->Ids()) {
        const MenuItemPtr entry = gMenuItems->MenuItem(key);
        const Pixels expected = entry->Image.empty()
                                    ? FakePictureMaker::Flat(FakePictureMaker::ShellColour(entry->FilePath))
                                    : FakePictureMaker::Flat(FakePictureMaker::PictureColour(entry->Image));
        EXPECT_EQ(images->PicturePixels(Item(key).picture), expected) << key;
    }
    EXPECT_EQ(Text("M2"), "Renamed");
    EXPECT_EQ(Item("M2").caption, "Renamed");
    EXPECT_EQ(tree.Node(tree.Find("M2")).image, "M2");
    EXPECT_TRUE(document.IsDirty);
}

TEST_F(Views, AnEditOfAnEntryWithoutANodeStillReplacesItsImage) {
    const MenuItemPtr entry = Store(7, "M0");
    views.EditMenu(entry);
    EXPECT_TRUE(views.ImageExists("M7"));
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_TRUE(document.IsDirty);
    views.EditMenu(nullptr);
}

// What the removal of a branch does to the views: images go, positions close up, and the
// rebuilt launcher menu gives every remaining item its new picture number.
TEST_F(Views, AfterARemovalTheRebuiltMenuShowsTheRightPictures) {
    for (int id = 1; id <= 5; ++id) Store(id, id == 3 ? "M2" : "M0");
    views.BuildViews();
    for (const char* key : {"M3", "M2"}) {
        EXPECT_TRUE(views.ImageExists(key));
        EXPECT_TRUE(views.RemoveEntryImage(key));
        gMenuItems->RemoveMenu(key);
    }
    ASSERT_TRUE(tree.RemoveAt(3));  // M2 with M3
    views.RefreshMenu(true);

    EXPECT_THAT(TreePositions(), ElementsAre("M0", "M1", "M4", "M5"));
    EXPECT_EQ(images->Position("M4"), 10);
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1", "M4", "M5"})));
    ExpectEveryItemShowsItsOwnImage();
}

TEST_F(Views, SyncMenuIconsLeavesAnItemWithoutImageWithoutPicture) {
    Store(1, "M0");
    Store(2, "M0");
    views.BuildViews();
    images->Remove("M1");
    views.SyncMenuIcons();
    EXPECT_EQ(Item("M1").picture, -1);
    EXPECT_EQ(PictureKey("M2"), "M2");
}

TEST_F(Views, RefreshMenuFollowsTheCollectionsOrder) {
    Store(1, "M0");
    Store(2, "M0");
    Store(3, "M1");
    views.BuildViews();
    const MenuItemPtr first = gMenuItems->MenuItem("M1");
    gMenuItems->UpdateMenu(first);  // moves to the end of the order, as a drag does
    views.RefreshMenu(true);
    // M3 now comes before its parent: it stands at the top level, before M1.
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M2", "M3", "M1"})));
    ExpectEveryItemShowsItsOwnImage();
}

TEST_F(Views, ImageExistsOnlyForAStoredKey) {
    EXPECT_FALSE(views.ImageExists(""));
    EXPECT_TRUE(views.ImageExists("mainmenu"));
    EXPECT_FALSE(views.ImageExists("M1"));
    EXPECT_FALSE(views.ImageExists("MAINMENU"));
}

TEST_F(Views, AddTargetIconKeepsAnImageAlreadyUnderTheKey) {
    views.AddTargetIcon("C:\\first", "M9");
    views.AddTargetIcon("C:\\second", "M9");
    EXPECT_EQ(images->Get(images->Find("M9")).source.target, "C:\\first");
}

// A key reused after a removal that left its image behind shows the new entry's own picture.
TEST_F(Views, AStaleImageUnderANewEntrysKeyIsReplaced) {
    views.AddTargetIcon("C:\\old", "M1");
    views.AddMenu(Store(1, "M0", "C:\\new"));
    EXPECT_EQ(images->Get(images->Find("M1")).source.target, "C:\\new");
    EXPECT_EQ(images->Count(), 9);
}

TEST_F(Views, AnEntryKeyedLikeTheRootIsLeftOutOfTheViews) {
    auto rootLike = std::make_shared<clsMenuItem>();
    rootLike->Menu_Key = "M0";
    rootLike->Parant_Menu = "M0";
    rootLike->Caption = "Impostor";
    gMenuItems->AddMenu(rootLike);
    Store(1, "M0");
    views.BuildViews();
    EXPECT_THAT(TreePositions(), ElementsAre("M0", "M1"));
    EXPECT_EQ(Text("M0"), "Main Menus");
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1"})));
    views.RefreshMenu(true);
    EXPECT_THAT(Keys(Menu()), ElementsAreArray(With(kFixedKeys, {"M0SEP", "M1"})));
    views.EditMenu(rootLike);
    EXPECT_EQ(Text("M0"), "Main Menus");
    EXPECT_FALSE(views.ImageExists("M0"));
}

TEST_F(Views, AnEntryWithoutKeyGetsANodeWithoutKeyOrImage) {
    auto keyless = std::make_shared<clsMenuItem>();
    keyless->Parant_Menu = "M0";
    keyless->Caption = "No key";
    views.AddMenu(keyless);
    ASSERT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.Node(tree.At(2)).key, "");
    EXPECT_EQ(tree.Node(tree.At(2)).image, "");
    EXPECT_EQ(images->Count(), 8);
    EXPECT_THAT(VisibleCaptions(Menu()).back(), "No key");
}

TEST_F(Views, CollapseTreeLeavesOnlyTheTopLevelVisible) {
    Store(1, "M0");
    Store(2, "M1");
    Store(3, "M2");
    views.BuildViews();
    tree.Select(tree.Find("M3"));
    EXPECT_THAT(VisibleNodes(), ElementsAre("M0", "M1", "M2", "M3"));
    views.CollapseTree();
    EXPECT_THAT(VisibleNodes(), ElementsAre("M0", "M1"));
    for (const char* key : {"M1", "M2", "M3"}) EXPECT_FALSE(tree.Node(tree.Find(key)).expanded) << key;
}

namespace {

// What a tree mirror hears, in order; `outside` counts what it heard outside a batch.
struct Recorder : TreeObserver {
    std::vector<std::string> heard;
    int depth = 0, outside = 0;
    void Note(const char* what) {
        heard.push_back(what);
        if (depth == 0) ++outside;
    }
    void OnBeginUpdate() override { heard.push_back("begin"); ++depth; }
    void OnEndUpdate() override { heard.push_back("end"); --depth; }
    void OnCleared() override { Note("cleared"); }
    void OnAdded(NodeId) override { Note("added"); }
    void OnRemoved(NodeId, const std::vector<NodeId>&) override { Note("removed"); }
    void OnTextChanged(NodeId) override { Note("text"); }
    void OnImageChanged(NodeId) override { Note("image"); }
    void OnExpandedChanged(NodeId) override { Note("expanded"); }
    void OnSelectionChanged() override { Note("selected"); }
    void OnDropHighlightChanged() override { Note("highlight"); }
    void OnEnsureVisible(NodeId) override { Note("visible"); }
    void OnImageListAttached(bool) override { Note("attached"); }
};

}  // namespace

// Building a whole tree reaches the mirror as one batch, so that it can apply the per-node work
// (expand, scroll into view, select) once.
TEST_F(Views, BuildTreeIsOneBatch) {
    Recorder recorder;
    Store(1, "M0");
    Store(2, "M1");
    tree.SetObserver(&recorder);
    views.BuildTree();
    tree.SetObserver(nullptr);
    EXPECT_EQ(recorder.heard.front(), "begin");
    EXPECT_EQ(recorder.heard.back(), "end");
    EXPECT_EQ(std::count(recorder.heard.begin(), recorder.heard.end(), "begin"), 1);
    EXPECT_EQ(recorder.outside, 0);
}

namespace {

// The fixed items as every build makes them: caption, and the key of the fixed image they show.
struct FixedItemLook {
    const char* key;
    const char* caption;
    const char* picture;  // "" for none
};
constexpr FixedItemLook kFixedLooks[] = {
    {"additem", "Add Item", "newmenu"},   {"sep1", "-", ""},          {"edititem", "Edit Item", "editmenu"},
    {"removeitem", "Remove Item", "removemenu"}, {"sep2", "-", ""},    {"new", "New Menu", "new"},
    {"open", "Open Menu", "open"},        {"sep3", "-", ""},          {"save", "Save Menu", "save"},
    {"saveas", "Save As Menu", ""},       {"sep4", "-", ""},          {"show", "Show", ""},
    {"settings", "Settings", "tools"},    {"sep5", "-", ""},          {"closemenu", "&Close Menu", ""},
    {"exit", "E&xit", ""},
};

struct OddKeys : Views {
    // Every fixed item keeps its caption and picture and stays a plain item without a submenu, and
    // the fixed images keep the first eight places of the image list.
    void ExpectFixedItemsUntouched() {
        for (const FixedItemLook& look : kFixedLooks) {
            SCOPED_TRACE(look.key);
            const int index = Menu().IndexForKey(look.key);
            ASSERT_NE(index, 0);
            EXPECT_FALSE(Menu().IsEntryItem(index));
            EXPECT_EQ(Item(look.key).caption, look.caption);
            EXPECT_EQ(PictureKey(look.key), look.picture);
            EXPECT_THAT(Menu().Children(index), IsEmpty());
        }
        for (int p = 1; p <= 8; ++p) EXPECT_EQ(images->Get(images->At(p)).key, kFixedImageKeys[p - 1]);
    }
    std::vector<std::string> EntryCaptions(int parent) {
        std::vector<std::string> captions;
        for (int index : Menu().Children(parent))
            if (Menu().IsEntryItem(index)) captions.push_back(Menu().Item(index)->caption);
        return captions;
    }
    // Where an entry stands and what its picture shows.
    void ExpectEntriesInPlace(const std::string& key) {
        const int odd = Menu().IndexForEntryKey(key);
        ASSERT_NE(odd, 0);
        EXPECT_EQ(Menu().Item(odd)->parent, 0);
        EXPECT_THAT(EntryCaptions(0), ElementsAre(gMenuItems->MenuItem(key)->Caption));
        EXPECT_THAT(EntryCaptions(odd), ElementsAre("Child"));
        const int picture = Menu().Item(odd)->picture;
        ASSERT_GT(picture, 7);
        EXPECT_EQ(images->Get(images->At(picture + 1)).source.target, "C:\\odd");
    }
};

}  // namespace

// A hand-edited file can key an entry, or name its parent, like one of the launcher menu's fixed
// items or images. Entries resolve among entries only: a parent that names no entry is the top
// level, and an entry never hangs under, renames or re-pictures a fixed item.
TEST_F(OddKeys, EntriesKeyedOrParentedLikeFixedItemsLeaveTheFixedItemsAlone) {
    struct Case {
        const char* key;
        const char* parent;
    };
    const Case cases[] = {
        {"M1", "exit"},  {"M1", "settings"}, {"M1", "sep1"},     {"M1", "sep5"},   {"M1", "show"},
        {"M1", "closemenu"}, {"M1", "open"}, {"M1", "M0SEP"},    {"M1", "additem"},
        {"exit", "M0"},  {"open", "M0"},     {"show", "M0"},     {"closemenu", "M0"}, {"settings", "exit"},
        {"sep1", "M0"},  {"M0SEP", "M0"},    {"tools", "M0"},    {"mainmenu", "open"}, {"entry:open", "M0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " under " + c.parent);
        CreateMenuItems();
        const std::string text = std::string("<menus><Menu id=\"1\" key=\"") + c.key + "\" parent=\"" + c.parent +
                                 "\" image=\"\" FilePath=\"C:\\odd\" FileType=\"0\">Odd</Menu>"
                                 "<Menu id=\"2\" key=\"M2\" parent=\"" + c.key +
                                 "\" image=\"\" FilePath=\"C:\\child\" FileType=\"0\">Child</Menu></menus>";
        ASSERT_EQ(ParseMenuText(text).added, 2);
        views.BuildViews();

        EXPECT_EQ(ParentKey(c.key), "M0");
        EXPECT_EQ(ParentKey("M2"), c.key);
        ExpectEntriesInPlace(c.key);
        ExpectFixedItemsUntouched();
        ApplyTrayMenuMode(Menu());
        EXPECT_THAT(VisibleCaptions(Menu()), ElementsAre("Show", "-", "&Close Menu", "E&xit", "-", "Odd"));
        ApplyEditMenuMode(Menu(), false);
        EXPECT_THAT(VisibleCaptions(Menu()),
                    ElementsAre("Add Item", "Edit Item", "Remove Item", "-", "&Close Menu", "-", "Odd"));

        const MenuItemPtr odd = gMenuItems->MenuItem(c.key);
        odd->Caption = "Edited";
        views.EditMenu(odd);
        EXPECT_EQ(Menu().Item(Menu().IndexForEntryKey(c.key))->caption, "Edited");
        ExpectEntriesInPlace(c.key);
        ExpectFixedItemsUntouched();

        views.RefreshMenu(true);
        ExpectEntriesInPlace(c.key);
        ExpectFixedItemsUntouched();

        // One entry added on its own, under the odd one, lands in its submenu too.
        auto late = std::make_shared<clsMenuItem>();
        late->Menu_ID = 3;
        late->Menu_Key = "M3";
        late->Parant_Menu = c.key;
        late->Caption = "Late";
        ASSERT_TRUE(gMenuItems->AddMenu(late));
        views.AddMenu(late);
        EXPECT_THAT(EntryCaptions(Menu().IndexForEntryKey(c.key)), ElementsAre("Child", "Late"));
        ExpectFixedItemsUntouched();

        // Removing the odd entry takes its own image, never the fixed one of the same key.
        const int fixedImages = 8;
        const int before = images->Count();
        EXPECT_TRUE(views.RemoveEntryImage(c.key));
        EXPECT_FALSE(views.RemoveEntryImage(c.key));
        gMenuItems->RemoveMenu(c.key);
        views.RefreshMenu(true);
        EXPECT_EQ(images->Count(), before - 1);
        for (int p = 1; p <= fixedImages; ++p) EXPECT_EQ(images->Get(images->At(p)).key, kFixedImageKeys[p - 1]);
        EXPECT_EQ(Menu().IndexForEntryKey(c.key), 0);
        for (const FixedItemLook& look : kFixedLooks) EXPECT_EQ(PictureKey(look.key), look.picture) << look.key;
    }
}

// An entry keyed like a fixed image keeps its image under a prefixed key; an entry whose own key
// already reads like such a prefixed key must not land on the same image. Each of these entries
// shows its own target's picture in the tree and in the launcher menu, through an edit, a rebuild
// and the removal of one of them.
TEST_F(OddKeys, EntriesKeyedLikeAnotherEntrysImageKeepTheirOwnPictures) {
    const std::vector<std::string> keys = {"open", "entry:open", "entry:entry:open", "M4"};
    std::string text = "<menus>";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += "<Menu id=\"" + std::to_string(i + 1) + "\" key=\"" + keys[i] +
                "\" parent=\"M0\" image=\"\" FilePath=\"C:\\" + std::to_string(i + 1) + "\" FileType=\"0\">" + keys[i] +
                "</Menu>";
    text += "</menus>";
    CreateMenuItems();
    ASSERT_EQ(ParseMenuText(text).added, static_cast<int>(keys.size()));
    views.BuildViews();

    auto expectOwnPictures = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const std::string& key : keys) {
            const MenuItemPtr entry = gMenuItems->MenuItem(key);
            if (!entry) continue;
            SCOPED_TRACE(key);
            const NodeId node = tree.Find(key);
            ASSERT_NE(node, kNoNode);
            const ImageId image = images->Find(tree.Node(node).image);
            ASSERT_NE(image, kNoImage);
            EXPECT_EQ(images->Get(image).source.target, entry->FilePath);
            // A picture made later repaints this node's row, found from the image's key.
            EXPECT_EQ(views.NodeShowingImage(tree.Node(node).image), node);
            const int item = Menu().IndexForEntryKey(key);
            ASSERT_NE(item, 0);
            ASSERT_GT(Menu().Item(item)->picture, 7);
            EXPECT_EQ(images->Get(images->At(Menu().Item(item)->picture + 1)).source.target, entry->FilePath);
        }
        EXPECT_EQ(images->Count(), 8 + static_cast<int>(gMenuItems->Count()));
        ExpectFixedItemsUntouched();
        EXPECT_EQ(views.NodeShowingImage("mainmenu"), tree.Find("M0"));
        EXPECT_EQ(views.NodeShowingImage("tools"), kNoNode);
        EXPECT_EQ(views.NodeShowingImage("entry:M4"), kNoNode);
    };
    expectOwnPictures("built");
    views.EditMenu(gMenuItems->MenuItem("open"));
    expectOwnPictures("edited");
    views.RefreshMenu(true);
    expectOwnPictures("rebuilt");
    EXPECT_TRUE(views.RemoveEntryImage("entry:open"));
    gMenuItems->RemoveMenu("entry:open");
    tree.Remove(tree.Find("entry:open"));
    views.RefreshMenu(true);
    expectOwnPictures("one removed");
}

// Revealing and selecting each entry as it is added walks all of its ancestors, which makes a
// build quadratic in depth; the collapse at the end of a whole build decides what shows anyway.
TEST_F(Views, AWholeBuildRevealsAndSelectsNoEntryOneByOne) {
    for (int id = 1; id <= 50; ++id) Store(id, "M" + std::to_string(id - 1));
    Recorder recorder;
    tree.SetObserver(&recorder);
    views.BuildTree();
    tree.SetObserver(nullptr);
    EXPECT_EQ(std::count(recorder.heard.begin(), recorder.heard.end(), "visible"), 0);
    EXPECT_LE(std::count(recorder.heard.begin(), recorder.heard.end(), "selected"), 1);
    EXPECT_EQ(tree.Selected(), tree.Find("M0"));
    EXPECT_THAT(VisibleNodes(), ElementsAre("M0", "M1"));
    for (int id = 1; id <= 50; ++id) EXPECT_FALSE(tree.Node(tree.Find("M" + std::to_string(id))).expanded) << id;
}

namespace {

struct LargeViews : Views {
    // Every entry has its node under its parent's and its item in its parent's submenu.
    void ExpectEveryEntryUnderItsParent() {
        ASSERT_EQ(tree.Count(), static_cast<int>(gMenuItems->Count()) + 1);
        for (const std::string& key : gMenuItems->Ids()) {
            const MenuItemPtr entry = gMenuItems->MenuItem(key);
            const NodeId node = tree.Find(key);
            ASSERT_NE(node, kNoNode) << key;
            ASSERT_EQ(tree.Node(tree.Node(node).parent).key, entry->Parant_Menu) << key;
            const int item = Menu().IndexForEntryKey(key);
            ASSERT_NE(item, 0) << key;
            ASSERT_EQ(Menu().Item(item)->parent, Menu().IndexForEntryKey(entry->Parant_Menu)) << key;
            ASSERT_EQ(PictureKey(key), key) << key;
        }
    }
    // Only the root and the top level show, and the root holds the selection.
    void ExpectOnlyTheTopLevelShown(std::size_t topLevel) {
        const std::vector<std::string> visible = VisibleNodes();
        ASSERT_EQ(visible.size(), topLevel + 1);
        for (std::size_t i = 1; i < visible.size(); ++i)
            ASSERT_EQ(tree.Node(tree.Find(visible[i])).parent, tree.Find("M0")) << visible[i];
        EXPECT_EQ(tree.Selected(), tree.Find("M0"));
        EXPECT_TRUE(tree.Node(tree.Find("M0")).expanded);
    }
};

}  // namespace

// Correctness on odd shapes, not speed: the benchmark measures that.
TEST_F(LargeViews, AHundredThousandDeepChainIsBuiltWhole) {
    constexpr int kDepth = 100'000;
    for (int id = 1; id <= kDepth; ++id) Store(id, "M" + std::to_string(id - 1));
    views.BuildViews();
    ExpectEveryEntryUnderItsParent();
    ExpectOnlyTheTopLevelShown(1);
    EXPECT_THAT(Menu().Children(Menu().IndexForEntryKey("M" + std::to_string(kDepth))), IsEmpty());

    views.RefreshMenu(true);
    ExpectEveryEntryUnderItsParent();
    // The deepest entry edited: its image moves to the end and every item is renumbered.
    views.EditMenu(gMenuItems->MenuItem("M1"));
    ExpectEveryEntryUnderItsParent();
}

TEST_F(LargeViews, TwentyThousandAtTheTopAndTwentyThousandInOneFolderAreBuiltWhole) {
    constexpr int kWidth = 20'000;
    Store(1, "M0");
    for (int id = 2; id <= kWidth + 1; ++id) Store(id, "M1");
    for (int id = kWidth + 2; id <= 2 * kWidth; ++id) Store(id, "M0");
    views.BuildViews();
    ExpectEveryEntryUnderItsParent();
    ExpectOnlyTheTopLevelShown(kWidth);
    EXPECT_EQ(Menu().Children(Menu().IndexForEntryKey("M1")).size(), static_cast<std::size_t>(kWidth));
    EXPECT_EQ(Menu().Children(0).size(), 16u + 1u + kWidth);

    views.RefreshMenu(true);
    ExpectEveryEntryUnderItsParent();
}
