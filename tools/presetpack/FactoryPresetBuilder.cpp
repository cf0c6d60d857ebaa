/*
 * Reads a JSON list of presets into Preset values and writes each one as a binary XML file. parse
 * returns either the complete list or nothing, so writeAll never gets part of a source from it.
 * Parameters are stored by index, and parameterNames supplies the names in that same order when
 * the patch becomes XML.
 */
#include "tools/presetpack/FactoryPresetBuilder.h"

#include "engine/catalogue/ToneColorIdTree.h"
#include "engine/parameters/ParameterTable.h"
#include "engine/state/BinaryXml.h"
#include "presets/manager/PresetNames.h"

namespace FactoryPresetBuilder
{
namespace
{
    int parameterIndexOf (const juce::String& name)
    {
        // Exact comparison of names; -1 tells parsePreset that the source has a name the table
        // does not know.
        for (int i = 0; i < Patch::numParameters; ++i)
            if (name == Morvellan::Parameter::getParameterInfo (i).name)
                return i;
        return -1;
    }

    bool parsePreset (const juce::var& entry, const juce::File& builtPack, const juce::File& installedPack,
                      Preset& preset, juce::String& error)
    {
        preset.folder = entry["folder"].toString();
        preset.name = entry["name"].toString();
        const auto where = "preset \"" + preset.name + "\": ";
        // writeAll builds paths from both texts, so neither may lead out of the output folder. An
        // empty folder is allowed and means the output folder itself.
        if (! Morvellan::Misc::PresetNames::isSafeName (preset.name)
            || (preset.folder.isNotEmpty() && ! Morvellan::Misc::PresetNames::isSafeName (preset.folder)))
        {
            error = where + "the name and folder must be plain file names";
            return false;
        }

        // Defaults go in first, so the source need only name what differs; without a "parameters"
        // object they all stand.
        for (int i = 0; i < Patch::numParameters; ++i)
            preset.patch.parameters[(size_t) i] = Morvellan::Parameter::getParameterInfo (i).defaultValue;
        if (auto* values = entry["parameters"].getDynamicObject())
        {
            for (const auto& property : values->getProperties())
            {
                const int index = parameterIndexOf (property.name.toString());
                const double v = property.value;
                // The type is tested besides the range because text such as "0.5" would also
                // convert to a number.
                if (index < 0 || ! (property.value.isDouble() || property.value.isInt()) || v < 0.0 || v > 1.0)
                {
                    error = where + "\"" + property.name.toString() + "\" is no parameter with a value from 0 to 1";
                    return false;
                }
                preset.patch.parameters[(size_t) index] = (float) v;
            }
        }

        const auto* tones = entry["tones"].getArray();
        if (tones == nullptr || tones->size() != Patch::numSlots)
        {
            error = where + "needs three tones";
            return false;
        }
        for (int slot = 0; slot < Patch::numSlots; ++slot)
        {
            const auto file = tones->getReference (slot).toString() + ".tone";
            // The check covers the full name with its ending. A tone "Warm" must exist as
            // Warm.tone in builtPack, while its identifier is made from the path of Warm.tone in
            // installedPack.
            if (! Morvellan::Misc::PresetNames::isSafeName (file) || ! builtPack.getChildFile (file).existsAsFile())
            {
                error = where + "the tone pack holds no " + file;
                return false;
            }
            preset.patch.toneColorIds[(size_t) slot] = ToneColorIdTree::identifierOf (installedPack.getChildFile (file));
        }
        // Without this entry the value is an empty var, which converts to false or zero.
        preset.patch.monophonic = entry["monophonic"];
        return true;
    }
}

Patch::ParameterNames parameterNames()
{
    Patch::ParameterNames names;
    for (int i = 0; i < Patch::numParameters; ++i)
        names[(size_t) i] = Morvellan::Parameter::getParameterInfo (i).name;
    return names;
}

std::vector<Preset> parse (const juce::String& sourceJson, const juce::File& builtPack,
                           const juce::File& installedPack, juce::String& error)
{
    juce::var source;
    const auto result = juce::JSON::parse (sourceJson, source);
    // After a failed parse source has no "presets", so entries is null and the lookup before the
    // test does no harm.
    const auto* entries = source["presets"].getArray();
    if (result.failed() || entries == nullptr || entries->isEmpty())
    {
        error = "the source holds no \"presets\" list" + (result.failed() ? ": " + result.getErrorMessage() : juce::String());
        return {};
    }

    std::vector<Preset> presets;
    for (const auto& entry : *entries)
    {
        Preset preset;
        // One faulty entry drops the whole list, with error already set by parsePreset.
        if (! parsePreset (entry, builtPack, installedPack, preset, error))
            return {};
        presets.push_back (std::move (preset));
    }
    return presets;
}

bool writeAll (const std::vector<Preset>& presets, const juce::File& output, juce::String& error)
{
    // Removes the folder with everything in it, so output must hold nothing but generated presets.
    output.deleteRecursively();
    const auto names = parameterNames();
    for (const auto& preset : presets)
    {
        const auto folder = preset.folder.isEmpty() ? output : output.getChildFile (preset.folder);
        const auto file = folder.getChildFile (preset.name + ".prs");
        juce::MemoryBlock data;
        BinaryXml::write (*preset.patch.toXml (names), data);
        // As output was emptied above, a file found here normally comes from an earlier preset of
        // this run with the same folder and name.
        if (! folder.createDirectory() || file.existsAsFile() || ! file.replaceWithData (data.getData(), data.getSize()))
        {
            error = "cannot write " + file.getFullPathName() + " (or it is named twice)";
            return false;
        }
    }
    return true;
}
}
