#pragma once

#include "presets/manager/PresetManager.h"

namespace Morvellan::Misc
{
    // Root of the preset tree; never shown.
    class PresetManager::PresetTreeRootItem : public juce::TreeViewItem
    {
    public:
        explicit PresetTreeRootItem (PresetManager& owner) : manager (owner) {}

        bool mightContainSubItems() override { return true; }
        juce::String getUniqueName() const override { return "PresetFiles"; }
        PresetManager& getManager() const noexcept { return manager; }

    private:
        PresetManager& manager;
    };

    // Root of the favourites tree: one entry per favourite preset, sorted by name.
    class PresetManager::FavoriteList final : public PresetManager::PresetTreeRootItem
    {
    public:
        FavoriteList (PresetManager& owner, const juce::String& uniqueName) : PresetTreeRootItem (owner), name (uniqueName) {}

        juce::String getUniqueName() const override { return name; }

        // Reads the "FAVLIST" of type "Presets" from the favourites document; the last one decides.
        void loadFromXml (const juce::XmlElement& documentRoot);
        // Replaces the entries of that "FAVLIST" (appended when missing); the rest stays as it was.
        void saveToXml (juce::XmlElement& documentRoot) const;

        FavoriteItem* findEntryFor (const FileItem& fileItem) const;
        void addEntryFor (FileItem& fileItem);
        void removeEntryFor (const FileItem& fileItem);

    private:
        juce::String name;
    };

    // Base of every shown item.
    class PresetManager::PresetTreeItemBase : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override { return ! isFile(); }
        bool canBeSelected() const override { return isFile(); }

        virtual bool isFile() const = 0;
        // A preset loads and becomes current; a writable folder becomes the active user folder.
        // False when nothing happened.
        virtual bool activate() = 0;
        virtual void showContextMenu() {}
        virtual bool isEditable() const { return false; }
        virtual bool canAcceptDrop (PresetTreeItemBase*) const { return false; }
        virtual void acceptDrop (PresetTreeItemBase*) {}
        virtual juce::Value* getFavoriteValue() { return nullptr; }

        // The browser's row for this item; the tree view owns it, so it may be gone.
        std::unique_ptr<juce::Component> createItemComponent() override;
        juce::Component* getRow() const noexcept { return row.getComponent(); }

        // Opens every parent and, once the tree view (if any) has laid that out, scrolls it to
        // the item.
        void reveal();

        // Runs action on this item once its tree view has laid out what is pending (a view
        // places new and newly opened rows through the message loop, not at once); at once when
        // no view shows the item; never when the view or the item went meanwhile.
        void whenLaidOut (std::function<void (PresetTreeItemBase&)> action);

        // The walk in tree order, wrapping at the root: the first preset at or inside this item,
        // or the next one after it. Ends without activating anything in a tree without presets.
        bool activateFirstPreset (bool backwards);
        bool activateNextPreset (bool backwards);

    private:
        juce::Component::SafePointer<juce::Component> row;
    };

    // An item backed by a file or folder on disk.
    class PresetManager::FileRepresentingItem : public PresetManager::PresetTreeItemBase
    {
    public:
        class PresetNameQuestioner;

        FileRepresentingItem (const juce::File& fileOnDisk, bool isReadOnly);

        const juce::File& getFile() const noexcept { return file; }
        bool isReadOnly() const noexcept { return readOnly; }
        bool isEditable() const override;
        void showContextMenu() override;

        // Re-bases this item and its sub-items onto a new parent folder.
        void updateParentDirectory (const juce::File& newParentFolder);

        // Refuses unsafe names; keeps the old extension; numbers the name when it is taken.
        bool rename (const juce::String& newName);
        // Deletes the file (a folder only when empty on disk), then the item.
        bool deleteItem();
        // Moves the file or folder into a writable folder that is not inside this item.
        bool moveTo (DirectoryItem& destination);
        void openNameEditor();

    protected:
        void setFile (const juce::File& newFile);

    private:
        juce::File file;
        bool readOnly;
    };

    // One preset file.
    class PresetManager::FileItem final : public PresetManager::FileRepresentingItem, private juce::Value::Listener
    {
    public:
        FileItem (const juce::File& presetFile, bool isReadOnly);
        ~FileItem() override;

        juce::String getUniqueName() const override { return getFile().getFileNameWithoutExtension(); }
        bool isFile() const override { return true; }
        bool activate() override;
        juce::Value* getFavoriteValue() override { return &favorite; }

        // Hands the file's bytes to the client. False when the file cannot be read.
        bool loadPreset();
        // Writes the client's preset data through a temporary file. False for empty data.
        bool writePresetFile();

        // Sets the favourite mark and applies it at once (adds or removes the favourites entry).
        void setFavorite (bool isFavorite);

    private:
        void valueChanged (juce::Value&) override;

        juce::Value favorite { juce::var (false) };
    };

    // One preset folder; scans its hierarchy when made.
    class PresetManager::DirectoryItem final : public PresetManager::FileRepresentingItem
    {
    public:
        DirectoryItem (const juce::File& folder, bool isReadOnly, const juce::String& displayName);

        juce::String getUniqueName() const override;
        bool isFile() const override { return false; }
        bool activate() override;
        bool canAcceptDrop (PresetTreeItemBase* item) const override;
        void acceptDrop (PresetTreeItemBase* item) override;

        // A new item for a not yet existing file in this folder, inserted sorted; null when read-only.
        FileItem* createPresetFileItem (const juce::String& fileName);
        // Creates "New Folder" (numbered) on disk and in the tree, and makes it the active folder.
        DirectoryItem* createSubFolder();

        void sortByName();
        void insertSorted (juce::TreeViewItem* item);

    private:
        struct ScanState;
        DirectoryItem (const juce::File& folder, bool isReadOnly, ScanState& scan);
        void scanFolder (ScanState& scan);

        juce::String displayName;
    };

    // An entry of the favourites list, standing for a preset file item it shares the mark with.
    class PresetManager::FavoriteItem final : public PresetManager::PresetTreeItemBase
    {
    public:
        explicit FavoriteItem (FileItem& item);

        juce::String getUniqueName() const override { return fileItem.getUniqueName(); }
        bool isFile() const override { return true; }
        bool activate() override;
        juce::Value* getFavoriteValue() override { return &favorite; }

        FileItem& getFileItem() const noexcept { return fileItem; }
        juce::String getFileItemId() const { return fileItem.getItemIdentifierString(); }

    private:
        FileItem& fileItem;
        juce::Value favorite;
    };

    // Folders before presets, then unique names by code point.
    struct PresetTreeItemComparator
    {
        static int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second);
    };
}
