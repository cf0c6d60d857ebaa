/*
 * Mirrors folders of preset files as tree items and keeps disk and tree in step. Building a folder
 * item scans its whole hierarchy; later renames, moves and deletions change the disk first and
 * touch the tree only once that worked. Items below the roots find their manager through their
 * parents, so actions that need it fail outside a tree. Activating a preset reads its bytes, hands
 * them to the client, activates its folder and then reports the item as current. A file item and
 * its favourites entry share one mark, and changing it adds or removes the entry.
 */
#include "presets/manager/PresetTreeItems.h"
#include "presets/manager/PresetNames.h"
#include "presets/manager/TreeWalk.h"

#include "platform/FolderListing.h"
#include "platform/RegularFile.h"

#include <filesystem>
#include <set>

namespace Morvellan::Misc
{
namespace
{
    // A folder 32 levels below the one the scan began with still gets an item, but its contents
    // are not read.
    constexpr int maxFolderDepth = 32;

    PresetTreeItemComparator comparator;

    // The target is replaced only after a complete write, so a failure while writing leaves an
    // existing preset as it was.
    bool writeThroughTemporaryFile (const juce::File& target, const juce::MemoryBlock& data)
    {
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        {
            // The inner block closes the stream before the temporary file is moved over the
            // target.
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        return temporary.overwriteTargetFileWithTemporary();
    }

    // An item moved or renamed on disk must stay directly inside the folder it was meant for.
    bool isDirectlyInside (const juce::File& file, const juce::File& folder)
    {
        return file != juce::File() && file.getParentDirectory() == folder;
    }
}

PresetManager* findPresetManager (const juce::TreeViewItem* item)
{
    // The favourites root derives from the preset root, so this one cast recognises the top of
    // either tree.
    for (auto* p = item; p != nullptr; p = p->getParentItem())
        if (auto* root = dynamic_cast<const PresetManager::PresetTreeRootItem*> (p))
            return &root->getManager();
    return nullptr;
}

int PresetTreeItemComparator::compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second)
{
    auto* a = dynamic_cast<PresetManager::PresetTreeItemBase*> (first);
    auto* b = dynamic_cast<PresetManager::PresetTreeItemBase*> (second);
    if (a == nullptr || b == nullptr)
        return 0;
    // Differing kinds are settled here, so a folder "Z" sorts before a preset "A"; names are
    // compared only within one kind.
    if (a->isFile() != b->isFile())
        return a->isFile() ? 1 : -1;
    return a->getUniqueName().compare (b->getUniqueName());
}

//==============================================================================
void PresetManager::PresetTreeItemBase::reveal()
{
    for (auto* parent = getParentItem(); parent != nullptr; parent = parent->getParentItem())
        parent->setOpen (true);
    whenLaidOut ([] (PresetTreeItemBase& item)
                 {
                     if (auto* view = item.getOwnerView())
                         view->scrollToKeepItemVisible (&item);
                 });
}

void PresetManager::PresetTreeItemBase::whenLaidOut (std::function<void (PresetTreeItemBase&)> action)
{
    auto* view = getOwnerView();
    if (view == nullptr)
    {
        action (*this);
        return;
    }

    // The view's own update is already queued, so this call comes after it. The item is found
    // again by its identifier: it may have been deleted by then.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<juce::TreeView> (view),
                                      id = getItemIdentifierString(), action = std::move (action)]
                                     {
                                         if (view == nullptr)
                                             return;
                                         auto* manager = findPresetManager (view->getRootItem());
                                         auto* item = manager != nullptr ? manager->findItemById (id) : nullptr;
                                         // The identifier may now lead to an item that another
                                         // view shows or none does; the action is meant for this
                                         // view only.
                                         if (item != nullptr && item->getOwnerView() == view.getComponent())
                                             action (*item);
                                     });
}

bool PresetManager::PresetTreeItemBase::activateFirstPreset (bool backwards)
{
    auto* preset = TreeWalk::firstPreset (*this, backwards);
    // Only the preset found first is tried: when it fails to load, the result is false and the
    // walk does not go on.
    return preset != nullptr && preset->activate();
}

bool PresetManager::PresetTreeItemBase::activateNextPreset (bool backwards)
{
    auto* preset = TreeWalk::nextPreset (*this, backwards);
    return preset != nullptr && preset->activate();
}

//==============================================================================
PresetManager::FileRepresentingItem::FileRepresentingItem (const juce::File& fileOnDisk, bool isReadOnly)
    : file (fileOnDisk), readOnly (isReadOnly)
{
    setLinesDrawnForSubItems (false);
}

bool PresetManager::FileRepresentingItem::isEditable() const
{
    // A top-level folder hangs directly under the root, which is not a PresetTreeItemBase, so it
    // can't be renamed, moved or deleted even when it is writable.
    return ! readOnly && dynamic_cast<const PresetTreeItemBase*> (getParentItem()) != nullptr;
}

void PresetManager::FileRepresentingItem::setFile (const juce::File& newFile)
{
    // Sub-items derive their paths from this one, level by level: when "A" becomes "B",
    // "A/Sub/x.prs" becomes "B/Sub/x.prs". Nothing is touched on disk here.
    file = newFile;
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<FileRepresentingItem*> (getSubItem (i)))
            child->updateParentDirectory (file);
}

void PresetManager::FileRepresentingItem::updateParentDirectory (const juce::File& newParentFolder)
{
    setFile (newParentFolder.getChildFile (file.getFileName()));
}

bool PresetManager::FileRepresentingItem::rename (const juce::String& newName)
{
    if (! isEditable() || newName == file.getFileNameWithoutExtension() || ! PresetNames::isSafeName (newName))
        return false;

    const auto folder = file.getParentDirectory();
    auto target = PresetNames::childInside (folder, newName);
    if (target == juce::File())
        return false;
    // The extension goes on before the search for a free name, because the search has to compare
    // complete file names.
    target = target.withFileExtension (file.getFileExtension()).getNonexistentSibling();
    if (! isDirectlyInside (target, folder) || ! file.moveFileTo (target))
        return false;

    // From here on the disk has changed, so the item takes the new path first; sorting reads the
    // name from it.
    setFile (target);
    if (auto* parent = dynamic_cast<DirectoryItem*> (getParentItem()))
        parent->sortByName();
    treeHasChanged();
    if (auto* manager = findPresetManager (this))
        manager->refreshControls();
    return true;
}

bool PresetManager::FileRepresentingItem::deleteItem()
{
    auto* manager = findPresetManager (this);
    auto* parent = getParentItem();
    // The deletion stands last in the chain, so it is tried only when the other checks pass, and
    // the item stays in the tree when it fails.
    if (! isEditable() || manager == nullptr || parent == nullptr || ! file.deleteFile())
        return false;

    // The manager must let go of the item while it is still in the tree and alive; the next call
    // destroys it.
    manager->itemAboutToBeRemoved (*this);
    parent->removeSubItem (getIndexInParent(), true); // deletes this
    return true;
}

bool PresetManager::FileRepresentingItem::moveTo (DirectoryItem& destination)
{
    auto* manager = findPresetManager (this);
    auto* oldParent = getParentItem();
    if (! isEditable() || manager == nullptr || findPresetManager (&destination) != manager
        || destination.isReadOnly() || &destination == oldParent)
        return false;
    // Walking up from the destination also covers the destination itself, so a folder can go
    // neither into itself nor into one of its descendants.
    for (const juce::TreeViewItem* p = &destination; p != nullptr; p = p->getParentItem())
        if (p == this)
            return false;

    auto target = PresetNames::childInside (destination.getFile(), file.getFileName());
    if (target == juce::File())
        return false;
    target = target.getNonexistentSibling();
    if (! isDirectlyInside (target, destination.getFile()) || ! file.moveFileTo (target))
        return false;

    // Passing false takes the item out without deleting it; the destination becomes its owner
    // below.
    oldParent->removeSubItem (getIndexInParent(), false);
    // The path is updated before inserting because the sorted position depends on the name, which
    // may have gained a number.
    setFile (target);
    destination.insertSorted (this);
    destination.treeHasChanged();
    manager->refreshControls();
    return true;
}

void PresetManager::FileRepresentingItem::openNameEditor()
{
    if (auto* manager = findPresetManager (this))
        manager->openNameEditor (*this);
}

//==============================================================================
PresetManager::FileItem::FileItem (const juce::File& presetFile, bool isReadOnly)
    : FileRepresentingItem (presetFile, isReadOnly)
{
    favorite.addListener (this);
}

PresetManager::FileItem::~FileItem()
{
    favorite.removeListener (this);
}

bool PresetManager::FileItem::activate()
{
    if (! loadPreset())
        return false;
    if (auto* manager = findPresetManager (this))
        manager->setCurrentPreset (this);
    return true;
}

bool PresetManager::FileItem::loadPreset()
{
    auto* manager = findPresetManager (this);
    const auto& presetFile = getFile();
    juce::MemoryBlock data;
    // Reading stops at the size limit check or a failed read, so the client sees bytes only from a
    // file that was read successfully.
    if (manager == nullptr || ! Platform::readRegularFile (presetFile, maxPresetFileSize, data)
         || ! manager->getClient().loadPresetData (data))
        return false;

    // This follows a successful load only. A read-only folder refuses to become active, and that
    // refusal does not make the load fail.
    if (auto* folder = dynamic_cast<DirectoryItem*> (getParentItem()))
        folder->activate();
    return true;
}

bool PresetManager::FileItem::writePresetFile()
{
    auto* manager = findPresetManager (this);
    if (isReadOnly() || manager == nullptr)
        return false;

    juce::MemoryBlock data;
    manager->getClient().getPresetData (data);
    // Empty data is turned down before the file is opened, so a client with nothing to give can't
    // blank an existing preset.
    return data.getSize() > 0 && writeThroughTemporaryFile (getFile(), data);
}

void PresetManager::FileItem::setFavorite (bool isFavorite)
{
    favorite.setValue (isFavorite);
    // Setting a Value notifies its listeners later through the message loop; the synchronous
    // message makes valueChanged run before this method returns.
    favorite.getValueSource().sendChangeMessage (true);
}

// Runs for a change made through the file item or its favourites entry. It compares the mark with
// the list before acting, so a repeated notification neither adds a second entry nor removes a
// missing one.
void PresetManager::FileItem::valueChanged (juce::Value&)
{
    auto* manager = findPresetManager (this);
    if (manager == nullptr)
        return;

    auto& list = manager->getFavoriteList();
    auto* entry = list.findEntryFor (*this);
    if ((bool) favorite.getValue())
    {
        if (entry == nullptr)
            list.addEntryFor (*this);
        return;
    }
    if (entry == nullptr)
        return;
    // The sound stays: the preset itself becomes current in place of its entry.
    if (manager->getCurrentPreset() == entry)
        activate();
    // This comes after the hand-over above, which needs the entry to be still in the list for the
    // comparison.
    list.removeEntryFor (*this);
}

//==============================================================================
struct PresetManager::DirectoryItem::ScanState
{
    std::set<std::string> scannedFolders; // real paths, so that links cannot make a folder loop
    int depth = 0;

    static std::string realPath (const juce::File& folder)
    {
        std::error_code error;
        const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        // An empty result stands for a path that could not be resolved; scanFolder does not
        // descend into such a folder.
        return error ? std::string() : path.string();
    }
};

PresetManager::DirectoryItem::DirectoryItem (const juce::File& folder, bool isReadOnly, const juce::String& name)
    : FileRepresentingItem (folder, isReadOnly), displayName (name)
{
    ScanState scan;
    scanFolder (scan);
}

PresetManager::DirectoryItem::DirectoryItem (const juce::File& folder, bool isReadOnly, ScanState& scan)
    : FileRepresentingItem (folder, isReadOnly)
{
    scanFolder (scan);
}

void PresetManager::DirectoryItem::scanFolder (ScanState& scan)
{
    const auto real = ScanState::realPath (getFile());
    // Inserting doubles as the test for a folder reached before. The order matters: an empty path
    // never enters the set, so one unresolvable folder does not hide another.
    if (real.empty() || ! scan.scannedFolders.insert (real).second || scan.depth >= maxFolderDepth)
        return;

    ++scan.depth;
    for (const auto& sub : Morvellan::Platform::listFolder (getFile(), juce::File::findDirectories))
    {
        // Checked before making the item, so a link inside "A" that leads back to "A" leaves no
        // empty folder in the tree.
        if (scan.scannedFolders.count (ScanState::realPath (sub)) == 0)
            addSubItem (new DirectoryItem (sub, isReadOnly(), scan));
    }
    --scan.depth;

    for (const auto& file : Morvellan::Platform::listFolder (getFile(), juce::File::findFiles))
        if (file.hasFileExtension (".prs"))
            addSubItem (new FileItem (file, isReadOnly()));
    // Sub-items were appended in listing order; sorting once at the end also gives insertSorted
    // the ordered list it relies on.
    sortByName();
}

juce::String PresetManager::DirectoryItem::getUniqueName() const
{
    return displayName.isNotEmpty() ? displayName : getFile().getFileNameWithoutExtension();
}

bool PresetManager::DirectoryItem::activate()
{
    auto* manager = findPresetManager (this);
    if (isReadOnly() || manager == nullptr)
        return false;
    manager->setActiveUserFolder (*this);
    treeHasChanged();
    return true;
}

bool PresetManager::DirectoryItem::canAcceptDrop (PresetTreeItemBase* item) const
{
    // Favourites entries have no file of their own and are refused. Whether the dragged item may
    // leave its place is decided later by moveTo.
    return ! isReadOnly() && dynamic_cast<FileRepresentingItem*> (item) != nullptr;
}

void PresetManager::DirectoryItem::acceptDrop (PresetTreeItemBase* item)
{
    if (auto* moved = dynamic_cast<FileRepresentingItem*> (item))
        moved->moveTo (*this);
}

// Makes the tree item only; the file appears once writePresetFile succeeds on it. The free name is
// looked up on disk, so two calls without a write between them can get the same one.
PresetManager::FileItem* PresetManager::DirectoryItem::createPresetFileItem (const juce::String& fileName)
{
    if (isReadOnly())
        return nullptr;
    auto target = PresetNames::childInside (getFile(), fileName);
    if (target == juce::File())
        return nullptr;
    target = target.getNonexistentSibling();
    if (! isDirectlyInside (target, getFile()))
        return nullptr;

    auto* item = new FileItem (target, false);
    insertSorted (item);
    return item;
}

PresetManager::DirectoryItem* PresetManager::DirectoryItem::createSubFolder()
{
    auto* manager = findPresetManager (this);
    if (isReadOnly() || manager == nullptr)
        return nullptr;
    const auto folder = getFile().getChildFile ("New Folder").getNonexistentSibling();
    if (! folder.createDirectory())
        return nullptr;

    // With an empty display name the item shows its folder's name, so a later rename is visible in
    // the tree.
    auto* item = new DirectoryItem (folder, false, juce::String());
    insertSorted (item);
    // The item must already be inserted, since the name editor is reached through the manager
    // found via its parents.
    item->openNameEditor();
    manager->setActiveUserFolder (*item);
    treeHasChanged();
    return item;
}

void PresetManager::DirectoryItem::sortByName()
{
    sortSubItems (comparator);
}

void PresetManager::DirectoryItem::insertSorted (juce::TreeViewItem* item)
{
    addSubItemSorted (comparator, item);
}

//==============================================================================
PresetManager::FavoriteItem::FavoriteItem (FileItem& item)
    : fileItem (item)
{
    // Both values now refer to one source, so toggling the mark here reaches the file item's
    // listener.
    favorite.referTo (*item.getFavoriteValue());
}

bool PresetManager::FavoriteItem::activate()
{
    // Calls loadPreset rather than the file item's activate, which would make the file item
    // current instead of this entry. The file's folder still becomes active if it is writable.
    if (! fileItem.loadPreset())
        return false;
    if (auto* manager = findPresetManager (this))
        manager->setCurrentPreset (this);
    return true;
}
}
