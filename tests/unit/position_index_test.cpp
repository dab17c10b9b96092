#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "editor/position_index.h"

// Checked against the plain definition: the position of an element is one more than the number
// of elements before it that are still there.
TEST(PositionIndex, AgreesWithAPlainListThroughAppendsAndRemovals) {
    PositionIndex index;
    std::vector<PositionIndex::Slot> plain;  // counted slots in order
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        if (plain.empty() || random() % 3 != 0) {
            plain.push_back(index.Append());
        } else {
            const std::size_t at = random() % plain.size();
            index.Remove(plain[at]);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (step % 97 == 0) {
            ASSERT_EQ(index.Count(), static_cast<int>(plain.size()));
            for (std::size_t i = 0; i < plain.size(); ++i) {
                ASSERT_EQ(index.PositionOf(plain[i]), static_cast<int>(i) + 1);
                ASSERT_EQ(index.SlotAt(static_cast<int>(i) + 1), plain[i]);
            }
        }
    }
}

TEST(PositionIndex, RemovedAndUnknownSlotsHaveNoPosition) {
    PositionIndex index;
    const auto a = index.Append();
    const auto b = index.Append();
    const auto c = index.Append();
    index.Remove(b);
    index.Remove(b);  // twice changes nothing more
    EXPECT_EQ(index.PositionOf(a), 1);
    EXPECT_EQ(index.PositionOf(b), 0);
    EXPECT_EQ(index.PositionOf(c), 2);
    EXPECT_EQ(index.PositionOf(99), 0);
    EXPECT_EQ(index.SlotAt(0), PositionIndex::kNoSlot);
    EXPECT_EQ(index.SlotAt(3), PositionIndex::kNoSlot);

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Append(), 0u);  // slots start again after Clear
}
