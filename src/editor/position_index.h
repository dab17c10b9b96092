#pragma once
// 1-based positions that close up when an element is removed, answered in logarithmic time.
//
// Elements are appended into slots numbered 0, 1, 2, ... that never move. A Fenwick tree counts
// the slots still in use, so "position of this slot" and "slot at this position" stay cheap however
// many removals have shifted the positions, and a walk over every element with a position lookup
// each stays n log n instead of n squared.

#include <cstdint>
#include <limits>
#include <vector>

class PositionIndex {
public:
    using Slot = std::uint32_t;
    static constexpr Slot kNoSlot = std::numeric_limits<Slot>::max();

    // A new slot after every slot handed out so far; it takes the last position.
    Slot Append();
    // The slot no longer counts; every later position moves one down.
    void Remove(Slot slot);
    void Clear();

    [[nodiscard]] bool Counted(Slot slot) const { return slot < alive_.size() && alive_[slot]; }
    // 1-based; 0 when the slot is not counted.
    [[nodiscard]] int PositionOf(Slot slot) const;
    // The slot at a 1-based position; kNoSlot outside 1..Count().
    [[nodiscard]] Slot SlotAt(int position) const;
    [[nodiscard]] int Count() const { return count_; }
    // How many slots were handed out since the last Clear: slots are below this.
    [[nodiscard]] Slot SlotsHandedOut() const { return static_cast<Slot>(alive_.size()); }

private:
    void Add(std::size_t index, int delta);
    void Grow();

    std::vector<int> tree_{0};  // Fenwick tree, 1-based; tree_.size() - 1 is a power of two or 0
    std::vector<bool> alive_;
    int count_ = 0;
};
