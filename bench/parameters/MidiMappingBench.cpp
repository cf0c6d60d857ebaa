// Cost of offering MIDI messages to the registry. Baseline: a registry without mappings (the
// try-lock and the decoding alone); then the product's sixteen mappings, and many more.
#include "engine/parameters/MidiControllerAssignments.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
    // Each run connects a parameter set to this core, gives a registry no mappings, the product's,
    // or those and many more, and then offers it one fixed batch of messages over and over. The
    // setters do nothing but store their argument, so a parameter change that reaches them adds
    // almost nothing to the time measured. Mappings and messages are made before the timed loop.
    struct NullCore
    {
        float sink = 0;
        void setAttack (float v) noexcept { sink = v; }
        void setRelease (float v) noexcept { sink = v; }
        void setPercussion (float v) noexcept { sink = v; }
        void setPortamento (float v) noexcept { sink = v; }
        void setModulationRate (float v) noexcept { sink = v; }
        void setModulationIntensity (float v) noexcept { sink = v; }
        void setHarmonicity (float v) noexcept { sink = v; }
        void setDissonance (float v) noexcept { sink = v; }
        void setMasterVolume (float v) noexcept { sink = v; }
        void setPitchBend (float v) noexcept { sink = v; }
        void setSustainPedal (bool v) noexcept { sink = v ? 1.0f : 0.0f; }
        void setMorphingA (float v) noexcept { sink = v; }
        void setMorphingB (float v) noexcept { sink = v; }
        void setMorphingC (float v) noexcept { sink = v; }
        void setMorphX (float v) noexcept { sink = v; }
        void setMorphY (float v) noexcept { sink = v; }
    };

    // A block's worth of controller, pitch-bend and note messages.
    std::vector<juce::MidiMessage> traffic()
    {
        // 192 messages on channel 1: controllers 1 to 14 with values 0 to 126, bends from 0 to
        // 16128, which stays inside the 14-bit range, and notes 40 to 79.
        std::vector<juce::MidiMessage> messages;
        for (int i = 0; i < 64; ++i)
        {
            messages.push_back (juce::MidiMessage::controllerEvent (1, 1 + i % 14, i * 2));
            messages.push_back (juce::MidiMessage::pitchWheel (1, i * 256));
            messages.push_back (juce::MidiMessage::noteOn (1, 40 + i % 40, 0.5f));
        }
        return messages;
    }

    void offer (benchmark::State& state, int extraMappings, bool productMappings)
    {
        NullCore core;
        Morvellan::Parameter::ParameterSet parameters (Morvellan::Parameter::makeParameterRecords (core, core));
        MidiMappingRegistry registry;
        Morvellan::Parameter::MidiControllerAssignments assignments (registry, parameters);
        // The property set is empty, so the mappings built here depend on no stored settings.
        if (productMappings)
            assignments.buildFromSettings (juce::PropertySet());

        std::vector<std::unique_ptr<Morvellan::Parameter::MidiMapping>> extra;
        for (int i = 0; i < extraMappings; ++i)
        {
            // The arguments repeat every 128 entries, since 16 divides 128: i = 130 gives 2, 3 and
            // record 2, as i = 2 does. 2048 entries are sixteen such rounds.
            extra.push_back (std::make_unique<Morvellan::Parameter::MidiMapping> (
                Morvellan::Parameter::MidiMapping::controlChange, i % 128, 1 + i % 16, 16383, parameters.getRecord (i % 16)));
            registry.addMapping (extra.back().get());
        }

        const auto messages = traffic();
        for (auto _ : state)
            for (const auto& message : messages)
                benchmark::DoNotOptimize (registry.handleMidiMessage (message));
        state.SetItemsProcessed (state.iterations() * (int64_t) messages.size());

        // The registry was given raw pointers and outlives extra, which is destroyed first, so the
        // mappings are taken out while they still exist.
        for (auto& mapping : extra)
            registry.removeMapping (mapping.get());
    }

    void BM_RegistryWithoutMappings (benchmark::State& state) { offer (state, 0, false); }
    void BM_RegistryWithProductMappings (benchmark::State& state) { offer (state, 0, true); }
    // The 2048 come on top of the product's mappings, so the difference from the run before is
    // their cost alone.
    void BM_RegistryWithTwoThousandMappings (benchmark::State& state) { offer (state, 2048, true); }
}

BENCHMARK (BM_RegistryWithoutMappings);
BENCHMARK (BM_RegistryWithProductMappings);
BENCHMARK (BM_RegistryWithTwoThousandMappings);
