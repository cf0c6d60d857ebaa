/*
 * Drives a complete engine through the calls a host, the on-screen keyboard and the preset manager
 * make, and judges it by its voices, output, parameters and saved bytes. Data goes in as MIDI
 * blocks, as keyboard notes or as stored XML behind a short binary header. Keyboard notes act at
 * once while no audio runs and wait in a queue while it does, so several tests depend on whether a
 * block has been processed or resources were released. Many tests save the state, do something
 * that must be refused and compare the bytes, which covers all that the state holds in one step.
 */
#include "tests/engine/EngineFixture.h"

#include "engine/morph/MorphWeights.h"
#include "engine/state/BinaryXml.h"
#include "presets/manager/PresetTreeItems.h"
#include "tests/support/HostileXml.h"

#include <cstring>
#include <set>
#include <thread>

using Events = std::vector<std::pair<int, juce::MidiMessage>>;

namespace
{
    const auto noteOn60 = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto noteOff60 = juce::MidiMessage::noteOff (1, 60);

    // Bytes as a host would hand them over, for text JUCE parses but cannot write back.
    juce::MemoryBlock rawBinary (const juce::String& text)
    {
        // The layout is a four-byte marker, the length of the text in bytes and the UTF-8 text
        // itself. Unlike storedBytes() further down, it adds no closing zero byte, and the engine
        // is expected to read both.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return out.getMemoryBlock();
    }
}

TEST_F (EngineFixture, AnswersWhatAHostAsks)
{
    EXPECT_EQ (engine->getName(), "Vandrell");
    EXPECT_EQ (engine->getNumParameters(), 12);
    EXPECT_EQ ((int) engine->getParameters().size(), 12);
    EXPECT_TRUE (engine->acceptsMidi());
    EXPECT_FALSE (engine->producesMidi());
    EXPECT_EQ (engine->getNumPrograms(), 0);
    // Channel names count from one while the index counts from zero.
    EXPECT_EQ (engine->getOutputChannelName (0), "1");
    EXPECT_TRUE (engine->isOutputChannelStereoPair (1));
    EXPECT_FALSE (engine->isOutputChannelStereoPair (2));
    EXPECT_EQ (engine->getParameterName (0), "Attack");
    // Index 12 is the first one past the end and yields an empty name instead of an access outside
    // the list.
    EXPECT_EQ (engine->getParameterName (12), "");
    EXPECT_FALSE (engine->isParameterAutomatable (11));
    EXPECT_FALSE (engine->isParameterDirty (16));
    EXPECT_EQ (engine->getTotalNumInputChannels(), 0);

    juce::AudioProcessor::BusesLayout layout;
    for (const auto& [set, supported] : { std::pair { juce::AudioChannelSet::mono(), true },
                                          std::pair { juce::AudioChannelSet::stereo(), true },
                                          std::pair { juce::AudioChannelSet::quadraphonic(), false } })
    {
        // Each round replaces the whole output list, so one bus is tested at a time. Mono and
        // stereo are taken, four channels are refused.
        layout.outputBuses = { set };
        EXPECT_EQ (engine->checkBusesLayoutSupported (layout), supported) << set.getDescription();
    }
}

TEST_F (EngineFixture, StartsFromDefaultsWithTheFallbackInstalled)
{
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
    {
        // With no catalogue entries, the loaded and the requested index agree on 0, so no slot is
        // left waiting for a tone that does not exist.
        EXPECT_EQ (engine->getToneColorSlot (slot).loadedIndex.load(), 0);
        EXPECT_EQ (engine->getToneColorSlot (slot).requestedIndex.load(), 0);   // an empty catalogue
    }

    EXPECT_FLOAT_EQ (engine->getParameter (11), 6.0f / 7.0f);
    // The whole blend starts on the first slot.
    const auto weights = engine->getWeights();
    EXPECT_FLOAT_EQ (weights[0], 1.0f);
    EXPECT_FLOAT_EQ (weights[1], 0.0f);
}

TEST_F (EngineFixture, IsSilentBeforeANoteAndSoundsAfterIt)
{
    // The note starts at 8192, which is 16 blocks of 512, and ends at 30000, inside a block.
    const auto out = render (*engine, 44100, 512, { { 8192, noteOn60 }, { 30000, noteOff60 } });

    EXPECT_TRUE (allFinite (out));
    // Compared with exactly zero: an idle engine must not leak even a tiny signal.
    EXPECT_EQ (peak (out, 0, 8192), 0.0f);
    EXPECT_GT (peak (out, 8192, 30000), 0.01f);
    // Compares the tail, 12000 samples after the note-off, with the held note, so a release that
    // does not fade is noticed.
    EXPECT_LT (peak (out, 42000, 44100), peak (out, 10000, 12000));
}

TEST_F (EngineFixture, GivesTheSameOutputForEveryHostBlockSize)
{
    // The events are placed to be sensitive to block borders. Two share sample 700 and must keep
    // their order, and the pedal is lifted one sample after the note-off at 9000, so for that one
    // sample the pedal alone holds the note. With blocks of 1 those two fall into different
    // blocks, with 4096 into the same one.
    const Events events { { 0, noteOn60 },
                          { 700, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80) },
                          { 700, juce::MidiMessage::controllerEvent (1, 64, 127) },
                          { 5000, juce::MidiMessage::pitchWheel (1, 12000) },
                          { 9000, noteOff60 },
                          { 9001, juce::MidiMessage::controllerEvent (1, 64, 0) } };

    const auto reference = render (*engine, 16384, 512, events);
    const float loudest = peak (reference, 0, 16384);
    EXPECT_GT (loudest, 0.01f);

    // 100 and 441 do not divide the 16384 samples evenly, so their block borders drift against
    // those of the reference made with 512.
    for (int blockSize : { 1, 64, 100, 441, 4096 })
    {
        // A new engine for each size, because leftover voices or smoothing from the previous round
        // would show up as a difference.
        AudioEngine fresh;
        fresh.prepareToPlay (44100.0, blockSize);
        installTestTone (fresh);
        const auto out = render (fresh, 16384, blockSize, events);
        float worst = 0.0f;
        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (0, i) - reference.getSample (0, i)));
        // The tolerance follows the loudest sample: with a peak of 0.5 the outputs may differ by
        // less than 0.00005. It allows for rounding but not for an event handled at the wrong
        // sample.
        EXPECT_LT (worst, loudest * 1.0e-4f) << "block size " << blockSize;
    }
}

TEST_F (EngineFixture, SurvivesEventsPastTheEndAndLongMessages)
{
    // The block has samples 0 to 255, so the events below at -40, 256 and 100000 all lie outside
    // it.
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 10);
    midi.addEvent (noteOn60, -40);
    midi.addEvent (noteOn60.withTimeStamp (0), 256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 100000);
    const juce::uint8 cutOff[] = { 0x90, 61 };   // a note-on without its velocity
    midi.addEvent (cutOff, 2, 20);

    engine->processBlock (block, midi);
    // The engine produces no MIDI, so it must empty the buffer; a host would otherwise take the
    // input for output.
    EXPECT_TRUE (midi.isEmpty());
    bool lateNoteSounds = false, cutOffNoteSounds = false;
    for (uint32_t i = 0; i < engine->getDSPCore().getNumActiveVoices(); ++i)
    {
        const int note = engine->getDSPCore().getActiveVoice (i).note;
        lateNoteSounds = lateNoteSounds || note == 64;      // handled at the block's end
        cutOffNoteSounds = cutOffNoteSounds || note == 61;
    }
    EXPECT_TRUE (lateNoteSounds);
    EXPECT_FALSE (cutOffNoteSounds);
    EXPECT_TRUE (allFinite (block));

    // Some hosts send blocks without samples, and such a call has to return normally.
    juce::AudioBuffer<float> empty (2, 0);
    engine->processBlock (empty, midi);
}

// The note must sound in the very block that carries it, here from sample 0, with no delay of a
// block through the queue.
TEST_F (EngineFixture, NotesInsideABlockOnTheCreatingThreadSoundAtOnce)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn60, 0);
    engine->processBlock (block, midi);

    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 1u);
    EXPECT_GT (peak (block, 0, 512), 0.0f);
}

TEST_F (EngineFixture, FiltersTheReceiveChannel)
{
    // From here on only channel 3 gets through: the note on channel 4 starts no voice, the one on
    // channel 3 does.
    engine->setMidiReceiveChannel (3, false);
    engine->keyboardState.noteOn (4, 60, 1.0f);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
    engine->keyboardState.noteOn (3, 62, 1.0f);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 1u);   // no audio running: at once

    // Channel 0 stands for all channels, so the note on channel 9 becomes the second voice.
    engine->setMidiReceiveChannel (0, false);
    engine->keyboardState.noteOn (9, 64, 1.0f);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 2u);
}

TEST_F (EngineFixture, AllNotesOffWithoutAudioReturnsAtOnce)
{
    engine->keyboardState.noteOn (1, 60, 1.0f);
    engine->keyboardState.noteOn (1, 64, 1.0f);
    ASSERT_EQ (engine->getDSPCore().getNumActiveVoices(), 2u);

    // Processing a block first matters: the engine has then seen audio running, and allNotesOff()
    // must learn from releaseResources() that no audio thread is left to wait for.
    render (*engine, 512, 512, {});   // audio ran once, then stopped
    engine->releaseResources();

    const auto start = juce::Time::getMillisecondCounter();
    engine->allNotesOff();
    // The difference of the unsigned counters stays right even if the millisecond counter wraps
    // between the two readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
}

TEST_F (EngineFixture, NotesFromTheMessageThreadWaitForTheNextBlockWhileAudioRuns)
{
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            {
                // Takes the callback lock around the block, as a host's audio thread would.
                const juce::ScopedLock sl (engine->getCallbackLock());
                engine->processBlock (block, midi);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    // Gives the thread time for some blocks, so the engine knows that audio is running before the
    // first note arrives.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));

    // Twenty complete on and off pairs, followed by note 90 without an off. If the queue lost its
    // order or were run after the all-notes-off, a voice would be left at the end.
    for (int i = 0; i < 20; ++i)
    {
        engine->keyboardState.noteOn (1, 60 + i, 1.0f);
        engine->keyboardState.noteOff (1, 60 + i, 0.0f);
    }
    engine->keyboardState.noteOn (1, 90, 1.0f);
    engine->allNotesOff();   // waits for the audio thread, which runs the queue in order first
    running = false;
    // The voices are counted after the join, when no other thread is working on the core.
    audio.join();

    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
}

TEST_F (EngineFixture, MonophonicModeMarksThePresetOnlyWhenItChanges)
{
    // The changed mark means that the sound differs from the stored preset. Setting a value that
    // is already there must not raise it, neither for the mode nor for a parameter, and
    // MasterVolume must not either, as it is no part of a preset.
    auto& presets = engine->getPresetManager();
    presets.setPresetChanged (false);
    engine->setMonophonic (true);
    EXPECT_TRUE (presets.isPresetChanged());
    presets.setPresetChanged (false);
    engine->setMonophonic (true);
    EXPECT_FALSE (presets.isPresetChanged());

    engine->setParameter (11, 0.3f);
    EXPECT_FALSE (presets.isPresetChanged());
    engine->setParameter (0, engine->getParameter (0));
    EXPECT_FALSE (presets.isPresetChanged());
    engine->setParameter (0, 0.25f);
    EXPECT_TRUE (presets.isPresetChanged());
}

TEST_F (EngineFixture, MorphKnobsAndPadMoveTheWeights)
{
    // Each weight comes out as its knob divided by the sum of the three: 1 + 0.5 + 0 = 1.5, so the
    // weights are 2/3, 1/3 and 0.
    engine->setParameter (8, 1.0f);
    engine->setParameter (9, 0.5f);
    engine->setParameter (10, 0.0f);
    auto w = engine->getWeights();
    EXPECT_NEAR (w[0], 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR (w[1], 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR (w[2], 0.0f, 1e-5f);

    // The pad coordinates arrive through their records, as a MIDI controller would set them.
    for (int i = 0; i < 16; ++i)
        engine->isParameterDirty (i);
    // The mark is cleared here and the loop above asks for each dirty flag once, so that what is
    // found set below comes from the pad.
    engine->getPresetManager().setPresetChanged (false);
    auto& records = engine->getParameterSet();
    records.getRecord (12)->apply (0.5f);
    records.getRecord (13)->apply (0.5f);

    w = engine->getWeights();
    // The centre of the pad gives a quarter each to the first two slots and half to the third,
    // which again adds up to 1.
    EXPECT_NEAR (w[0], 0.25f, 1e-4f);
    EXPECT_NEAR (w[1], 0.25f, 1e-4f);
    EXPECT_NEAR (w[2], 0.5f, 1e-4f);
    EXPECT_TRUE (engine->isParameterDirty (8));
    EXPECT_TRUE (engine->isParameterDirty (10));
    EXPECT_TRUE (engine->getPresetManager().isPresetChanged());

    // The knobs now give the pad's weights back.
    const auto knobs = engine->getMorphing();
    EXPECT_NEAR (engine->getParameter (8), knobs[0], 1e-6f);
    // Knob positions and weights are two forms of the same blend, and converting the knobs back
    // must land on the pad's weights within rounding.
    const auto again = MorphWeights::fromMorphing (knobs);
    EXPECT_NEAR (again[2], 0.5f, 1e-4f);
}

//==================================================================================================
TEST_F (EngineFixture, StateSavedRestoredAndSavedAgainIsByteIdentical)
{
    // Values away from the defaults, so an item missing from the saved state cannot pass by
    // coincidence.
    engine->setParameter (0, 0.125f);
    engine->setParameter (6, 0.75f);
    engine->setParameter (11, 0.5f);
    engine->setMonophonic (true);
    engine->presetBrowserVisible = false;

    const auto first = stateOf (*engine);

    auto other = std::make_unique<AudioEngine>();
    other->setStateInformation (first.data(), (int) first.size());
    // Comparing the bytes of a second save covers everything in the state, including how numbers
    // are written, not just the items read one by one below.
    EXPECT_EQ (stateOf (*other), first);
    EXPECT_FLOAT_EQ (other->getParameter (6), 0.75f);
    EXPECT_FLOAT_EQ (other->getParameter (11), 0.5f);
    EXPECT_TRUE (other->isMonophonic());
    EXPECT_FALSE (other->presetBrowserVisible);
}

TEST_F (EngineFixture, PatchRoundTripLeavesMasterVolumeAlone)
{
    engine->setParameter (1, 0.2f);
    engine->setParameter (7, 0.9f);
    engine->setParameter (11, 0.4f);
    juce::MemoryBlock patch;
    engine->getPresetData (patch);

    // All values change between saving and loading, so whatever is back afterwards came from the
    // patch. MasterVolume is the exception and keeps the 0.8 set here, as a patch does not carry
    // it.
    engine->setParameter (1, 0.6f);
    engine->setParameter (7, 0.1f);
    engine->setParameter (11, 0.8f);
    engine->setMonophonic (true);
    engine->loadPresetData (patch);

    EXPECT_FLOAT_EQ (engine->getParameter (1), 0.2f);
    EXPECT_FLOAT_EQ (engine->getParameter (7), 0.9f);
    EXPECT_FLOAT_EQ (engine->getParameter (11), 0.8f);
    EXPECT_FALSE (engine->isMonophonic());

    // The same patch given as a state is a quick-load: -6 dB.
    engine->setStateInformation (patch.getData(), (int) patch.getSize());
    // 27/35 is about 0.771, a little below the default of 6/7. Unlike loadPresetData() above, this
    // route replaces the 0.8 that was set before.
    EXPECT_FLOAT_EQ (engine->getParameter (11), 27.0f / 35.0f);
}

TEST_F (EngineFixture, HostileStateLeavesTheEngineAsItWasOrClamps)
{
    engine->setParameter (2, 0.3f);
    const auto before = stateOf (*engine);

    auto binary = [] (const juce::String& text)
    {
        // Text that cannot be parsed gives an empty block here; rawBinary() serves for documents
        // that must reach the engine without this detour.
        const auto element = juce::XmlDocument::parse (text);
        juce::MemoryBlock block;
        if (element != nullptr)
            BinaryXml::write (*element, block);
        return block;
    };

    // The fixed seed makes the noise the same in every run, so a failure can be repeated.
    juce::Random random (77);
    juce::MemoryBlock noise (2048);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // Half of a real state: the header is intact, but its length promises more text than follows.
    juce::MemoryBlock truncated (before.data(), before.size() / 2);

    // When unchanged is true, the data must be refused as a whole. The other cases are taken, and
    // only what their values lead to is checked.
    struct Case { const char* what; juce::MemoryBlock data; bool unchanged; };
    const Case cases[] = {
        { "random bytes",      noise,     true },
        { "truncated state",   truncated, true },
        { "empty",             juce::MemoryBlock(), true },
        { "unknown tag",       binary (R"(<Something Attack="0.9"/>)"), true },
        { "text before nested elements", rawBinary (R"(<Vandrell_Plugin_State Version="1"><Vandrell_Parameters Attack="0.25">x<a><b/></a></Vandrell_Parameters></Vandrell_Plugin_State>)"), false },
        { "nan and huge",      binary (R"(<Vandrell_Plugin_State Version="1" MasterVolume="nan">
                                             <Vandrell_Parameters Percussion="nan" Attack="1e999"/></Vandrell_Plugin_State>)"), false },
        { "out of range",      binary (R"(<vandrell_parameters Attack="7" Release="-3" MasterVolume="2"/>)"), false },
    };

    // The cases share one engine and build on each other, so their order counts for the final
    // values below. Attack goes to 0.25 in the nested case and ends at 1 through the 7 in the last
    // one.
    for (const auto& c : cases)
    {
        const auto reference = stateOf (*engine);
        const auto loads = engine->getLoadCount();
        engine->setStateInformation (c.data.getData(), (int) c.data.getSize());
        if (c.unchanged)
        {
            EXPECT_EQ (stateOf (*engine), reference) << c.what;
            EXPECT_EQ (engine->getLoadCount(), loads) << c.what;
        }

        for (int i = 0; i < 12; ++i)
        {
            const float v = engine->getParameter (i);
            // A NaN fails both comparisons, so this catches it as well as values outside 0 to 1.
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << c.what << ", parameter " << i;
        }
    }

    EXPECT_FLOAT_EQ (engine->getParameter (0), 1.0f);   // clamped
    EXPECT_FLOAT_EQ (engine->getParameter (1), 0.0f);
    EXPECT_FLOAT_EQ (engine->getParameter (2), 0.3f);   // "nan" kept it
    EXPECT_FLOAT_EQ (engine->getParameter (11), 1.0f);
}

TEST_F (EngineFixture, DeepNestingIsRefusedWhereverItsSlashesStand)
{
    using namespace Morvellan::Testing;
    engine->setParameter (2, 0.3f);
    const auto before = stateOf (*engine);

    // JUCE reads nested elements by recursion, so each level costs stack and a document deep
    // enough would end the process instead of returning an error. The forms vary where the slashes
    // stand, because a depth check that miscounts them could be led past the limit.
    for (const auto& form : nestingForms)
    {
        const auto state = rawBinary (nestedDocument ("Vandrell_Plugin_State", form, hostileNestingDepth));
        EXPECT_FALSE (engine->restoreState (state.getData(), (int) state.getSize())) << form.where;
        // The same bytes again through the call a host uses, which returns nothing; the comparison
        // of states below covers it.
        engine->setStateInformation (state.getData(), (int) state.getSize());

        const auto patch = rawBinary (nestedDocument ("Vandrell_Parameters", form, hostileNestingDepth));
        EXPECT_FALSE (engine->loadPresetData (patch)) << form.where;
        engine->loadPresetData (patch);
        EXPECT_EQ (stateOf (*engine), before) << form.where;
    }

    // Three levels of the same form are accepted by both routes, so it is the depth that gets
    // refused and not nesting as such.
    const auto shallow = rawBinary (nestedDocument ("Vandrell_Parameters", nestingForms[0], 3));
    EXPECT_TRUE (engine->loadPresetData (shallow));
    EXPECT_TRUE (engine->restoreState (shallow.getData(), (int) shallow.getSize()));
}

TEST_F (EngineFixture, RestoringSaysWhetherTheEngineTookTheData)
{
    juce::MemoryBlock state, patch;
    engine->getStateInformation (state);
    engine->getPresetData (patch);
    // Well-formed XML with a foreign root element, so a refusal must come from looking at the tag.
    const auto other = rawBinary ("<Something Attack=\"0.9\"/>");

    EXPECT_TRUE (engine->restoreState (state.getData(), (int) state.getSize()));
    // The two routes are not symmetrical: a state call also accepts a bare patch, while the preset
    // call further down refuses a whole state.
    EXPECT_TRUE (engine->restoreState (patch.getData(), (int) patch.getSize()));
    EXPECT_FALSE (engine->restoreState (other.getData(), (int) other.getSize()));
    EXPECT_FALSE (engine->restoreState (state.getData(), 0));
    EXPECT_TRUE (engine->loadPresetData (patch));
    EXPECT_FALSE (engine->loadPresetData (state));   // a whole state is no preset
    EXPECT_FALSE (engine->loadPresetData (other));
    // Six bytes are fewer than the eight of the marker and length, so the header itself cannot be
    // read in full.
    EXPECT_FALSE (engine->loadPresetData (juce::MemoryBlock (state.getData(), 6)));
}

TEST_F (EngineFixture, NumbersWithLongExponentsKeepTheirParameters)
{
    // Values unlike the defaults, so that a parameter that was kept can be told from one that was
    // reset.
    engine->setParameter (11, 0.4f);
    engine->setParameter (1, 0.2f);
    const auto before = stateOf (*engine);

    // Found by fuzzing: an unterminated start tag whose volume's exponent overflowed JUCE's reader.
    juce::MemoryBlock found;
    ASSERT_TRUE (juce::File (VANDRELL_SOURCE_DIR "/tests/engine/fixtures/engine-input-int-overflow.bin").loadFileAsData (found));
    EXPECT_FALSE (engine->restoreState (found.getData(), (int) found.getSize()));
    EXPECT_FALSE (engine->loadPresetData (found));
    EXPECT_EQ (stateOf (*engine), before);

    // The exponent 6582578064 does not fit a 32-bit integer, whose largest value is 2147483647.
    // Such a number loses just its own attribute: the state is still taken, and Attack beside it
    // is set to 0.125.
    const auto state = rawBinary (R"(<Vandrell_Plugin_State Version="1" MasterVolume="0.857146e6582578064">)"
                                  R"(<Vandrell_Parameters Attack="0.125" Release="-1e6582578064"/>)"
                                  R"(</Vandrell_Plugin_State>)");
    EXPECT_TRUE (engine->restoreState (state.getData(), (int) state.getSize()));
    EXPECT_FLOAT_EQ (engine->getParameter (11), 0.4f);   // out of range: kept
    EXPECT_FLOAT_EQ (engine->getParameter (1), 0.2f);
    EXPECT_FLOAT_EQ (engine->getParameter (0), 0.125f);
}

// Hosts follow a load: a restored state announces every parameter, MasterVolume included, and
// each state or preset taken counts once.
TEST_F (EngineFixture, LoadsAnnounceEveryParameterAndAreCounted)
{
    struct Announced : juce::AudioProcessorListener
    {
        // A set ignores repeats, so a size of 12 means that twelve different parameters were
        // announced, however often each one was.
        std::set<int> indices;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.insert (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } announced;

    engine->setParameter (11, 0.3f);
    const auto state = stateOf (*engine);
    juce::MemoryBlock preset;
    engine->getPresetData (preset);

    // Added after the setup, so the parameter set above does not count among the announcements.
    engine->addListener (&announced);
    const auto before = engine->getLoadCount();
    engine->setStateInformation (state.data(), (int) state.size());
    EXPECT_EQ (announced.indices.size(), 12u);
    EXPECT_EQ (announced.indices.count (11), 1u);
    EXPECT_EQ (engine->getLoadCount(), before + 1);

    engine->loadPresetData (preset);
    EXPECT_EQ (engine->getLoadCount(), before + 2);
    // Eight bytes are as long as a header but do not hold the right marker. The load is refused
    // and the count stays.
    engine->loadPresetData (juce::MemoryBlock ("nonsense", 8));
    EXPECT_EQ (engine->getLoadCount(), before + 2);
    // The listener is a local object and the engine lives on after this test body, so it has to be
    // removed before it goes out of scope.
    engine->removeListener (&announced);
}

TEST_F (EngineFixture, StateWithoutChangedMarkClearsIt)
{
    // Builds a state whose root carries the given attribute text, so the two states below differ
    // in the mark alone.
    const auto state = [&] (const char* changed)
    {
        juce::String text = "<Vandrell_Plugin_State Version=\"1\" ";
        text << changed << "><Vandrell_Parameters Attack=\"0.1\"/><BrowserState/></Vandrell_Plugin_State>";
        juce::MemoryBlock block;
        BinaryXml::write (*juce::XmlDocument::parse (text), block);
        return block;
    };

    // The mark is set first, because otherwise its absence after the load would prove nothing.
    engine->getPresetManager().setPresetChanged (true);
    const auto without = state ("");
    engine->setStateInformation (without.getData(), (int) without.getSize());
    EXPECT_FALSE (engine->getPresetManager().isPresetChanged());

    // Loading sets Attack, but the mark must follow the saved attribute and not that side effect,
    // so here it is set because the state says so.
    const auto with = state ("PresetChangedState=\"1\"");
    engine->setStateInformation (with.getData(), (int) with.getSize());
    EXPECT_TRUE (engine->getPresetManager().isPresetChanged());
}

//==================================================================================================
TEST_F (EngineFixture, TwoEnginesShareOneCatalogue)
{
    auto second = std::make_unique<AudioEngine>();
    EXPECT_EQ (&second->getCatalogue(), &engine->getCatalogue());

    second->prepareToPlay (48000.0, 256);
    installTestTone (*second);
    // The engine that came first goes away while the second still uses the shared catalogue, which
    // must live until its last user is gone.
    engine.reset();

    const auto out = render (*second, 4800, 256, { { 0, noteOn60 } });
    EXPECT_GT (peak (out, 0, 4800), 0.0f);
    EXPECT_TRUE (allFinite (out));
    second.reset();
}

TEST_F (EngineFixture, FavouritesFileKeepsForeignContentAndIsCreated)
{
    const auto file = home.home().getChildFile (".config/Morvellan/Vandrell.Favorites.xml");
    // Destroying the engine makes sure that the favourites are on disk before the file is read and
    // edited. The same create and destroy pair is used below to have the file read and written
    // again.
    engine.reset();
    ASSERT_TRUE (file.existsAsFile());

    const auto written = juce::XmlDocument::parse (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "FAVORITES");

    // An element the engine does not know. Writing the favourites must carry it over, so the file
    // is updated and not built from nothing.
    written->createNewChildElement ("SOMETHING_ELSE")->setAttribute ("keep", "yes");
    ASSERT_TRUE (written->writeTo (file));

    engine = std::make_unique<AudioEngine>();
    engine.reset();
    const auto rewritten = juce::XmlDocument::parse (file);
    ASSERT_NE (rewritten, nullptr);
    ASSERT_NE (rewritten->getChildByName ("SOMETHING_ELSE"), nullptr);

    // A broken file must not be lost or overwritten: its content moves to the sibling named below,
    // and a readable file takes its place.
    ASSERT_TRUE (file.replaceWithText ("<FAVORITES><broken"));
    engine = std::make_unique<AudioEngine>();
    engine.reset();
    EXPECT_TRUE (file.getSiblingFile ("Vandrell.Favorites.unreadable.xml").existsAsFile());
    EXPECT_NE (juce::XmlDocument::parse (file), nullptr);
}

TEST_F (EngineFixture, DeeplyNestedFavouritesAreSetAside)
{
    using namespace Morvellan::Testing;
    const auto file = home.home().getChildFile (".config/Morvellan/Vandrell.Favorites.xml");
    const auto keptAside = file.getSiblingFile ("Vandrell.Favorites.unreadable.xml");
    // The engine has to be gone before the hostile file is put in place, or it could write its own
    // favourites over it.
    engine.reset();

    for (const auto& form : nestingForms)
    {
        const auto hostile = nestedDocument ("FAVORITES", form, hostileNestingDepth);
        ASSERT_TRUE (file.replaceWithData (hostile.toRawUTF8(), hostile.getNumBytesAsUTF8()));
        engine = std::make_unique<AudioEngine>();
        engine.reset();
        // Compared inside EXPECT_TRUE, so a failure does not print the whole deeply nested
        // document.
        EXPECT_TRUE (keptAside.loadFileAsString() == hostile) << form.where;
        EXPECT_NE (juce::XmlDocument::parse (file), nullptr) << form.where;
        // Removed in each round, so the next form cannot pass on the copy the previous one left.
        ASSERT_TRUE (keptAside.deleteFile());
    }
}

TEST_F (EngineFixture, OnlyANewRateRebuildsTheCore)
{
    engine->keyboardState.noteOn (1, 60, 1.0f);
    ASSERT_EQ (engine->getDSPCore().getNumActiveVoices(), 1u);

    engine->prepareToPlay (44100.0, 256);   // same rate: the voice is kept (and released)
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 1u);

    engine->prepareToPlay (96000.0, 256);   // new rate: the core is rebuilt, notes dropped
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
    // 9600 samples are a tenth of a second at the new rate, and a note must sound there as in a
    // newly made engine.
    const auto out = render (*engine, 9600, 256, { { 100, noteOn60 } });
    EXPECT_GT (peak (out, 100, 9600), 0.0f);
}

// Hosts re-prepare, release and bypass the engine without the note-offs of held keys, and the
// keyboard state drops a note-off for a key it no longer holds: no voice may outlive its key.
TEST_F (EngineFixture, NoVoiceOutlivesItsKey)
{
    const auto pedalDown = juce::MidiMessage::controllerEvent (1, 64, 127);
    const auto pedalUp = juce::MidiMessage::controllerEvent (1, 64, 0);

    // Processes one block of 512 samples with all messages at sample 10, normal or bypassed, under
    // the callback lock. Messages at the same sample keep the order of the list, so a pedal listed
    // before its note is down when the note starts.
    auto block = [] (AudioEngine& e, std::initializer_list<juce::MidiMessage> messages, bool bypassed = false)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 10);
        const juce::ScopedLock sl (e.getCallbackLock());
        bypassed ? e.processBlockBypassed (buffer, midi) : e.processBlock (buffer, midi);
        return buffer;
    };

    using Step = std::function<void (AudioEngine&)>;
    const Step midiOn = [&] (AudioEngine& e) { block (e, { noteOn60 }); };
    const Step midiOff = [&] (AudioEngine& e) { block (e, { noteOff60 }); };
    // These two go through the keyboard state and not through a MIDI buffer, which is the path of
    // the on-screen keys.
    const Step keyOn = [] (AudioEngine& e) { e.keyboardState.noteOn (1, 60, 0.8f); };
    const Step keyOff = [] (AudioEngine& e) { e.keyboardState.noteOff (1, 60, 0.0f); };
    const Step prepare = [] (AudioEngine& e) { e.prepareToPlay (44100.0, 512); };
    const Step release = [] (AudioEngine& e) { e.releaseResources(); };
    const Step nothing = [] (AudioEngine&) {};

    // Each case starts a note with on, disturbs the engine with interrupt and lets go of the key
    // with off. Where the trouble lies in the release itself, as with a bypassed block, interrupt
    // does nothing.
    struct Case { const char* what; Step on, interrupt, off; };
    const Case cases[] = {
        { "prepared again at the same rate", midiOn, prepare, midiOff },
        { "on-screen key, prepared again", keyOn, prepare, keyOff },
        { "released, then prepared", midiOn, [&] (AudioEngine& e) { release (e); prepare (e); }, midiOff },
        { "released, then played on", midiOn, release, midiOff },
        { "note-off in a bypassed block", midiOn, nothing, [&] (AudioEngine& e) { block (e, { noteOff60 }, true); } },
        { "held by the pedal, prepared again", [&] (AudioEngine& e) { block (e, { pedalDown, noteOn60 }); },
          prepare, [&] (AudioEngine& e) { block (e, { noteOff60 }); block (e, { pedalUp }); } },
        { "pedal up in a bypassed block", [&] (AudioEngine& e) { block (e, { pedalDown, noteOn60 }); block (e, { noteOff60 }); },
          nothing, [&] (AudioEngine& e) { block (e, { pedalUp }, true); } },
    };

    for (const auto& c : cases)
    {
        // Every case gets its own engine, so a voice stuck in one cannot be counted in the next.
        AudioEngine e;
        prepare (e);
        installTestTone (e);
        c.on (e);
        for (int i = 0; i < 4; ++i)
            block (e, {});
        // Without a sounding voice at this point the checks at the end would pass for nothing.
        ASSERT_EQ (e.getDSPCore().getNumActiveVoices(), 1u) << c.what;

        c.interrupt (e);
        c.off (e);
        // Starts at 1 and keeps the peak of the latest block. The 400 blocks of 512 samples make
        // 204800, time for the release to die away, after which the output must be exactly zero.
        float last = 1.0f;
        for (int i = 0; i < 400; ++i)   // 4.6 s
            last = peak (block (e, {}), 0, 512);
        EXPECT_EQ (e.getDSPCore().getNumActiveVoices(), 0u) << c.what;
        EXPECT_EQ (last, 0.0f) << c.what;
    }
}

// With an empty settings file every parameter listens to its default controller: each row's
// controller moves that parameter and no other. Controllers do not mark the preset as changed,
// except the pad's coordinates, which move the morph knobs as the user's pad would.
TEST_F (EngineFixture, DefaultControllersDriveTheirParametersOnly)
{
    // Each row pairs a controller number with a parameter. Indices 0 to 11 are the ones a host
    // sees, 12 and 13 are the pad's coordinates.
    const struct { int controller; int parameter; } rows[] = {
        { 3, 0 }, { 4, 1 }, { 5, 2 }, { 8, 3 }, { 6, 4 }, { 14, 5 }, { 2, 6 }, { 1, 7 },
        { 9, 8 }, { 10, 9 }, { 11, 10 }, { 7, 11 }, { 12, 12 }, { 13, 13 },
    };
    auto& records = engine->getParameterSet();
    for (const auto& row : rows)
    {
        for (const auto& other : rows)
            records.getRecord (other.parameter)->apply (0.25f);   // the coordinates move the morph knobs
        // Read back after all records were set and not assumed to be 0.25, since setting the
        // coordinates also changes the morph knobs.
        std::array<float, 14> before {};
        for (int i = 0; i < 14; ++i)
            before[(size_t) i] = records.getRecord (i)->value.load();
        // Cleared after the preparation, which may itself have marked the preset.
        engine->getPresetManager().setPresetChanged (false);

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // The highest controller value, 127, must arrive as exactly 1.0.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, row.controller, 127), 0);
        engine->processBlock (buffer, midi);

        const bool padCoordinate = row.parameter >= 12;
        for (const auto& other : rows)
        {
            // For the rows of parameters 12 and 13 the three morph knobs, 8 to 10, are left out of
            // the comparison because the pad moves them. All others must still be where they were.
            const bool movedByThePad = padCoordinate && other.parameter >= 8 && other.parameter <= 10;
            if (! movedByThePad)
                EXPECT_FLOAT_EQ (records.getRecord (other.parameter)->value.load(),
                                 other.parameter == row.parameter ? 1.0f : before[(size_t) other.parameter])
                    << "controller " << row.controller << ", parameter " << other.parameter;
        }
        EXPECT_EQ (engine->getPresetManager().isPresetChanged(), padCoordinate) << "controller " << row.controller;
    }
}

TEST_F (EngineFixture, BypassedBlocksAreSilentAndStartNoNote)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.applyGain (0.0f);
    // One channel is filled with ones, so the silence expected below has to come from the bypassed
    // call clearing the buffer.
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn60, 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 127), 20);   // Attack's controller

    engine->processBlockBypassed (buffer, midi);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
    EXPECT_EQ (peak (buffer, 0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FLOAT_EQ (engine->getParameter (0), 1.0f);   // controllers still move their parameters
}

//==================================================================================================
namespace
{
    juce::MemoryBlock storedBytes (const char* text)
    {
        // The same header as in rawBinary(), followed by the text and a zero byte. The length does
        // not count that last byte.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String textOf (const juce::MemoryBlock& block)
    {
        // Skips the 8 bytes of the header and drops the closing zero, 9 bytes in all: a block of
        // 109 bytes holds 100 bytes of text.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // Each value differs from its default and from the others, so a renamed or swapped attribute shows.
    const char* const storedPatch =
        R"(<Vandrell_Parameters Version="2" Attack="0.125" Release="0.25" Percussion="0.375" Portamento="0.4375" )"
        R"(ModulationRate="0.625" ModulationIntensity="0.75" Harmonicity="0.875" Dissonance="0.0625" )"
        R"(MorphingA="0.9375" MorphingB="0.3125" MorphingC="0.1875" Patch0="" Patch1="" Patch2="" MonophonMode="1"/>)";
    // In the order of the parameter indices 0 to 10, which is also the order of the attributes
    // above. MasterVolume, index 11, is not in a patch.
    const float storedPatchValues[] = { 0.125f, 0.25f, 0.375f, 0.4375f, 0.625f, 0.75f, 0.875f, 0.0625f, 0.9375f, 0.3125f, 0.1875f };

    void expectStoredPatch (AudioEngine& e)
    {
        for (int i = 0; i < 11; ++i)
            EXPECT_FLOAT_EQ (e.getParameter (i), storedPatchValues[i]) << e.getParameterName (i);
        EXPECT_TRUE (e.isMonophonic());
    }
}

TEST_F (EngineFixture, WritesPatchAndStateWithTheRootElementFirst)
{
    juce::MemoryBlock patch, state;
    engine->getPresetData (patch);
    engine->getStateInformation (state);
    // The text must open with the root element, so no XML declaration is written, although the two
    // tests below show that one is accepted when reading.
    for (const auto& [block, root] : { std::pair { &patch, "<Vandrell_Parameters Version=\"2\" Attack=" },
                                       std::pair { &state, "<Vandrell_Plugin_State Version=\"1\" MasterVolume=" } })
    {
        EXPECT_TRUE (textOf (*block).startsWith (root)) << textOf (*block);
        // The stored length is little-endian at offset 4 and leaves out the header and the closing
        // zero, hence the size minus 9.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block->getData(), 4)), block->getSize() - 9);
        EXPECT_EQ ((*block)[block->getSize() - 1], 0);
    }
}

TEST_F (EngineFixture, ReadsALiteralPresetFieldByField)
{
    engine->loadPresetData (storedBytes ((juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + storedPatch).toRawUTF8()));
    expectStoredPatch (*engine);
}

// A state as an earlier version stored it in a host session, with its XML declaration.
TEST_F (EngineFixture, ReadsALiteralStoredStateFieldByField)
{
    const auto folder = home.home().getChildFile (".config/Morvellan/Presets/Vandrell/Mine");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::MemoryBlock patch;
    engine->getPresetData (patch);
    // The file holds the engine's current patch and not the literal one, so the two can be told
    // apart after the state has been restored.
    ASSERT_TRUE (folder.getChildFile ("Warm.prs").replaceWithData (patch.getData(), patch.getSize()));
    // Made anew after the file was written, so the preset named in the state can be found.
    engine = std::make_unique<AudioEngine>();

    const auto state = juce::String (R"(<?xml version="1.0" encoding="UTF-8"?> )")
        + R"(<Vandrell_Plugin_State Version="1" MasterVolume="0.5" PresetChangedState="1" PresetBrowserVisible="0" )"
        + R"(Preset="/PresetFiles/User Presets/Mine/Warm" ActiveUserFolder="/PresetFiles/User Presets/Mine">)"
        + storedPatch
        + R"(<BrowserState><OPEN id="PresetFiles"><OPEN id="User Presets"/></OPEN></BrowserState>)"
        + "</Vandrell_Plugin_State>";
    const auto bytes = storedBytes (state.toRawUTF8());
    engine->setStateInformation (bytes.getData(), (int) bytes.getSize());

    auto& presets = engine->getPresetManager();
    EXPECT_FLOAT_EQ (engine->getParameter (11), 0.5f);
    EXPECT_TRUE (presets.isPresetChanged());
    EXPECT_FALSE (engine->presetBrowserVisible);
    EXPECT_EQ (presets.getCurrentPresetId(), "/PresetFiles/User Presets/Mine/Warm");
    EXPECT_EQ (presets.getActiveUserFolderId(), "/PresetFiles/User Presets/Mine");
    // The open branches in BrowserState are applied to the manager's own items; no editor is
    // needed for it.
    EXPECT_TRUE (presets.getUserFolderItem().isOpen());
    // The values must be those stored in the state. Had restoring the preset's name also loaded
    // Warm.prs, its different values would show here.
    expectStoredPatch (*engine);
}

// A preset file that holds no patch is refused and changes nothing: not the sound, not the
// current preset, not the changed mark.
TEST_F (EngineFixture, RefusedPresetFilesChangeNothing)
{
    juce::MemoryBlock patch;
    engine->setParameter (0, 0.8f);
    engine->getPresetData (patch);
    const auto folder = home.home().getChildFile (".config/Morvellan/Presets/Vandrell");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // An assertion inside the lambda leaves just the lambda; the test itself goes on and reports
    // the failure.
    const auto write = [&] (const char* name, const void* data, size_t size)
    {
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (data, size));
    };
    write ("a good.prs", patch.getData(), patch.getSize());
    ASSERT_TRUE (folder.getChildFile ("empty.prs").create().wasOk());
    // Keeps the header but cuts the text, so the stored length and the data no longer agree.
    write ("truncated.prs", patch.getData(), patch.getSize() / 2);
    const auto foreign = storedBytes (R"(<Other_Instrument Attack="0.1"/>)");
    write ("foreign.prs", foreign.getData(), foreign.getSize());
    engine = std::make_unique<AudioEngine>();

    auto& presets = engine->getPresetManager();
    const juce::String good = "/PresetFiles/User Presets/a good";
    ASSERT_NE (presets.findItemById (good), nullptr);
    ASSERT_TRUE (presets.findItemById (good)->activate());
    // Moves away from the loaded preset, so the test starts with a raised mark and a value of its
    // own, which a refused file could wrongly wipe out.
    engine->setParameter (1, 0.3f);
    ASSERT_TRUE (presets.isPresetChanged());
    const auto before = stateOf (*engine);

    for (auto* name : { "empty", "truncated", "foreign" })
    {
        auto* item = dynamic_cast<Morvellan::Misc::PresetManager::FileItem*> (presets.findItemById ("/PresetFiles/User Presets/" + juce::String (name)));
        ASSERT_NE (item, nullptr) << name;
        EXPECT_FALSE (item->activate()) << name;
        // Hands over the same bytes directly, so the refusal is shown for the engine itself and
        // not just for the item's activate().
        EXPECT_FALSE (engine->loadPresetData ([&] { juce::MemoryBlock b; item->getFile().loadFileAsData (b); return b; }())) << name;
        EXPECT_EQ (presets.getCurrentPresetId(), good) << name;
        // The saved state covers the sound and the changed mark in one comparison.
        EXPECT_EQ (stateOf (*engine), before) << name;
    }
    // After all the refusals a valid patch is still accepted.
    EXPECT_TRUE (engine->loadPresetData (patch));
}

// The editor comes from the factory the engine was made with; tools make engines without one.
TEST_F (EngineFixture, EditorComesFromTheFactory)
{
    // The fixture's engine was made without a factory, so it reports no editor and creates none.
    EXPECT_FALSE (engine->hasEditor());
    EXPECT_EQ (engine->createEditorIfNeeded(), nullptr);

    // Static, so the factory lambda can write to it without a capture.
    static AudioEngine* askedFor = nullptr;
    // Returning null is allowed: the engine still reports that it has an editor, and the caller
    // gets the null. The recorded address shows that the factory was given this engine.
    AudioEngine withFactory ([] (AudioEngine& e) -> juce::AudioProcessorEditor* { askedFor = &e; return nullptr; });
    EXPECT_TRUE (withFactory.hasEditor());
    EXPECT_EQ (withFactory.createEditorIfNeeded(), nullptr);
    EXPECT_EQ (askedFor, &withFactory);
}
