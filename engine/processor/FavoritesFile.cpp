#include "engine/processor/FavoritesFile.h"

#include "engine/state/BinaryXml.h"
#include "platform/AppFolders.h"

namespace FavoritesFile
{
    namespace
    {
        // Far beyond any list of favourites; a bigger file is not ours to parse.
        constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;
    }

    juce::File location()
    {
        return Morvellan::Platform::userMakerFolder().getChildFile ("Vandrell.Favorites.xml");
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        const auto file = location();
        if (! file.existsAsFile() || file.getSize() > maxFileSize)
            return {};

        return BinaryXml::parseText (file.loadFileAsString());
    }

    std::unique_ptr<juce::XmlElement> readForUpdate()
    {
        if (auto document = read())
            return document;

        // Keep what the user had rather than overwrite it with an empty list.
        const auto file = location();
        if (file.existsAsFile())
            file.moveFileTo (file.getSiblingFile (file.getFileNameWithoutExtension() + ".unreadable.xml"));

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
