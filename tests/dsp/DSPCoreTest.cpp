/*
 * Plays notes on a DSPCore and checks both the sound it renders and the voice state it exposes:
 * pitch and level, morphing between slots, voice counts, stealing, envelopes, glides and loops,
 * and robustness against bad input. Most tests build a small synthetic tone, install it in a
 * CoreFixture, send note and controller calls, and render in between, because envelopes, glides
 * and frame positions move on only while rendering. Output is judged by measured frequency and
 * amplitude, or by comparing two runs that should sound alike. The tone colours belong to the
 * test, and their voiceCount shows whether the core still uses them.
 */
#include "CoreFixture.h"

#include "engine/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ToneFixtures;

namespace
{
    constexpr float sineAmplitude = 2048.0f; // 4 A / N = 1 from the overlapping grains, 0.5 after the output stage

    // Equal temperament around note 69 at 440 Hz: note 57 gives 220 Hz and note 81 gives 880 Hz.
    double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    // Frequency from the first and last upward zero crossings, interpolated.
    double zeroCrossingFrequency (const float* x, int n, double rate)
    {
        // A negative value marks that no crossing has been found yet; a real crossing time can't
        // be negative, since i starts at 1.
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = 1; i < n; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // A straight line between the two samples gives the crossing's fractional
                // position: -1 at sample 9 and 3 at sample 10 cross at 9 + (-1 / -4) = 9.25.
                const double t = i - 1 + x[i - 1] / double (x[i - 1] - x[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        // So many crossings enclose one period fewer, hence crossings - 1. With fewer than two
        // there is no period to measure and the result is 0, which fails a comparison with a real
        // pitch.
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    // The next 8192 samples of both cores agree to 1e-4 of the expected peak, at least minimumPeak.
    void expectTheSameOutput (CoreFixture& expected, CoreFixture& actual, float minimumPeak)
    {
        const auto e = expected.render (8192);
        const auto a = actual.render (8192);
        const float peak = e.getMagnitude (0, 0, 8192);
        // Without this floor two silent cores would agree perfectly. A failed ASSERT leaves only
        // this helper, not the calling test, so the callers make it their last step.
        ASSERT_GT (peak, minimumPeak);
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (a.getSample (0, i), e.getSample (0, i), peak * 1e-4f) << i;
    }

    bool allFinite (const juce::AudioSampleBuffer& b)
    {
        // Infinities count as failures as well as NaN, and one such sample in any channel is
        // enough.
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;
        return true;
    }
}

TEST (DSPCore, SinglePartialIsASineAtTheNotesPitchAndLevel)
{
    // A partial exactly on a bin keeps its level through the overlap-add; one between bins
    // keeps its frequency through the running phases, at nearly its level.
    struct Case { int note; float partial; double levelTolerance; };
    // Bins lie 44100 / 8192 = 5.383 Hz apart, so bin 82 is at 441.43 Hz. The frame's fundamental
    // is 440 Hz, so note 69 leaves the partial exactly there. The other cases land between bins:
    // note 60 at 261.63 Hz is bin 48.6, and note 83 at 987.77 Hz is about bin 183.5, nearly
    // halfway.
    const float onBin = 82.0f * 44100.0f / 8192.0f;
    for (const Case c : { Case { 69, onBin, 1e-3 }, Case { 60, 440.0f, 2e-2 }, Case { 83, 440.0f, 2e-2 } })
        for (double rate : { 44100.0, 48000.0 })
        {
            CoreFixture f (rate);
            auto tone = makeSingleZone (makeHarmonicSet (440.0f, 1, 400, [] (uint32_t, uint32_t) { return sineAmplitude; }));
            tone->partialSets[0]->frames[0] = makeFrame (440.0f, { { c.partial, sineAmplitude, 0.0f } });
            // Every frame becomes a copy of the first, so interpolating between frames can change
            // neither level nor frequency and the output is one steady sine.
            for (auto& frame : tone->partialSets[0]->frames)
                frame = tone->partialSets[0]->frames[0];
            f.install (tone.get());
            f.core->noteOn (c.note, 1.0f);
            const auto out = f.render (32768);
            // The first 4096 samples are left out so that the onset doesn't disturb the
            // measurement; 4096 + 24576 = 28672 stays within the 32768 rendered.
            const int skip = 4096, n = 24576;
            const double expected = 0.5; // 4 A / N from the four overlapping grains, times the output stage's 0.5
            // A note scales the whole frame by its pitch over the fundamental, so note 69 with the
            // on-bin partial is expected at 441.43 Hz and not at 440.
            const double frequency = noteFrequency (c.note) * c.partial / 440.0;
            EXPECT_NEAR (amplitudeAt (out.getReadPointer (0) + skip, n, frequency, rate), expected, expected * c.levelTolerance)
                << c.note << " at " << rate;
            EXPECT_NEAR (zeroCrossingFrequency (out.getReadPointer (0) + skip, n, rate), frequency, frequency * 2e-4)
                << c.note << " at " << rate;
        }
}

TEST (DSPCore, WeightsOfSlotAAloneLeaveTheOtherSlotsSilent)
{
    // The levels rise with the frame index i, so the two cores agree only if they also step
    // through the frames alike.
    auto x = makeSingleZone (makeHarmonicSet (220.0f, 20, 50, [] (uint32_t i, uint32_t h) { return 300.0f / float (h + 1) + float (i); }));
    auto y = makeSine (300.0f, sineAmplitude);
    auto z = makeSine (1234.0f, sineAmplitude);

    // The first core holds x in all three slots and leaves the weights alone, the second holds x
    // only in slot A with the full weight. Equal output therefore also shows that morphing a tone
    // with itself gives back that tone.
    CoreFixture alone, morphed;
    alone.install (x.get());
    morphed.install (x.get(), y.get(), z.get());
    morphed.core->setWeights (1.0f, 0.0f, 0.0f);
    alone.core->noteOn (57, 0.8f);
    morphed.core->noteOn (57, 0.8f);
    expectTheSameOutput (alone, morphed, 0.01f);
}

TEST (DSPCore, NestedCrossfadesInOneSlotLeaveTheOtherSlotsTheirSources)
{
    // Slot A's tree gives 16 shares of one sine at key 61, more than a slot holds: the 12 kept
    // share slot A's whole weight, and slots B and C still sound, as with a single zone in A.
    auto single = makeSine (440.0f, sineAmplitude);
    // Four nested levels, each doubling the shares, give the 16.
    auto crowded = makeNestedGaps (makeHarmonicSet (440.0f, 1, 64, [] (uint32_t, uint32_t) { return sineAmplitude; }), 61, 4);
    // Slots B and C play the same pitch at half and twice slot A's level, so sources crowded out
    // of either slot would show as a change in level.
    auto b = makeSine (440.0f, 0.5f * sineAmplitude);
    auto c = makeSine (440.0f, 2.0f * sineAmplitude);

    CoreFixture plain, nested;
    plain.install (single.get(), b.get(), c.get());
    nested.install (crowded.get(), b.get(), c.get());
    for (CoreFixture* f : { &plain, &nested })
    {
        f->core->setWeights (0.4f, 0.3f, 0.3f);
        f->core->noteOn (61, 1.0f);
    }
    expectTheSameOutput (plain, nested, 0.1f);
}

TEST (DSPCore, VoiceCountsFollowBindings)
{
    auto a = makeSine (440.0f, sineAmplitude);
    auto b = makeSine (440.0f, sineAmplitude);
    CoreFixture f;
    f.install (a.get(), a.get(), b.get());
    f.core->noteOn (60, 1.0f);
    f.core->noteOn (64, 1.0f);
    // A tone counts one for each slot of each voice bound to it: tone a fills two slots in two
    // voices, which makes 4, and b one slot in two voices, which makes 2.
    EXPECT_EQ (a->voiceCount.load(), 4);
    EXPECT_EQ (b->voiceCount.load(), 2);
    EXPECT_EQ (f.core->getNumActiveVoices(), 2u);

    // The voices are freed at once, without a fade or a further render call, and their bindings
    // are given back with them.
    f.core->allNotesOff();
    EXPECT_EQ (a->voiceCount.load(), 0);
    EXPECT_EQ (f.core->getNumFreeVoices(), 64u);

    f.core->noteOn (60, 1.0f);
    // Changing the sample rate also drops the sounding voices, and must return their counts just
    // as allNotesOff does.
    f.core->setSampleRate (48000.0);
    EXPECT_EQ (a->voiceCount.load(), 0);
    EXPECT_EQ (b->voiceCount.load(), 0);
    EXPECT_EQ (f.core->getNumActiveVoices(), 0u);
}

TEST (DSPCore, CutFadeIsMeasuredInHostSamples)
{
    // The coefficient applies per sample, so it must shrink as the rate grows for the fade to take
    // the same time: the two values differ by a factor close to 44100 / 48000 = 0.919.
    EXPECT_NEAR (CoreFixture (44100.0).core->getCutCoefficient(), 0.0035929f, 1e-7f);
    EXPECT_NEAR (CoreFixture (48000.0).core->getCutCoefficient(), 0.0033014f, 1e-7f);
}

TEST (DSPCore, NotesThatCannotSoundChangeNothing)
{
    std::vector<KeyZone> zones;
    // The only zone covers keys 36 to 59, so keys 30 and 80 below find no source on either side of
    // it.
    zones.push_back ({ 36, 59, makeHarmonicSet (220.0f, 1, 10, [] (uint32_t, uint32_t) { return 1.0f; }) });
    auto low = makeKeySplit (std::move (zones));
    CoreFixture f;
    f.install (low.get());
    f.core->noteOn (30, 1.0f);
    f.core->noteOn (80, 1.0f);
    EXPECT_EQ (f.core->getNumActiveVoices(), 0u);
    EXPECT_EQ (low->voiceCount.load(), 0);

    // Key 40 lies inside the zone, but an empty slot is enough to refuse the note: a voice needs a
    // tone in all three slots.
    f.core->setToneColor (2, nullptr);
    f.core->noteOn (40, 1.0f);
    EXPECT_EQ (f.core->getNumActiveVoices(), 0u);

    // This core never gets a sample rate and has a tone in slot 0 only; a note sent to it must be
    // ignored without taking a voice.
    DSPCore unprepared;
    unprepared.setToneColor (0, low.get());
    unprepared.noteOn (40, 1.0f);
    EXPECT_EQ (unprepared.getNumActiveVoices(), 0u);
}

TEST (DSPCore, VoicesEndAfterReleaseOrAtTheEndOfTheirFrames)
{
    auto tone = makeSine (440.0f, sineAmplitude, 12); // no loop: finishes after 11 blocks
    CoreFixture f;
    f.install (tone.get());
    f.core->noteOn (69, 1.0f);
    // Six blocks leave the voice within its 12 frames; six more take it past the eleventh block,
    // where it must free itself and return its three bindings although no noteOff came.
    f.render (512 * 6);
    EXPECT_EQ (f.core->getNumActiveVoices(), 1u);
    f.render (512 * 6);
    EXPECT_EQ (f.core->getNumActiveVoices(), 0u);
    EXPECT_EQ (tone->voiceCount.load(), 0);

    auto held = makeSine (440.0f, sineAmplitude, 2000);
    f.install (held.get());
    f.core->noteOn (69, 1.0f);
    f.core->noteOn (69, 1.0f);
    f.render (1024);
    f.core->noteOff (69); // releases both voices of the key
    EXPECT_EQ (f.core->getActiveVoice (0).state, EnvelopeState::release);
    EXPECT_EQ (f.core->getActiveVoice (1).state, EnvelopeState::release);
    // With the fixture's release setting of 0, the 4410 samples rendered here, a tenth of a
    // second, are enough to free both voices. The 2000 frames are far from used up, so only the
    // release can have ended them.
    f.render (44100 / 10);
    EXPECT_EQ (f.core->getNumActiveVoices(), 0u);
}

TEST (DSPCore, SustainPedalHoldsReleasedKeys)
{
    auto tone = makeSine (440.0f, sineAmplitude, 2000);
    CoreFixture f;
    f.install (tone.get());
    f.core->setSustainPedal (true);
    f.core->noteOn (60, 1.0f);
    f.core->noteOff (60);
    // The reference stays with this voice across the pedal calls below, so the same voice is seen
    // before and after.
    const Voice& v = f.core->getActiveVoice (0);
    // The key counts as up at once while the envelope goes on. That difference is how a later
    // pedal release can tell which voices to let go.
    EXPECT_FALSE (v.keyDown);
    EXPECT_EQ (v.state, EnvelopeState::attack);
    f.core->setSustainPedal (false);
    EXPECT_EQ (v.state, EnvelopeState::release);
    // Lifting a pedal that is already up must not disturb a voice that is already in release.
    f.core->setSustainPedal (false);
    EXPECT_EQ (v.state, EnvelopeState::release);
}

TEST (DSPCore, StealingPrefersTheOldestOrAQuieterReleasedVoice)
{
    auto tone = makeSine (440.0f, sineAmplitude, 4000);
    CoreFixture f;
    // A longer release than the fixture's keeps the released voice alive through the 1024 samples
    // below; otherwise its place would simply be free and nothing would be stolen.
    f.core->setRelease (0.3f);
    f.install (tone.get());
    // Keys 30 to 93 take all 64 voices in order, so key 30 is at index 0 and key 40 at index 10.
    for (int n = 0; n < 64; ++n)
        f.core->noteOn (30 + n, 1.0f);
    f.render (2048);

    // All held: the oldest goes, and keeps its place in the list.
    f.core->noteOn (100, 1.0f);
    EXPECT_EQ (f.core->getActiveVoice (0).note, 100);
    EXPECT_EQ (f.core->getNumActiveVoices(), 64u);
    // The stolen voice gives up its three bindings before taking new ones; a count above 192 would
    // mean that the old ones were kept.
    EXPECT_EQ (tone->voiceCount.load(), 64 * 3);

    // A released voice whose level has fallen below the oldest's is taken instead.
    f.core->noteOff (40);
    // The release has to run for a while first, since the choice goes by the present level:
    // straight after noteOff key 40 would not yet be quieter than the oldest voice.
    f.render (1024);
    f.core->noteOn (101, 1.0f);
    EXPECT_EQ (f.core->getActiveVoice (0).note, 100);
    EXPECT_EQ (f.core->getActiveVoice (10).note, 101);
}

TEST (DSPCore, MonophonicNotesCutTheOthersButNeverThemselves)
{
    auto tone = makeSine (440.0f, sineAmplitude, 4000);
    CoreFixture f;
    f.install (tone.get());
    for (int n = 0; n < 64; ++n)
        f.core->noteOn (30 + n, 1.0f);
    // Switching to monophonic only now leaves all 64 earlier voices sounding, so the next note
    // must both steal a voice and cut the other 63.
    f.core->setMonophonic (true);
    f.core->noteOn (100, 1.0f); // steals the oldest voice
    for (uint32_t i = 0; i < f.core->getNumActiveVoices(); ++i)
    {
        const Voice& v = f.core->getActiveVoice (i);
        // The new note sits in a reused voice, so a cut applied to every voice that was sounding
        // would silence it too.
        EXPECT_EQ (v.state, v.note == 100 ? EnvelopeState::attack : EnvelopeState::cut) << v.note;
    }
    f.render (44100 / 10);
    // A tenth of a second lets the cut voices fade out and be freed, while the new note is still
    // held.
    ASSERT_EQ (f.core->getNumActiveVoices(), 1u);
    EXPECT_EQ (f.core->getActiveVoice (0).note, 100);
}

TEST (DSPCore, PortamentoGlidesFromTheLastSoundingNote)
{
    auto tone = makeSine (440.0f, sineAmplitude, 4000);
    CoreFixture f;
    f.install (tone.get());
    f.core->setPortamento (100.0f); // 12000 / (100 * 44100) semitones per sample
    f.core->setMonophonic (true);
    f.core->noteOn (60, 1.0f);
    f.render (512);
    f.core->noteOn (72, 1.0f);
    // Index 1, because the first note is only being cut and still holds its place until it has
    // faded.
    const Voice& v = f.core->getActiveVoice (1);
    EXPECT_EQ (v.note, 72);
    EXPECT_FLOAT_EQ (v.currentPitch, 60.0f);
    f.render (512); // one block
    // The glide moves 512 * 0.002721 = 1.393 semitones in the block, so the pitch is now about
    // 61.393.
    EXPECT_NEAR (v.currentPitch, 60.0f + 512.0f * 12000.0f / (100.0f * 44100.0f), 1e-4f);
    // The whole octave takes 4410 samples, fewer than the 5632 rendered by now. The glide must
    // stop exactly on 72 instead of running past it.
    f.render (512 * 10);
    EXPECT_FLOAT_EQ (v.currentPitch, 72.0f);

    f.core->setPortamento (0.0f);
    // The newest voice is looked up at the end of the list, since the first, cut voice may have
    // been freed and moved the indices.
    f.core->noteOn (48, 1.0f);
    EXPECT_FLOAT_EQ (f.core->getActiveVoice (f.core->getNumActiveVoices() - 1).currentPitch, 48.0f);
}

// A caller that never sets the portamento gets no glide: every note starts at its own pitch.
TEST (DSPCore, NotesDoNotGlideUntilPortamentoIsSet)
{
    auto tone = makeSine (440.0f, sineAmplitude, 4000);
    // A bare DSPCore is used because CoreFixture sets the portamento to 0 itself and would hide
    // the default.
    DSPCore core;
    core.setSampleRate (44100.0);
    for (int slot = 0; slot < 3; ++slot)
        core.setToneColor (slot, tone.get());
    core.noteOn (60, 1.0f);
    core.noteOn (72, 1.0f);
    ASSERT_EQ (core.getNumActiveVoices(), 2u);
    const Voice& v = core.getActiveVoice (1);
    EXPECT_FLOAT_EQ (v.currentPitch, 72.0f);
    juce::AudioSampleBuffer buffer (1, 512);
    core.render (0, 512, buffer);
    // Checked again after a block, because a glide would move the pitch only during rendering.
    EXPECT_FLOAT_EQ (v.currentPitch, 72.0f);
}

TEST (DSPCore, PitchBendAndVibratoMoveTheFrequencyHeard)
{
    auto tone = makeSine (440.0f, sineAmplitude, 4000);

    // A bend of +-1 is two semitones each way, also for a note already sounding.
    for (float bend : { 1.0f, -1.0f, 0.5f })
    {
        CoreFixture f;
        f.install (tone.get());
        f.core->noteOn (69, 1.0f);
        f.render (4096);
        // The bend is set after the note has sounded for 4096 samples, and the measurement skips
        // the 4096 samples after it, which leaves 12288 at the bent pitch.
        f.core->setPitchBend (bend);
        const auto out = f.render (16384);
        // A bend of 1 raises 440 Hz to 493.88, -1 lowers it to 392.00, and 0.5 is one semitone,
        // 466.16.
        const double expected = 440.0 * std::pow (2.0, 2.0 * bend / 12.0);
        EXPECT_NEAR (zeroCrossingFrequency (out.getReadPointer (0) + 4096, 12288, 44100.0), expected, expected * 2e-4) << bend;
    }

    // Intensity 0.5 swings the pitch a semitone each way.
    CoreFixture f;
    f.install (tone.get());
    // Slow modulation keeps the pitch nearly constant within each 2048-sample window below, so the
    // windows at the turning points come within 1 Hz of the true extremes, 466.16 and 415.30 Hz.
    f.core->setModulationRate (0.5f);
    f.core->setModulationIntensity (0.5f);
    f.core->noteOn (69, 1.0f);
    const auto out = f.render (44100 * 3);
    double highest = 0.0, lowest = 1.0e9;
    for (int start = 4096; start + 2048 <= out.getNumSamples(); start += 512)
    {
        const double frequency = zeroCrossingFrequency (out.getReadPointer (0) + start, 2048, 44100.0);
        highest = std::max (highest, frequency);
        lowest = std::min (lowest, frequency);
    }
    EXPECT_NEAR (highest, 440.0 * std::pow (2.0, 1.0 / 12.0), 1.0);
    EXPECT_NEAR (lowest, 440.0 * std::pow (2.0, -1.0 / 12.0), 1.0);
}

TEST (DSPCore, AStolenVoiceStartsAtItsOwnPitch)
{
    // Portamento glides a new note from the last sounding one, but a stolen voice starts anew.
    auto tone = makeSine (440.0f, sineAmplitude, 4000);
    CoreFixture f;
    f.install (tone.get());
    f.core->setPortamento (100.0f);
    for (int n = 0; n < 64; ++n)
        f.core->noteOn (30 + n, 1.0f);
    // Only with no voice free must the next note steal one; with a free voice it would glide, and
    // the test would check something else.
    ASSERT_EQ (f.core->getNumFreeVoices(), 0u);
    f.core->noteOn (100, 1.0f);
    const Voice& stolen = f.core->getActiveVoice (0);
    ASSERT_EQ (stolen.note, 100);
    EXPECT_FLOAT_EQ (stolen.currentPitch, 100.0f);
    f.render (512);
    // A glide still pending from key 93 would show after this block, as the pitch would have left
    // 100.
    EXPECT_FLOAT_EQ (stolen.currentPitch, 100.0f);
    EXPECT_NEAR (stolen.frequency, noteFrequency (100), noteFrequency (100) * 1e-5);
}

TEST (DSPCore, APingPongLoopReleasedWhileRunningBackwardsRunsOut)
{
    // With a release of seconds, only the frames' end can free the voice within one second.
    for (bool jump : { true, false })
    {
        auto set = makeHarmonicSet (440.0f, 3, 60, [] (uint32_t, uint32_t) { return sineAmplitude; });
        // The loop runs between frames 10 and 30 of 60, so after release the cursor must leave it
        // and reach the last frame, whether it jumps there or first has to turn round.
        set->loopMode = PartialSet::pingPongLoop;
        set->loopStart = 10;
        set->loopEnd = 30;
        set->releaseJump = jump;
        auto tone = makeSingleZone (std::move (set));
        CoreFixture f;
        f.core->setRelease (1.0f);
        f.install (tone.get());
        f.core->noteOn (69, 1.0f);
        // Renders block by block until the cursor has turned. The limit of 64 blocks ends the
        // search if it never does, and the assertion below then reports it.
        for (int block = 0; block < 64 && ! f.core->getActiveVoice (0).cursors[0].backwards; ++block)
            f.render (512);
        // Three more blocks put the cursor well into the backward run, away from the turning point
        // itself.
        f.render (512 * 3);
        ASSERT_TRUE (f.core->getActiveVoice (0).cursors[0].backwards) << jump;
        f.core->noteOff (69);
        // 44100 samples are about 86 blocks, more than the 60 frames, so a cursor that is still
        // playing afterwards never left the loop.
        f.render (44100);
        EXPECT_EQ (f.core->getNumActiveVoices(), 0u) << jump;
    }
}

TEST (DSPCore, RenderRangesOutsideTheBufferDoNothing)
{
    auto tone = makeSine (440.0f, sineAmplitude);
    CoreFixture f;
    f.install (tone.get());
    f.core->noteOn (69, 1.0f);
    juce::AudioSampleBuffer buffer (2, 256);
    struct Range { int start, end; };
    // In order: an empty range, a reversed one, one wholly past the 256 samples and one wholly
    // before them.
    for (const Range r : { Range { 100, 100 }, Range { 200, 50 }, Range { 300, 400 }, Range { -20, -5 } })
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 7.0f, 256);
        f.core->render (r.start, r.end, buffer);
        // The value 7 works as a marker: even clearing the buffer, not just adding sound to it,
        // would change the minimum or maximum.
        EXPECT_EQ (buffer.findMinMax (0, 0, 256), juce::Range<float> (7.0f, 7.0f)) << r.start << " " << r.end;
        EXPECT_EQ (buffer.findMinMax (1, 0, 256), juce::Range<float> (7.0f, 7.0f));
    }
    // An end beyond the buffer is clamped to it.
    f.core->render (250, 1000, buffer);
    // Samples 0 to 249 keep the marker and 250 to 255 are rendered, so the start is respected
    // while the end is cut back from 1000 to 256.
    EXPECT_EQ (buffer.findMinMax (0, 0, 250), juce::Range<float> (7.0f, 7.0f));
    EXPECT_NE (buffer.getSample (0, 255), 7.0f);
}

TEST (DSPCore, BadFramesNeverPutNonFiniteValuesInTheOutput)
{
    auto set = makeHarmonicSet (220.0f, 8, 20, [] (uint32_t, uint32_t h) { return 500.0f * float (h + 1); });
    // Unusable frames stand between good ones, so they are also met as either neighbour when
    // frames are interpolated. Besides NaN and infinity there is a zero fundamental, a bin below
    // the spectrum, and an amplitude that is finite but whose square, 1e60, overflows a float.
    set->frames[3].fundamental = 0.0f;
    set->frames[5].amplitude[2] = NAN;
    set->frames[6].bin[1] = INFINITY;
    set->frames[7].omega[3] = NAN;
    set->frames[8].bin[4] = -300.0f;
    set->frames[9].amplitude[0] = 1.0e30f;
    set->frames[10].fundamental = NAN;
    auto tone = makeSingleZone (std::move (set));
    for (float harmonicity : { 0.0f, 0.4f, 1.0f })
    {
        CoreFixture f;
        f.core->setHarmonicity (harmonicity);
        f.core->setDissonance (0.7f);
        f.install (tone.get());
        f.core->noteOn (50, 1.0f);
        f.core->noteOn (62, 0.5f);
        // 24 blocks are more than the 20 frames, so playback gets through the damaged ones for
        // each harmonicity setting, not only for 0.
        EXPECT_TRUE (allFinite (f.render (512 * 24, 2))) << harmonicity;
    }
}

TEST (DSPCore, SettersClampWhatLiesOutsideTheirRanges)
{
    // Every setter at 0, +-100000 and NaN while voices sound: the output stays finite, and a value
    // beyond the range sounds exactly as the range's end.
    struct Setter
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set) (DSPCore&, float);
        float low, high;
    };
    const Setter setters[] = {
        { "Attack", [] (DSPCore& c, float x) { c.setAttack (x); }, 0.0f, 1.0f },
        { "Release", [] (DSPCore& c, float x) { c.setRelease (x); }, 0.0f, 1.0f },
        { "Percussion", [] (DSPCore& c, float x) { c.setPercussion (x); }, 0.0f, 1.0f },
        { "Portamento", [] (DSPCore& c, float x) { c.setPortamento (x); }, 0.0f, 1000.0f },
        { "Harmonicity", [] (DSPCore& c, float x) { c.setHarmonicity (x); }, 0.0f, 1.0f },
        { "Dissonance", [] (DSPCore& c, float x) { c.setDissonance (x); }, 0.0f, 1.0f },
        { "ModulationRate", [] (DSPCore& c, float x) { c.setModulationRate (x); }, 0.0f, 10.0f },
        { "ModulationIntensity", [] (DSPCore& c, float x) { c.setModulationIntensity (x); }, 0.0f, 1.0f },
        { "PitchBend", [] (DSPCore& c, float x) { c.setPitchBend (x); }, -1.0f, 1.0f },
        { "MasterVolume", [] (DSPCore& c, float x) { c.setMasterVolume (x); }, -60.0f, 10.0f },
        { "Weights", [] (DSPCore& c, float x) { c.setWeights (x, 0.5f, 0.5f); }, 0.0f, 1.0f },
    };
    auto tone = makeSingleZone (makeHarmonicSet (220.0f, 12, 400, [] (uint32_t, uint32_t h) { return 600.0f / float (h + 1); }));
    auto other = makeSine (330.0f, sineAmplitude, 400);

    // Each call starts from a new core and repeats the same notes, so two calls that differ only
    // in the value can be compared sample by sample.
    const auto play = [&] (const Setter& setter, float value)
    {
        CoreFixture f;
        f.install (tone.get(), other.get(), tone.get());
        f.core->setModulationRate (4.0f);
        f.core->setModulationIntensity (0.3f);
        f.core->setPortamento (50.0f);
        f.core->noteOn (57, 1.0f);
        f.core->noteOn (64, 0.7f);
        f.render (2048, 2);
        setter.set (*f.core, value);
        // The third note starts after the change, so settings that act when a note begins, such as
        // a glide, are heard as well as those acting on sounding voices.
        f.core->noteOn (69, 0.9f);
        return f.render (8192, 2);
    };
    for (const Setter& setter : setters)
    {
        // NaN appears only here: it lies beyond neither end, so there is no end of the range to
        // compare it with.
        for (float value : { 0.0f, 1.0e5f, -1.0e5f, NAN })
            EXPECT_TRUE (allFinite (play (setter, value))) << setter.name << " " << value;
        // 1e5 lies past the widest range, 0 to 1000. A clamped value must become exactly the end
        // value, which is why the samples are compared for equality without a tolerance.
        for (const auto& [beyond, end] : { std::pair { 1.0e5f, setter.high }, std::pair { -1.0e5f, setter.low } })
        {
            const auto out = play (setter, beyond);
            const auto expected = play (setter, end);
            bool same = true;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 8192 && same; ++i)
                    same = out.getSample (c, i) == expected.getSample (c, i);
            EXPECT_TRUE (same) << setter.name << " " << beyond << " against " << end;
        }
    }
}

TEST (DSPCore, SettersIgnoreValuesThatAreNotNumbers)
{
    auto tone = makeSine (440.0f, sineAmplitude, 400);
    CoreFixture f;
    f.install (tone.get());
    // Two controls get ordinary values first, so the bad calls meet settings that are in use and
    // not only defaults.
    f.core->setModulationIntensity (0.5f);
    f.core->setModulationRate (3.0f);
    for (float bad : { NAN, INFINITY })
    {
        f.core->setAttack (bad);
        f.core->setRelease (bad);
        f.core->setPercussion (bad);
        f.core->setPortamento (bad);
        f.core->setHarmonicity (bad);
        f.core->setDissonance (bad);
        f.core->setModulationRate (bad);
        f.core->setModulationIntensity (bad);
        f.core->setPitchBend (bad);
        f.core->setMasterVolume (bad);
        f.core->setWeights (bad, 0.5f, 0.5f);
    }
    f.core->noteOn (69, 1.0f);
    const auto out = f.render (8192, 2);
    EXPECT_TRUE (allFinite (out));
    // Finite output could still be silence, for instance from a volume or weight gone wrong, so
    // the second half must also be clearly audible.
    EXPECT_GT (out.getMagnitude (0, 4096, 4096), 0.1f);
}

TEST (DSPCore, SettersFromAnotherThreadWhileRendering)
{
    auto tone = makeSingleZone (makeHarmonicSet (220.0f, 20, 400, [] (uint32_t, uint32_t h) { return 300.0f / float (h + 1); }));
    CoreFixture f;
    f.install (tone.get());
    std::atomic<bool> stop { false };
    // Only setters run on this thread; notes and rendering stay on the test's own thread. The
    // values sweep from 0 to 0.99 over and over, and the weights keep a sum of 1.
    std::thread messageThread ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            const float x = float (i % 100) / 100.0f;
            f.core->setAttack (x);
            f.core->setRelease (1.0f - x);
            f.core->setPercussion (x);
            f.core->setMasterVolume (-20.0f * x);
            f.core->setModulationIntensity (x);
            f.core->setModulationRate (1.0f + x);
            f.core->setHarmonicity (x);
            f.core->setDissonance (x * 0.1f);
            f.core->setPitchBend (x - 0.5f);
            f.core->setWeights (x, 1.0f - x, 0.0f);
        }
    });
    for (int n = 0; n < 8; ++n)
        f.core->noteOn (48 + 3 * n, 0.8f);
    // Blocks of 256 give about 173 render calls, so setter calls can fall both between blocks and
    // inside them.
    const auto out = f.render (44100, 2, 256);
    stop = true;
    // The thread uses f and stop by reference, so it must have ended before they go out of scope;
    // a std::thread destroyed while joinable would also terminate the program.
    messageThread.join();
    EXPECT_TRUE (allFinite (out));
}

TEST (DSPCore, OutputDoesNotDependOnTheHostBlockLength)
{
    // Levels that change with the frame index make a frame step taken at the wrong sample audible.
    auto pad = makeSingleZone (makeHarmonicSet (110.0f, 30, 80, [] (uint32_t i, uint32_t h) { return 400.0f / float (h + 1) * (1.0f + 0.01f * float (i)); }));
    pad->partialSets[0]->loopMode = PartialSet::pingPongLoop;
    pad->partialSets[0]->loopStart = 20;
    pad->partialSets[0]->loopEnd = 60;
    struct Event { int at; int note; bool on; };
    // Events must be in order of time, since the loop below looks only at the next one. Those at
    // 9000 and 9001 leave a single sample between them.
    const Event events[] = { { 0, 48, true }, { 700, 55, true }, { 3000, 60, true }, { 9000, 48, false }, { 9001, 67, true }, { 15000, 55, false } };
    const int total = 22000;

    for (double rate : { 44100.0, 48000.0 })
    {
        std::vector<juce::AudioSampleBuffer> outputs;
        for (int blockSize : { 1, 37, 512, 1000, 4096 })
        {
            CoreFixture f (rate);
            f.core->setModulationRate (5.0f);
            f.core->setModulationIntensity (0.6f);
            f.core->setHarmonicity (0.8f);
            f.core->setPortamento (200.0f);
            f.install (pad.get());
            juce::AudioSampleBuffer out (2, total);
            size_t next = 0;
            for (int start = 0; start < total; start += blockSize)
            {
                const int end = std::min (total, start + blockSize);
                int position = start;
                // Splits the host block at each event so that it takes effect on its exact sample.
                // With blocks of 1000, the first renders nothing before the event at 0, then 700
                // samples, then the last 300. An event at end itself waits for the next block,
                // where the part before it is empty.
                while (next < std::size (events) && events[next].at < end)
                {
                    const Event& e = events[next++];
                    juce::AudioSampleBuffer part (out.getArrayOfWritePointers(), 2, position, e.at - position);
                    f.core->render (0, e.at - position, part);
                    position = e.at;
                    if (e.on)
                        f.core->noteOn (e.note, 0.9f);
                    else
                        f.core->noteOff (e.note);
                }
                juce::AudioSampleBuffer rest (out.getArrayOfWritePointers(), 2, position, end - position);
                f.core->render (0, end - position, rest);
            }
            outputs.push_back (out);
        }
        // The run with one-sample blocks is the reference for the others; the floor keeps silent
        // runs from agreeing.
        const float peak = outputs[0].getMagnitude (0, total);
        ASSERT_GT (peak, 0.01f);
        for (size_t k = 1; k < outputs.size(); ++k)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < total; ++i)
                    ASSERT_NEAR (outputs[k].getSample (c, i), outputs[0].getSample (c, i), peak * 1e-4f)
                        << "rate " << rate << " run " << k << " channel " << c << " sample " << i;
    }
}
