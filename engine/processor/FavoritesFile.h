#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// "Vandrell.Favorites.xml" in the user's maker folder: the favourite tone colours and presets,
// shared by every instance. Each writer re-reads the file and replaces only its own lists.
namespace FavoritesFile
{
    juce::File location();

    // The document's root element, or null when the file is missing or unreadable.
    std::unique_ptr<juce::XmlElement> read();

    // The document to update: what is on disk, or a new "FAVORITES" when there is nothing usable
    // (an unreadable file is kept beside it as "Vandrell.Favorites.unreadable.xml").
    std::unique_ptr<juce::XmlElement> readForUpdate();

    // Writes the document as UTF-8 through a temporary file, creating the folder first.
    bool write (const juce::XmlElement& document);
}
