#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

    OfflineRenderer (AudioEngine& engine, const Settings& settings);

    // Every track of the file merged, times converted to seconds.
    static juce::MidiMessageSequence readMidiFile (const juce::File& file, bool& ok);

    // Renders the sequence (timestamps in seconds) and its tail.
    juce::AudioBuffer<float> render (const juce::MidiMessageSequence& sequence);

private:
    AudioEngine& engine;
    Settings settings;
};
