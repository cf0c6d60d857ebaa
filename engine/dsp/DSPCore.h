#pragma once

#include "engine/dsp/CubicInterpolator.h"
#include "engine/dsp/DelayTaps.h"
#include "engine/dsp/Envelope.h"
#include "engine/dsp/PublishedSet.h"
#include "engine/dsp/Voice.h"
#include "engine/dsp/VoiceList.h"
#include "engine/dsp/VoiceSynthesiser.h"
#include "engine/tonecolor/SpectralConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

struct ToneColor;

// The synthesis core: 64 voices resynthesised at 44100 Hz from the tone colours of slots A, B
// and C, mixed, converted to the host rate, shaped by tremolo and master volume and given the
// output echoes.
//
// Threads: setSampleRate, reset, the note operations and render never overlap (the engine runs
// them on the audio thread, or elsewhere only while nothing renders). The parameter setters,
// setWeights, setToneColor and setMonophonic may be called from any thread at any time; they
// store single words or publish whole sets, and the audio thread takes them once per render
// call and per note start, so it always works with consistent sets. setSustainPedal acts on the
// voices and belongs with the note operations.
class DSPCore
{
public:
    static constexpr uint32_t numVoices = VoiceList::capacity;
    static constexpr uint32_t hopSize = VoiceSynthesiser::hopSize;
    static constexpr float internalRate = 44100.0f;
    static constexpr float noGlide = 128.0f; // portamento rate meaning "start at the note's own pitch"

    struct Weights
    {
        float a, b, c;
    };

    DSPCore();
    ~DSPCore();
    DSPCore (const DSPCore&) = delete;
    DSPCore& operator= (const DSPCore&) = delete;

    // Allocates everything the audio thread needs and drops the sounding notes (their tone
    // colours' use counts return to 0). Not real-time safe. False, changing nothing, for a rate
    // that is not a positive number; false, and silent from then on, when the inverse FFT cannot
    // be set up.
    bool setSampleRate (double rate);
    bool isPrepared() const noexcept { return prepared; }

    // Frame speed back to 1 for new and sounding voices.
    void reset() noexcept;

    // velocity 0 to 1. Starts a voice bound to the three slots' tone colours, unless a slot is
    // empty or no zone of any slot covers the note.
    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    // Silences every voice at once; what is already in the mix still plays out.
    void allNotesOff() noexcept;

    // Overwrites samples startSample ... endSample - 1 of every channel of buffer. A range that is
    // empty or reversed after clamping to the buffer does nothing.
    void render (int startSample, int endSample, juce::AudioSampleBuffer& buffer) noexcept;

    // Parameter setters, in engine units, with their ranges: a value beyond one is clamped to it,
    // one that is not finite leaves the parameter as it was.
    void setAttack (float x) noexcept;               // 0 to 1
    void setRelease (float x) noexcept;              // 0 to 1
    void setPercussion (float knob) noexcept;        // 0 to 1, before the percussion map
    void setPortamento (float msPerOctave) noexcept; // 1 to 1000; 0 or less: no glide
    void setHarmonicity (float x) noexcept;          // 0 to 1: jitter up to 0.5, spreading above
    void setDissonance (float x) noexcept;           // 0 to 1
    void setModulationRate (float hz) noexcept;      // 0 to 10
    void setModulationIntensity (float x) noexcept;  // 0 to 1
    void setPitchBend (float x) noexcept;            // -1 to 1, two semitones each way
    void setMasterVolume (float db) noexcept;        // -60 to +10
    void setSustainPedal (bool down) noexcept;

    // The morph weights of slots A, B and C, each 0 to 1 (clamped so; none is taken when one is
    // not finite), meant to sum to 1.
    void setWeights (float a, float b, float c) noexcept;
    void setMonophonic (bool on) noexcept { monophonic.store (on, std::memory_order_relaxed); }

    // slot 0, 1, 2 for A, B, C. Published with release order; voices started afterwards use it,
    // sounding voices keep theirs.
    void setToneColor (int slot, ToneColor* toneColor) noexcept;
    ToneColor* getToneColor (int slot) const noexcept;

    // Inspection, for the engine's meters and for tests.
    uint32_t getNumActiveVoices() const noexcept { return activeVoices.size(); }
    const Voice& getActiveVoice (uint32_t index) const noexcept { return *activeVoices[index]; }
    uint32_t getNumFreeVoices() const noexcept { return freeVoices.size(); }
    const DelayTaps& getDelayTaps() const noexcept { return taps; }
    float getCutCoefficient() const noexcept { return cutCoefficient; }

private:
    void takeParameters() noexcept;
    void renderVoiceBlock (Voice& voice, bool updatePitch, double modulationPhase) noexcept;
    void renderDueVoices (double modulationPhase) noexcept;
    uint32_t samplesAvailable() const noexcept;
    void consumeMix (uint32_t consumed) noexcept;
    void applyModulation (float* samples, int numSamples, bool silent) noexcept;
    void releaseVoice (Voice& voice) noexcept;
    void unbind (Voice& voice) noexcept;
    void freeActiveVoice (uint32_t index) noexcept;
    Voice* chooseVoice (bool& stolen) noexcept;
    float pitchToFrequency (float pitch) const noexcept;

    // The three shared tone colours and the core's window record.
    std::array<std::atomic<ToneColor*>, 3> toneColors {};
    SpectralConfig config;

    // Parameter inputs as the setters leave them; the audio thread derives its sets from them.
    std::atomic<float> attackInput { 0.0f }, releaseInput { 0.0f }, percussionInput { 0.0f };
    std::atomic<float> volumeDbInput { 0.0f }, intensityInput { 0.0f }, harmonicityInput { 0.0f };
    std::atomic<bool> envelopeChanged { true }, volumeChanged { false }, intensityChanged { false };
    std::atomic<float> dissonanceInput { 0.0f }, pitchBendInput { 0.0f };
    std::atomic<float> portamentoInput { noGlide }, modulationRateInput { 0.0f };
    std::atomic<bool> monophonic { false };
    PublishedSet<Weights> weightsInput { Weights { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f } };

    // What the audio thread works with.
    EnvelopeSettings envelope;
    SynthesisParameters synthesis;
    float portamentoRate = noGlide;
    float pitchBend = 0.0f;
    float vibratoDepth = 0.0f;
    float tremoloTarget = 0.0f, tremoloDepth = 0.0f, tremoloStep = 0.0f;
    float volumeTarget = 0.0f, volume = 0.0f, volumeStep = 0.0f;
    double lfoPhase = 0.0;   // cycles
    double lfoStep = 0.0;    // cycles per host sample
    bool sustainPedal = false;
    float frameSpeed = 1.0f;
    float cutCoefficient = 0.0f;

    float hostRate = 1.0f;
    bool prepared = false;
    bool resampling = false;
    CubicInterpolator resampler;
    DelayTaps taps;
    VoiceSynthesiser synthesiser;
    std::vector<float> blockBuffer, envelopeBuffer, mixBuffer;
    std::vector<std::unique_ptr<Voice>> voices;
    VoiceList activeVoices, freeVoices;
};
