#include "engine/processor/FavoritesFile.h"

#include "platform/AppFolders.h"
#include "platform/SafeXml.h"

namespace FavoritesFile
{
    juce::File location()
    {
        return Morvellan::Platform::userMakerFolder().getChildFile ("Vandrell.Favorites.xml");
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        // Size, UTF-8 and structure are checked before JUCE's parser sees the bytes.
        return Morvellan::Platform::parseXmlFile (location());
    }

    std::unique_ptr<juce::XmlElement> readForUpdate()
    {
        if (auto document = read())
            return document;

        // Keep what the user had rather than overwrite it with an empty list.
        Morvellan::Platform::setAsideUnreadable (location());

        return std::make_unique<juce::XmlElement> ("FAVORITES");
    }

    bool write (const juce::XmlElement& document)
    {
        const auto file = location();
        if (! file.getParentDirectory().createDirectory())
            return false;

        return document.writeTo (file, {});   // UTF-8, no DTD, through a temporary file
    }
}
