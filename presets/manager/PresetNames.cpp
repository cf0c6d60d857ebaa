/*
 * Turns proposed names into single path elements; childInside checks the name before resolving it
 * and the resulting parent afterwards, and gives an empty File when either check fails.
 */
#include "presets/manager/PresetNames.h"

namespace Morvellan::Misc::PresetNames
{
bool isSafeName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\") && ! name.startsWithChar ('~');
}

juce::String makeSafeName (const juce::String& name)
{
    // The two character sets pair by position, so "~a/b" ends up as "a-b".
    auto safe = name.replaceCharacters ("/\\", "--");
    while (safe.startsWithChar ('~'))
        safe = safe.substring (1);
    return safe;
}

juce::File childInside (const juce::File& folder, const juce::String& fileName)
{
    if (! isSafeName (fileName))
        return {};
    const auto child = folder.getChildFile (fileName);
    return child.getParentDirectory() == folder ? child : juce::File();
}
}
