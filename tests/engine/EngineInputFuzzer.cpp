// Feeds arbitrary bytes to one engine as a saved state and as preset data, as a host or a preset
// file might; every parameter must stay within 0..1 and the state must stay writable.
#include "engine/processor/AudioEngine.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/FuzzSeeds.h"

#include <cmath>
#include <cstdlib>

namespace
{
    struct Environment
    {
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        AudioEngine engine;
    };

    Environment* environment = nullptr;

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        juce::MemoryBlock block;
        environment->engine.getStateInformation (block);
        folder.getChildFile ("state").replaceWithData (block.getData(), block.getSize());
        environment->engine.getPresetData (block);
        folder.getChildFile ("patch").replaceWithData (block.getData(), block.getSize());
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    environment = new Environment();   // one engine for the whole run
    std::atexit ([] { delete environment; });

    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& engine = environment->engine;
    const bool asPreset = size > 0 && (data[size - 1] & 1) != 0;

    if (asPreset)
        engine.loadPresetData (juce::MemoryBlock (data, size));
    else
        engine.setStateInformation (data, (int) size);

    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        const float v = engine.getParameter (i);
        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }

    for (auto w : engine.getWeights())
        if (! std::isfinite (w))
            std::abort();

    juce::MemoryBlock state;
    engine.getStateInformation (state);
    return 0;
}
