// Feeds arbitrary bytes to the readers of saved states and patches.
#include "engine/state/BinaryXml.h"
#include "engine/state/InstrumentState.h"
#include "engine/state/Patch.h"
#include "tests/support/FuzzSeeds.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // The order gives each name its index in Patch::parameters, so "Attack" is index 0 and
    // "Harmonicity" index 6.
    const Patch::ParameterNames names { "Attack", "Release", "Percussion", "Portamento", "ModulationRate",
                                        "ModulationIntensity", "Harmonicity", "Dissonance",
                                        "MorphingA", "MorphingB", "MorphingC" };

    void writeSeed (const juce::File& folder, const juce::String& name, const juce::XmlElement& element)
    {
        juce::MemoryBlock block;
        BinaryXml::write (element, block);
        folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
    }

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        Patch patch;
        patch.parameters.fill (0.5f);
        // The empty middle entry puts a slot without an identifier into the seed.
        patch.toneColorIds = { "Pack*A.tone", "", "Pack*Sub*C.tone" };
        writeSeed (folder, "patch", *patch.toXml (names));

        InstrumentState state;
        state.patch = patch.toXml (names);
        state.browserOpenness = juce::XmlDocument::parse ("<OPEN id=\"r\"><OPEN id=\"a\"/></OPEN>");
        writeSeed (folder, "state", *state.toXml());
    }

    void check (bool condition)
    {
        // Aborting ends the process, which is how the fuzzer learns that an input failed; unlike
        // assert, it also works when NDEBUG is defined.
        if (! condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Null is the normal answer for bytes that hold no element, so it ends the run without
    // counting as a failure.
    auto element = BinaryXml::read (data, size);
    if (element == nullptr)
        return 0;

    Patch current;
    // The fallback values lie within 0..1 themselves, so a parameter that keeps its current value
    // passes the check below.
    current.parameters.fill (0.25f);

    // The same element is offered to both readers, and each returns an empty result for a root tag
    // it does not accept.
    if (auto patch = Patch::fromXml (*element, current, names))
        for (auto v : patch->parameters)
            check (v >= 0.0f && v <= 1.0f);

    if (auto state = InstrumentState::fromXml (*element, 0.5f, true))
    {
        check (state->masterVolume >= 0.0f && state->masterVolume <= 1.0f);
        // A state need not carry a patch; one that does has it read by the same code as a patch
        // stored alone.
        if (state->patch != nullptr)
            if (auto patch = Patch::fromXml (*state->patch, current, names))
                for (auto v : patch->parameters)
                    check (v >= 0.0f && v <= 1.0f);
    }

    return 0;
}
