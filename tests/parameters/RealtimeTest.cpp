#include "engine/dsp/DSPCore.h"
#include "engine/parameters/MidiControllerAssignments.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation through operator new is counted while a region is being watched. (The
// real-time sanitizer cannot watch this path: it reports the unlock after a successful try-lock.)
namespace
{
    std::atomic<bool> watching { false };
    std::atomic<int> allocations { 0 };
}

void* operator new (std::size_t size)
{
    if (watching.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

using namespace Morvellan::Parameter;

namespace
{
    // Morph setters that only store, as the engine's do.
    struct QuietEngine
    {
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
TEST (ParameterRealtime, MidiMappingAndParameterWritesDoNotAllocate)
{
    DSPCore core;
    QuietEngine engine;
    ParameterSet parameters (makeParameterRecords (core, engine));
    MidiMappingRegistry registry;
    MidiControllerAssignments assignments (registry, parameters);
    assignments.buildFromSettings (juce::PropertySet());
    MidiMapping rpn (MidiMapping::registeredParameter, 0, 0, 16383, parameters.getRecord (Index::dissonance));
    registry.addMapping (&rpn);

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
    allocations = 0;
    watching = true;
    for (int round = 0; round < 100; ++round)
    {
        for (const auto& message : messages)
            registry.handleMidiMessage (message);
        parameters.setParameter (Index::attack, (float) round / 100.0f);
        parameters.isParameterDirty (Index::morphX);
    }
    watching = false;
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (engine.x, 100.0f * 129.0f / 16383.0f);

    // The counter itself sees an allocation.
    watching = true;
    assignments.setMidiControllerMapping (20, Index::release);
    watching = false;
    EXPECT_GT (allocations.load(), 0);
    registry.removeMapping (&rpn);
}
