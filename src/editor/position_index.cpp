/*
 * Keeps positions through a Fenwick tree over slots. Append adds 1 at index slot + 1 and Remove
 * adds -1 there. PositionOf sums the prefix up to the slot, and SlotAt descends the tree to the
 * slot whose prefix reaches the position.
 */
#include "editor/position_index.h"

PositionIndex::Slot PositionIndex::Append() {
    // The new slot's 1-based index, alive_.size() + 1, must fit the capacity tree_.size() - 1.
    // From empty (size 1) this grows to 64; at 64 slots, to 128.
    if (alive_.size() + 1 >= tree_.size()) Grow();
    const auto slot = static_cast<Slot>(alive_.size());
    alive_.push_back(true);
    Add(slot + 1, 1);
    ++count_;
    return slot;
}

void PositionIndex::Remove(Slot slot) {
    if (!Counted(slot)) return;
    alive_[slot] = false;
    Add(static_cast<std::size_t>(slot) + 1, -1);
    --count_;
}

void PositionIndex::Clear() {
    tree_.assign(1, 0);
    alive_.clear();
    count_ = 0;
}

int PositionIndex::PositionOf(Slot slot) const {
    if (!Counted(slot)) return 0;
    int sum = 0;
    // Clearing the lowest set bit walks the covering ranges: slot 5 sums tree_[6] and tree_[4],
    // which together count indices 1 to 6.
    for (std::size_t i = static_cast<std::size_t>(slot) + 1; i > 0; i &= i - 1) sum += tree_[i];
    return sum;
}

PositionIndex::Slot PositionIndex::SlotAt(int position) const {
    if (position < 1 || position > count_) return kNoSlot;
    const std::size_t capacity = tree_.size() - 1;
    std::size_t at = 0;
    int remaining = position;
    // Finds the largest index whose prefix is below `position`. With slots 0, 1 and 2 and slot 1
    // removed, position 2 stops at index 2, giving slot 2.
    for (std::size_t step = capacity; step > 0; step >>= 1) {
        if (at + step <= capacity && tree_[at + step] < remaining) {
            at += step;
            remaining -= tree_[at];
        }
    }
    return static_cast<Slot>(at);  // the 1-based index at + 1 holds the element, which is slot `at`
}

void PositionIndex::Add(std::size_t index, int delta) {
    // index & (~index + 1) is the lowest set bit, which steps to the next range that covers this
    // index.
    for (; index < tree_.size(); index += index & (~index + 1)) tree_[index] += delta;
}

// Doubling keeps appends amortised constant; the tree is rebuilt in one linear pass.
void PositionIndex::Grow() {
    const std::size_t capacity = tree_.size() <= 1 ? 64 : (tree_.size() - 1) * 2;
    tree_.assign(capacity + 1, 0);
    for (std::size_t i = 1; i <= alive_.size(); ++i) {
        tree_[i] += alive_[i - 1] ? 1 : 0;
        // Grow runs only when every old index is filled, so alive_.size() is the old power-of-two
        // capacity. Each node is complete before it passes its total to its parent.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= capacity) tree_[parent] += tree_[i];
    }
}
