/*
 * Plays notes as voices rendered in blocks of hopSize samples and turns their sum into the host's
 * audio. noteOn binds a voice to the tone colours and lists it in activeVoices; render draws on
 * mixBuffer, lets each voice whose block has run out add its next one, resamples if needed, then
 * applies tremolo, volume and echoes. Each voice keeps its own block timing in samplesLeft, so
 * notes need not start on a common block boundary. Parameter setters leave their values in atomics
 * or a published set, which takeParameters turns into working values. Until setSampleRate has
 * succeeded, notes are ignored and render gives silence.
 */
#include "engine/dsp/DSPCore.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/ModulationDepths.h"
#include "engine/dsp/Silence.h"
#include "engine/tonecolor/ToneColor.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
    // About -120 dB; renderDueVoices drops a fading voice whose level is below this.
    constexpr float endLevel = 9.9999997e-07f;
    // The blocks needed to fill a new voice's overlap. A window of four hops, for example, would
    // need three before the first block that is heard.
    constexpr int preRenderedBlocks = VoiceSynthesiser::windowSize / VoiceSynthesiser::hopSize - 1;

    // mix[n] += block[n] * (levels[n] * gain) for n < count: left to the vectoriser, built once
    // more for AVX2 (without FMA, so that both builds round alike).
    FASTMATH_AVX2_CLONES
    void mixInto (float* __restrict mix, const float* __restrict block, const float* __restrict levels, float gain,
                  uint32_t count) noexcept
    {
        for (uint32_t n = 0; n < count; ++n)
            mix[n] += block[n] * (levels[n] * gain);
    }
}

DSPCore::DSPCore()
{
    config.setUp (internalRate, VoiceSynthesiser::fftSize, VoiceSynthesiser::windowSize, hopSize, 0);
}

DSPCore::~DSPCore() = default;

//==============================================================================
bool DSPCore::setSampleRate (double rate)
{
    // Written as a negated test so that NaN, which compares false with everything, is refused as
    // well.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return false;

    hostRate = static_cast<float> (rate);
    // The synthesiser runs at the internal rate whatever the host uses, so one successful
    // preparation serves later rate changes too.
    if (! synthesiser.isPrepared() && ! synthesiser.prepare (config.window))
    {
        prepared = false;
        return false;
    }

    blockBuffer.assign (hopSize, 0.0f);
    envelopeBuffer.assign (hopSize, 0.0f);
    mixBuffer.assign (hopSize, 0.0f);
    resampling = rate != static_cast<double> (internalRate);
    if (resampling)
        resampler.reset (internalRate, hostRate);

    // The lists hold plain pointers to objects owned by voices, so the use counts are given back
    // and both lists emptied before those objects are destroyed.
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
        unbind (*activeVoices[i]);
    activeVoices.clear();
    freeVoices.clear();
    voices.clear();
    for (uint32_t i = 0; i < numVoices; ++i)
    {
        voices.push_back (std::make_unique<Voice> (VoiceSynthesiser::numBins, VoiceSynthesiser::windowSize));
        freeVoices.pushBack (voices.back().get());
    }

    taps.setSampleRate (rate);
    cutCoefficient = 1.0f - std::exp (-1.0f / (hostRate * 0.0063f));
    prepared = true;
    return true;
}

void DSPCore::reset() noexcept
{
    frameSpeed = 1.0f;
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
    {
        Voice& v = *activeVoices[i];
        for (uint32_t k = 0; k < v.sources.size(); ++k)
            v.cursors[k].speed = 1.0f;
    }
}

//==============================================================================
// A value that is not finite (from a misbehaving host) leaves the parameter as it was; any other
// is clamped to the setter's range, whoever calls.

namespace
{
    bool clampInto (float& x, float low, float high) noexcept
    {
        if (! std::isfinite (x))
            return false;
        x = std::clamp (x, low, high);
        return true;
    }
}

void DSPCore::setAttack (float x) noexcept
{
    if (! clampInto (x, 0.0f, 1.0f))
        return;
    attackInput.store (x, std::memory_order_relaxed);
    // The value is stored before the flag is raised with release order, so when takeParameters
    // sees the flag through its acquire exchange, it sees the value too.
    envelopeChanged.store (true, std::memory_order_release);
}

void DSPCore::setRelease (float x) noexcept
{
    if (! clampInto (x, 0.0f, 1.0f))
        return;
    releaseInput.store (x, std::memory_order_relaxed);
    envelopeChanged.store (true, std::memory_order_release);
}

void DSPCore::setPercussion (float knob) noexcept
{
    if (! clampInto (knob, 0.0f, 1.0f))
        return;
    // The knob is mapped here, so takeParameters reads a value that is ready for fromParameters.
    percussionInput.store (EnvelopeSettings::mapPercussion (knob), std::memory_order_relaxed);
    envelopeChanged.store (true, std::memory_order_release);
}

void DSPCore::setPortamento (float msPerOctave) noexcept
{
    if (! std::isfinite (msPerOctave))
        return;
    // Semitones per internal sample: 100 ms per octave gives 12000 / (100 * 44100), about 0.0027.
    // noGlide, taken as such a rate, is 128 semitones per sample, enough to bring any MIDI pitch
    // to its target within one block.
    portamentoInput.store (msPerOctave > 0.0f ? 12000.0f / (std::clamp (msPerOctave, 1.0f, 1000.0f) * internalRate) : noGlide,
                           std::memory_order_relaxed);
}

void DSPCore::setHarmonicity (float x) noexcept
{
    if (clampInto (x, 0.0f, 1.0f))
        harmonicityInput.store (x, std::memory_order_relaxed);
}

void DSPCore::setDissonance (float x) noexcept
{
    if (clampInto (x, 0.0f, 1.0f))
        dissonanceInput.store (x, std::memory_order_relaxed);
}

void DSPCore::setModulationRate (float hz) noexcept
{
    if (clampInto (hz, 0.0f, 10.0f))
        modulationRateInput.store (hz, std::memory_order_relaxed);
}

void DSPCore::setPitchBend (float x) noexcept
{
    if (clampInto (x, -1.0f, 1.0f))
        pitchBendInput.store (x, std::memory_order_relaxed);
}

void DSPCore::setModulationIntensity (float x) noexcept
{
    if (! clampInto (x, 0.0f, 1.0f))
        return;
    intensityInput.store (x, std::memory_order_relaxed);
    intensityChanged.store (true, std::memory_order_release);
}

// volume and volumeTarget both start at 0, so the mix is multiplied by 0 until a first value has
// been set here and taken.
void DSPCore::setMasterVolume (float db) noexcept
{
    if (! clampInto (db, -60.0f, 10.0f))
        return;
    volumeDbInput.store (db, std::memory_order_relaxed);
    volumeChanged.store (true, std::memory_order_release);
}

void DSPCore::setWeights (float a, float b, float c) noexcept
{
    if (clampInto (a, 0.0f, 1.0f) && clampInto (b, 0.0f, 1.0f) && clampInto (c, 0.0f, 1.0f))
        weightsInput.publish (Weights { a, b, c });
}

void DSPCore::setToneColor (int slot, ToneColor* toneColor) noexcept
{
    if (slot >= 0 && slot < 3)
        toneColors[static_cast<size_t> (slot)].store (toneColor, std::memory_order_release);
}

ToneColor* DSPCore::getToneColor (int slot) const noexcept
{
    return slot >= 0 && slot < 3 ? toneColors[static_cast<size_t> (slot)].load (std::memory_order_acquire) : nullptr;
}

void DSPCore::setSustainPedal (bool down) noexcept
{
    sustainPedal = down;
    if (down)
        return;
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
    {
        Voice& v = *activeVoices[i];
        // Voices whose key is up were held by the pedal alone. Those already fading are left to
        // finish as they are.
        if (! v.keyDown && ! v.isFading())
            releaseVoice (v);
    }
}

// Derives the sets the audio thread uses from the setters' inputs. Each set is computed here
// from inputs read in one go, so a setter running meanwhile on another thread can only make
// the next call see its change, never half of it.
void DSPCore::takeParameters() noexcept
{
    // The flag is cleared before the inputs are read. A setter that comes in between raises it
    // again, so its change is picked up by the next call at the latest.
    if (envelopeChanged.exchange (false, std::memory_order_acquire))
        envelope = EnvelopeSettings::fromParameters (attackInput.load (std::memory_order_relaxed),
                                                     releaseInput.load (std::memory_order_relaxed),
                                                     percussionInput.load (std::memory_order_relaxed));

    const float rampSamples = hostRate * 0.01f;
    if (volumeChanged.exchange (false, std::memory_order_acquire))
    {
        volumeTarget = std::pow (10.0f, volumeDbInput.load (std::memory_order_relaxed) / 20.0f);
        // The ramp starts from the present volume, not from the old target, so a change in the
        // middle of a ramp causes no jump. At 48000 Hz it takes 480 samples.
        volumeStep = (volumeTarget - volume) / rampSamples;
    }
    if (intensityChanged.exchange (false, std::memory_order_acquire))
    {
        const auto depths = ModulationDepths::fromIntensity (intensityInput.load (std::memory_order_relaxed));
        tremoloTarget = depths.tremolo;
        tremoloStep = (tremoloTarget - tremoloDepth) / rampSamples;
        // Vibrato depth has no ramp: it takes effect when a voice next updates its pitch, at most
        // once a block.
        vibratoDepth = depths.vibrato;
    }

    const float h = harmonicityInput.load (std::memory_order_relaxed);
    // The lower half of the range raises the jitter and the upper half adds spread: 0.25 gives
    // jitter 0.5 and spread 0, and 0.75 gives jitter 1 and spread 0.5.
    synthesis.harmonicityJitter = h <= 0.5f ? 2.0f * h : 1.0f;
    synthesis.harmonicitySpread = h <= 0.5f ? 0.0f : 2.0f * h - 1.0f;
    synthesis.dissonance = dissonanceInput.load (std::memory_order_relaxed);
    const Weights w = weightsInput.read();
    synthesis.weights = { w.a, w.b, w.c };

    portamentoRate = portamentoInput.load (std::memory_order_relaxed);
    pitchBend = pitchBendInput.load (std::memory_order_relaxed);
    lfoStep = static_cast<double> (modulationRateInput.load (std::memory_order_relaxed)) / hostRate;
}

//==============================================================================
float DSPCore::pitchToFrequency (float pitch) const noexcept
{
    // Fractional MIDI pitch: 69 gives 440 Hz and 81, an octave higher, 880 Hz.
    return 440.0f * std::exp2 ((pitch - 69.0f) * 0.083333336f);
}

void DSPCore::unbind (Voice& voice) noexcept
{
    for (ToneColor*& t : voice.toneColors)
    {
        // Takes back the counts that noteOn added. Clearing the pointer afterwards means that a
        // second call for the same voice subtracts nothing.
        if (t != nullptr)
            t->voiceCount.fetch_sub (1, std::memory_order_acq_rel);
        t = nullptr;
    }
}

void DSPCore::freeActiveVoice (uint32_t index) noexcept
{
    Voice* v = activeVoices.removeAt (index);
    unbind (*v);
    freeVoices.pushBack (v);
}

void DSPCore::releaseVoice (Voice& voice) noexcept
{
    voice.state = EnvelopeState::release;
    voice.releaseSources();
}

Voice* DSPCore::chooseVoice (bool& stolen) noexcept
{
    stolen = freeVoices.empty();
    if (! stolen)
        return freeVoices.popFront();
    if (activeVoices.empty())
        return nullptr;

    // Entry 0 is the fallback whatever its state; only a releasing voice with a lower level
    // replaces it. With entry 0 at 0.4 and releasing voices at 0.6 and 0.1, the one at 0.1 is
    // taken.
    Voice* candidate = activeVoices[0];
    for (uint32_t i = 1; i < activeVoices.size(); ++i)
    {
        Voice* v = activeVoices[i];
        if (v->state == EnvelopeState::release && v->level < candidate->level)
            candidate = v;
    }
    // The caller overwrites the voice's tone colour pointers, so the old counts must be given back
    // first. The voice stays in activeVoices.
    unbind (*candidate);
    return candidate;
}

void DSPCore::noteOn (int note, float velocity) noexcept
{
    if (! prepared)
        return;
    // The phase restarts only when nothing is playing; restarting it under sounding voices would
    // make their tremolo and vibrato jump.
    if (activeVoices.empty())
        lfoPhase = 0.0;

    std::array<ToneColor*, 3> slots {};
    for (size_t s = 0; s < 3; ++s)
    {
        slots[s] = toneColors[s].load (std::memory_order_acquire);
        if (slots[s] == nullptr)
            return;
    }

    takeParameters();
    velocity = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
    const auto key = static_cast<uint8_t> (note);
    // Rounds to the nearest of 0 to 127 for the zone lookup: 0.5 gives 63.5 + 0.5 = 64.
    const auto v = static_cast<uint8_t> (static_cast<int> (velocity * 127.0f + 0.5f));
    ZoneSourceList found;
    for (size_t s = 0; s < 3; ++s)
        slots[s]->rootZone.collectSources (key, v, found, static_cast<int32_t> (s));
    found.renormaliseFullSlots();

    // Sources without frames cannot sound.
    ZoneSourceList sources;
    for (const ZoneSource& z : found)
        if (z.partialSet != nullptr && z.partialSet->frameCount > 0 && z.partialSet->frames.size() >= z.partialSet->frameCount)
            sources.add (z);
    if (sources.empty())
        return;

    bool stolen = false;
    // Chosen only once there is something to play, so a note that no zone covers does not cost a
    // sounding voice its place.
    Voice* voice = chooseVoice (stolen);
    if (voice == nullptr)
        return;

    // One count per slot: a tone colour that sits in two slots is counted twice, and unbind, which
    // goes through the same three pointers, subtracts it twice.
    for (size_t s = 0; s < 3; ++s)
        slots[s]->voiceCount.fetch_add (1, std::memory_order_acq_rel);
    voice->toneColors = slots;

    voice->note = note;
    voice->targetPitch = static_cast<float> (note);
    voice->level = 0.0f;
    // Squaring makes soft notes fall away faster: velocity 0.5 gives a gain of 0.25, about -12 dB.
    voice->velocityGain = velocity * velocity;
    voice->state = EnvelopeState::attack;
    voice->keyDown = true;
    // Zero marks the voice as due, so the next render call mixes its first block at the front of
    // mixBuffer, wherever the other voices are in theirs.
    voice->samplesLeft = 0;
    voice->sources = sources;

    bool gliding = false;
    // A glide needs another sounding voice and a voice that was not stolen. It starts from the
    // pitch of the last list entry, which is still an older note because this voice is added at
    // the end. The test also comes before the monophonic cut below changes the older voices'
    // states.
    if (portamentoRate != noGlide && ! stolen)
        for (uint32_t i = 0; i < activeVoices.size() && ! gliding; ++i)
            gliding = activeVoices[i]->isSounding();
    voice->currentPitch = gliding ? activeVoices.back()->currentPitch : static_cast<float> (note);
    voice->frequency = pitchToFrequency (voice->currentPitch + 2.0f * pitchBend);

    for (uint32_t k = 0; k < sources.size(); ++k)
        voice->cursors[k].start (sources[k].partialSet, frameSpeed);
    voice->detunePhasesSeeded = 0;
    std::fill (voice->overlap.begin(), voice->overlap.end(), 0.0f);

    // These blocks are never mixed; they only build up the overlap cleared above, so the first
    // block heard is complete. Without a pitch update the glide does not move and the phase
    // argument goes unused.
    for (int b = 0; b < preRenderedBlocks; ++b)
        renderVoiceBlock (*voice, false, lfoPhase);

    if (monophonic.load (std::memory_order_relaxed))
        for (uint32_t i = 0; i < activeVoices.size(); ++i)
            if (activeVoices[i] != voice)
            {
                // Cut voices stay listed and fade out through renderEnvelope until renderDueVoices
                // frees them. The test above spares the new voice, which is already in the list
                // when it was stolen.
                activeVoices[i]->state = EnvelopeState::cut;
                activeVoices[i]->keyDown = false;
            }

    // A stolen voice never left activeVoices, and adding it again would render it twice.
    if (! stolen)
        activeVoices.pushBack (voice);
}

void DSPCore::noteOff (int note) noexcept
{
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
    {
        Voice& v = *activeVoices[i];
        // The loop does not stop at the first match, so several voices holding the same note are
        // all let go. Under the pedal they only lose keyDown, and setSustainPedal releases them
        // later.
        if (v.note != note || v.isFading())
            continue;
        v.keyDown = false;
        if (! sustainPedal)
            releaseVoice (v);
    }
}

void DSPCore::allNotesOff() noexcept
{
    while (! activeVoices.empty())
        freeActiveVoice (0);
}

//==============================================================================
void DSPCore::renderVoiceBlock (Voice& voice, bool updatePitch, double modulationPhase) noexcept
{
    synthesiser.renderBlock (voice, synthesis, blockBuffer.data());
    // The pitch moves on after the block is rendered, so the frequency worked out below applies to
    // the voice's next block.
    if (! updatePitch)
        return;

    const float glide = static_cast<float> (hopSize) * portamentoRate;
    // Bounding by the target prevents overshoot: with a glide of 0.5, a pitch of 60.2 heading for
    // 60 stops at 60.
    if (voice.targetPitch < voice.currentPitch)
        voice.currentPitch = std::max (voice.currentPitch - glide, voice.targetPitch);
    else if (voice.targetPitch > voice.currentPitch)
        voice.currentPitch = std::min (voice.currentPitch + glide, voice.targetPitch);

    const auto cycle = static_cast<float> (modulationPhase - std::floor (modulationPhase));
    const float vibrato = std::sin (twoPi * cycle) * vibratoDepth;
    voice.frequency = pitchToFrequency (voice.currentPitch + 2.0f * pitchBend + vibrato);
}

void DSPCore::renderDueVoices (double modulationPhase) noexcept
{
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
    {
        Voice& v = *activeVoices[i];
        // A voice with samples left already has its block in the mix; rendering it now would add
        // the next block too early.
        if (v.samplesLeft != 0)
            continue;
        renderVoiceBlock (v, true, modulationPhase);
        float* levels = envelopeBuffer.data();
        renderEnvelope (v, envelope, cutCoefficient, levels, hopSize);
        mixInto (mixBuffer.data(), blockBuffer.data(), levels, v.velocityGain, hopSize);
        v.samplesLeft = hopSize;
    }

    for (uint32_t i = 0; i < activeVoices.size();)
    {
        const Voice& v = *activeVoices[i];
        // The last block of a freed voice is already mixed and still plays out. After a removal
        // the index stays put, so the entry now in that place is checked too.
        if ((v.isFading() && v.level < endLevel) || v.sourcesFinished())
            freeActiveVoice (i);
        else
            ++i;
    }
}

uint32_t DSPCore::samplesAvailable() const noexcept
{
    uint32_t avail = hopSize;
    // Only the stretch that every active voice has filled is ready to leave the mix. With one
    // voice at 100 samples and another at a full hop, 100 can go. Without voices a whole hop is
    // available, so whatever remains in the mix, and then silence, flows on.
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
        avail = std::min (avail, activeVoices[i]->samplesLeft);
    return avail;
}

void DSPCore::consumeMix (uint32_t consumed) noexcept
{
    float* mix = mixBuffer.data();
    // Moving the rest to the front keeps index 0 as the next sample to be output, which is where
    // due voices start adding. The tail must be zero because mixInto adds to what is there.
    std::copy (mix + consumed, mix + hopSize, mix);
    std::fill (mix + (hopSize - consumed), mix + hopSize, 0.0f);
    for (uint32_t i = 0; i < activeVoices.size(); ++i)
        activeVoices[i]->samplesLeft -= std::min (consumed, activeVoices[i]->samplesLeft);
}

void DSPCore::applyModulation (float* samples, int numSamples, bool silent) noexcept
{
    // Without ramps, silence stays as it is (zeros times any gain) and the phase only moves on;
    // no tremolo makes one constant gain, the same as the general form's.
    const bool settled = tremoloDepth == tremoloTarget && volume == volumeTarget;
    if (settled && (silent || tremoloDepth == 0.0f))
    {
        if (! silent)
        {
            const float gain = 0.5f * volume;
            for (int i = 0; i < numSamples; ++i)
                samples[i] *= gain;
        }
        // Moves the phase on by as many steps as the loop below would, so the modulation keeps
        // time through silence and steady gain.
        lfoPhase += static_cast<double> (numSamples) * lfoStep;
        lfoPhase -= std::floor (lfoPhase);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        lfoPhase += lfoStep;
        if (tremoloDepth != tremoloTarget)
        {
            tremoloDepth += tremoloStep;
            // True once the ramp has reached or passed its target in either direction. Falling
            // from 1 to 0.5, a depth of 0.6 gives false == true and goes on, while 0.49 gives
            // false == false and is set to exactly 0.5.
            if ((tremoloStep >= 0.0f) == (tremoloDepth >= tremoloTarget))
                tremoloDepth = tremoloTarget;
        }
        if (volume != volumeTarget)
        {
            volume += volumeStep;
            if ((volumeStep >= 0.0f) == (volume >= volumeTarget))
                volume = volumeTarget;
        }
        const float cycle = static_cast<float> (lfoPhase - std::floor (lfoPhase));
        // The gain swings between 0.5 * volume at the start of a cycle and that value times (1 -
        // depth) at its middle; a depth of 1 therefore reaches silence.
        samples[i] *= 0.5f * (1.0f + 0.5f * tremoloDepth * (std::cos (twoPi * cycle) - 1.0f)) * volume;
    }
    lfoPhase -= std::floor (lfoPhase);
}

void DSPCore::render (int startSample, int endSample, juce::AudioSampleBuffer& buffer) noexcept
{
    const int length = buffer.getNumSamples();
    const int start = std::clamp (startSample, 0, length);
    const int end = std::clamp (endSample, 0, length);
    const int numChannels = buffer.getNumChannels();
    if (end <= start || numChannels < 1)
        return;
    if (! prepared)
    {
        buffer.clear (start, end - start);
        return;
    }

    // Echo tails and fades decay toward denormal values, which are slow on every processor.
    const juce::ScopedNoDenormals noDenormals;
    takeParameters();
    float* out = buffer.getWritePointer (0);
    // lfoPhase itself moves only in applyModulation, after the loop, so block phases are counted
    // from this value.
    const double phaseAtStart = lfoPhase;
    int position = start;
    while (position < end)
    {
        uint32_t avail = samplesAvailable();
        // Zero means that at least one voice is due. Afterwards each voice left has samples, so
        // every pass of the loop either consumes input or produces output.
        if (avail == 0)
        {
            // The modulation phase where this block enters the output, so vibrato does not
            // depend on how the host splits its blocks.
            renderDueVoices (phaseAtStart + static_cast<double> (position - start) * lfoStep);
            avail = samplesAvailable();
        }

        uint32_t consumed = 0;
        const auto wanted = static_cast<uint32_t> (end - position);
        if (resampling)
        {
            uint32_t produced = wanted;
            consumed = avail;
            // On return the counts hold what was really used and made. When the rate is raised,
            // consumed can be 0; the sample then stays in mixBuffer and is offered again, as the
            // resampler needs.
            resampler.process (out + position, mixBuffer.data(), consumed, produced);
            position += static_cast<int> (produced);
        }
        else
        {
            consumed = std::min (avail, wanted);
            std::copy (mixBuffer.data(), mixBuffer.data() + consumed, out + position);
            position += static_cast<int> (consumed);
        }
        consumeMix (consumed);
    }

    const int n = end - start;
    // Runs once over the whole range, after the loop, so the ramps and the LFO advance per host
    // sample, not per internal one.
    applyModulation (out + start, n, isSilent (out + start, static_cast<uint32_t> (n)));

    // Everything up to here is made once, in channel 0. The copies have to be in place before the
    // echoes, which work on all channels.
    for (int c = 1; c < numChannels; ++c)
        buffer.copyFrom (c, start, buffer, 0, start, n);
    taps.process (buffer.getArrayOfWritePointers(), numChannels, start, n);
}
