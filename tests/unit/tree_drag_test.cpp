#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/tree_drag.h"
#include "model/menu_items.h"
#include "unit/fakes.h"
#include "unit/views_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The tree on the screen: a record of the timer's starts and stops and of every line scrolled,
// failing on demand as a tick's step can.
struct RecordingSurface : TreeDragSurface {
    std::vector<bool> timer;  // every change, in order
    std::vector<int> scrolled;
    bool failScrolling = false;

    void SetDragTimer(bool enabled) override { timer.push_back(enabled); }
    void ScrollTreeLine(int direction) override {
        if (failScrolling) throw std::bad_alloc();
        scrolled.push_back(direction);
    }
};

constexpr int kTreeHeight = 3000;  // twips
constexpr int kMiddle = 1500;

struct DragFixture : ::testing::Test, FakeViews {
    RecordingSurface surface;
    FakePrompts prompts;
    TreeDrag drag{views, surface, prompts};

    void SetUp() override { CreateMenuItems(); }

    void Store(int id, int parent) {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = Key(id);
        entry->Parant_Menu = Key(parent);
        entry->Caption = "Entry " + std::to_string(id);
        entry->FilePath = "C:\\target" + std::to_string(id);
        ASSERT_TRUE(gMenuItems->AddMenu(entry));
    }
    static std::string Key(int id) { return "M" + std::to_string(id); }
    // The document as it opens: every view built, the document unchanged.
    void Open() {
        views.BuildViews();
        document.IsDirty = false;
    }
    NodeId Node(const std::string& key) const { return tree.Find(key); }

    // Press on a node, drag it over `target` (empty text: empty space) and let go there.
    void DragOnto(const std::string& dragged, const std::string& target) {
        drag.MouseDown(Node(dragged));
        ASSERT_TRUE(drag.BeginDrag());
        drag.DragOver(target.empty() ? kNoNode : Node(target), kMiddle, kTreeHeight);
        drag.DragDrop();
    }

    std::vector<std::string> ChildKeys(const std::string& key) const {
        std::vector<std::string> keys;
        for (NodeId child : tree.Children(Node(key))) keys.push_back(tree.Node(child).key);
        return keys;
    }
    std::vector<std::string> MenuChildKeys(const std::string& key) const {
        const PopupMenu& menu = *views.LauncherMenu();
        std::vector<std::string> keys;
        for (int index : menu.Children(menu.IndexForEntryKey(key))) {
            if (menu.IsEntryItem(index)) keys.push_back(menu.KeyForIndex(index));
        }
        return keys;
    }
    // Every node's key by position: the order in which the document is saved.
    std::vector<std::string> SavedOrder() const {
        std::vector<std::string> keys;
        for (NodeId node : tree.InCreationOrder()) keys.push_back(tree.Node(node).key);
        return keys;
    }
    std::string Highlighted() const {
        return tree.DropHighlight() == kNoNode ? "none" : tree.Node(tree.DropHighlight()).key;
    }
};

using TreeDragRules = DragFixture;

}  // namespace

TEST(EdgeScroll, ThreeHundredTwipsAtTheTopAndFiveHundredAtTheBottom) {
    struct Case {
        int y, expected;
    };
    const Case cases[] = {{-10, 0}, {0, 0},      {1, -1},     {299, -1},   {300, 0},   {1500, 0},
                          {2500, 0}, {2501, 1},  {2999, 1},   {3000, 0},   {3100, 0}};
    for (const Case& c : cases) EXPECT_EQ(EdgeScrollDirection(c.y, kTreeHeight), c.expected) << c.y;
    // A tree lower than both zones together: the upper zone wins where they meet.
    EXPECT_EQ(EdgeScrollDirection(200, 600), -1);
    EXPECT_EQ(EdgeScrollDirection(400, 600), 1);
}

TEST_F(TreeDragRules, NoEntryGoesIntoItsOwnBranch) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 2);
    Store(4, 0);
    Open();
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());

    drag.DragOver(Node("M4"), kMiddle, kTreeHeight);
    EXPECT_EQ(Highlighted(), "M4");
    for (const char* inside : {"M2", "M3"}) {
        drag.DragOver(Node(inside), kMiddle, kTreeHeight);
        EXPECT_EQ(Highlighted(), "none") << inside;
    }
    // Dropped there, the pointer last over its own branch: nothing changes.
    const std::vector<std::string> before = gMenuItems->Ids();
    drag.DragDrop();
    EXPECT_EQ(gMenuItems->Ids(), before);
    EXPECT_THAT(ChildKeys("M1"), ElementsAre("M2"));
    EXPECT_FALSE(document.IsDirty);
    // The pressed node stays the dragged one, as it was.
    EXPECT_EQ(drag.DragNode(), Node("M1"));
}

TEST_F(TreeDragRules, ADropOnItselfChangesNothingAndEndsTheDrag) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 0);
    Open();
    const std::vector<std::string> order = SavedOrder();
    const std::vector<std::string> ids = gMenuItems->Ids();
    DragOnto("M1", "M1");
    EXPECT_EQ(SavedOrder(), order);
    EXPECT_EQ(gMenuItems->Ids(), ids);
    EXPECT_FALSE(document.IsDirty);
    EXPECT_EQ(Highlighted(), "none");
    EXPECT_EQ(drag.DragNode(), kNoNode);
}

TEST_F(TreeDragRules, TheRootCannotBeMoved) {
    Store(1, 0);
    Open();
    drag.MouseDown(Node("M0"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M1"), kMiddle, kTreeHeight);
    EXPECT_EQ(Highlighted(), "none");
    drag.DragOver(kNoNode, kMiddle, kTreeHeight);  // empty space means the root
    EXPECT_EQ(Highlighted(), "M0");
    drag.DragDrop();
    EXPECT_THAT(SavedOrder(), ElementsAre("M0", "M1"));
    EXPECT_FALSE(document.IsDirty);
}

TEST_F(TreeDragRules, ADropOnEmptySpaceMovesTheEntryToTheTopLevel) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 2);
    Store(4, 0);
    Open();
    DragOnto("M2", "");
    EXPECT_THAT(ChildKeys("M0"), ElementsAre("M1", "M4", "M2"));
    EXPECT_THAT(ChildKeys("M1"), IsEmpty());
    EXPECT_THAT(ChildKeys("M2"), ElementsAre("M3"));
    EXPECT_EQ(gMenuItems->MenuItem("M2")->Parant_Menu, "M0");
    EXPECT_EQ(gMenuItems->MenuItem("M3")->Parant_Menu, "M2");
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M4", "M2", "M3"));
    EXPECT_THAT(MenuChildKeys("M0"), ElementsAre("M1", "M4", "M2"));
    EXPECT_TRUE(document.IsDirty);
    EXPECT_EQ(drag.DragNode(), kNoNode);
    EXPECT_EQ(Highlighted(), "none");
}

TEST_F(TreeDragRules, ADropOnItsOwnParentMovesTheEntryToTheEnd) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 1);
    Open();
    DragOnto("M2", "M1");
    EXPECT_THAT(ChildKeys("M1"), ElementsAre("M3", "M2"));
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M3", "M2"));
    EXPECT_THAT(MenuChildKeys("M1"), ElementsAre("M3", "M2"));
    EXPECT_TRUE(document.IsDirty);
}

// The branch M2 (M3 (M5, M6), M4) goes into the file entry M7, which has a child of its own.
TEST_F(TreeDragRules, AThreeLevelBranchKeepsItsShapeAndOrder) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 2);
    Store(4, 2);
    Store(5, 3);
    Store(6, 3);
    Store(7, 0);
    Store(8, 7);
    Store(9, 1);
    Open();
    DragOnto("M2", "M7");

    EXPECT_THAT(ChildKeys("M1"), ElementsAre("M9"));
    EXPECT_THAT(ChildKeys("M7"), ElementsAre("M8", "M2"));
    EXPECT_THAT(ChildKeys("M2"), ElementsAre("M3", "M4"));
    EXPECT_THAT(ChildKeys("M3"), ElementsAre("M5", "M6"));
    for (const char* key : {"M2", "M3", "M4", "M5", "M6"}) {
        EXPECT_TRUE(tree.Node(Node(key)).expanded) << key;
        EXPECT_EQ(tree.Node(Node(key)).text, "Entry " + std::string(key + 1)) << key;
        EXPECT_EQ(tree.Node(Node(key)).image, key) << key;
    }
    EXPECT_EQ(tree.Selected(), Node("M2"));
    EXPECT_TRUE(tree.IsVisible(Node("M2")));
    // The old nodes are gone; the rebuilt ones come last, in the order the document is saved.
    EXPECT_THAT(SavedOrder(), ElementsAre("M0", "M1", "M7", "M8", "M9", "M2", "M3", "M5", "M6", "M4"));
    // In the collection: the moved entry, then each child before its own children.
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M7", "M8", "M9", "M2", "M3", "M5", "M6", "M4"));
    EXPECT_EQ(gMenuItems->MenuItem("M2")->Parant_Menu, "M7");
    EXPECT_EQ(gMenuItems->MenuItem("M5")->Parant_Menu, "M3");
    // The launcher menu shows the branch after the other items of its new parent.
    EXPECT_THAT(MenuChildKeys("M7"), ElementsAre("M8", "M2"));
    EXPECT_THAT(MenuChildKeys("M2"), ElementsAre("M3", "M4"));
    EXPECT_THAT(MenuChildKeys("M3"), ElementsAre("M5", "M6"));
    EXPECT_TRUE(document.IsDirty);
}

TEST_F(TreeDragRules, MoveEntryBranchRefusesWhatWouldCutTheBranchOff) {
    Store(1, 0);
    Store(2, 1);
    Store(3, 2);
    Open();
    const std::vector<std::string> order = SavedOrder();
    EXPECT_FALSE(MoveEntryBranch(views, "M1", "M1"));
    EXPECT_FALSE(MoveEntryBranch(views, "M1", "M3"));  // into its own branch
    EXPECT_FALSE(MoveEntryBranch(views, "M1", "M99"));
    EXPECT_FALSE(MoveEntryBranch(views, "M99", "M0"));
    EXPECT_FALSE(MoveEntryBranch(views, "", "M0"));
    EXPECT_EQ(SavedOrder(), order);
    EXPECT_THAT(gMenuItems->Ids(), ElementsAre("M1", "M2", "M3"));
}

TEST_F(TreeDragRules, APressOnEmptySpaceDragsNothingAndRebuildsTheLauncherMenu) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M1"));
    drag.DragOver(Node("M2"), kMiddle, kTreeHeight);
    ASSERT_EQ(Highlighted(), "M2");
    const PopupMenu* before = views.LauncherMenu();

    drag.MouseDown(kNoNode);
    EXPECT_EQ(Highlighted(), "none");
    EXPECT_NE(views.LauncherMenu(), before);
    EXPECT_THAT(MenuChildKeys("M0"), ElementsAre("M1", "M2"));
    EXPECT_FALSE(drag.BeginDrag());
    // Without a dragged node only the root can be a target, and a drop does nothing.
    drag.DragOver(Node("M2"), kMiddle, kTreeHeight);
    EXPECT_EQ(Highlighted(), "none");
    drag.DragOver(kNoNode, kMiddle, kTreeHeight);
    EXPECT_EQ(Highlighted(), "M0");
    drag.DragDrop();
    EXPECT_THAT(ChildKeys("M0"), ElementsAre("M1", "M2"));
    EXPECT_FALSE(document.IsDirty);
}

TEST_F(TreeDragRules, ANodeOfADocumentOpenedMeanwhileIsNotTheDraggedOne) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M2"));
    ASSERT_TRUE(drag.BeginDrag());
    CreateMenuItems();
    Store(5, 0);
    Store(6, 0);
    Open();  // the same node ids, other entries
    EXPECT_EQ(drag.DragNode(), kNoNode);
    drag.DragOver(Node("M5"), kMiddle, kTreeHeight);
    drag.DragDrop();
    EXPECT_THAT(ChildKeys("M0"), ElementsAre("M5", "M6"));
    EXPECT_FALSE(document.IsDirty);
}

TEST_F(TreeDragRules, ADragThatEndsElsewhereEndsTheDragState) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M2"), 100, kTreeHeight);
    ASSERT_EQ(drag.ScrollDirection(), -1);
    drag.PointerLeft();
    EXPECT_EQ(Highlighted(), "none");
    EXPECT_EQ(drag.ScrollDirection(), 0);
    EXPECT_TRUE(drag.TimerEnabled());  // the button is still held: the drag may come back

    drag.DragOver(Node("M2"), 100, kTreeHeight);
    drag.EndedElsewhere();
    EXPECT_EQ(Highlighted(), "none");
    EXPECT_EQ(drag.DragNode(), kNoNode);
    EXPECT_EQ(drag.ScrollDirection(), 0);
    EXPECT_FALSE(drag.TimerEnabled());
    EXPECT_THAT(surface.timer, ElementsAre(true, false));
    EXPECT_THAT(ChildKeys("M0"), ElementsAre("M1", "M2"));
}

namespace {

using DragTimer = DragFixture;

}  // namespace

TEST_F(DragTimer, StartsOnceWhileTheDragMovesAndStopsOnTheFirstTickAfterTheDrop) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());
    for (int i = 0; i < 5; ++i) drag.DragOver(Node("M2"), kMiddle, kTreeHeight);
    EXPECT_THAT(surface.timer, ElementsAre(true));
    drag.Tick();
    drag.Tick();
    EXPECT_EQ(drag.DragHoverTicks(), 2);

    drag.DragDrop();
    drag.Tick();
    EXPECT_THAT(surface.timer, ElementsAre(true, false));
    EXPECT_EQ(drag.DragHoverTicks(), 0);
    EXPECT_THAT(surface.scrolled, IsEmpty());
}

TEST_F(DragTimer, AHoveredCollapsedNodeOpensOnTheEleventhTick) {
    Store(1, 0);
    Store(2, 0);
    Store(3, 2);
    Open();  // collapsed below the top level
    ASSERT_FALSE(tree.Node(Node("M2")).expanded);
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M2"), kMiddle, kTreeHeight);
    for (int tick = 1; tick <= 10; ++tick) drag.Tick();
    EXPECT_FALSE(tree.Node(Node("M2")).expanded);
    EXPECT_EQ(drag.DragHoverTicks(), 10);
    drag.Tick();
    EXPECT_TRUE(tree.Node(Node("M2")).expanded);
    EXPECT_EQ(drag.DragHoverTicks(), 0);

    // Over its own branch there is no highlight: the count runs on and nothing else happens.
    drag.DragOver(Node("M1"), 100, kTreeHeight);
    drag.MouseDown(Node("M2"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M3"), 100, kTreeHeight);
    ASSERT_EQ(Highlighted(), "none");
    ASSERT_EQ(drag.ScrollDirection(), -1);
    for (int tick = 1; tick <= 14; ++tick) drag.Tick();
    EXPECT_EQ(drag.DragHoverTicks(), 14);
    EXPECT_EQ(surface.scrolled.size(), 10u);  // the ticks past the tenth stop before scrolling
}

TEST_F(DragTimer, NearTheEdgesEachTickScrollsOneLine) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M2"), 150, kTreeHeight);
    drag.Tick();
    drag.Tick();
    drag.DragOver(Node("M2"), kTreeHeight - 100, kTreeHeight);
    drag.Tick();
    drag.DragOver(Node("M2"), kMiddle, kTreeHeight);
    drag.Tick();
    EXPECT_THAT(surface.scrolled, ElementsAre(-1, -1, 1));
}

TEST_F(DragTimer, AFailingTickIsShownAndTheTimerRunsOn) {
    Store(1, 0);
    Store(2, 0);
    Open();
    drag.MouseDown(Node("M1"));
    ASSERT_TRUE(drag.BeginDrag());
    drag.DragOver(Node("M2"), 100, kTreeHeight);
    surface.failScrolling = true;
    drag.Tick();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Error number 7 occurred in TovrinKits\r\n\r\nOut of memory");
    EXPECT_EQ(prompts.shown[0].title, "TovrinKits");
    EXPECT_TRUE(drag.TimerEnabled());
    EXPECT_THAT(surface.timer, ElementsAre(true));
}

TEST_F(DragTimer, AClickedNodeDoesNotKeepItTickingAfterADragFromOutside) {
    Store(1, 0);
    Open();
    drag.MouseDown(Node("M1"));  // a click: no drag begins
    drag.SetExternalDrag(true);
    drag.EnableTimer();
    drag.HighlightForOutsideDrop(Node("M1"), kMiddle, kTreeHeight);
    drag.Tick();
    EXPECT_TRUE(drag.TimerEnabled());
    drag.EndExternalDrag();
    drag.Tick();
    EXPECT_FALSE(drag.TimerEnabled());
    EXPECT_EQ(Highlighted(), "none");
}

namespace {

// Odd shapes: correctness only, the benchmark measures speed. The launcher menu is left out of
// the build (it has its own large tests); the drop rebuilds it.
struct LargeDrag : DragFixture {
    void OpenWithoutMenu() {
        views.ResetImageList();
        views.BuildTree();
        document.IsDirty = false;
    }
    NodeId ParentOf(const std::string& key) const { return tree.Node(Node(key)).parent; }
};

}  // namespace

// Deep enough that a move which recursed once per level would run out of stack.
TEST_F(LargeDrag, AVeryDeepBranchMovesWhole) {
    constexpr int kDepth = 200'000;
    Store(1, 0);  // the folder it goes into
    for (int id = 2; id <= kDepth + 1; ++id) Store(id, id - 1 == 1 ? 0 : id - 1);
    OpenWithoutMenu();
    DragOnto("M2", "M1");

    ASSERT_EQ(tree.Count(), kDepth + 2);
    EXPECT_EQ(ParentOf("M2"), Node("M1"));
    for (int id = 3; id <= kDepth + 1; ++id) {
        ASSERT_EQ(ParentOf(Key(id)), Node(Key(id - 1))) << id;
        ASSERT_TRUE(tree.Node(Node(Key(id))).expanded) << id;
    }
    const std::vector<std::string> ids = gMenuItems->Ids();
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kDepth + 1));
    for (int id = 1; id <= kDepth + 1; ++id) ASSERT_EQ(ids[static_cast<std::size_t>(id - 1)], Key(id));
    EXPECT_EQ(gMenuItems->MenuItem("M2")->Parant_Menu, "M1");
    EXPECT_EQ(tree.Selected(), Node("M2"));
    EXPECT_EQ(views.LauncherMenu()->Item(views.LauncherMenu()->IndexForEntryKey(Key(kDepth + 1)))->parent,
              views.LauncherMenu()->IndexForEntryKey(Key(kDepth)));
}

TEST_F(LargeDrag, ATwentyThousandWideBranchKeepsItsOrder) {
    constexpr int kWidth = 20'000;
    Store(1, 0);
    for (int id = 2; id <= kWidth + 1; ++id) Store(id, 1);
    Store(kWidth + 2, 0);
    OpenWithoutMenu();
    DragOnto("M1", Key(kWidth + 2));

    std::vector<std::string> expected;
    for (int id = 2; id <= kWidth + 1; ++id) expected.push_back(Key(id));
    EXPECT_THAT(ChildKeys("M1"), ElementsAreArray(expected));
    EXPECT_THAT(ChildKeys(Key(kWidth + 2)), ElementsAre("M1"));
    EXPECT_THAT(MenuChildKeys("M1"), ElementsAreArray(expected));
    expected.insert(expected.begin(), {Key(kWidth + 2), "M1"});
    EXPECT_THAT(gMenuItems->Ids(), ElementsAreArray(expected));
}
