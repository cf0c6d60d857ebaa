/*
 * Wraps a source stream and unscrambles its bytes in place as they are read. The constructor
 * consumes the stored start state; from then on the register must match the source position.
 * Reading advances both by the bytes delivered, and seeking steps the register over the distance
 * the source moved.
 */
#include "engine/datafile/LFSRDecoderInputStream.h"

#include "engine/datafile/LFSRScrambler.h"

namespace MorvellanDataFile
{
    LFSRDecoderInputStream::LFSRDecoderInputStream (juce::InputStream* sourceToUse)
        : source (sourceToUse)
    {
        state = LFSR::startStateFrom ((uint32_t) source->readInt());
    }

    LFSRDecoderInputStream::~LFSRDecoderInputStream() = default;

    juce::int64 LFSRDecoderInputStream::getTotalLength()
    {
        const auto total = source->getTotalLength();
        // A negative total passes through as unknown; a source shorter than the start state counts
        // as empty.
        return total < 0 ? total : juce::jmax ((juce::int64) 0, total - stateBytes);
    }

    bool LFSRDecoderInputStream::isExhausted()
    {
        return source->isExhausted();
    }

    int LFSRDecoderInputStream::read (void* destBuffer, int maxBytesToRead)
    {
        // Advancing by the delivered count, not the requested one, keeps the register in step
        // after a short read.
        const int delivered = source->read (destBuffer, maxBytesToRead);
        if (delivered > 0)
            LFSR::apply (state, static_cast<uint8_t*> (destBuffer), (size_t) delivered);
        return delivered;
    }

    juce::int64 LFSRDecoderInputStream::getPosition()
    {
        return source->getPosition() - stateBytes;
    }

    bool LFSRDecoderInputStream::setPosition (juce::int64 newPosition)
    {
        const auto oldPosition = getPosition();
        if (newPosition == oldPosition)
            return true;

        if (newPosition < 0 || ! source->setPosition (newPosition + stateBytes))
            return false;

        // Follow where the source really went: some streams clamp a position past their end.
        const auto distance = getPosition() - oldPosition;

        if (distance > 0)
        {
            for (juce::int64 i = 0; i < distance; ++i)
                state = LFSR::stepForwardByte (state);
        }
        else
        {
            // A backward step undoes a single bit, so going back 3 bytes takes 24 steps.
            for (juce::int64 i = 0; i < -8 * distance; ++i)
                state = LFSR::stepBackward (state);
        }
        return true;
    }
}
