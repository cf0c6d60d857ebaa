/*
 * Runs the render tool as a child process on a small MIDI song and judges it from outside: by its
 * exit code, its printed text and whether out.wav exists. The fixture writes the song and a tone
 * colour catalogue below a temporary home before each test; tests add preset or state files, or
 * replace the song, and then call render() with extra options. A refused run must fail, say why
 * and leave no wav file.
 */
#include "tests/support/TemporaryHome.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
    class RenderTool : public ::testing::Test
    {
    protected:
        // home is ready before this body runs, although it is declared last. GoogleTest's fatal
        // assertions cannot be used in a constructor, hence EXPECT_TRUE.
        RenderTool()
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
            // At 480 ticks per quarter note, 240 ticks are half a beat: 0.25 s at MIDI's default
            // tempo of 120 beats a minute.
            track.addEvent (juce::MidiMessage::noteOff (1, 60), 240.0);
            juce::MidiFile midi;
            midi.setTicksPerQuarterNote (480);
            midi.addTrack (track);
            juce::FileOutputStream out (song());
            EXPECT_TRUE (midi.writeTo (out));

            // An empty catalogue: only the fallback tone colour, index 0.
            const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
            EXPECT_TRUE (list.getParentDirectory().createDirectory());
            EXPECT_TRUE (list.replaceWithText ("<TONEPACKS/>"));
        }

        juce::File song() const { return home.home().getChildFile ("song.mid"); }
        juce::File wav() const { return home.home().getChildFile ("out.wav"); }

        // A file of the engine's binary XML: magic, length, text.
        juce::String binaryXmlFile (const juce::String& name, const juce::String& text) const
        {
            // writeInt stores the low byte first. The length counts UTF-8 bytes, not characters,
            // and no closing null is written.
            juce::MemoryOutputStream bytes;
            bytes.writeInt (0x21324356);
            bytes.writeInt ((int) text.getNumBytesAsUTF8());
            bytes.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            const auto file = home.home().getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
            return file.getFullPathName();
        }

        struct Run { int exitCode; juce::String output; };

        Run render (const juce::StringArray& options) const
        {
            juce::StringArray command { VANDRELL_RENDER, song().getFullPathName(), wav().getFullPathName(),
                                        "--common", home.common().getFullPathName(), "--tail", "0.1" };
            command.addArray (options);
            juce::ChildProcess process;
            // The code -1 would pass a check for a non-zero exit, so the refusal tests also look
            // for the tool's own message.
            if (! process.start (command))
                return { -1, "did not start" };
            // The output is read to its end before the wait, because a child that fills the pipe
            // would block and not exit.
            const auto output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            return { (int) process.getExitCode(), output };
        }

        Morvellan::Testing::TemporaryHome home;
    };
}

TEST_F (RenderTool, RendersWhatTheEngineTakes)
{
    const auto patch = binaryXmlFile ("good.prs", R"(<Vandrell_Parameters Version="2" Attack="0.25"/>)");
    const auto state = binaryXmlFile ("good.state", R"(<Vandrell_Plugin_State Version="1" MasterVolume="0.5"/>)");
    const auto run = render ({ "--preset", patch, "--state", state, "--tone-a", "0" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("wrote")) << run.output;
    EXPECT_TRUE (wav().existsAsFile());
}

TEST_F (RenderTool, RefusedInputsEndTheRunWithAMessage)
{
    // The fixed seed gives the same 512 bytes in each run, so a failure can be repeated.
    juce::Random random (5);
    juce::MemoryBlock noise (512);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    const auto noiseFile = home.home().getChildFile ("noise.bin");
    ASSERT_TRUE (noiseFile.replaceWithData (noise.getData(), noise.getSize()));

    const auto state = binaryXmlFile ("state.bin", R"(<Vandrell_Plugin_State Version="1"/>)");
    // The header and the XML are well formed here; the root tag alone must cause the refusal.
    const auto otherTag = binaryXmlFile ("other.prs", R"(<Something Attack="0.9"/>)");
    juce::MemoryOutputStream manyNames;   // a juce::String would copy itself at every append
    manyNames << "<Vandrell_Parameters";
    for (int i = 0; i < 300000; ++i)
        manyNames << " n" << i << "=\"1\"";
    const auto names = binaryXmlFile ("names.prs", manyNames.toString() + "/>");
    // The "/>" inside the attribute value closes nothing, so a check that merely counts such marks
    // would miss that 50000 elements are open inside each other.
    const auto deep = binaryXmlFile ("deep.prs", "<Vandrell_Parameters>" + juce::String::repeatedString ("<a x=\"/>\">", 50000) + "</Vandrell_Parameters>");

    struct Case { juce::StringArray options; const char* message; };
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, 99999999999 does not fit in 32
    // bits either, and 48000x would pass as 48000 if the trailing letter were ignored.
    const Case cases[] = {
        { { "--preset", noiseFile.getFullPathName() }, "refused preset" },
        { { "--preset", otherTag },                    "refused preset" },
        { { "--preset", deep },                        "refused preset" },
        { { "--preset", names },                       "refused preset" },
        { { "--preset", state },                       "refused preset" },   // a state is no preset
        { { "--state", noiseFile.getFullPathName() },  "refused state" },
        { { "--state", otherTag },                     "refused state" },
        { { "--state", deep },                         "refused state" },
        { { "--tone-a", "1" },                         "--tone-a 1 names no tone colour" },
        { { "--tone-b", "Pack*Missing.tone" },         "--tone-b Pack*Missing.tone names no tone colour" },
        { { "--tone-c", "99999999999" },               "--tone-c 99999999999 names no tone colour" },
        { { "--block", "4294967297" },                 "--block must be" },
        { { "--rate", "48000x" },                      "--rate must be" },
    };

    for (const auto& c : cases)
    {
        // Removed first, so that a file written by one case cannot make the next one fail.
        wav().deleteFile();
        const auto run = render (c.options);
        EXPECT_NE (run.exitCode, 0) << c.options.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << c.options.joinIntoString (" ") << ": " << run.output;
        EXPECT_FALSE (wav().existsAsFile()) << c.options.joinIntoString (" ");
    }
}

TEST_F (RenderTool, RefusesAMidiFileThatLastsTooLong)
{
    // One track: the slowest tempo, a note-on, and its note-off 2^28 - 1 ticks of one tick per
    // quarter note later, about 140 years. Rendering it whole once asked for terabytes at once.
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1,
        'M', 'T', 'r', 'k', 0, 0, 0, 22,
        0x00, 0xff, 0x51, 0x03, 0xff, 0xff, 0xff,
        0x00, 0x90, 0x3c, 0x64,
        0xff, 0xff, 0xff, 0x7f, 0x80, 0x3c, 0x00,
        0x00, 0xff, 0x2f, 0x00,
    };
    // This replaces the constructor's short song. The slowest tempo is 16,777,215 microseconds per
    // quarter note, so a tick lasts about 16.8 s and 268,435,455 of them about 4.5 thousand
    // million seconds.
    ASSERT_TRUE (song().replaceWithData (bytes, sizeof (bytes)));

    const auto run = render ({});
    EXPECT_NE (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("lasts longer than")) << run.output;
    EXPECT_FALSE (wav().existsAsFile());
}
