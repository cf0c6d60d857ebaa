/*
 * Feeds the readers files that are wrong in one chosen respect and checks that each is refused,
 * next to neighbouring cases that must still be accepted. Most are made by changing a valid
 * two-set tone and letting ToneFileWriter write it; where the writer's normal path can't produce
 * the fault, the helpers put the chunks together by hand. Every case ends up as a function in the
 * table, which the single parameterised test calls before comparing the reader's answer with the
 * expected one.
 */
#include "tests/tonefile/ToneFileTestSupport.h"
#include "tests/tonefile/ToneFixtures.h"

#include "engine/datafile/ToneFileFormat.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace ToneFileTestSupport;
namespace W = ToneFileWriter;
namespace F = MorvellanDataFile;

namespace
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    juce::MemoryBlock toneWith (const std::function<void (ToneColor&, W::Options&)>& change, bool sourceForm = false)
    {
        auto tone = ToneFixtures::twoSetToneColor (sourceForm);
        W::Options options;
        // The options are filled in before the change is called, so a case can override them, for
        // example to write a source root for the plain tone reader. With the fallback style the
        // altered values also pass through scrambling and compression.
        options.style = W::ChunkStyle::fallback();
        options.sourceForm = sourceForm;
        change (*tone, options);
        return W::writeToneColor (*tone, options);
    }

    juce::MemoryBlock setWith (const std::function<void (PartialSet&)>& change)
    {
        // Set 1 is the second and last one, so the reader must get through a good set before it
        // meets the bad one.
        return toneWith ([&] (ToneColor& tone, W::Options&) { change (*tone.partialSets[1]); });
    }

    juce::MemoryBlock frameWith (const std::function<void (SpectralBuffer&)>& change)
    {
        // The fixture's sets have four frames. Number 2 lies behind two good ones, so checking
        // only the first frame wouldn't be enough.
        return setWith ([&] (PartialSet& set) { change (set.frames[2]); });
    }

    // The fixture's header and partial sets, then the given chunks in place of its zone tree.
    juce::MemoryBlock withTail (std::vector<W::Chunk> tail)
    {
        const auto tone = ToneFixtures::twoSetToneColor();
        const W::Options options;
        // The order is that of a normal file: header, partial sets, then the zone tree. Both sets
        // are present, so zone indices 0 and 1 are valid and 2 is the first that isn't.
        std::vector<W::Chunk> children { W::headerChunk (*tone, options) };
        for (const auto& set : tone->partialSets)
            children.push_back (W::partialSetChunk (*set, options));
        for (auto& chunk : tail)
            children.push_back (std::move (chunk));
        return W::file (W::rootChunk (false, children, {}));
    }

    // A header chunk of version 2 with the given identifier count and no identifiers.
    juce::MemoryBlock withIdentifierCount (int32_t count)
    {
        const auto tone = ToneFixtures::twoSetToneColor();
        const W::Options options;
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (ToneFixtures::icon(), png);
        // The header is written field by field because the count is meant to disagree with what
        // follows. No identifiers are written, so with any count above 0 the reader would run into
        // the icon chunk's bytes.
        auto header = W::Chunk (F::headerChunk).int32 (2).text ("name").int32 (count)
                          .child (W::iconChunk (png.getMemoryBlock(), {}));
        return W::file (W::rootChunk (false, { header, W::zoneTreeChunk (ToneColor(), {}) }, {}));
    }

    // A zone tree chunk of one root node with the given fields, then raw extra bytes.
    W::Chunk zoneRoot (std::array<int, 4> bounds, int32_t split, int32_t set, uint32_t children)
    {
        W::Chunk chunk (F::zoneTreeChunk);
        // The 1 is the chunk's version. The node follows with one byte each for lowest key,
        // highest key, lowest velocity and highest velocity, then the split, the partial set's
        // index (-1 for none) and the number of children.
        chunk.int32 (1);
        for (auto b : bounds)
            chunk.byte ((uint8_t) b);
        return chunk.int32 (split).int32 (set).uint32 (children);
    }

    W::Chunk deepZoneTree (int depth)
    {
        auto chunk = zoneRoot ({ 0, 127, 0, 127 }, 1, -1, 1);
        // Nodes are written one after the other, each parent directly before its child. Every node
        // announces one child except the last: with a depth of 20, i = 19 writes 0. The root comes
        // on top, which makes 21 nodes in a row.
        for (int i = 0; i < depth; ++i)
            chunk.byte (0).byte (127).byte (0).byte (127).int32 (1).int32 (-1).uint32 (i + 1 < depth ? 1 : 0);
        return chunk;
    }

    juce::MemoryBlock replacePartialSet (const W::Chunk& set)
    {
        const auto tone = ToneFixtures::twoSetToneColor();
        const W::Options options;
        ToneColor none; // zones that point at no set, so one partial set suffices
        // The given set is the only one in the file, so a refusal can't come from a neighbouring
        // set.
        return W::file (W::rootChunk (false, { W::headerChunk (*tone, options), set, W::zoneTreeChunk (none, {}) }, {}));
    }

    W::Chunk partialSetOf (std::vector<W::Chunk> children)
    {
        W::Chunk chunk (F::partialSetChunk);
        // After the version, the children are written just as given. Nothing is added or sorted,
        // so a case can leave a chunk out or swap two.
        chunk.int32 (1);
        for (const auto& c : children)
            chunk.child (c);
        return chunk;
    }

    juce::MemoryBlock iconWith (juce::MemoryBlock png)
    {
        return toneWith ([&] (ToneColor&, W::Options& options) { options.iconPng = png; });
    }

    juce::MemoryBlock pngOfSize (uint32_t width, uint32_t height)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (ToneFixtures::icon(), out);
        auto bytes = out.getMemoryBlock();
        // In a PNG the signature (8 bytes), the length (4) and type (4) of the IHDR chunk come
        // first, so the width is at 16 and the height at 20, both big-endian. A width of 1 << 20
        // becomes the bytes 00 10 00 00, and the image data stays that of the small icon.
        auto* p = static_cast<uint8_t*> (bytes.getData());
        for (int i = 0; i < 4; ++i)
        {
            p[16 + i] = (uint8_t) (width >> (24 - 8 * i));
            p[20 + i] = (uint8_t) (height >> (24 - 8 * i));
        }
        return bytes;
    }

    struct MalformedCase
    {
        std::string name;
        std::function<juce::MemoryBlock()> make;
        // Refusal is the default, so a case that must be read says so with true. sourceForm picks
        // the reader and has to match the form that the function writes, unless the mismatch is
        // the point.
        bool accepted = false;
        bool sourceForm = false;
    };

    void PrintTo (const MalformedCase& c, std::ostream* os) { *os << c.name; }
}

class MalformedToneFile : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P (MalformedToneFile, IsRefusedOrReadAsStated)
{
    const auto& c = GetParam();
    ToneColor tone;
    EXPECT_EQ (readBytes (c.make(), tone, c.sourceForm), c.accepted);
}

// The unchanged fixture comes first: as it is accepted, a refusal further down is due to the one
// thing changed. Limits are tested from both sides where possible. With four frames, loopEnd and
// attackEndFrame are ends and may be 4 but not 5, while startFrame is an index and may not even be
// 4. In energy_overflows both amplitudes are finite, but the square of 3.0e38 is far beyond the
// largest float.
INSTANTIATE_TEST_SUITE_P (
    Cases, MalformedToneFile,
    ::testing::Values (
        MalformedCase { "valid_fixture", [] { return toneWith ([] (auto&, auto&) {}); }, true },
        MalformedCase { "root_version_2", [] { return W::file (W::rootChunk (false, {}, {}).int32 (0)); } },
        MalformedCase { "source_root_in_tone_reader", [] { return toneWith ([] (auto&, auto& o) { o.sourceForm = true; o.partialSetVersion = 2; }); } },
        MalformedCase { "tone_partial_set_version_2", [] { return toneWith ([] (auto&, auto& o) { o.partialSetVersion = 2; }); } },
        MalformedCase { "identifiers_listed", [] { return toneWith ([] (auto&, auto& o) { o.identifiers = { 5, -1, 7 }; }); }, true },
        MalformedCase { "identifier_count_negative", [] { return withIdentifierCount (-1); } },
        MalformedCase { "identifier_count_beyond_the_bytes", [] { return withIdentifierCount (1000); } },
        MalformedCase { "identifier_count_0", [] { return withIdentifierCount (0); }, true },
        MalformedCase { "missing_icon", [] { return withTail ({}); } },
        MalformedCase { "icon_not_png", [] { return iconWith (juce::MemoryBlock ("not a png image, honestly", 25)); } },
        MalformedCase { "icon_claims_huge_size", [] { return iconWith (pngOfSize (1u << 20, 1u << 20)); } },
        MalformedCase { "loop_start_equals_end", [] { return setWith ([] (auto& s) { s.loopStart = s.loopEnd = 3; }); } },
        MalformedCase { "loop_end_is_frame_count", [] { return setWith ([] (auto& s) { s.loopStart = 3; s.loopEnd = 4; }); }, true },
        MalformedCase { "loop_end_past_frames", [] { return setWith ([] (auto& s) { s.loopEnd = 5; }); } },
        MalformedCase { "loop_mode_3", [] { return setWith ([] (auto& s) { s.loopMode = 3; }); } },
        MalformedCase { "start_frame_at_frame_count", [] { return setWith ([] (auto& s) { s.startFrame = 4; }); } },
        MalformedCase { "attack_end_negative", [] { return setWith ([] (auto& s) { s.attackEndFrame = -1; }); } },
        MalformedCase { "attack_end_past_frames", [] { return setWith ([] (auto& s) { s.attackEndFrame = 5; }); } },
        MalformedCase { "attack_end_at_frame_count", [] { return setWith ([] (auto& s) { s.attackEndFrame = 4; }); }, true },
        MalformedCase { "level_not_finite", [] { return setWith ([] (auto& s) { s.levelDb = notANumber; }); } },
        MalformedCase { "frame_step_infinite", [] { return setWith ([] (auto& s) { s.frameStep = infinity; }); } },
        MalformedCase { "fewer_frames_than_counted", [] { return setWith ([] (auto& s) { s.frameCount = 6; s.loopEnd = 6; }); } },
        MalformedCase { "frame_count_beyond_the_bytes", [] { return setWith ([] (auto& s) { s.frameCount = s.loopEnd = 100000; }); } },
        MalformedCase { "frame_count_huge", [] { return setWith ([] (auto& s) { s.frameCount = s.loopEnd = 0xffffffffu; }); } },
        MalformedCase { "window_size_0", [] { return setWith ([] (auto& s) { s.config.windowSize = 0; }); } },
        MalformedCase { "fft_below_window", [] { return setWith ([] (auto& s) { s.config.fftSize = 1024; }); } },
        MalformedCase { "window_kind_1", [] { return setWith ([] (auto& s) { s.config.windowKind = 1; }); } },
        MalformedCase { "fft_size_huge", [] { return setWith ([] (auto& s) { s.config.fftSize = 1u << 30; s.spectralEnvelope.resize (1); }); } },
        MalformedCase { "sample_rate_nan", [] { return setWith ([] (auto& s) { s.config.sampleRate = notANumber; }); } },
        MalformedCase { "envelope_short", [] { return setWith ([] (auto& s) { s.spectralEnvelope.pop_back(); }); } },
        MalformedCase { "envelope_not_finite", [] { return setWith ([] (auto& s) { s.spectralEnvelope[7] = infinity; }); } },
        MalformedCase { "partial_count_negative", [] { return frameWith ([] (auto& f) { f.count = (uint32_t) -1; }); } },
        MalformedCase { "partial_count_above_4097", [] { return frameWith ([] (auto& f) { f.resize (4098); }); } },
        MalformedCase { "partial_count_4097", [] { return frameWith ([] (auto& f) { f.resize (4097); std::fill (f.amplitude.begin(), f.amplitude.end(), 0.0f);
                                                                                      // The arrays are set to zero throughout, so the
                                                                                      // values of the added partials are finite and the
                                                                                      // count alone is tested. 4097 is the largest count
                                                                                      // allowed, and the case before it shows 4098 being
                                                                                      // refused.
                                                                                      std::fill (f.phase.begin(), f.phase.end(), 0.0f); std::fill (f.omega.begin(), f.omega.end(), 0.0f);
                                                                                      std::fill (f.bin.begin(), f.bin.end(), 0.0f); }); }, true },
        MalformedCase { "partial_count_beyond_the_bytes", [] { return frameWith ([] (auto& f) { f.count = 100; }); } },
        MalformedCase { "fundamental_0", [] { return frameWith ([] (auto& f) { f.fundamental = 0.0f; }); } },
        MalformedCase { "fundamental_negative", [] { return frameWith ([] (auto& f) { f.fundamental = -55.0f; }); } },
        MalformedCase { "amplitude_nan", [] { return frameWith ([] (auto& f) { f.amplitude[1] = notANumber; }); } },
        MalformedCase { "bin_infinite", [] { return frameWith ([] (auto& f) { f.bin[0] = -infinity; }); } },
        MalformedCase { "energy_overflows", [] { return frameWith ([] (auto& f) { f.amplitude[0] = f.amplitude[1] = 3.0e38f; }); } },
        MalformedCase { "zone_index_equals_set_count", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 0, 2, 0) }); } },
        MalformedCase { "zone_index_last_set", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 0, 1, 0) }); }, true },
        MalformedCase { "zone_index_below_minus_1", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 0, -2, 0) }); } },
        MalformedCase { "zone_key_128", [] { return withTail ({ zoneRoot ({ 0, 128, 0, 127 }, 0, 0, 0) }); } },
        MalformedCase { "zone_velocity_255", [] { return withTail ({ zoneRoot ({ 0, 127, 255, 127 }, 0, 0, 0) }); } },
        MalformedCase { "zone_split_3", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 3, 0, 0) }); } },
        MalformedCase { "zone_children_beyond_the_bytes", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 1, -1, 0xffffffffu) }); } },
        MalformedCase { "zone_missing_child", [] { return withTail ({ zoneRoot ({ 0, 127, 0, 127 }, 1, -1, 1) }); } },
        MalformedCase { "zone_tree_20_deep", [] { return withTail ({ deepZoneTree (20) }); }, true },
        MalformedCase { "zone_tree_too_deep", [] { return withTail ({ deepZoneTree (200) }); } },
        MalformedCase { "zone_tree_missing", [] { return withTail ({ W::Chunk (0x0601).int32 (1) }); } },
        MalformedCase { "set_without_window", [] { const auto s = ToneFixtures::partialSet (2, 2, 100.0f);
                                                   // Both chunks are valid in themselves, and the
                                                   // window chunk that belongs between them is missing.
                                                   // The zones point at no set, so the set's own
                                                   // structure is what gets it refused.
                                                   return replacePartialSet (partialSetOf ({ W::analysisChunk (*s, 3, {}), W::envelopeChunk (*s, {}) })); } },
        MalformedCase { "set_with_chunks_swapped", [] { const auto s = ToneFixtures::partialSet (2, 2, 100.0f);
                                                        // The window chunk comes before the analysis chunk
                                                        // here, while the reader expects analysis, window,
                                                        // envelope and then the frames.
                                                        return replacePartialSet (partialSetOf ({ W::windowChunk (s->config, {}), W::analysisChunk (*s, 3, {}) })); } },
        MalformedCase { "flac_garbage", [] { return toneWith ([] (auto& tone, auto& o) { o.partialSetVersion = 2; tone.partialSets[0]->sourceRecording.channels.clear(); }, true); }, false, true },
        MalformedCase { "source_file_valid", [] { return toneWith ([] (auto&, auto& o) { o.partialSetVersion = 2; }, true); }, true, true }),
    [] (const auto& testCase) { return testCase.param.name; });
