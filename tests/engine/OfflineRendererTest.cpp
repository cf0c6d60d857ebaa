/*
 * Checks reading a MIDI file into a timed sequence and rendering such a sequence through the
 * engine in blocks. The tests write small files into the temporary home, read them back and look
 * at the resulting times, notes and samples. Others make sure that unreadable files and overlong
 * sequences are refused, and that rendering ends when the sink that receives the blocks returns
 * false.
 */
#include "tests/engine/EngineFixture.h"

#include "tests/support/RenderWhole.h"

#include <sys/stat.h>

namespace
{
    juce::File writeMidiFile (const juce::File& file)
    {
        juce::MidiMessageSequence track;
        // 500000 microseconds per quarter note and 480 ticks per quarter make 480 ticks last half
        // a second.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);   // 120 bpm
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480.0);   // at 0.5 s
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);                    // at 1.0 s
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        // The stream is closed when the function returns, so the caller reads a finished file.
        juce::FileOutputStream out (file);
        EXPECT_TRUE (midi.writeTo (out));
        return file;
    }
}

TEST_F (EngineFixture, RendererPlaysAMidiFileAtItsTimes)
{
    const auto file = writeMidiFile (home.home().getChildFile ("song.mid"));
    bool ok = false;
    const auto sequence = OfflineRenderer::readMidiFile (file, ok);
    ASSERT_TRUE (ok);

    OfflineRenderer::Settings settings;
    settings.sampleRate = 48000.0;
    // Neither the note at sample 24000 nor the end at 72000 is a multiple of 333, so the note
    // starts inside a block and the last block is a short one.
    settings.blockSize = 333;
    settings.channels = 1;
    settings.tailSeconds = 0.5;
    const auto audio = Morvellan::Testing::renderWhole (*engine, settings, sequence);

    // (1.0 s + 0.5 s) * 48000 = 72000.
    EXPECT_EQ (OfflineRenderer::lengthInSamples (sequence, settings), 72000);
    EXPECT_EQ (audio.getNumChannels(), 1);
    EXPECT_EQ (audio.getNumSamples(), 72000);   // last event at 1 s plus the tail
    // Ends ten samples before the note-on at 24000, which leaves a little slack around the onset.
    EXPECT_EQ (audio.getMagnitude (0, 0, 23990), 0.0f);
    EXPECT_GT (audio.getMagnitude (0, 24000, 48000), 0.01f);
    EXPECT_TRUE (allFinite (audio));
}

TEST_F (EngineFixture, RendererReadsTheNotesAsTheFileHasThem)
{
    // A second note-on of a held key, then one note-off: JUCE would add a note-off before the
    // second note-on, and another one after it.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 240.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    track.addEvent (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 80), 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto file = home.home().getChildFile ("held.mid");
    {
        // The inner scope closes the stream before the file is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out));
    }

    bool ok = false;
    const auto sequence = OfflineRenderer::readMidiFile (file, ok);
    ASSERT_TRUE (ok);
    std::vector<juce::String> notes;
    for (const auto* event : sequence)
        if (event->message.isNoteOnOrOff())
            notes.push_back (juce::String (event->message.isNoteOn() ? "on " : "off ") + juce::String (event->message.getNoteNumber()));
    // The last two events share tick 480, so this also checks that events at equal times keep
    // their order.
    EXPECT_EQ (notes, (std::vector<juce::String> { "on 60", "on 60", "off 60", "on 62" }));
}

TEST_F (EngineFixture, RendererRefusesWhatIsNotAMidiFile)
{
    // Starts with the tag of a real MIDI file, so a check of the first four bytes alone would not
    // refuse it.
    const auto file = home.home().getChildFile ("not.mid");
    file.replaceWithText ("MThd but not really");
    // Starts as true, so the reader has to clear it itself.
    bool ok = true;
    OfflineRenderer::readMidiFile (file, ok);
    EXPECT_FALSE (ok);
    OfflineRenderer::readMidiFile (home.home().getChildFile ("missing.mid"), ok);
    EXPECT_FALSE (ok);

    // Opening a FIFO would wait for a writer for ever.
    const auto fifo = home.home().getChildFile ("fifo.mid");
    // Has to succeed, or the read below would merely test another missing file.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    OfflineRenderer::readMidiFile (fifo, ok);
    EXPECT_FALSE (ok);
}

TEST_F (EngineFixture, RendererRefusesASequenceLongerThanItRenders)
{
    OfflineRenderer::Settings settings;
    settings.tailSeconds = 1.0;
    struct Case { double lastEvent; juce::int64 length; };
    // With a tail of 1 s the first case ends exactly at the limit and is still accepted; the
    // second is one second over and gives -1. The expected length relies on a default sample rate
    // of 44100.
    for (const auto& c : { Case { OfflineRenderer::maxSeconds - 1.0, (juce::int64) (OfflineRenderer::maxSeconds * 44100.0) },
                           Case { OfflineRenderer::maxSeconds, -1 },
                           Case { 4.5e9, -1 },   // one note-off 2^28 ticks of the slowest tempo away
                           Case { std::numeric_limits<double>::infinity(), -1 } })
    {
        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, 60), c.lastEvent);
        EXPECT_EQ (OfflineRenderer::lengthInSamples (sequence, settings), c.length) << c.lastEvent;
    }

    juce::MidiMessageSequence far;
    far.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 4.5e9);
    int blocks = 0;
    EXPECT_FALSE (OfflineRenderer (*engine, settings).render (far, [&] (const juce::AudioBuffer<float>&) { ++blocks; return true; }));
    // The refusal comes before any audio reaches the sink.
    EXPECT_EQ (blocks, 0);
}

TEST_F (EngineFixture, RendererStopsWhenItsSinkFails)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    OfflineRenderer::Settings settings;
    int blocks = 0;
    // Returns true for blocks one and two and false for the third. A count of exactly three shows
    // that the sink is not called again after it fails.
    EXPECT_FALSE (OfflineRenderer (*engine, settings).render (sequence, [&] (const juce::AudioBuffer<float>&) { return ++blocks < 3; }));
    EXPECT_EQ (blocks, 3);
}
