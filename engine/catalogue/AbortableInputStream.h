#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

// Passes a stream through until asked to stop, then behaves as if it had ended, so that a
// parser working on it fails promptly instead of having to be killed.
class AbortableInputStream : public juce::InputStream
{
public:
    AbortableInputStream (std::unique_ptr<juce::InputStream> sourceStream, std::function<bool()> stopRequested)
        : source (std::move (sourceStream)), shouldStop (std::move (stopRequested)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override           { return stopped() || source->isExhausted(); }
    juce::int64 getPosition() override    { return source->getPosition(); }
    bool setPosition (juce::int64 pos) override { return ! stopped() && source->setPosition (pos); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        return stopped() ? 0 : source->read (destBuffer, maxBytesToRead);
    }

private:
    bool stopped() { return shouldStop(); }

    std::unique_ptr<juce::InputStream> source;
    std::function<bool()> shouldStop;
};
