/*
 * Resolves the user and machine-wide data folders and the maker's sub-folder of each. The
 * machine-wide one can be overridden by a process-wide value shared under a lock; the user folder
 * has no override.
 */
#include "platform/AppFolders.h"

namespace Morvellan::Platform
{
namespace
{
    juce::CriticalSection overrideLock;
    juce::File& commonOverride()
    {
        static juce::File folder;
        return folder;
    }
}

juce::File userApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File commonApplicationDataFolder()
{
    const juce::ScopedLock sl (overrideLock);
    // An empty File means no override; the lock is held until the returned copy is made.
    if (commonOverride() != juce::File())
        return commonOverride();
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
}

void setCommonApplicationDataFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (overrideLock);
    commonOverride() = folder;
}

juce::File userMakerFolder()   { return userApplicationDataFolder().getChildFile ("Morvellan"); }
juce::File commonMakerFolder() { return commonApplicationDataFolder().getChildFile ("Morvellan"); }
}
