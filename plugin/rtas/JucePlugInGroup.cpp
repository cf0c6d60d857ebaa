/*
 * Describes the instrument to the kit and supplies the function that makes its instances.
 * newPlugIn hands out a group whose constructor sets only the group-wide facts; the effect types
 * follow when the base class's initialise calls createEffectTypes. Those types share one creator,
 * and the process it makes builds its engine at once through createPluginFilterOfType.
 */
#include "plugin/rtas/JucePlugInGroup.h"

#include "engine/processor/AudioEngine.h"

namespace Morvellan::Rtas
{
    namespace
    {
        namespace id = PluginIdentity;

        // The kit's values for this instrument; their meaning is the kit's.
        constexpr int groupGestalt = 14;
        constexpr int sampleRateSupport = 6;
        constexpr int typeGestaltBeforeStems = 29;
        constexpr int typeGestaltsAfterStems[] = { 8, 48 };
        constexpr int maximumChannels = 8;

        std::unique_ptr<RtasKit::EffectProcess> createProcess()
        {
            return std::make_unique<JucePlugInProcess>();
        }
    }

    std::unique_ptr<juce::AudioProcessor> createPluginFilterOfType (PluginForm form)
    {
        // createPluginFilter takes no argument, so the form has to be set before the call and put
        // back after it; otherwise a later engine made elsewhere would start with this form.
        AudioEngine::setFormOfNextNewEngine (form);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        AudioEngine::setFormOfNextNewEngine (PluginForm::undefined);
        return processor;
    }

    const char* createRTASName() noexcept
    {
        return id::combinedName;
    }

    int stemFormatOf (int numChannels) noexcept
    {
        constexpr int formats[] = { 0, 1, 2, 3, 5, 6, 11, 12 };   // 1..8 channels
        // The range check comes before the lookup because the count is the index: 6 channels read
        // formats[5], which is 11, while 0 or 9 give noStemFormat.
        return numChannels >= 1 && numChannels <= maximumChannels ? formats[numChannels - 1] : RtasKit::noStemFormat;
    }

    JucePlugInProcess::JucePlugInProcess() : processor (createPluginFilterOfType (PluginForm::rtas))
    {
    }

    JucePlugInGroup::JucePlugInGroup (Configurations configurationsToUse)
        : configurations (std::move (configurationsToUse))
    {
        defineManufacturerNamesAndId (id::manufacturerName, id::manufacturerCode);
        definePlugInNamesAndVersion (createRTASName(), id::versionCode);
        addGestalt (groupGestalt);
    }

    void JucePlugInGroup::createEffectTypes()
    {
        for (size_t i = 0; i < configurations.size(); ++i)
        {
            const auto [inputs, outputs] = configurations[i];
            // A skipped configuration still uses up its index, so the identifiers of the others
            // depend on their place in the list: without entry 1, entry 2 still gets
            // effectTypeIdentifier (2).
            if (inputs > maximumChannels || outputs > maximumChannels)
                continue;

            auto type = std::make_unique<RtasKit::EffectType> (id::effectTypeIdentifier ((int) i), id::productCode, id::instrumentCategory);
            type->defineTypeNames (createRTASName());
            type->defineSampleRateSupport (sampleRateSupport);
            // The gestalts are kept in the order of these calls: 29 first, then 8 and 48 after the
            // stem formats.
            type->addGestalt (typeGestaltBeforeStems);
            // A side without channels takes the other side's count.
            type->defineStemFormats (stemFormatOf (inputs > 0 ? inputs : outputs), stemFormatOf (outputs > 0 ? outputs : inputs));
            for (const auto gestalt : typeGestaltsAfterStems)
                type->addGestalt (gestalt);
            // The creator is a plain function pointer and can't carry the configuration, so the
            // process isn't told which type it was made from.
            type->attachEffectProcessCreator (createProcess);
            addEffectType (std::move (type));
        }
    }
}

std::unique_ptr<Morvellan::RtasKit::ProcessGroup> Morvellan::RtasKit::newPlugIn()
{
    return std::make_unique<Morvellan::Rtas::JucePlugInGroup>();
}
