/*
 * Finds layouts and images by name in an assets folder that has one subfolder per type. Names are
 * resolved by find, which scans the subfolder and takes the first file whose base name matches,
 * whatever its extension. Layouts are read anew for each request, while images are kept in a map.
 */
#include "tools/assetfolder/AssetFolderResources.h"

namespace Morvellan::Tools
{

AssetFolderResources::AssetFolderResources (juce::File assetsFolder) : folder (std::move (assetsFolder)) {}

juce::File AssetFolderResources::sourceAssets()
{
    return juce::File (VANDRELL_SOURCE_ASSETS);
}

juce::File AssetFolderResources::find (const juce::String& type, const juce::String& name) const
{
    for (const auto& file : folder.getChildFile (type).findChildFiles (juce::File::findFiles, false))
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return file;

    return {};
}

std::unique_ptr<juce::InputStream> AssetFolderResources::openLayout (const juce::String& name)
{
    const auto file = find ("COMPONENT", name);
    if (! file.existsAsFile())
        return nullptr;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
}

juce::Image AssetFolderResources::getImage (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    auto cached = images.find (name);
    if (cached != images.end())
        return cached->second;

    const auto file = find ("IMAGE", name);
    auto image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
    // A failed lookup is stored too, as a null image, so a file added later is not noticed.
    images.emplace (name, image);
    return image;
}

} // namespace Morvellan::Tools
