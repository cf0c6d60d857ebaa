#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <functional>

namespace Morvellan::Testing
{
    // scripts/run-fuzzer.sh asks a fuzz target for its seed corpus with "--write-seeds DIR": when
    // the command line holds that, this writes the seeds into DIR and ends the process.
    inline void writeSeedsIfAsked (int argc, char** argv, const std::function<void (const juce::File&)>& writeSeeds)
    {
        for (int i = 1; i + 1 < argc; ++i)
        {
            if (juce::String (argv[i]) == "--write-seeds")
            {
                writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]));
                std::exit (0);
            }
        }
    }
}
