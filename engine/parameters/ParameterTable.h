#pragma once

#include "engine/parameters/AudioEngineAdaptor.h"
#include "engine/parameters/ParameterUnits.h"

#include <array>

// The sixteen parameters: names, defaults, which of them hosts see, and the records that bind
// them to the setters of the synthesis core and of the engine.
namespace Morvellan::Parameter
{
    // Parameter indices: the records' positions and the indices of the audio-processor interface.
    namespace Index
    {
        enum : int
        {
            attack, release, percussion, portamento, modulationRate, modulationIntensity, harmonicity,
            dissonance, morphingA, morphingB, morphingC, masterVolume, morphX, morphY, pitchBend, sustainPedal
        };
    }

    constexpr int numParameters = 16;

    constexpr int numHostParameters = 12;        // 0..11 are seen by hosts and the editor
    constexpr int numAutomatableParameters = 11; // 0..10; also the ones stored in a patch

    struct ParameterInfo
    {
        const char* name;
        float defaultValue;
        ParameterRecord::TextFunction text;
    };

    const ParameterInfo& getParameterInfo (int index) noexcept; // index 0..15

    using ParameterRecords = std::array<std::unique_ptr<ParameterRecord>, numParameters>;

    // Builds the sixteen records in index order. Core provides the synthesis setters (setAttack,
    // setRelease, setPercussion, setPortamento, setModulationRate, setModulationIntensity,
    // setHarmonicity, setDissonance, setMasterVolume, setPitchBend, setSustainPedal (bool)), Engine
    // the morph setters (setMorphingA/B/C, setMorphX, setMorphY). Both must outlive the records.
    template <typename Core, typename Engine>
    ParameterRecords makeParameterRecords (Core& core, Engine& engine)
    {
        using namespace Units;
        std::array<std::unique_ptr<SetValueFunctor>, numParameters> functors {
            makeAdaptor (core, &Core::setAttack, fraction),
            makeAdaptor (core, &Core::setRelease, fraction),
            makeAdaptor (core, &Core::setPercussion, fraction),
            makeAdaptor (core, &Core::setPortamento, portamentoMsPerOctave),
            makeAdaptor (core, &Core::setModulationRate, modulationRateHz),
            makeAdaptor (core, &Core::setModulationIntensity, fraction),
            makeAdaptor (core, &Core::setHarmonicity, inverted),
            makeAdaptor (core, &Core::setDissonance, fraction),
            makeAdaptor (engine, &Engine::setMorphingA, fraction),
            makeAdaptor (engine, &Engine::setMorphingB, fraction),
            makeAdaptor (engine, &Engine::setMorphingC, fraction),
            makeAdaptor (core, &Core::setMasterVolume, masterVolumeDb),
            makeAdaptor (engine, &Engine::setMorphX, fraction),
            makeAdaptor (engine, &Engine::setMorphY, fraction),
            makeAdaptor (core, &Core::setPitchBend, bipolar),
            makeAdaptor (core, &Core::setSustainPedal, switchedOn),
        };

        ParameterRecords records;
        for (int i = 0; i < numParameters; ++i)
        {
            const auto& info = getParameterInfo (i);
            records[(size_t) i] = ParameterRecord::makeParameterRecord (info.text, info.defaultValue, info.name,
                                                                        std::move (functors[(size_t) i]));
        }
        return records;
    }
}
