/*
 * Merges a MIDI file's tracks into one timed sequence and drives an engine through it in blocks,
 * pushing the audio out through a callback as it is made. The length is settled before the engine
 * is touched, so a refused sequence leaves it as it was. After that the engine is prepared, fed
 * and released within one render call.
 */
#include "tools/render/OfflineRenderer.h"

#include "engine/processor/AudioEngine.h"
#include "platform/RegularFile.h"

#include <cmath>

OfflineRenderer::OfflineRenderer (AudioEngine& engineToUse, const Settings& settingsToUse)
    : engine (engineToUse), settings (settingsToUse)
{
}

juce::MidiMessageSequence OfflineRenderer::readMidiFile (const juce::File& file, bool& ok)
{
    juce::MidiFile midiFile;
    const auto in = Morvellan::Platform::openRegularFile (file, maxMidiFileBytes);
    // Without matching note-offs made up: a second note-on of a held key stays a note-on.
    ok = in != nullptr && midiFile.readFrom (*in, false);

    juce::MidiMessageSequence merged;
    if (! ok)
        return merged;

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence (*midiFile.getTrack (t), 0.0);
    return merged;
}

juce::int64 OfflineRenderer::lengthInSamples (const juce::MidiMessageSequence& sequence, const Settings& settings)
{
    const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    const double seconds = lastEvent + settings.tailSeconds;
    // Written as a negated range so that a NaN length, for which both comparisons are false, is
    // refused too.
    if (! (seconds >= 0.0 && seconds <= maxSeconds))
        return -1;
    return (juce::int64) std::ceil (seconds * settings.sampleRate);
}

bool OfflineRenderer::render (const juce::MidiMessageSequence& sequence,
                              const std::function<bool (const juce::AudioBuffer<float>&)>& sink)
{
    const auto totalSamples = lengthInSamples (sequence, settings);
    if (totalSamples < 0)
        return false;

    engine.setNonRealtime (true);
    engine.setPlayConfigDetails (0, settings.channels, settings.sampleRate, settings.blockSize);
    engine.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> block (settings.channels, settings.blockSize);
    juce::MidiBuffer midi;
    int next = 0;
    bool written = true;

    for (juce::int64 start = 0; start < totalSamples && written; start += settings.blockSize)
    {
        const int length = (int) std::min<juce::int64> (settings.blockSize, totalSamples - start);
        // Only the last block can be shorter: 1000 samples in blocks of 512 make 512 and then 488.
        block.setSize (settings.channels, length, false, false, true);
        midi.clear();

        // next carries over between blocks, so the walk goes on at the first event not yet
        // reached.
        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& message = sequence.getEventPointer (next)->message;
            const auto position = (juce::int64) std::llround (message.getTimeStamp() * settings.sampleRate);
            if (position >= start + length)
                break;
            // At 44100 Hz an event at 0.02 s has position 882, which is offset 370 in the block
            // starting at 512.
            if (! message.isMetaEvent())
                midi.addEvent (message, (int) std::max<juce::int64> (0, position - start));
        }

        {
            const juce::ScopedLock sl (engine.getCallbackLock());
            engine.processBlock (block, midi);
        }

        written = sink (block);
    }

    // A refusing sink ends the loop rather than returning, so the engine is released then as well.
    engine.releaseResources();
    return written;
}
