/*
 * Command-line tool with two jobs: it prints a tone file as JSON, or writes a tone file from a
 * JSON recipe. main() turns the arguments into text, picks the job by the first word and the
 * argument count, and returns the job's exit code: 0 for success, 1 for a failed job, 2 for a
 * wrong call.
 */
#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileFormat.h"
#include "engine/datafile/ToneFileReaders.h"
#include "tools/tonefile/ToneDump.h"
#include "tools/tonefile/ToneRecipe.h"
#include "platform/Utf8Text.h"

#include <iostream>

namespace
{
    int usage()
    {
        std::cerr << "usage: vandrell-tone dump FILE            print a tone file as JSON\n"
                     "       vandrell-tone build RECIPE OUTPUT  write the tone file a JSON recipe describes\n";
        return 2;
    }

    int dump (const juce::File& file)
    {
        MorvellanDataFile::ChunkReader reader (file);
        // The chunk id, looked at before either reader runs, decides between the two forms; the
        // same flag then shapes the JSON.
        const bool sourceForm = reader.getChunkId() == MorvellanDataFile::toneSourceFileChunk;
        ToneColor tone;
        const bool ok = sourceForm ? MorvellanDataFile::readToneSourceFile (reader, tone)
                                   : MorvellanDataFile::readToneFile (reader, tone);
        if (! ok)
        {
            std::cerr << "vandrell-tone: " << file.getFullPathName() << " is not a readable tone file\n";
            return 1;
        }
        std::cout << juce::JSON::toString (ToneDump::describe (tone, sourceForm)) << "\n";
        return 0;
    }

    int build (const juce::File& recipe, const juce::File& output)
    {
        const auto result = ToneRecipe::writeToneFile (recipe, output);
        if (result.failed())
        {
            std::cerr << "vandrell-tone: " << result.getErrorMessage() << "\n";
            return 1;
        }
        return 0;
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce; // image coding and drawing for icons
    const auto arguments = Morvellan::Platform::utf8Arguments (argc, argv);
    if (! arguments.has_value())
        return usage();
    const auto& args = *arguments;
    // args[0] is the command, so paths start at 1; relative ones count from the working directory.
    auto fileAt = [&args] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (args[i]); };

    if (args.size() == 2 && args[0] == "dump")
        return dump (fileAt (1));
    if (args.size() == 3 && args[0] == "build")
        return build (fileAt (1), fileAt (2));
    return usage();
}
