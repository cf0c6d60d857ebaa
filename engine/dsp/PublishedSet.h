#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Hands a set of values that belong together from any thread to one reading thread without a
// lock: each publication fills a free slot of a small ring, guarded by a sequence count that is
// odd while the slot is written, and then points the reader at it, so the reader sees either
// the whole old or the whole new set. Writers never wait; the reader retries a few times at most
// and otherwise keeps the last set it read whole.
template <typename T>
class PublishedSet
{
    static_assert (std::is_trivially_copyable_v<T>, "the set is copied word by word");

public:
    explicit PublishedSet (const T& initial) noexcept : lastRead (initial)
    {
        slots[0].sequence.store (1, std::memory_order_relaxed);
        write (slots[0], 0, initial);
    }

    // Any thread, any number of writers. A writer claims a slot that nobody is writing (there
    // are more slots than writers), so it never waits.
    void publish (const T& value) noexcept
    {
        for (;;)
        {
            const uint32_t index = nextSlot.fetch_add (1, std::memory_order_relaxed) % numSlots;
            Slot& slot = slots[index];
            uint32_t sequence = slot.sequence.load (std::memory_order_relaxed);
            if ((sequence & 1u) != 0
                || ! slot.sequence.compare_exchange_strong (sequence, sequence + 1, std::memory_order_relaxed))
                continue;
            write (slot, sequence, value);
            latest.store (index, std::memory_order_release);
            return;
        }
    }

    // The one reading thread.
    T read() noexcept
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const Slot& slot = slots[latest.load (std::memory_order_acquire)];
            const uint32_t before = slot.sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            std::array<uint32_t, numWords> words;
            for (size_t i = 0; i < numWords; ++i)
                words[i] = slot.words[i].load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);
            if (slot.sequence.load (std::memory_order_relaxed) == before)
            {
                std::memcpy (&lastRead, words.data(), sizeof (T));
                break;
            }
        }
        return lastRead;
    }

private:
    static constexpr size_t numWords = (sizeof (T) + 3) / 4;
    static constexpr uint32_t numSlots = 8;

    struct Slot
    {
        std::atomic<uint32_t> sequence { 0 };
        std::array<std::atomic<uint32_t>, numWords> words {};
    };

    // The slot is claimed: its sequence is the odd value sequence + 1.
    static void write (Slot& slot, uint32_t sequence, const T& value) noexcept
    {
        std::array<uint32_t, numWords> words {};
        std::memcpy (words.data(), &value, sizeof (T));
        std::atomic_thread_fence (std::memory_order_release);
        for (size_t i = 0; i < numWords; ++i)
            slot.words[i].store (words[i], std::memory_order_relaxed);
        slot.sequence.store (sequence + 2, std::memory_order_release);
    }

    std::array<Slot, numSlots> slots;
    std::atomic<uint32_t> latest { 0 };
    std::atomic<uint32_t> nextSlot { 1 };
    T lastRead;
};
