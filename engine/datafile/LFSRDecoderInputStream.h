#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace MorvellanDataFile
{
    // Unscrambles a stored payload: its first four bytes are the register's start state, the rest
    // is XORed with the register's keystream. Positions and lengths leave out those four bytes.
    // Seeking moves the register with the source, backwards too.
    class LFSRDecoderInputStream : public juce::InputStream
    {
    public:
        // Takes ownership of source and reads the start state from it.
        explicit LFSRDecoderInputStream (juce::InputStream* source);
        ~LFSRDecoderInputStream() override;

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override;
        bool setPosition (juce::int64 newPosition) override;

    private:
        static constexpr juce::int64 stateBytes = 4;

        std::unique_ptr<juce::InputStream> source;
        uint32_t state = 0;

        JUCE_DECLARE_NON_COPYABLE (LFSRDecoderInputStream)
    };
}
