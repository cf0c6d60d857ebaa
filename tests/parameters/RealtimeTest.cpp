/*
 * Runs the parameter work of the audio thread inside a realtime region, where it may neither
 * allocate nor block. Records, mappings and messages are all prepared beforehand, then the same
 * messages and host writes are repeated a hundred times. A final check outside the region shows
 * that the messages really reached the engine.
 */
#include "engine/dsp/DSPCore.h"
#include "engine/parameters/MidiControllerAssignments.h"

#include "ScopedRealtimeRegion.h"

#include <gtest/gtest.h>

using namespace Morvellan::Parameter;

namespace
{
    // Morph setters that only store, as the engine's do.
    struct QuietEngine
    {
        // Plain floats and no call log, since recording strings would itself allocate inside the
        // region.
        float a = 0, b = 0, c = 0, x = 0, y = 0;
        void setMorphingA (float v) noexcept { a = v; }
        void setMorphingB (float v) noexcept { b = v; }
        void setMorphingC (float v) noexcept { c = v; }
        void setMorphX (float v) noexcept { x = v; }
        void setMorphY (float v) noexcept { y = v; }
    };
}

// Everything the audio thread does with parameters: mapped controllers, pitch bend, the sustain
// pedal, RPN and NRPN data entry, messages without a mapping, and host writes.
TEST (ParameterRealtime, MidiMappingAndParameterWritesNeitherAllocateNorBlock)
{
    DSPCore core;
    QuietEngine engine;
    ParameterSet parameters (makeParameterRecords (core, engine));
    MidiMappingRegistry registry;
    MidiControllerAssignments assignments (registry, parameters);
    assignments.buildFromSettings (juce::PropertySet());
    MidiMapping rpn (MidiMapping::registeredParameter, 0, 0, 16383, parameters.getRecord (Index::dissonance));
    registry.addMapping (&rpn);

    // Controller 99 moves the selection away from RPN 0, so the data entry after it finds no
    // mapping; the next round selects RPN 0 again.
    const juce::MidiMessage messages[] = {
        juce::MidiMessage::controllerEvent (1, 3, 64), juce::MidiMessage::controllerEvent (2, 12, 100),
        juce::MidiMessage::pitchWheel (1, 12000), juce::MidiMessage::controllerEvent (1, 64, 127),
        juce::MidiMessage::controllerEvent (1, 101, 0), juce::MidiMessage::controllerEvent (1, 100, 0),
        juce::MidiMessage::controllerEvent (1, 6, 90), juce::MidiMessage::controllerEvent (1, 38, 3),
        juce::MidiMessage::controllerEvent (1, 96, 0), juce::MidiMessage::controllerEvent (1, 97, 0),
        juce::MidiMessage::controllerEvent (1, 99, 1), juce::MidiMessage::controllerEvent (1, 6, 10),
        juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::channelPressureChange (1, 20),
        juce::MidiMessage::controllerEvent (1, 64, 0),
    };
    {
        // The region ends with this block, before the expectation and the removal of the mapping.
        ScopedRealtimeRegion region;
        for (int round = 0; round < 100; ++round)
        {
            for (const auto& message : messages)
                registry.handleMidiMessage (message);
            // Controller 3 sets Attack to 0.5 in each round, so this write changes the value
            // except in round 50, where it takes the unchanged path.
            parameters.setParameter (Index::attack, (float) round / 100.0f);
            parameters.isParameterDirty (Index::morphX);
        }
    }
    EXPECT_EQ (engine.x, 100.0f * 129.0f / 16383.0f);
    registry.removeMapping (&rpn);
}
