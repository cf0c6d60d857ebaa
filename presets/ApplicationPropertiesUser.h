#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>

namespace Morvellan::Misc
{
    // The settings file "<user application data>/Morvellan/<application name>.prop", shared by the
    // standalone program and the plug-in. Open one for as long as it is needed and let it go: a
    // change is written 10 s after the last setValue or when the instance is destroyed. Of two
    // instances open at once, the one that saves last decides the file, so hold none for long.
    // Message thread only.
    class ApplicationPropertiesUser : public juce::PropertiesFile
    {
    public:
        explicit ApplicationPropertiesUser (const juce::String& applicationName = "Vandrell");

        static juce::PropertiesFile::Options makeOptions (const juce::String& applicationName);

        // Where the file of this application lies (the folder may not exist yet).
        static juce::File settingsFile (const juce::String& applicationName);
    };

    // Every key of the settings file with its default. Key names are case-sensitive.
    namespace SettingsKeys
    {
        // 1 to 16: that channel; anything else: all channels (stored as -1 for "Omni").
        inline constexpr const char* midiReceiveChannel = "MIDIReceiveChannel";
        inline constexpr int defaultMidiReceiveChannel = -1;

        inline constexpr const char* enableCpuWarning = "EnableCPUWarning";
        inline constexpr bool defaultEnableCpuWarning = true;
        inline constexpr const char* enableLockIndication = "EnableLockIndication";
        inline constexpr bool defaultEnableLockIndication = true;

        // The audio-device manager's state as XML (standalone program only); no default.
        inline constexpr const char* audioSettings = "AudioSettings";
        // The instrument state as lower-case hexadecimal text (standalone program only); default empty.
        inline constexpr const char* lastState = "LastState";

        // The controller number assigned to a parameter; 0 to 127 is valid, anything else (the
        // options dialog stores -2 for "Off") means no controller.
        struct ControllerKey
        {
            const char* key;
            const char* parameterName;
            int defaultController;
        };

        inline constexpr std::array<ControllerKey, 14> midiControllers {{
            { "MIDICCDissonance",   "Dissonance",          1 },
            { "MIDICCHarmonicity",  "Harmonicity",         2 },
            { "MIDICCAttack",       "Attack",              3 },
            { "MIDICCRelease",      "Release",             4 },
            { "MIDICCPercussion",   "Percussion",          5 },
            { "MIDICCRate",         "ModulationRate",      6 },
            { "MIDICCMasterVolume", "MasterVolume",        7 },
            { "MIDICCPortamento",   "Portamento",          8 },
            { "MIDICCToneColorA",   "MorphingA",           9 },
            { "MIDICCToneColorB",   "MorphingB",          10 },
            { "MIDICCToneColorC",   "MorphingC",          11 },
            { "MIDICCXCoordinate",  "MorphX",             12 },
            { "MIDICCYCoordinate",  "MorphY",             13 },
            { "MIDICCIntensity",    "ModulationIntensity", 14 },
        }};

        inline constexpr int controllerOff = -2;
        inline constexpr int omniChannel = -1;

        constexpr bool isSingleChannel (int storedChannel) { return storedChannel >= 1 && storedChannel <= 16; }
        constexpr bool isValidController (int storedController) { return storedController >= 0 && storedController <= 127; }

        // A stored channel or controller number, read as PropertySet::getIntValue reads it, except
        // that a number beyond int's range (which JUCE wraps round) reads as controllerOff, which is
        // neither a channel nor a controller.
        int storedNumber (const juce::PropertySet& settings, juce::StringRef key, int fallback);
    }
}
