#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class AudioEngine;

// Plays a MIDI sequence through an engine as a host bouncing offline would: non-real-time mode,
// the callback lock held around each block, the block's events at their sample positions.
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        int channels = 2;
        double tailSeconds = 2.0;   // rendered after the last event, for releases and echoes
    };

    // Longest render, tail included. A MIDI file's claims cost nothing to make: one event days
    // away would otherwise mean a render, and a file, of that length.
    static constexpr double maxSeconds = 3.0 * 3600.0;

    OfflineRenderer (AudioEngine& engine, const Settings& settings);

    static constexpr juce::int64 maxMidiFileBytes = 64 << 20;

    // Every track of the file (a regular file of at most maxMidiFileBytes) merged, times
    // converted to seconds.
    static juce::MidiMessageSequence readMidiFile (const juce::File& file, bool& ok);

    // Samples per channel that render() makes of the sequence (timestamps in seconds) and its
    // tail; -1 when that lasts longer than maxSeconds.
    static juce::int64 lengthInSamples (const juce::MidiMessageSequence& sequence, const Settings& settings);

    // Renders the sequence and its tail block by block, handing each block (settings.channels
    // channels, at most settings.blockSize samples) to the sink as it is made, so memory stays
    // that of one block whatever the length. False, with nothing rendered, when the sequence is
    // longer than maxSeconds; false too when the sink returns false, which ends the render.
    bool render (const juce::MidiMessageSequence& sequence,
                 const std::function<bool (const juce::AudioBuffer<float>&)>& sink);

private:
    AudioEngine& engine;
    Settings settings;
};
