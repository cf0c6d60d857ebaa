/*
 * Keeps the list of tone colours with their names, identifiers and favourite marks, and manages
 * the one shared catalogue. Indices are handed out in order of adding, and groups, identifier tree
 * and favourites refer to entries by these numbers. The flag on an entry decides whether it is a
 * favourite; the ordered favourites list is rebuilt from the flags and is what gets written out.
 * Favourite changes merely mark the menu dirty, to be rebuilt when it is next asked for.
 */
#include "engine/catalogue/ToneColorManager.h"

#include "engine/catalogue/ToneFileAccess.h"
#include "engine/catalogue/XmlNames.h"
#include "layouts/ResourceManager.h"
#include "platform/Utf8Text.h"

namespace
{
    ToneColorManager* sharedInstance = nullptr;
    int sharedUsers = 0;

    // Reading and writing both pick their list by this test, so a list created by writeFavorites
    // must carry the same tag, name and type to be found again.
    bool isToneColorList (const juce::XmlElement& element)
    {
        return XmlNames::hasTag (element, "FAVLIST")
            && XmlNames::attribute (element, "name") == "Default"
            && XmlNames::attribute (element, "type", "ToneColors") == "ToneColors";
    }
}

ToneColorManager& ToneColorManager::acquireSharedInstance()
{
    if (sharedUsers == 0 || sharedInstance == nullptr)
        sharedInstance = new ToneColorManager();
    // The count rises after construction, so the constructor must not acquire the shared instance
    // itself.
    ++sharedUsers;
    return *sharedInstance;
}

void ToneColorManager::releaseSharedInstance()
{
    jassert (sharedUsers > 0);
    if (sharedUsers <= 0)
        return;
    if (--sharedUsers == 0)
    {
        delete sharedInstance;
        sharedInstance = nullptr;
    }
}

ToneColorEntry* ToneColorManager::entryAt (int index) const
{
    // Indices start at 1 and the vector at 0: index 1 is entries[0], while 0, negative numbers and
    // anything past the count give null.
    return index >= 1 && index <= getNumEntries() ? entries[(size_t) index - 1].get() : nullptr;
}

int ToneColorManager::addToneColor (const ToneColor& header, const juce::File& file, ToneColorGroup& group)
{
    auto entry = std::make_unique<ToneColorEntry>();
    entry->name = header.name;
    entry->icon = header.icon;
    entry->file = file;
    entry->identifier = ToneColorIdTree::identifierOf (file);
    // Copied now, because the entry is moved into the list before the tree needs its identifier.
    const auto identifier = entry->identifier;

    entries.push_back (std::move (entry));
    const auto index = getNumEntries();
    group.entries.push_back (index);
    // An entry without a file can be reached by index but not by identifier. A file added twice
    // gets two indices, and identifier lookups yield the first.
    if (file != juce::File())
        idTree->insert (identifier, index);
    return index;
}

juce::String ToneColorManager::getToneColorName (int index) const
{
    if (index == 0)
        return fallbackToneColor.name;
    if (const auto* entry = entryAt (index))
        return entry->name;
    return {};
}

const juce::Image& ToneColorManager::getToneColorIcon (int index) const
{
    // Gives an invalid index something to refer to that outlives the call.
    static const juce::Image none;
    if (index == 0)
        return fallbackToneColor.icon;
    if (const auto* entry = entryAt (index))
        return entry->icon;
    return none;
}

juce::String ToneColorManager::getToneColorId (int index) const
{
    if (const auto* entry = entryAt (index))
        return entry->identifier;
    return {};
}

int ToneColorManager::findToneColorById (const juce::String& identifier) const
{
    if (! Morvellan::Platform::isWellFormedUtf8 (identifier))   // identifiers arrive from files
        return 0;
    const auto index = idTree->findClosest (identifier);
    return entryAt (index) != nullptr ? index : 0;
}

int ToneColorManager::findToneColorByExactId (const juce::String& identifier) const
{
    if (! Morvellan::Platform::isWellFormedUtf8 (identifier))   // identifiers arrive from files
        return 0;
    const auto index = idTree->findExact (identifier);
    return entryAt (index) != nullptr ? index : 0;
}

int ToneColorManager::findToneColorByLegacyId (int legacyId) const
{
    const auto found = legacyIds.find (legacyId);
    return found != legacyIds.end() ? found->second : 0;
}

int ToneColorManager::getNthToneColor (int n) const
{
    return n >= 0 && n < getNumEntries() ? n + 1 : 0;
}

//==============================================================================================
bool ToneColorManager::isFavorite (int index) const
{
    const auto* entry = entryAt (index);
    return entry != nullptr && entry->favorite;
}

void ToneColorManager::setFavorite (int index, bool shouldBeFavorite)
{
    if (auto* entry = entryAt (index))
    {
        entry->favorite = shouldBeFavorite;
        // The list is rebuilt, not appended to, which keeps it in group order. The menu itself is
        // left untouched here, so a menu item that calls this from its own click is not destroyed
        // during the call.
        rebuildFavorites();
        menuDirty = true;
    }
}

void ToneColorManager::rebuildFavorites()
{
    favorites.clearQuick();
    const std::function<void (const ToneColorGroup&)> visit = [&] (const ToneColorGroup& group)
    {
        for (const auto& subGroup : group.subGroups)
            visit (*subGroup);
        for (const auto index : group.entries)
            if (isFavorite (index))
                favorites.add (index);
    };
    visit (*rootGroup);
}

void ToneColorManager::readFavorites (const juce::XmlElement& favoritesRoot)
{
    for (const auto* list : favoritesRoot.getChildIterator())
    {
        if (! isToneColorList (*list))
            continue;
        // Flags are set here and none are cleared. An identifier without an exact match gives
        // index 0, for which entryAt returns null, so it is passed over.
        for (const auto* item : list->getChildIterator())
            if (XmlNames::hasTag (*item, "TONECOLOR") && XmlNames::hasAttribute (*item, "id"))
                if (auto* entry = entryAt (findToneColorByExactId (XmlNames::attribute (*item, "id"))))
                    entry->favorite = true;
    }
    rebuildFavorites();
    menuDirty = true;
}

void ToneColorManager::writeFavorites (juce::XmlElement& favoritesRoot) const
{
    juce::XmlElement* list = nullptr;
    for (auto* child : favoritesRoot.getChildIterator())
        if (isToneColorList (*child))
        {
            list = child;
            break;
        }

    if (list != nullptr)
    {
        // Only our own items are replaced; anything else a newer version put there stays.
        for (auto* item = list->getFirstChildElement(); item != nullptr;)
        {
            // Fetched first, because removing the item also deletes it.
            auto* next = item->getNextElement();
            if (XmlNames::hasTag (*item, "TONECOLOR"))
                list->removeChildElement (item, true);
            item = next;
        }
        // The attribute's own name is reused, so the value goes into the one that was found,
        // however its name is spelled there.
        if (const auto type = XmlNames::findAttribute (*list, "type"); type >= 0)
            list->setAttribute (list->getAttributeName (type), "ToneColors");
    }
    else
    {
        list = favoritesRoot.createNewChildElement ("FAVLIST");
        list->setAttribute ("name", "Default");
        list->setAttribute ("type", "ToneColors");
    }

    for (const auto index : favorites)
        list->createNewChildElement ("TONECOLOR")->setAttribute ("id", getToneColorId (index));
}

//==============================================================================================
void ToneColorManager::addListener (Listener* listener)
{
    // Held as plain pointers, so a listener must be removed before it is destroyed. Adding it
    // twice has no effect, and one removal is enough.
    listeners.addIfNotAlreadyThere (listener);
}

void ToneColorManager::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ToneColorManager::notifyListeners()
{
    menuDirty = true;
    for (auto i = listeners.size(); --i >= 0;)
    {
        // A callback may remove listeners. If the last of three removes them all, i drops from 2
        // to 1, is clamped to -1 and the loop ends.
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        listeners.getUnchecked (i)->toneColorsChanged();
    }
}

//==============================================================================================
void ToneColorManager::readFallbackToneColor()
{
    auto& resources = Morvellan::Resources::ResourceManager::acquireSharedInstance();
    // The stream is gone at the end of this statement, before the resources are released. With no
    // stream, the fallback stays as it was constructed.
    if (auto stream = resources.getBinary ("FallbackToneColor"))
        ToneFileAccess::readToneColor (*stream, fallbackToneColor);
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}
