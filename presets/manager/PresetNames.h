#pragma once

#include <juce_core/juce_core.h>

// Names that users and engines propose for preset files and folders. A name is used only as one
// path element inside its folder: JUCE would treat a leading "~" or a separator as a path of its own.
namespace Morvellan::Misc::PresetNames
{
    // False for "", ".", "..", a name holding "/" or "\" and a name that starts with "~".
    bool isSafeName (const juce::String& name);

    // A proposed name made safe by replacing separators with "-" and dropping leading "~".
    // May be empty.
    juce::String makeSafeName (const juce::String& name);

    // folder's child named fileName, or an empty File when the result would lie anywhere else.
    juce::File childInside (const juce::File& folder, const juce::String& fileName);
}
