/*
 * Lets tests use a real ParameterSet without any sound code behind it. A value set on the
 * ParameterSet passes through its record and ends up, converted where the record does so, in a
 * field of FakeCore or FakeEngine. Both append to the one CallLog owned by FakeRig, so the order
 * of calls can be compared across the two.
 */
#pragma once

#include "engine/parameters/ParameterSet.h"

#include <string>
#include <vector>

// Stand-ins for the synthesis core and the engine: each setter records the value it got and
// appends its name to a shared call log.
struct CallLog
{
    std::vector<std::string> calls;
};

// Handed to makeParameterRecords in place of the real core, so the setters bound there must exist
// here under the same names. After setAttack (0.5f), attack is 0.5 and the log ends with "Attack".
struct FakeCore
{
    explicit FakeCore (CallLog& l) : log (l) {}
    CallLog& log;
    // The -100 marks a setter that has not been called, so a field still holding it shows that
    // nothing arrived.
    float attack = -100, release = -100, percussion = -100, portamento = -100, modulationRate = -100,
          modulationIntensity = -100, harmonicity = -100, dissonance = -100, masterVolume = -100, pitchBend = -100;
    // Three states: -1 before any call, then 0 for up or 1 for down, which a bool could not tell
    // apart.
    int sustainPedal = -1;

    void setAttack (float v)              { attack = v; log.calls.push_back ("Attack"); }
    void setRelease (float v)             { release = v; log.calls.push_back ("Release"); }
    void setPercussion (float v)          { percussion = v; log.calls.push_back ("Percussion"); }
    void setPortamento (float v)          { portamento = v; log.calls.push_back ("Portamento"); }
    void setModulationRate (float v)      { modulationRate = v; log.calls.push_back ("ModulationRate"); }
    void setModulationIntensity (float v) { modulationIntensity = v; log.calls.push_back ("ModulationIntensity"); }
    void setHarmonicity (float v)         { harmonicity = v; log.calls.push_back ("Harmonicity"); }
    void setDissonance (float v)          { dissonance = v; log.calls.push_back ("Dissonance"); }
    void setMasterVolume (float v)        { masterVolume = v; log.calls.push_back ("MasterVolume"); }
    void setPitchBend (float v)           { pitchBend = v; log.calls.push_back ("PitchBend"); }
    void setSustainPedal (bool on)        { sustainPedal = on ? 1 : 0; log.calls.push_back ("SustainPedal"); }
};

struct FakeEngine
{
    explicit FakeEngine (CallLog& l) : log (l) {}
    CallLog& log;
    float morphingA = -100, morphingB = -100, morphingC = -100, morphX = -100, morphY = -100;

    void setMorphingA (float v) { morphingA = v; log.calls.push_back ("MorphingA"); }
    void setMorphingB (float v) { morphingB = v; log.calls.push_back ("MorphingB"); }
    void setMorphingC (float v) { morphingC = v; log.calls.push_back ("MorphingC"); }
    void setMorphX (float v)    { morphX = v; log.calls.push_back ("MorphX"); }
    void setMorphY (float v)    { morphY = v; log.calls.push_back ("MorphY"); }
};

// The sixteen records bound to fakes, as the engine binds them to its core and itself.
struct FakeRig
{
    // The order matters: both fakes keep a reference to the log, and the records are made from the
    // fakes, so each member must exist before the next is built.
    CallLog log;
    FakeCore core { log };
    FakeEngine engine { log };
    Morvellan::Parameter::ParameterSet parameters { Morvellan::Parameter::makeParameterRecords (core, engine) };

    // The pointer is dereferenced unchecked, so the index must be one the set has a record for.
    ParameterRecord& record (int index) { return *parameters.getRecord (index); }
};
