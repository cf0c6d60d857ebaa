// vandrell-render: plays a standard MIDI file through the engine and writes a WAV file.
#include "engine/processor/AudioEngine.h"
#include "platform/AppFolders.h"
#include "platform/NumberText.h"
#include "platform/RegularFile.h"
#include "platform/Utf8Text.h"
#include "presets/manager/PresetManager.h"
#include "tools/render/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <limits>
#include <optional>
#include <thread>

namespace
{
    constexpr const char* usage =
        "usage: vandrell-render IN.mid OUT.wav [--rate HZ] [--block N] [--channels 1|2]\n"
        "                      [--preset FILE.prs] [--state FILE] [--tail SECONDS] [--bits 16|24|32]\n"
        "                      [--tone-a ID] [--tone-b ID] [--tone-c ID] [--common DIR]\n"
        "A tone colour ID is a catalogue index or an identifier text; 0 is the fallback.\n"
        "--common replaces the machine-wide data folder (/opt) that holds Morvellan/Tonepacks.xml.\n";

    // Returns the exit code, so that main can report and leave in a single return statement.
    int fail (const juce::String& message)
    {
        std::cerr << message << "\n" << usage;
        return 1;
    }

    // The catalogue index the text names, as an index or as an identifier; nothing when it names
    // no tone colour (0, the fallback, is named by its index only).
    std::optional<int> resolveToneColor (const ToneColorManager& catalogue, const juce::String& id)
    {
        // Text made only of digits is taken as an index and never tried as an identifier; an index
        // out of range gives nothing.
        if (id.containsOnly ("0123456789"))
            return Morvellan::Platform::parseInteger (id, 0, catalogue.getNumEntries());
        // Here 0 means that no entry matched, since the fallback's index doubles as the search's
        // "not found".
        if (const auto index = catalogue.findToneColorByExactId (id); index != 0)
            return index;
        return std::nullopt;
    }

    // Options' numbers; a text that is no number in range leaves a value that the range checks refuse.
    double numberOption (const juce::String& value)
    {
        // NaN makes each comparison false, which the checks of --rate and --tail rely on.
        return Morvellan::Platform::parseNumber (value).value_or (std::numeric_limits<double>::quiet_NaN());
    }

    int integerOption (const juce::String& value)
    {
        // -1 lies outside what --block, --channels and --bits accept, so one value serves all
        // three.
        return Morvellan::Platform::parseInteger (value, 0, std::numeric_limits<int>::max()).value_or (-1);
    }

    // Deliveries come from the catalogue's loader threads; an unloadable one clears its request.
    bool waitForToneColors (const AudioEngine& engine)
    {
        // Up to 3000 looks with a 10 ms pause after each, so at least 30 s in all. The first look
        // comes before any pause, so slots that are ready cost no time.
        for (int waited = 0; waited < 30000; waited += 10)
        {
            bool loading = false;
            // One slot still loading is enough to go on waiting.
            for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
                loading = loading || engine.getToneColorSlot (slot).isLoading();
            if (! loading)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    // A WAV writer on a new file, filled block by block as the render goes.
    std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, double rate, int channels, int bits)
    {
        // The output stream would otherwise continue at the end of an existing file and leave the
        // old sound in front.
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return {};

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
        // Released only on success: without a writer, the stream still belongs to this function
        // and is closed on return.
        if (writer != nullptr)
            stream.release();   // owned by the writer now
        return writer;
    }
}

int main (int argc, char* argv[])
{
    // Declared first so that it is destroyed last, after the engine and the writer made further
    // down.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto arguments = Morvellan::Platform::utf8Arguments (argc, argv);
    if (! arguments.has_value())
        return fail ("An argument is not UTF-8 text.");
    const auto& args = *arguments;

    // --help counts at any position. The empty message prints a blank line before the usage, and
    // the exit code is 1 as for an error.
    if (args.size() < 2 || args.contains ("--help"))
        return fail ("");

    // Relative paths start from the current folder, while getChildFile takes an absolute path as
    // it is.
    const juce::File midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const juce::File wavFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    OfflineRenderer::Settings settings;
    juce::String presetPath, statePath;
    std::array<juce::String, AudioEngine::numSlots> tones;
    int bits = 24;

    // Options come in pairs of name and value, hence the step of two; a name left without a value
    // is caught first. When an option is repeated, the last value wins.
    for (int i = 2; i < args.size(); i += 2)
    {
        const auto& option = args[i];
        if (i + 1 >= args.size())
            return fail ("missing value for " + option);
        const auto& value = args[i + 1];

        // Values are only stored here and their ranges checked after the loop. --common is the
        // exception: it acts at once, so the folder is set before the engine is made.
        if (option == "--rate")            settings.sampleRate = numberOption (value);
        else if (option == "--block")      settings.blockSize = integerOption (value);
        else if (option == "--channels")   settings.channels = integerOption (value);
        else if (option == "--tail")       settings.tailSeconds = numberOption (value);
        else if (option == "--bits")       bits = integerOption (value);
        else if (option == "--preset")     presetPath = value;
        else if (option == "--state")      statePath = value;
        else if (option == "--tone-a")     tones[0] = value;
        else if (option == "--tone-b")     tones[1] = value;
        else if (option == "--tone-c")     tones[2] = value;
        else if (option == "--common")     Morvellan::Platform::setCommonApplicationDataFolder (
                                               juce::File::getCurrentWorkingDirectory().getChildFile (value));
        else return fail ("unknown option " + option);
    }

    // Written as a negated range so that NaN is refused: NaN >= 8000.0 is false, and the negation
    // makes it an error. Testing for below 8000 or above 384000 would let NaN through.
    if (! (settings.sampleRate >= 8000.0 && settings.sampleRate <= 384000.0))
        return fail ("--rate must be between 8000 and 384000");
    // Integers have no NaN, so plain comparisons do here; the -1 of unreadable text falls below 1.
    if (settings.blockSize < 1 || settings.blockSize > 65536)
        return fail ("--block must be between 1 and 65536");
    if (settings.channels != 1 && settings.channels != 2)
        return fail ("--channels must be 1 or 2");
    if (! (settings.tailSeconds >= 0.0 && settings.tailSeconds <= 600.0))
        return fail ("--tail must be between 0 and 600");
    if (bits != 16 && bits != 24 && bits != 32)
        return fail ("--bits must be 16, 24 or 32");

    bool midiOk = false;
    const auto sequence = OfflineRenderer::readMidiFile (midiFile, midiOk);
    if (! midiOk)
        return fail ("cannot read MIDI file " + midiFile.getFullPathName());
    const auto length = OfflineRenderer::lengthInSamples (sequence, settings);
    // A negative length stands for a sequence over the limit. Testing it here ends the program
    // before the engine is built or an existing WAV file is deleted.
    if (length < 0)
        return fail ("MIDI file " + midiFile.getFullPathName() + " lasts longer than the "
                     + juce::String (OfflineRenderer::maxSeconds, 0) + " seconds rendered at most");

    // Made directly rather than through createPluginFilter, whose look-and-feel setting would
    // have JUCE's desktop join an X server: an offline renderer has no windows.
    auto engine = std::make_unique<AudioEngine>();

    // States and presets share this loader and therefore the same size limit.
    auto loadFile = [] (const juce::String& path, juce::MemoryBlock& data)
    {
        return Morvellan::Platform::readRegularFile (juce::File::getCurrentWorkingDirectory().getChildFile (path),
                                                     Morvellan::Misc::PresetManager::maxPresetFileSize, data);
    };

    // State, preset and single tones are applied in this order, each on top of the one before, so
    // --tone-b still counts when --preset also sets that slot.
    if (statePath.isNotEmpty())
    {
        juce::MemoryBlock data;
        if (! loadFile (statePath, data))
            return fail ("cannot read state " + statePath);
        if (! engine->restoreState (data.getData(), (int) data.getSize()))
            return fail ("refused state " + statePath + ": not an instrument state or patch the engine reads");
    }

    if (presetPath.isNotEmpty())
    {
        juce::MemoryBlock data;
        if (! loadFile (presetPath, data))
            return fail ("cannot read preset " + presetPath);
        if (! engine->loadPresetData (data))
            return fail ("refused preset " + presetPath + ": not a preset the engine reads");
    }

    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
    {
        const auto& id = tones[(size_t) slot];
        // An option that was not given leaves its text empty, and the slot keeps what the state,
        // the preset or the engine put there.
        if (id.isEmpty())
            continue;
        const auto index = resolveToneColor (engine->getCatalogue(), id);
        // The letter comes from the slot number, so slot 1 is reported as --tone-b.
        if (! index.has_value())
            return fail ("--tone-" + juce::String::charToString ((juce::juce_wchar) ('a' + slot))
                         + " " + id + " names no tone colour");
        engine->setToneColor (*index, slot);
    }

    // Only a warning: the rendering goes ahead even if a slot has not received its tone colour.
    if (! waitForToneColors (*engine))
        std::cerr << "warning: tone colours still loading after 30 s\n";

    // Made last because it deletes any existing file of that name; a refused option, state, preset
    // or tone thus leaves an earlier WAV alone.
    auto writer = createWavWriter (wavFile, settings.sampleRate, settings.channels, bits);
    if (writer == nullptr)
        return fail ("cannot write " + wavFile.getFullPathName());

    float peak = 0.0f;
    // Called with each block as it is rendered. The peak is the largest magnitude over the block's
    // channels, and the returned flag tells the renderer whether the block reached the file.
    const auto written = OfflineRenderer (*engine, settings).render (sequence, [&] (const juce::AudioBuffer<float>& block)
    {
        peak = std::max (peak, block.getMagnitude (0, block.getNumSamples()));
        return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    });
    writer.reset();   // finishes the file's header
    if (! written)
        return fail ("cannot write " + wavFile.getFullPathName());

    // The sample count is the length worked out before rendering, not a count of what was written.
    std::cout << "wrote " << wavFile.getFullPathName() << ": " << length << " samples, "
              << settings.channels << " channels, peak " << peak << "\n";
    return 0;
}
