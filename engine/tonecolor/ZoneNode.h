#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct PartialSet;

// One source sound found by a zone lookup, with its crossfade weight and the slot (0, 1, 2 for
// A, B, C) it was looked up for.
struct ZoneSource
{
    PartialSet* partialSet = nullptr;
    float weight = 0.0f;
    int32_t slot = 0;
};

// The sources of one note over the three slots: a fixed-capacity list, so that a lookup on the
// audio thread never allocates. Each slot has room for slotCapacity entries of its own, so that
// nested crossfades in one slot's tone colour never crowd out another slot; a slot's entries
// beyond that are dropped, and renormaliseFullSlots() rescales what the slot kept.
class ZoneSourceList
{
public:
    static constexpr uint32_t slots = 3;
    static constexpr uint32_t slotCapacity = 12;
    static constexpr uint32_t capacity = slots * slotCapacity;

    uint32_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    void clear() noexcept;

    // False (and nothing added) when the source's slot is full. A slot outside 0 to 2 counts as
    // the nearest of them.
    bool add (const ZoneSource& source) noexcept;

    // Scales the weights of each slot that has refused an entry so that those it kept sum to 1,
    // its whole share. Slots that refused nothing are left as they are.
    void renormaliseFullSlots() noexcept;

    ZoneSource& operator[] (uint32_t index) noexcept { return entries[index]; }
    const ZoneSource& operator[] (uint32_t index) const noexcept { return entries[index]; }
    const ZoneSource* begin() const noexcept { return entries.data(); }
    const ZoneSource* end() const noexcept { return entries.data() + count; }

private:
    static uint32_t slotOf (const ZoneSource& source) noexcept;

    std::array<ZoneSource, capacity> entries {};
    std::array<uint32_t, slots> slotCounts {};
    std::array<bool, slots> slotRefused {};
    uint32_t count = 0;
};

// A node of the key and velocity zone tree. A leaf names the source sound it plays; an inner
// node splits its range among its children by key or by velocity, crossfading across gaps
// between neighbouring children. Owns its children, never a partial set.
struct ZoneNode
{
    enum Split : int32_t { leaf = 0, byKey = 1, byVelocity = 2 };

    uint8_t keyLow = 0, keyHigh = 127;
    uint8_t velocityLow = 0, velocityHigh = 127;
    PartialSet* partialSet = nullptr;
    int32_t split = leaf;
    std::vector<std::unique_ptr<ZoneNode>> children; // ascending by the split dimension's low bound

    // Takes ownership and files the child before the first child whose low bound (of the split
    // dimension) is not below its own; appends under any other split.
    void addChild (std::unique_ptr<ZoneNode> child);

    // Stable sort of the children by their low bound of the split dimension.
    void sortChildren();

    // Appends the sources for key and velocity, weighted by the crossfades on the way, and
    // returns how many it appended. Weights are kept within 0 to 1 even for trees whose
    // children overlap. Real-time safe: no allocation, no locks; recursion as deep as the tree.
    uint32_t collectSources (uint8_t key, uint8_t velocity, ZoneSourceList& out, int32_t slot) const noexcept;

private:
    uint8_t lowBound (int32_t dimension) const noexcept;
};
