/*
 * Gives a test its own home and shared data folders for as long as the object lives, then restores
 * HOME, clears the shared folder override and deletes both folders.
 */
#pragma once

#include "platform/AppFolders.h"

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace Morvellan::Testing
{
    // Points HOME and the machine-wide data folder at fresh temporary folders for one test.
    class TemporaryHome
    {
    public:
        TemporaryHome()
            : root (juce::File::createTempFile ("vandrell-home")),
              previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
        {
            // createTempFile just picks an unused name, so these calls also create root as their
            // parent. The old HOME was already saved in the initialiser list.
            home().createDirectory();
            common().createDirectory();
            setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
            Platform::setCommonApplicationDataFolder (common());
        }

        ~TemporaryHome()
        {
            Platform::setCommonApplicationDataFolder ({});
            setenv ("HOME", previousHome.toRawUTF8(), 1);
            // Deleted last, once neither setting points into it.
            root.deleteRecursively();
        }

        juce::File home() const   { return root.getChildFile ("home"); }
        juce::File common() const { return root.getChildFile ("opt"); }

    private:
        juce::File root;
        juce::String previousHome;

        JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
    };
}
