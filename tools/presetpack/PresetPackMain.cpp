// vandrell-presetpack SOURCE.json BUILT_TONE_PACK INSTALLED_TONE_PACK OUTPUT
// Writes the factory presets described in SOURCE.json into OUTPUT.
#include "platform/RegularFile.h"
#include "tools/presetpack/FactoryPresetBuilder.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: vandrell-presetpack SOURCE.json BUILT_TONE_PACK INSTALLED_TONE_PACK OUTPUT\n";
        return 2;
    }

    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::String text;
    // 16 << 20 is 16777216, the size limit handed over for the source text.
    if (! Morvellan::Platform::readRegularTextFile (source, 16 << 20, text))
    {
        std::cerr << "cannot read " << source.getFullPathName() << "\n";
        return 1;
    }
    juce::String error;
    // The installed pack's path is used as given, not resolved against the current folder like the
    // others, so it has to be absolute.
    const auto presets = FactoryPresetBuilder::parse (text,
                                                      juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                                                      juce::File (argv[3]), error);
    // An empty list means that parse failed and has set error. writeAll, which empties the output
    // folder, runs only after the whole source was accepted.
    if (presets.empty() || ! FactoryPresetBuilder::writeAll (presets, juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]), error))
    {
        std::cerr << source.getFileName() << ": " << error << "\n";
        return 1;
    }
    std::cout << presets.size() << " factory presets written\n";
    return 0;
}
