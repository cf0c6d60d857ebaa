#pragma once

#include <juce_core/juce_core.h>

// Lists folders that come from outside (tone packs, preset folders). JUCE's iterators turn every
// entry's name into a juce::String before the caller sees it, and a name that is not well-formed
// UTF-8 overflows the heap there (see Utf8Text.h); here such entries are skipped.
// Any thread that may block on the file system.
namespace Morvellan::Platform
{
    // The folder's entries of the kinds asked for (juce::File::findFiles, findDirectories or
    // both; symbolic links count as what they lead to, broken ones as nothing), in no set order.
    // Empty when the folder cannot be read.
    juce::Array<juce::File> listFolder (const juce::File& folder, int whatToLookFor);
}
