/*
 * Owns the preset and favourite trees and tracks the current item and the user folder that
 * receives new presets. Setting or clearing the current preset updates the editor's controls and
 * posts a message to the browser. Both tracked items live inside the trees, so
 * itemAboutToBeRemoved must run before a branch is deleted, to move them off it. The changed mark
 * travels separately: setPresetChanged touches only atomics, and a timer carries the result to the
 * controls.
 */
#include "presets/manager/PresetManager.h"
#include "presets/manager/PresetNames.h"
#include "presets/manager/PresetTreeItems.h"
#include "presets/manager/TreeWalk.h"
#include "platform/AppFolders.h"

#include <algorithm>

namespace Morvellan::Misc
{
namespace
{
    constexpr int refreshIntervalMs = 50;

    // The ancestor counts as within itself, and a null candidate gives false, so callers needn't
    // check for null.
    bool isWithin (const juce::TreeViewItem* candidate, const juce::TreeViewItem& ancestor)
    {
        for (auto* p = candidate; p != nullptr; p = p->getParentItem())
            if (p == &ancestor)
                return true;
        return false;
    }

    void collectFileItems (juce::TreeViewItem& item, juce::Array<PresetManager::FileItem*>& found)
    {
        if (auto* fileItem = dynamic_cast<PresetManager::FileItem*> (&item))
            found.add (fileItem);
        for (int i = 0; i < item.getNumSubItems(); ++i)
            collectFileItems (*item.getSubItem (i), found);
    }
}

juce::File PresetManager::commonPresetsRoot() { return Platform::commonMakerFolder().getChildFile ("Presets"); }
juce::File PresetManager::userPresetsRoot()   { return Platform::userMakerFolder().getChildFile ("Presets"); }

PresetManager::PresetManager (PresetClient& clientToServe, const juce::String& productName)
    : client (clientToServe),
      rootItem (std::make_unique<PresetTreeRootItem> (*this)),
      favoriteList (std::make_unique<FavoriteList> (*this, "Favorites")),
      factoryFolder (commonPresetsRoot().getChildFile (productName)),
      userFolder (userPresetsRoot().getChildFile (productName))
{
    // The factory folder appears only if it exists on disk. It is added first, which makes it the
    // one searched for the "*" id in restoreCurrentPreset.
    if (factoryFolder.isDirectory())
    {
        factoryItem = new DirectoryItem (factoryFolder, true, factoryFolderName);
        rootItem->addSubItem (factoryItem);
    }

    // The user item is made in every case, so activeUserFolder has a valid target from the start.
    userFolder.createDirectory();
    userItem = new DirectoryItem (userFolder, false, userFolderName);
    rootItem->addSubItem (userItem);
    activeUserFolder = userItem;

    rootItem->setLinesDrawnForSubItems (false);
    favoriteList->setLinesDrawnForSubItems (false);
    favoriteList->setOpen (true);

    // Set last, so the client sees the manager only when the trees are ready.
    client.presetManager = this;
}

PresetManager::~PresetManager()
{
    // Stopped first, so no tick runs while the members are being taken down.
    stopTimer();
    client.presetManager = nullptr;
    for (auto& button : controlButtons)
        if (button != nullptr)
            button->removeListener (this);

    delete browser.getComponent(); // detaches its views from the trees while they still exist
    currentItem = nullptr;
    favoriteList.reset(); // entries refer to the file items, so they go first
    rootItem.reset();
}

void PresetManager::setControlButtonSet (ControlButtonSet* buttons)
{
    if (buttons == nullptr)
        return;

    // Listeners come off the old buttons before the slots are overwritten, since the old buttons
    // can't be reached afterwards.
    for (auto& button : controlButtons)
        if (button != nullptr)
            button->removeListener (this);

    // The slots have fixed roles, read in buttonClicked: 0 reloads, 1 goes back, 2 goes forward, 3
    // saves a new preset. A slot may be null.
    for (int i = 0; i < (int) controlButtons.size(); ++i)
        controlButtons[(size_t) i] = buttons->getControlButton (i);
    nameLabel = buttons->getPresetNameLabel();

    for (auto& button : controlButtons)
        if (button != nullptr)
            button->addListener (this);
    refreshControls();
    // The controls follow marks set from other threads while they exist; timerCallback stops
    // the timer once the editor has gone.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (refreshIntervalMs);
}

void PresetManager::setWarningNotifier (WarningNotifier* notifier) noexcept
{
    // Null brings back the built-in alert, so saveNewPreset can use the notifier without a check.
    warningNotifier = notifier != nullptr ? notifier : &alertNotifier;
}

void PresetManager::setCurrentPreset (PresetTreeItemBase* item)
{
    currentItem = item;
    // A newly set preset counts as unmodified. The flag is written directly because
    // refreshControls follows at once.
    presetChanged.store (false, std::memory_order_release);
    refreshControls();
    tellBrowserCurrentChanged();
}

void PresetManager::tellBrowserCurrentChanged()
{
    // Posting lets the mouse or key handler that caused the change finish before rows are selected
    // and scrolled.
    if (browser != nullptr)
        browser->postCommandMessage (0);
}

void PresetManager::setPresetChanged (bool changed) noexcept
{
    // Only a flip of the flag asks for a refresh, so repeated calls with the same value cost no
    // redraw. The flag is stored before the request, so the timer that sees the request also sees
    // the flag.
    if (presetChanged.exchange (changed, std::memory_order_acq_rel) != changed)
        refreshPending.store (true, std::memory_order_release);
}

void PresetManager::timerCallback()
{
    const bool controlsLeft = nameLabel != nullptr
        || std::any_of (controlButtons.begin(), controlButtons.end(), [] (const auto& b) { return b != nullptr; });
    if (! controlsLeft)
        stopTimer();
    else if (refreshPending.exchange (false, std::memory_order_acq_rel))
        refreshControls();
}

void PresetManager::refreshControls()
{
    const bool changed = isPresetChanged();
    if (nameLabel != nullptr)
    {
        // A modified "Bass" shows as "*Bass". With no current item the remembered name is starred
        // whether or not the changed mark is set. The label is set silently so its listeners don't
        // take this for an edit.
        const auto text = currentItem != nullptr ? (changed ? "*" : "") + currentItem->getUniqueName()
                                                 : "*" + rememberedName;
        nameLabel->setText (text, juce::dontSendNotification);
    }
    if (auto* reload = controlButtons[0].getComponent())
        reload->setEnabled (changed && currentItem != nullptr);
}

void PresetManager::clearCurrentPreset (const juce::String& nameToRemember)
{
    currentItem = nullptr;
    rememberedName = nameToRemember;
    refreshControls();
    tellBrowserCurrentChanged();
}

juce::String PresetManager::getCurrentPresetId() const
{
    // Without a current item this is a bare name. restoreCurrentPreset finds no file for it and
    // remembers the name again, so it survives saving and loading.
    return currentItem != nullptr ? currentItem->getItemIdentifierString() : rememberedName;
}

void PresetManager::restoreCurrentPreset (const juce::String& id)
{
    if (id == "*")
    {
        // If the first folder holds no preset, the current one stays as it is.
        if (auto* first = rootItem->getSubItem (0); first != nullptr && first->getNumSubItems() > 0)
            if (auto* preset = TreeWalk::firstPreset (*first, false))
                preset->activate();
        return;
    }

    if (auto* item = findItemById (id); item != nullptr && item->isFile())
        item->activate();
    else
        clearCurrentPreset (id.fromLastOccurrenceOf ("/", false, false));
}

juce::String PresetManager::getActiveUserFolderId() const
{
    return activeUserFolder->getItemIdentifierString();
}

void PresetManager::restoreActiveUserFolder (const juce::String& id)
{
    // Goes down as far as the id matches, so if the last folder has gone, its nearest existing
    // parent is activated. The added "/" keeps "/User/Bass" from matching "/User/Bassline".
    juce::TreeViewItem* item = rootItem.get();
    for (;;)
    {
        juce::TreeViewItem* next = nullptr;
        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
        {
            const auto subId = item->getSubItem (i)->getItemIdentifierString();
            if (id == subId || id.startsWith (subId + "/"))
                next = item->getSubItem (i);
        }
        if (next == nullptr)
            break;
        item = next;
    }
    if (auto* folder = dynamic_cast<DirectoryItem*> (item))
        folder->activate();
}

void PresetManager::setActiveUserFolder (DirectoryItem& folder)
{
    // Read-only folders and those of another manager are ignored without notice.
    if (! folder.isReadOnly() && findPresetManager (&folder) == this)
        activeUserFolder = &folder;
}

PresetManager::PresetTreeItemBase* PresetManager::findItemById (const juce::String& id) const
{
    PresetTreeRootItem* root = id.startsWith ("/" + favoriteList->getUniqueName()) ? favoriteList.get() : rootItem.get();
    const auto rootId = root->getItemIdentifierString();
    if (! id.startsWith (rootId))
        return nullptr;

    // Follows the names one level at a time, taking the first match on each. If C is missing from
    // A/B/C, the walk ends at B, whose id differs from the one asked for, so the result is null.
    juce::TreeViewItem* item = root;
    for (const auto& name : juce::StringArray::fromTokens (id.substring (rootId.length() + 1), "/", ""))
    {
        juce::TreeViewItem* match = nullptr;
        for (int i = 0; i < item->getNumSubItems() && match == nullptr; ++i)
            if (item->getSubItem (i)->getUniqueName() == name)
                match = item->getSubItem (i);
        if (match == nullptr)
            break;
        item = match;
    }
    return item != root && item->getItemIdentifierString() == id ? dynamic_cast<PresetTreeItemBase*> (item) : nullptr;
}

void PresetManager::saveNewPreset()
{
    const auto proposed = currentItem != nullptr ? client.getNewPresetName() : rememberedName;
    auto& folder = *activeUserFolder;
    // The item joins the tree before its file is written. If writing fails it is taken out again,
    // so no row is left without a file.
    auto* item = folder.createPresetFileItem (PresetNames::makeSafeName (proposed) + ".prs");

    if (item == nullptr || ! item->writePresetFile())
    {
        if (item != nullptr)
            folder.removeSubItem (item->getIndexInParent(), true);
        warningNotifier->showWarning ("Write Error", "File could not be written!");
        return;
    }

    item->openNameEditor();
    item->activate();
}

void PresetManager::buttonClicked (juce::Button* button)
{
    // Empty slots are null too, so a null button would otherwise match one of them.
    if (button == nullptr)
        return;
    // Saving is tested first because it also works without a current preset, using the remembered
    // name; the other buttons need one.
    if (button == controlButtons[3].getComponent())
    {
        saveNewPreset();
        return;
    }
    if (currentItem == nullptr)
        return;
    if (button == controlButtons[0].getComponent())
        currentItem->activate();
    else if (button == controlButtons[1].getComponent())
        currentItem->activateNextPreset (true);
    else if (button == controlButtons[2].getComponent())
        currentItem->activateNextPreset (false);
}

void PresetManager::openNameEditor (FileRepresentingItem& item)
{
    if (nameEditorHost != nullptr)
        nameEditorHost->openNameEditor (item);
}

// Call this while the item is still attached, because its parent and its neighbours are needed
// here.
void PresetManager::itemAboutToBeRemoved (juce::TreeViewItem& item)
{
    // Removing a favourite entry leaves the file in place, so only a current item that is this
    // very entry is cleared.
    if (dynamic_cast<FavoriteItem*> (&item) != nullptr)
    {
        if (currentItem == &item)
            clearCurrentPreset (item.getUniqueName());
        return;
    }

    if (isWithin (activeUserFolder, item))
    {
        // New presets then go to the parent folder, or to the user root if the parent is missing
        // or read-only.
        auto* parent = dynamic_cast<DirectoryItem*> (item.getParentItem());
        activeUserFolder = parent != nullptr && ! parent->isReadOnly() ? parent : userItem;
    }

    if (currentItem != nullptr)
    {
        // The current item may be a favourite entry, so it is the file behind it that is tested.
        auto* entry = dynamic_cast<FavoriteItem*> (currentItem);
        const juce::TreeViewItem* currentFile = entry != nullptr ? &entry->getFileItem() : currentItem;
        if (isWithin (currentFile, item))
        {
            // Copied now, because activating a successor replaces currentItem.
            const auto name = currentItem->getUniqueName();
            if (entry == nullptr)
                if (auto* successor = TreeWalk::nextPresetOutside (item))
                    successor->activate();
            // Catches what is left: a favourite entry whose file is going, a missing successor, or
            // one that failed to become current. If activation left no current item, both sides
            // are null and the old name is remembered.
            if (currentItem == entry || isWithin (currentItem, item))
                clearCurrentPreset (name);
        }
    }

    // Gathered before the loop. Each removal calls this method again with the favourite entry, and
    // that call ends in the early branch above.
    juce::Array<FileItem*> leaving;
    collectFileItems (item, leaving);
    for (auto* fileItem : leaving)
        favoriteList->removeEntryFor (*fileItem);
}
}
