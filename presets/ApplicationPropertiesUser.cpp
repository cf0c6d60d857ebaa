#include "presets/ApplicationPropertiesUser.h"

#include "platform/AppFolders.h"
#include "platform/NumberText.h"
#include "platform/SafeXml.h"

namespace Morvellan::Misc
{
namespace
{
    // JUCE's parser, which PropertiesFile uses, can hang on a damaged or hostile file: one that
    // the screening parser refuses is set aside, and the settings start from their defaults.
    juce::File screenedSettingsFile (const juce::String& applicationName)
    {
        const auto file = ApplicationPropertiesUser::settingsFile (applicationName);
        if (file.existsAsFile() && Platform::parseXmlFile (file) == nullptr)
            Platform::setAsideUnreadable (file);
        return file;
    }

    // JUCE parses every value as XML again when it saves the file, and getXmlValue does too. A
    // value without '<' is never read as an element.
    bool valuesAreSafeToParse (const juce::StringPairArray& values)
    {
        for (const auto& value : values.getAllValues())
            if (value.containsChar ('<') && Platform::parseXmlText (value) == nullptr)
                return false;
        return true;
    }
}

ApplicationPropertiesUser::ApplicationPropertiesUser (const juce::String& applicationName)
    : juce::PropertiesFile (screenedSettingsFile (applicationName), makeOptions (applicationName))
{
    // A file can hide such a value in an attribute, escaped, where the screen sees only text.
    if (! valuesAreSafeToParse (getAllProperties()))
    {
        Platform::setAsideUnreadable (getFile());
        clear();
    }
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

int SettingsKeys::storedNumber (const juce::PropertySet& settings, juce::StringRef key, int fallback)
{
    if (! settings.containsKey (key))
        return fallback;
    return Platform::parseLeadingInteger (settings.getValue (key)).value_or (controllerOff);
}
}
