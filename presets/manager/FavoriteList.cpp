/*
 * Reads and writes the favourites as an XML list of preset ids, and keeps the sorted rows that
 * stand for them. Loading works through the marks on the file items, while saving reads the rows.
 * Entries refer to file items, so an entry must go before its file item does.
 */
#include "presets/manager/PresetTreeItems.h"

namespace Morvellan::Misc
{
namespace
{
    // The first match wins, and a missing attribute gives an empty string. Only names ignore case;
    // isPresetList compares the values exactly.
    juce::String attributeIgnoringCase (const juce::XmlElement& element, const juce::String& name)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i).equalsIgnoreCase (name))
                return element.getAttributeValue (i);
        return {};
    }

    bool isPresetList (const juce::XmlElement& element)
    {
        return element.getTagName().equalsIgnoreCase ("FAVLIST")
            && attributeIgnoringCase (element, "name") == "Default"
            && attributeIgnoringCase (element, "type") == "Presets";
    }
}

void PresetManager::FavoriteList::loadFromXml (const juce::XmlElement& documentRoot)
{
    for (auto* list : documentRoot.getChildIterator())
    {
        if (! isPresetList (*list))
            continue;

        // Old marks are cleared only once a matching list turns up, so a document without one
        // changes nothing. The items are gathered first, which keeps the loop sound if entries
        // vanish with their marks.
        juce::Array<FileItem*> previous;
        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* entry = dynamic_cast<FavoriteItem*> (getSubItem (i)))
                previous.add (&entry->getFileItem());
        for (auto* fileItem : previous)
            fileItem->setFavorite (false);

        for (auto* child : list->getChildIterator())
        {
            if (! child->getTagName().equalsIgnoreCase ("Preset"))
                continue;
            // Ids that lead to no file are skipped.
            auto* item = getManager().findItemById (attributeIgnoringCase (*child, "id"));
            if (auto* value = item != nullptr && item->isFile() ? item->getFavoriteValue() : nullptr)
            {
                value->setValue (true);
                // Setting a Value notifies its listeners later; this call tells them at once,
                // before the next id is read.
                value->getValueSource().sendChangeMessage (true);
            }
        }
    }
}

void PresetManager::FavoriteList::saveToXml (juce::XmlElement& documentRoot) const
{
    juce::XmlElement* list = nullptr;
    for (auto* child : documentRoot.getChildIterator())
    {
        if (isPresetList (*child))
        {
            list = child;
            break;
        }
    }

    // An existing list is emptied and reused, so its place and attributes in the document survive.
    if (list != nullptr)
    {
        list->deleteAllChildElements();
    }
    else
    {
        list = documentRoot.createNewChildElement ("FAVLIST");
        list->setAttribute ("name", "Default");
        list->setAttribute ("type", "Presets");
    }

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* entry = dynamic_cast<FavoriteItem*> (getSubItem (i)))
            list->createNewChildElement ("Preset")->setAttribute ("id", entry->getFileItemId());
}

PresetManager::FavoriteItem* PresetManager::FavoriteList::findEntryFor (const FileItem& fileItem) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* entry = dynamic_cast<FavoriteItem*> (getSubItem (i)); entry != nullptr && &entry->getFileItem() == &fileItem)
            return entry;
    return nullptr;
}

// Doesn't look for an existing entry, so call it once per mark. The list owns the new entry.
void PresetManager::FavoriteList::addEntryFor (FileItem& fileItem)
{
    PresetTreeItemComparator comparator;
    addSubItemSorted (comparator, new FavoriteItem (fileItem));
}

void PresetManager::FavoriteList::removeEntryFor (const FileItem& fileItem)
{
    if (auto* entry = findEntryFor (fileItem))
    {
        // The manager is told while the entry is still in the list, so it can stop using it as the
        // current item before it is deleted.
        getManager().itemAboutToBeRemoved (*entry);
        removeSubItem (entry->getIndexInParent(), true);
    }
}
}
