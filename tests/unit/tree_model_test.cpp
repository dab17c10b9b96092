#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/tree_model.h"

using ::testing::ElementsAre;

namespace {

std::vector<std::string> KeysOf(const TreeModel& tree, const std::vector<NodeId>& nodes) {
    std::vector<std::string> keys;
    for (NodeId node : nodes) keys.push_back(tree.Node(node).key);
    return keys;
}

std::vector<std::string> ByPosition(const TreeModel& tree) {
    std::vector<std::string> keys;
    for (int p = 1; p <= tree.Count(); ++p) keys.push_back(tree.Node(tree.At(p)).key);
    return keys;
}

// root
//   A
//     A1
//       A1a
//     A2
//   B
struct SmallTree : ::testing::Test {
    TreeModel tree;
    NodeId root = tree.Add(kNoNode, "M0", "Main Menus", "mainmenu");
    NodeId a = tree.Add(root, "A", "a", "A");
    NodeId a1 = tree.Add(a, "A1", "a1", "A1");
    NodeId b = tree.Add(root, "B", "b", "B");
    NodeId a1a = tree.Add(a1, "A1a", "a1a", "A1a");
    NodeId a2 = tree.Add(a, "A2", "a2", "A2");
};

}  // namespace

TEST_F(SmallTree, ChildrenKeepTheirOrderAndPositionsFollowCreation) {
    EXPECT_THAT(KeysOf(tree, tree.Children(root)), ElementsAre("A", "B"));
    EXPECT_THAT(KeysOf(tree, tree.Children(a)), ElementsAre("A1", "A2"));
    EXPECT_THAT(ByPosition(tree), ElementsAre("M0", "A", "A1", "B", "A1a", "A2"));
    EXPECT_EQ(tree.Position(a2), 6);
    EXPECT_EQ(tree.Node(a1a).parent, a1);
    EXPECT_EQ(tree.Node(a).childCount, 2);
}

TEST_F(SmallTree, RemovingAtAPositionTakesTheBranchAndClosesUp) {
    ASSERT_TRUE(tree.RemoveAt(3));  // A1 with A1a
    EXPECT_THAT(ByPosition(tree), ElementsAre("M0", "A", "B", "A2"));
    EXPECT_EQ(tree.Position(a2), 4);
    EXPECT_EQ(tree.Find("A1"), kNoNode);
    EXPECT_EQ(tree.Find("A1a"), kNoNode);
    EXPECT_FALSE(tree.Exists(a1a));
    EXPECT_THAT(KeysOf(tree, tree.Children(a)), ElementsAre("A2"));
    EXPECT_THAT(KeysOf(tree, tree.InCreationOrder()), ElementsAre("M0", "A", "B", "A2"));
    EXPECT_FALSE(tree.RemoveAt(5));

    // The freed key can be taken again; the new node comes last.
    const NodeId again = tree.Add(b, "A1", "again", "A1");
    EXPECT_EQ(tree.Position(again), 5);
    EXPECT_EQ(tree.Find("A1"), again);
}

TEST_F(SmallTree, KeysAreUniqueAndCanBeEmptied) {
    EXPECT_EQ(tree.Add(root, "A", "duplicate", "A"), kNoNode);
    EXPECT_EQ(tree.Count(), 6);
    EXPECT_FALSE(tree.SetKey(b, "A"));
    EXPECT_EQ(tree.Node(b).key, "B");

    // A node whose key is emptied keeps its place and frees the key for a new node.
    ASSERT_TRUE(tree.SetKey(a, ""));
    EXPECT_EQ(tree.Find("A"), kNoNode);
    const NodeId moved = tree.Add(b, "A", "a", "A");
    EXPECT_NE(moved, kNoNode);
    EXPECT_EQ(tree.Node(tree.At(2)).key, "");
    // Keyless nodes do not clash with one another.
    ASSERT_TRUE(tree.SetKey(b, ""));
    EXPECT_NE(tree.Add(root, "", "x", ""), kNoNode);
    EXPECT_EQ(tree.Find(""), kNoNode);
}

TEST_F(SmallTree, AddingUnderANodeThatIsGoneIsRefused) {
    tree.Remove(a);
    EXPECT_EQ(tree.Add(a1, "C", "c", "C"), kNoNode);
    EXPECT_THAT(ByPosition(tree), ElementsAre("M0", "B"));
}

TEST_F(SmallTree, SelectionFollowsTheControlsRules) {
    // Selecting reveals the node.
    tree.Select(a1a);
    EXPECT_TRUE(tree.Node(root).expanded && tree.Node(a).expanded && tree.Node(a1).expanded);
    EXPECT_TRUE(tree.IsVisible(a1a));

    // Collapsing a node above the selection selects the collapsed node.
    tree.SetExpanded(a, false);
    EXPECT_EQ(tree.Selected(), a);
    EXPECT_FALSE(tree.IsVisible(a1a));

    // Removing the selected branch selects the next sibling, else the previous one, else the parent.
    tree.Remove(a);
    EXPECT_EQ(tree.Selected(), b);
    tree.Remove(b);
    EXPECT_EQ(tree.Selected(), root);

    tree.SetDropHighlight(root);
    tree.Remove(root);
    EXPECT_EQ(tree.Selected(), kNoNode);
    EXPECT_EQ(tree.DropHighlight(), kNoNode);
    EXPECT_EQ(tree.Count(), 0);
}

TEST_F(SmallTree, EnsureVisibleExpandsEveryNodeAbove) {
    tree.EnsureVisible(a1a);
    EXPECT_TRUE(tree.IsVisible(a1a));
    EXPECT_FALSE(tree.Node(a1a).expanded);
    EXPECT_FALSE(tree.Node(b).expanded);
    EXPECT_TRUE(tree.IsInBranch(a1a, a));
    EXPECT_FALSE(tree.IsInBranch(a, a1a));
}

TEST(TreeModel, ClearStartsAgain) {
    TreeModel tree;
    tree.Add(kNoNode, "M0", "Main Menus", "mainmenu");
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Find("M0"), kNoNode);
    EXPECT_EQ(tree.Add(kNoNode, "M0", "Main Menus", "mainmenu"), 0u);
}

// A chain far deeper than any menu: removal must not recurse once per level.
TEST(TreeModel, RemovesAVeryDeepBranch) {
    TreeModel tree;
    NodeId at = tree.Add(kNoNode, "M0", "root", "");
    const NodeId top = at;
    for (int i = 1; i <= 100000; ++i) at = tree.Add(at, "M" + std::to_string(i), "x", "");
    tree.Select(at);
    tree.Remove(tree.Children(top).front());
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Selected(), top);
}
