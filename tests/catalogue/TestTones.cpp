/*
 * Builds small tones in memory and writes them as files for the catalogue tests, sound or with one
 * chosen fault. makeToneColor fills in a complete tone with an icon, one partial set and a short
 * recording, and write passes it to the tone file writer, changing only what the fault asks for.
 * The functions that write files create the parent folder first and return false if writing fails.
 */
#include "tests/catalogue/TestTones.h"

#include "engine/datafile/ToneFileFormat.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <juce_graphics/juce_graphics.h>

namespace TestTones
{
namespace
{
    constexpr uint32_t frames = 4;

    juce::Image plainIcon()
    {
        juce::Image icon (juce::Image::ARGB, 4, 4, true);
        icon.clear (icon.getBounds(), juce::Colours::orange);
        return icon;
    }

    void fillRecording (SourceRecording& recording)
    {
        recording.channelCount = 1;
        recording.lengthInSamples = 256;
        recording.bitsPerSample = 16;
        recording.sampleRate = 44100.0;
        recording.channels.assign (1, std::vector<int32_t> (256));
        // Samples are 16-bit values held in the upper half of 32 bits. The sine is raised to run
        // from 0 to at most 16000, and 16000 x 65536 is 1048576000, which still fits an int32_t.
        for (size_t i = 0; i < 256; ++i)
            recording.channels[0][i] = (int32_t) (8000.0 * (1.0 + std::sin (0.1 * (double) i))) * 65536; // JUCE's FLAC decoder shifts samples left: keep them non-negative for UBSan
    }
}

std::unique_ptr<ToneColor> makeToneColor (const juce::String& name)
{
    auto tone = std::make_unique<ToneColor>();
    tone->name = name;
    tone->icon = plainIcon();

    auto set = std::make_unique<PartialSet>();
    set->config.setUp (44100.0f, 8192, 2048, 512, 0);
    // An 8192 point transform has 8192 / 2 + 1, or 4097, distinct bins.
    set->spectralEnvelope.assign (8192 / 2 + 1, 1.0f);
    set->frameCount = frames;
    set->loopStart = 1;
    set->loopEnd = frames;
    set->loopMode = PartialSet::forwardLoop;
    set->allocateFrames (frames);
    for (auto& frame : set->frames)
    {
        frame.resize (2);
        frame.fundamental = 220.0f;
        for (uint32_t p = 0; p < 2; ++p)
        {
            // Two partials, at 220 and 440 Hz, the second at half the amplitude. The bin is
            // fractional: 220 x 8192 / 44100 is about 40.87.
            const auto hz = 220.0f * (float) (p + 1);
            frame.amplitude[p] = 0.5f / (float) (p + 1);
            frame.phase[p] = 0.0f;
            frame.omega[p] = juce::MathConstants<float>::twoPi * hz / 44100.0f;
            frame.bin[p] = hz * 8192.0f / 44100.0f;
        }
    }
    fillRecording (set->sourceRecording);
    set->sourceName = name;
    // The zone only points to the set, while the tone's list owns it. The pointer is taken first
    // because set is empty after the move.
    tone->rootZone.partialSet = set.get();
    tone->partialSets.push_back (std::move (set));
    return tone;
}

bool write (const juce::File& file, const juce::String& name, Fault fault, bool sourceForm)
{
    file.getParentDirectory().createDirectory();
    if (fault == Fault::badMagic)
        return file.replaceWithText ("this is not a tone file, although its name says so");

    const auto tone = makeToneColor (name);
    ToneFileWriter::Options options;
    options.sourceForm = sourceForm;

    if (fault == Fault::wrongHeaderVersion)
        options.headerVersion = 1;

    if (fault == Fault::zoneOutOfRange)
    {
        // Built by hand in place of the tone's own zone tree; the header and partial set around it
        // are the normal ones.
        ToneFileWriter::Chunk zones (MorvellanDataFile::zoneTreeChunk);
        zones.int32 (1).byte (0).byte (127).byte (0).byte (127).int32 (0).int32 (7).uint32 (0);
        const auto root = ToneFileWriter::rootChunk (sourceForm, {
            ToneFileWriter::headerChunk (*tone, options),
            ToneFileWriter::partialSetChunk (*tone->partialSets[0], options),
            zones }, {});
        return file.replaceWithData (ToneFileWriter::file (root).getData(), ToneFileWriter::file (root).getSize());
    }

    return ToneFileWriter::writeToneColor (*tone, options, file);
}

bool writeIcon (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    // JUCE opens an existing file for appending, so its old content has to be cut off first.
    out.truncate();
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (plainIcon(), out);
}
}
