#pragma once

#include <array>
#include <cstdint>

struct Voice;

// An ordered list of voices with room for all of them, so voices move between the active and
// the free list without allocating.
class VoiceList
{
public:
    static constexpr uint32_t capacity = 64;

    uint32_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    Voice* operator[] (uint32_t index) const noexcept { return entries[index]; }
    Voice* back() const noexcept { return entries[count - 1]; }

    void clear() noexcept { count = 0; }

    void pushBack (Voice* voice) noexcept
    {
        if (count < capacity)
            entries[count++] = voice;
    }

    // Removes the entry at index, keeping the order of the others.
    Voice* removeAt (uint32_t index) noexcept
    {
        Voice* voice = entries[index];
        for (uint32_t i = index + 1; i < count; ++i)
            entries[i - 1] = entries[i];
        --count;
        return voice;
    }

    Voice* popFront() noexcept { return removeAt (0); }

    int32_t indexOf (const Voice* voice) const noexcept
    {
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i] == voice)
                return static_cast<int32_t> (i);
        return -1;
    }

private:
    std::array<Voice*, capacity> entries {};
    uint32_t count = 0;
};
