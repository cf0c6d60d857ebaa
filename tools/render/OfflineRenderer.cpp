#include "tools/render/OfflineRenderer.h"

#include "engine/processor/AudioEngine.h"

#include <cmath>

OfflineRenderer::OfflineRenderer (AudioEngine& engineToUse, const Settings& settingsToUse)
    : engine (engineToUse), settings (settingsToUse)
{
}

juce::MidiMessageSequence OfflineRenderer::readMidiFile (const juce::File& file, bool& ok)
{
    juce::MidiFile midiFile;
    juce::FileInputStream in (file);
    // Without matching note-offs made up: a second note-on of a held key stays a note-on.
    ok = in.openedOk() && midiFile.readFrom (in, false);

    juce::MidiMessageSequence merged;
    if (! ok)
        return merged;

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence (*midiFile.getTrack (t), 0.0);
    return merged;
}

juce::AudioBuffer<float> OfflineRenderer::render (const juce::MidiMessageSequence& sequence)
{
    const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    const auto totalSamples = (int) std::ceil ((lastEvent + settings.tailSeconds) * settings.sampleRate);

    engine.setNonRealtime (true);
    engine.setPlayConfigDetails (0, settings.channels, settings.sampleRate, settings.blockSize);
    engine.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> output (settings.channels, totalSamples);
    juce::AudioBuffer<float> block (settings.channels, settings.blockSize);
    juce::MidiBuffer midi;
    int next = 0;

    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        const int length = std::min (settings.blockSize, totalSamples - start);
        block.setSize (settings.channels, length, false, false, true);
        midi.clear();

        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& message = sequence.getEventPointer (next)->message;
            const auto position = (juce::int64) std::llround (message.getTimeStamp() * settings.sampleRate);
            if (position >= start + length)
                break;
            if (! message.isMetaEvent())
                midi.addEvent (message, (int) std::max<juce::int64> (0, position - start));
        }

        {
            const juce::ScopedLock sl (engine.getCallbackLock());
            engine.processBlock (block, midi);
        }

        for (int c = 0; c < settings.channels; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }

    engine.releaseResources();
    return output;
}
