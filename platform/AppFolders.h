#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its files. On Linux the user folder is ~/.config (from $HOME) and the
// common, machine-wide folder is /opt; both hold a "Morvellan" sub-folder.
namespace Morvellan::Platform
{
    // The user's application-data folder (JUCE's userApplicationDataDirectory), read from $HOME
    // on every call so that tests can point HOME at a temporary folder.
    juce::File userApplicationDataFolder();

    // The machine-wide application-data folder (JUCE's commonApplicationDataDirectory).
    juce::File commonApplicationDataFolder();

    // Replaces the machine-wide folder for the rest of the process (tests); an empty File restores it.
    void setCommonApplicationDataFolder (const juce::File& folder);

    // "<user application data>/Morvellan" and "<common application data>/Morvellan".
    juce::File userMakerFolder();
    juce::File commonMakerFolder();
}
