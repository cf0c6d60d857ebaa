#pragma once

#include "layouts/ComponentLayout.h"

#include <map>

namespace Morvellan::Tools
{

/** Layouts and images read straight from an assets folder (COMPONENT/NAME.layout, IMAGE/NAME.png),
    names matched ignoring case as in the compiled resources; for tools and tests. */
class AssetFolderResources : public Resources::LayoutResources
{
public:
    explicit AssetFolderResources (juce::File assetsFolder);

    /** The source tree's assets folder. */
    static juce::File sourceAssets();

    std::unique_ptr<juce::InputStream> openLayout (const juce::String& name) override;
    juce::Image getImage (const juce::String& name) override;

    /** The file of that type and name, or a non-existent file. */
    juce::File find (const juce::String& type, const juce::String& name) const;

private:
    juce::File folder;
    std::map<juce::String, juce::Image> images;
};

} // namespace Morvellan::Tools
