/*
 * Finds the sources that sound for a key and velocity by walking the zone tree and collecting
 * weighted entries in a fixed list. An inner node either passes the lookup to the first child that
 * contains the note or blends the two neighbours of a gap, scaling what each appended, so weights
 * multiply through nested splits. The search stops at the first child that starts beyond the note,
 * so it needs the children in ascending order.
 */
#include "engine/tonecolor/ZoneNode.h"

#include <algorithm>

uint32_t ZoneSourceList::slotOf (const ZoneSource& source) noexcept
{
    return static_cast<uint32_t> (std::clamp (source.slot, 0, static_cast<int32_t> (slots) - 1));
}

void ZoneSourceList::clear() noexcept
{
    count = 0;
    slotCounts = {};
    slotRefused = {};
}

bool ZoneSourceList::add (const ZoneSource& source) noexcept
{
    const uint32_t slot = slotOf (source);
    if (slotCounts[slot] >= slotCapacity)
    {
        slotRefused[slot] = true;
        return false;
    }
    // With at most 12 entries counted per slot, count is below 36 here and the write stays inside
    // the array.
    ++slotCounts[slot];
    entries[count++] = source;
    return true;
}

void ZoneSourceList::renormaliseFullSlots() noexcept
{
    std::array<float, slots> sums {};
    for (uint32_t i = 0; i < count; ++i)
        sums[slotOf (entries[i])] += entries[i].weight;
    // Kept weights of 0.5 and 0.3 sum to 0.8 and become 0.625 and 0.375.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t slot = slotOf (entries[i]);
        if (slotRefused[slot] && sums[slot] > 0.0f)
            entries[i].weight /= sums[slot];
    }
}

uint8_t ZoneNode::lowBound (int32_t dimension) const noexcept
{
    return dimension == byKey ? keyLow : velocityLow;
}

void ZoneNode::addChild (std::unique_ptr<ZoneNode> child)
{
    if (split != byKey && split != byVelocity)
    {
        children.push_back (std::move (child));
        return;
    }

    const auto bound = child->lowBound (split);
    auto position = std::find_if (children.begin(), children.end(),
                                  [this, bound] (const auto& c) { return c->lowBound (split) >= bound; });
    children.insert (position, std::move (child));
}

void ZoneNode::sortChildren()
{
    if (split != byKey && split != byVelocity)
        return;

    std::stable_sort (children.begin(), children.end(), [this] (const auto& x, const auto& y)
                      { return x->lowBound (split) < y->lowBound (split); });
}

namespace
{
    void scaleLast (ZoneSourceList& out, uint32_t entries, float factor) noexcept
    {
        // Overlapping children can push the ratio below 0 or above 1.
        factor = std::clamp (factor, 0.0f, 1.0f);
        // Only the tail belongs to the side just collected; the entries before it must keep their
        // weights.
        for (uint32_t i = out.size() - entries; i < out.size(); ++i)
            out[i].weight *= factor;
    }
}

uint32_t ZoneNode::collectSources (uint8_t key, uint8_t velocity, ZoneSourceList& out, int32_t slot) const noexcept
{
    if (key < keyLow || key > keyHigh || velocity < velocityLow || velocity > velocityHigh)
        return 0;

    if (split == leaf)
    {
        if (partialSet == nullptr)
            return 0;
        return out.add ({ partialSet, 1.0f, slot }) ? 1u : 0u;
    }

    if (split != byKey && split != byVelocity)
        return 0;

    const bool byKeys = split == byKey;
    const int position = byKeys ? key : velocity;
    const ZoneNode* previous = nullptr;
    const ZoneNode* next = nullptr;

    for (const auto& child : children)
    {
        const int low = byKeys ? child->keyLow : child->velocityLow;
        if (position < low)
        {
            next = child.get();
            break;
        }

        if (key <= child->keyHigh && velocity <= child->velocityHigh
            && key >= child->keyLow && velocity >= child->velocityLow)
            return child->collectSources (key, velocity, out, slot);

        previous = child.get();
    }

    // Below the first child or above the last there is nothing to blend with, so the note gets no
    // source.
    if (next == nullptr || previous == nullptr)
        return 0;

    // Crossfade across the gap between the two neighbours, each evaluated at its near edge.
    const int previousHigh = byKeys ? previous->keyHigh : previous->velocityHigh;
    const int nextLow = byKeys ? next->keyLow : next->velocityLow;
    const float span = (float) std::max (1, nextLow - previousHigh);

    const auto lower = previous->collectSources (byKeys ? (uint8_t) previousHigh : key,
                                                 byKeys ? velocity : (uint8_t) previousHigh, out, slot);
    // Scaled before next appends, as scaleLast reaches only the tail. With previous ending at key
    // 60 and next starting at 64, key 61 gives a span of 4, so previous gets 3/4 and next 1/4.
    scaleLast (out, lower, (float) (nextLow - position) / span);

    const auto upper = next->collectSources (byKeys ? (uint8_t) nextLow : key,
                                             byKeys ? velocity : (uint8_t) nextLow, out, slot);
    scaleLast (out, upper, (float) (position - previousHigh) / span);
    return lower + upper;
}
