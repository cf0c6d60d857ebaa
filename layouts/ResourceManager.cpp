/*
 * Serves images, binary data and layouts from the resource table, through one counted shared
 * instance. Lookups go through openResource(), which pairs a name with a type; decoded images are
 * then kept in a map, so later requests skip the table. Loading a component hands the layout
 * loader an adapter that leads back to this same manager and cache.
 */
#include "layouts/ResourceManager.h"

#include "layouts/ComponentLayout.h"

#include "platform/ResourceTable.h"

namespace Morvellan::Resources
{
namespace
{
    ResourceManager* sharedInstance = nullptr;
    int sharedUsers = 0;
}

ResourceManager::~ResourceManager()
{
    clear();
}

ResourceManager& ResourceManager::acquireSharedInstance()
{
    if (sharedUsers == 0 || sharedInstance == nullptr)
        sharedInstance = new ResourceManager();
    // Each acquire needs its own release: after two acquires and one release the count is 1 and
    // the instance stays.
    ++sharedUsers;
    return *sharedInstance;
}

void ResourceManager::releaseSharedInstance()
{
    jassert (sharedUsers > 0);
    if (sharedUsers <= 0)
        return;
    if (--sharedUsers == 0)
    {
        if (sharedInstance != nullptr)
            sharedInstance->clear();
        delete sharedInstance;
        sharedInstance = nullptr;
    }
}

juce::Image& ResourceManager::getImage (const juce::String& name)
{
    if (const auto cached = imageCache.find (name); cached != imageCache.end())
        return cached->second;

    // The empty name gets an image outside the cache, which clear() does not touch.
    if (name.isEmpty())
    {
        static juce::Image empty;
        return empty;
    }

    juce::Image image;
    if (auto stream = openResource (name, "IMAGE"))
        image = juce::ImageFileFormat::loadFrom (*stream);
    // A failed lookup stores its null image too. Map entries do not move when others are added, so
    // references handed out earlier stay valid.
    return imageCache.emplace (name, std::move (image)).first->second;
}

std::unique_ptr<juce::InputStream> ResourceManager::getBinary (const juce::String& name) const
{
    return openResource (name, "BINARY");
}

std::unique_ptr<juce::MemoryInputStream> ResourceManager::openResource (const juce::String& name,
                                                                        const juce::String& type) const
{
    const auto bytes = Platform::findResource (type, name);
    if (! bytes)
        return nullptr;
    // The stream reads the table's bytes in place, so they must outlive it.
    return std::make_unique<juce::MemoryInputStream> (bytes->data, bytes->size, false);
}

namespace
{
    // The layout loader's view of this manager.
    struct ManagerLayoutResources : LayoutResources
    {
        explicit ManagerLayoutResources (ResourceManager& m) : manager (m) {}

        std::unique_ptr<juce::InputStream> openLayout (const juce::String& name) override
        {
            return manager.openResource (name, "COMPONENT");
        }

        juce::Image getImage (const juce::String& name) override { return manager.getImage (name); }

        ResourceManager& manager;
    };
}

bool ResourceManager::loadComponent (juce::Component& parent, const juce::String& name)
{
    ManagerLayoutResources resources (*this);
    return ComponentLayout::load (resources, parent, name);
}

void ResourceManager::clear()
{
    imageCache.clear();
}

juce::Component* findChildByName (juce::Component* parent, const juce::String& name)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
}
