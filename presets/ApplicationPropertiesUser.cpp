#include "presets/ApplicationPropertiesUser.h"

#include "platform/AppFolders.h"

namespace Morvellan::Misc
{
ApplicationPropertiesUser::ApplicationPropertiesUser (const juce::String& applicationName)
    : juce::PropertiesFile (settingsFile (applicationName), makeOptions (applicationName))
{
}

juce::PropertiesFile::Options ApplicationPropertiesUser::makeOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "prop";
    options.folderName = "Morvellan";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 10000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// JUCE's own default on Linux would be ~/Morvellan/…; the settings belong below ~/.config.
juce::File ApplicationPropertiesUser::settingsFile (const juce::String& applicationName)
{
    return Platform::userMakerFolder().getChildFile (applicationName + ".prop");
}
}
