#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

namespace Morvellan::Resources
{
    // The one way to the images, binary data and layouts carried by this deliverable.
    // One shared instance per process, created by the first acquire and destroyed by the last
    // release. Message thread only.
    class ResourceManager
    {
    public:
        // A layout record met a child of its name but of another class, or bytes that are no layout;
        // thrown and caught inside loadComponent.
        class ResourceDataException {};

        ResourceManager() = default;
        ~ResourceManager();

        static ResourceManager& acquireSharedInstance();
        static void releaseSharedInstance();

        // The cached image of the IMAGE resource of that name, decoded on first use; an empty image
        // when the resource is missing or does not decode (and then it is not looked up again).
        // The cache is keyed by the name exactly as given; the reference lives until clear().
        // Keep a copy of the Image, never the reference, beyond the current call.
        juce::Image& getImage (const juce::String& name);

        // A new stream over the BINARY resource of that name, or null.
        std::unique_ptr<juce::InputStream> getBinary (const juce::String& name) const;

        // A new stream over the bytes of the resource (not copied), or null.
        std::unique_ptr<juce::MemoryInputStream> openResource (const juce::String& name,
                                                               const juce::String& type) const;

        // Builds the parent's children from the COMPONENT resource of that name; false (and the
        // parent untouched) when it cannot.
        bool loadComponent (juce::Component& parent, const juce::String& name);

        // Empties the image cache; copies that users hold keep their pixels.
        void clear();

    private:
        std::map<juce::String, juce::Image> imageCache;

        JUCE_DECLARE_NON_COPYABLE (ResourceManager)
    };

    // The first direct child of parent with exactly this name, in child order; null for a null parent.
    juce::Component* findChildByName (juce::Component* parent, const juce::String& name);
}
