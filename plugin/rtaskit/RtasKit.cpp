/*
 * Stores what a plug-in registers, for later reading, and makes processes on request. A derived
 * group fills in its own details, then initialise calls its createEffectTypes, which hands
 * finished types to addEffectType; from there the group owns them. Until initialise has run, the
 * list of effect types is empty unless the derived class added some earlier.
 */
#include "plugin/rtaskit/RtasKit.h"

namespace Morvellan::RtasKit
{
    EffectType::EffectType (OSType identifierToUse, OSType productCodeToUse, std::uint32_t categoryToUse)
        : identifier (identifierToUse), productCode (productCodeToUse), category (categoryToUse)
    {
    }

    // A null text is stored as an empty one, since a std::string can't be built from a null
    // pointer.
    void EffectType::defineTypeNames (const char* newNames) { names = newNames != nullptr ? newNames : ""; }
    void EffectType::defineSampleRateSupport (int support) { sampleRateSupport = support; }
    void EffectType::addGestalt (int gestalt) { gestalts.push_back (gestalt); }

    void EffectType::defineStemFormats (int input, int output)
    {
        inputStemFormat = input;
        outputStemFormat = output;
    }

    void EffectType::attachEffectProcessCreator (ProcessCreator newCreator) { creator = newCreator; }

    std::unique_ptr<EffectProcess> EffectType::createProcess() const
    {
        return creator != nullptr ? creator() : nullptr;
    }

    void ProcessGroup::initialise()
    {
        if (initialised)
            return;
        // Set before the call, so a repeated or nested initialise can't register the types twice.
        initialised = true;
        createEffectTypes();
    }

    void ProcessGroup::defineManufacturerNamesAndId (const char* name, OSType id)
    {
        manufacturerName = name != nullptr ? name : "";
        manufacturerId = id;
    }

    void ProcessGroup::definePlugInNamesAndVersion (const char* names, std::uint32_t newVersion)
    {
        plugInNames = names != nullptr ? names : "";
        version = newVersion;
    }

    void ProcessGroup::addGestalt (int gestalt) { gestalts.push_back (gestalt); }

    void ProcessGroup::addEffectType (std::unique_ptr<EffectType> type)
    {
        if (type != nullptr)
            effectTypes.push_back (std::move (type));
    }
}
