/*
 * Checks that JSON recipes become the tone colours they describe, and that bad ones fail with a
 * message naming the place. Text passes through parse and buildFrom into ToneRecipe::build, which
 * fills a Built holding the tone colour and the writer options. The failure cases look at the
 * error text, the spectral test works out expected partials by hand, and the last test sends the
 * built result through the writer and reader.
 */
#include "tests/tonefile/ToneFileTestSupport.h"

#include "tools/tonefile/ToneRecipe.h"

#include <cmath>
#include <sys/stat.h>

using namespace ToneFileTestSupport;

namespace
{
    // A syntax error in a test's own JSON is recorded with its text, but the value is still
    // returned, so the build then runs on whatever was parsed.
    juce::var parse (const juce::String& json)
    {
        juce::var value;
        EXPECT_TRUE (juce::JSON::parse (json, value).wasOk()) << json;
        return value;
    }

    // The temporary directory serves as the folder for relative icon names; the missing icon case
    // relies on there being no such file in it.
    juce::Result buildFrom (const juce::String& json, ToneRecipe::Built& built)
    {
        return ToneRecipe::build (parse (json), juce::File::getSpecialLocation (juce::File::tempDirectory), built);
    }

    struct BadRecipe
    {
        // Used unchanged as the test name, so it is limited to letters, digits and underscores and
        // must be unique.
        std::string name;
        juce::String json;
        juce::String message; // a part of the error that names the place
    };

    void PrintTo (const BadRecipe& c, std::ostream* os) { *os << c.name; }
}

class BadToneRecipe : public ::testing::TestWithParam<BadRecipe>
{
};

// A failed build must also leave toneColor null, so that a caller cannot pick up a half-built one.
TEST_P (BadToneRecipe, FailsNamingThePlace)
{
    const auto& c = GetParam();
    ToneRecipe::Built built;
    const auto result = buildFrom (c.json, built);
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
    EXPECT_EQ (built.toneColor, nullptr);
}

// Each recipe leaves out what it does not need, so its error must come from the one thing that is
// wrong. Several sit right at a limit: a loop from 3 to 3 is empty because the end is exclusive,
// and key 128 is one past the top. With a 5000 Hz fundamental and maxHz 4000, even the first
// harmonic is cut, leaving the set without partials.
INSTANTIATE_TEST_SUITE_P (
    Cases, BadToneRecipe,
    ::testing::Values (
        BadRecipe { "not_an_object", "[1, 2]", "recipe must be an object" },
        BadRecipe { "no_name", "{ \"sets\": [] }", "recipe.name" },
        BadRecipe { "unknown_key", "{ \"name\": \"x\", \"colour\": 1 }", "unknown key \"colour\"" },
        BadRecipe { "misspelt_nested_key", "{ \"name\": \"x\", \"sets\": [ { \"harmonics\": { \"tilt\": -3 } } ] }", "sets[0].harmonics: unknown key \"tilt\"" },
        BadRecipe { "out_of_range", "{ \"name\": \"x\", \"sets\": [ { \"frames\": 0 } ] }", "sets[0].frames must be between" },
        BadRecipe { "not_a_number", "{ \"name\": \"x\", \"sets\": [ { \"fundamental\": \"low\" } ] }", "sets[0].fundamental must be a number" },
        BadRecipe { "fractional_count", "{ \"name\": \"x\", \"sets\": [ { \"frames\": 2.5 } ] }", "whole number" },
        BadRecipe { "loop_start_not_below_end", "{ \"name\": \"x\", \"sets\": [ { \"frames\": 4, \"loop\": { \"start\": 3, \"end\": 3 } } ] }", "sets[0].loop.start" },
        BadRecipe { "unknown_loop_mode", "{ \"name\": \"x\", \"sets\": [ { \"loop\": { \"mode\": \"sideways\" } } ] }", "sets[0].loop.mode must be one of" },
        BadRecipe { "no_partial_below_max", "{ \"name\": \"x\", \"sets\": [ { \"fundamental\": 5000, \"harmonics\": { \"maxHz\": 4000 } } ] }", "sets[0] has no partial" },
        BadRecipe { "duplicate_set_names", "{ \"name\": \"x\", \"sets\": [ { \"name\": \"a\" }, { \"name\": \"a\" } ] }", "used twice" },
        BadRecipe { "zone_names_no_set", "{ \"name\": \"x\", \"sets\": [ { \"name\": \"a\" } ], \"zones\": { \"set\": \"b\" } }", "zones.set names no partial set" },
        BadRecipe { "zone_bounds_inverted", "{ \"name\": \"x\", \"zones\": { \"split\": \"key\", \"children\": [ { \"keys\": [90, 10] } ] } }", "zones.children[0]: a low bound" },
        BadRecipe { "zone_key_above_127", "{ \"name\": \"x\", \"zones\": { \"keys\": [0, 128] } }", "zones.keys bounds must be 0 to 127" },
        BadRecipe { "bad_colour", "{ \"name\": \"x\", \"icon\": { \"colours\": [\"blue\"] } }", "icon.colours must be a colour" },
        BadRecipe { "missing_icon_file", "{ \"name\": \"x\", \"icon\": { \"file\": \"no-such-icon.png\" } }", "icon.file: cannot read" }),
    [] (const auto& testCase) { return testCase.param.name; });

TEST (ToneRecipe, RecipesAndIconsAreReadOnlyFromRegularFilesThatDecode)
{
    // createTempFile only picks an unused name, so the folder itself still has to be created.
    const auto folder = juce::File::createTempFile ("recipes");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("fifo");
    // Opening a FIFO for reading normally blocks until a writer appears. Without a check for
    // regular files before the open, this test would hang instead of failing.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const char truncatedPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x08\0\0\0\x08\0\x08\x06\0\0\0";
    // The data contains zero bytes, so its length comes from the array size, less the terminator
    // that the literal adds.
    ASSERT_TRUE (folder.getChildFile ("truncated.png").replaceWithData (truncatedPng, sizeof (truncatedPng) - 1));

    ToneRecipe::Built built;
    // A recipe file that cannot be read gives an error that starts with "cannot read"; for an icon
    // the same words follow the "icon.file" path.
    const auto fromFifo = ToneRecipe::build (fifo, built);
    EXPECT_TRUE (fromFifo.getErrorMessage().startsWith ("cannot read")) << fromFifo.getErrorMessage();

    for (const auto* icon : { "fifo", "truncated.png" })
    {
        const auto result = ToneRecipe::build (parse ("{ \"name\": \"x\", \"icon\": { \"file\": \"" + juce::String (icon) + "\" } }"),
                                               folder, built);
        EXPECT_TRUE (result.getErrorMessage().contains ("icon.file: cannot read")) << icon << ": " << result.getErrorMessage();
    }
    folder.deleteRecursively();
}

TEST (ToneRecipe, SpectralRulesShapeTheFrames)
{
    ToneRecipe::Built built;
    // The inharmonicity stretches harmonic n to 100 n sqrt(1 + 0.001 n^2), which puts the 7th at
    // about 716.95 Hz instead of 700. The formant is centred there and is just 20 Hz wide, so it
    // lines up only if the stretch is applied before the formant.
    const auto result = buildFrom (R"({
        "name": "rules", "style": "plain",
        "sets": [ {
            "fundamental": 100, "frames": 12, "attackEndFrame": 0,
            "harmonics": { "count": 8, "tiltDb": 0, "evenDb": -12, "inharmonicity": 0.001,
                           "formants": [ { "hz": 716.95, "gainDb": 6, "widthHz": 20 } ] },
            "envelope": { "attackFrames": 3, "decayDbPerFrame": 2, "sustainDb": -6 },
            "motion": { "vibratoCents": 50, "vibratoFrames": 4 },
            "noise": { "partials": 30, "lowHz": 3000, "highHz": 6000, "levelDb": -40, "flickerDb": 0 }
        } ] })", built);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto& set = *built.toneColor->partialSets[0];
    const auto& first = set.frames[0];
    // Harmonics come first, at indices 0 to 7, and the noise partials follow at 8 to 37; the
    // checks below depend on that order.
    ASSERT_EQ (first.count, 8u + 30u);
    // Exact equality works because the vibrato passes through zero at frame 0.
    EXPECT_EQ (first.fundamental, 100.0f);
    for (uint32_t n = 1; n <= 8; ++n)
    {
        const float hz = 100.0f * (float) n * std::sqrt (1.0f + 0.001f * (float) (n * n));
        EXPECT_NEAR (first.bin[n - 1], hz * 8192.0f / 44100.0f, 1e-3) << n;
        EXPECT_NEAR (first.omega[n - 1], first.bin[n - 1] * 6.2831853f / 8192.0f, 1e-6) << n;
    }
    // Levels are taken relative to the first harmonic, so the attack and any overall gain cancel
    // out. Index n - 1 holds harmonic n: index 1 is even and loses 12 dB, while index 6 is the odd
    // 7th and shows the formant alone.
    auto db = [] (float ratio) { return 20.0f * std::log10 (ratio); };
    EXPECT_NEAR (db (first.amplitude[2] / first.amplitude[0]), 0.0f, 0.1f);      // no tilt, odd
    EXPECT_NEAR (db (first.amplitude[1] / first.amplitude[0]), -12.0f, 0.1f);    // even harmonics lowered
    EXPECT_NEAR (db (first.amplitude[6] / first.amplitude[0]), 6.0f, 0.1f);      // formant on the stretched 7th
    // The bin is turned back into Hz and given 50 Hz of slack at each edge of the noise band. The
    // level bound leaves 1 dB above the requested -40.
    for (uint32_t i = 8; i < first.count; ++i)
    {
        const float hz = first.bin[i] * 44100.0f / 8192.0f;
        EXPECT_TRUE (hz > 2950.0f && hz < 6050.0f) << hz;
        EXPECT_LT (db (first.amplitude[i] / first.amplitude[0]), -39.0f);
    }

    // Attack over 3 frames, then 2 dB per frame down to the -6 dB floor.
    const float peak = set.frames[3].amplitude[0];
    // The peak is at frame 3, where the attack ends. Frame 4 is one step of 2 dB below it. By
    // frame 11 eight steps would make -16 dB, so reading -6 there proves that the sustain level
    // holds.
    EXPECT_LT (set.frames[0].amplitude[0], 0.5f * peak);
    EXPECT_NEAR (db (set.frames[4].amplitude[0] / peak), -2.0f, 0.01f);
    EXPECT_NEAR (db (set.frames[11].amplitude[0] / peak), -6.0f, 0.01f);

    // Vibrato: a quarter period later the pitch is 50 cents up.
    EXPECT_NEAR (set.frames[1].fundamental, 100.0f * std::pow (2.0f, 50.0f / 1200.0f), 1e-3);
    // Neither the quiet attack frames nor the moving pitch may drop or add partials.
    for (const auto& frame : set.frames)
        EXPECT_EQ (frame.count, first.count);
}

TEST (ToneRecipe, BuiltToneColoursRoundTripInBothForms)
{
    for (const char* format : { "tone", "tonesrc" })
    {
        ToneRecipe::Built built;
        // The format name is spliced into the raw string. One zone refers to its set by name and
        // the other by index, so both ways of naming a set are covered.
        const auto result = buildFrom (juce::String (R"({
            "name": "both", "format": ")") + format + R"(", "identifiers": [4, 2],
            "icon": { "size": 16, "shape": "wave" },
            "sets": [ { "name": "low", "frames": 6, "loop": { "mode": "pingpong", "start": 2, "end": 6 }, "source": { "values": [3, 9] } },
                      { "name": "high", "fundamental": 880, "frames": 4, "loop": { "mode": "forward", "start": 1 } } ],
            "zones": { "split": "velocity", "children": [ { "velocities": [0, 63], "set": "low" }, { "velocities": [90, 127], "set": 1 } ] } })",
                                       built);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto& tone = *built.toneColor;
        EXPECT_EQ (tone.icon.getWidth(), 16);
        EXPECT_EQ (tone.rootZone.children[1]->partialSet, tone.partialSets[1].get());
        EXPECT_EQ (tone.partialSets[0]->loopMode, PartialSet::pingPongLoop);

        ToneColor read;
        const bool sourceForm = juce::String (format) == "tonesrc";
        // built.options carries the form taken from the recipe, and the reader must be chosen to
        // match it.
        ASSERT_TRUE (readBytes (ToneFileWriter::writeToneColor (tone, built.options), read, sourceForm)) << format;
        expectSameToneColor (tone, read, sourceForm);
        if (sourceForm)
        {
            const auto& recording = read.partialSets[0]->sourceRecording;
            // Six frames at 512 samples each make a recording of 3072 samples.
            EXPECT_EQ (recording.lengthInSamples, 6u * 512u);
            EXPECT_EQ (recording.firstValue, 3);
            EXPECT_EQ (recording.secondValue, 9);
            EXPECT_EQ (read.partialSets[0]->sourceName, "low");
        }
    }
}
