#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The scrambler of the data-file format, shared by the reader and the writer: a 32-bit
// linear-feedback shift register whose output is XORed onto the payload bytes. A forward step
// shifts the register right by one and sets bit 31 to the XOR of the tap bits as they were
// before the step. The taps give the maximal-length recurrence x^32 + x^22 + x^2 + x + 1, and
// bit 0 is among them so that a step can be undone.
namespace MorvellanDataFile::LFSR
{
    inline constexpr std::array<uint32_t, 4> taps { 0, 1, 2, 22 };

    // Replaces a stored start state of 0, which would never change.
    inline constexpr uint32_t fixedStartState = 0x6A09E667u;

    constexpr uint32_t feedbackBits (uint32_t state) noexcept
    {
        uint32_t bits = 0;
        for (auto tap : taps)
            bits ^= state >> tap;
        return bits;
    }

    constexpr uint32_t stepForward (uint32_t state) noexcept
    {
        return (state >> 1) | ((feedbackBits (state) & 1u) << 31);
    }

    // Exactly undoes stepForward: the bit shifted out is the one that makes the taps of the
    // restored state give the current bit 31.
    constexpr uint32_t stepBackward (uint32_t state) noexcept
    {
        uint32_t lost = state >> 31;
        for (auto tap : taps)
            if (tap != 0)
                lost ^= state >> (tap - 1);
        return (state << 1) | (lost & 1u);
    }

    // Eight forward steps at once; valid because every tap lies at least 8 bits below bit 31,
    // so the eight new bits depend only on the current state.
    constexpr uint32_t stepForwardByte (uint32_t state) noexcept
    {
        static_assert (taps.back() <= 24, "a byte of feedback must come from the current state");
        return (state >> 8) | ((feedbackBits (state) & 0xffu) << 24);
    }

    constexpr uint32_t stepForwardWord (uint32_t state) noexcept
    {
        for (int i = 0; i < 4; ++i)
            state = stepForwardByte (state);
        return state;
    }

    constexpr uint32_t startStateFrom (uint32_t stored) noexcept
    {
        return stored != 0 ? stored : fixedStartState;
    }

    // XORs data with the keystream of state, in place, and advances state past it. The same call
    // scrambles and unscrambles; any split of the data into calls gives the same bytes.
    //
    // The keystream is the register's bits in the order they leave bit 0, so the state is its
    // next 32 bits and every later bit obeys b[i + 32] = b[i] ^ b[i + 1] ^ b[i + 2] ^ b[i + 22].
    // Squared three times over GF(2) that recurrence is b[i + 256] = b[i] ^ b[i + 8] ^ b[i + 16]
    // ^ b[i + 176], which takes 64 new bits at once from a window of the next 256: eight bytes a
    // step, where the byte steps take eight.
    inline void apply (uint32_t& state, uint8_t* data, size_t size) noexcept
    {
        constexpr size_t windowBytes = 32;
        size_t i = 0;
        if (size >= 2 * windowBytes)
        {
            uint64_t w[4];
            for (auto& word : w)
            {
                const auto high = stepForwardWord (state);
                word = state | (uint64_t { high } << 32);
                state = stepForwardWord (high);
            }
            for (; i + 8 <= size; i += 8)
            {
                uint64_t bytes;
                std::memcpy (&bytes, data + i, sizeof bytes);
                bytes ^= w[0]; // the bytes in the order they leave the register: little-endian
                std::memcpy (data + i, &bytes, sizeof bytes);
                const uint64_t next = w[0] ^ ((w[0] >> 8) | (w[1] << 56)) ^ ((w[0] >> 16) | (w[1] << 48))
                                    ^ ((w[2] >> 48) | (w[3] << 16));
                w[0] = w[1];
                w[1] = w[2];
                w[2] = w[3];
                w[3] = next;
            }
            state = static_cast<uint32_t> (w[0]);
        }
        for (; i < size; ++i)
        {
            data[i] ^= (uint8_t) state;
            state = stepForwardByte (state);
        }
    }
}
