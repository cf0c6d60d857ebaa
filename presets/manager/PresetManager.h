#pragma once

#include "presets/manager/WarningNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>

namespace Morvellan::Misc
{
    // Keeps the preset files of a factory folder and a user folder in a tree, knows the current
    // preset and whether it changed since it was loaded, drives the editor's preset buttons and
    // name label, saves new presets into the active user folder and keeps the favourites list.
    // It never looks inside a preset: bytes come from and go to its client. Message thread only,
    // except setPresetChanged and isPresetChanged.
    class PresetManager : public juce::Button::Listener, private juce::Timer
    {
    public:
        class PresetTreeRootItem;
        class FavoriteList;
        class PresetTreeItemBase;
        class FileRepresentingItem;
        class FileItem;
        class DirectoryItem;
        class FavoriteItem;
        class PresetTreeComponent;

        // The engine: provides and applies the bytes of preset files.
        class PresetClient
        {
        public:
            virtual void getPresetData (juce::MemoryBlock& destination) = 0;
            // False, changing nothing, for bytes that are not a preset the client can apply.
            virtual bool loadPresetData (const juce::MemoryBlock& presetFileBytes) = 0;
            virtual juce::String getNewPresetName() = 0;
            virtual ~PresetClient() = default;

            // The manager serving this client; set and cleared by the manager.
            PresetManager* presetManager = nullptr;
        };

        // The editor's four preset buttons (0 Reload, 1 Previous, 2 Next, 3 Save) and name label.
        class ControlButtonSet
        {
        public:
            virtual ~ControlButtonSet() = default;
            virtual juce::Button* getControlButton (int index) = 0;
            virtual juce::Label* getPresetNameLabel() = 0;
        };

        // Opens the in-place name editor on an item (the preset browser provides it).
        class NameEditorHost
        {
        public:
            virtual ~NameEditorHost() = default;
            virtual void openNameEditor (FileRepresentingItem& item) = 0;
        };

        static constexpr const char* factoryFolderName = "Factory Presets";
        static constexpr const char* userFolderName = "User Presets";

        // Preset files hold a few kilobytes; anything far larger is not one.
        static constexpr juce::int64 maxPresetFileSize = 16 * 1024 * 1024;

        // The roots: <common maker folder>/Presets and <user maker folder>/Presets, read on each call.
        static juce::File commonPresetsRoot();
        static juce::File userPresetsRoot();

        // Scans <commonPresetsRoot>/name and <userPresetsRoot>/name (creating the latter).
        PresetManager (PresetClient& client, const juce::String& productName);
        ~PresetManager() override;

        PresetTreeRootItem& getRootItem() noexcept { return *rootItem; }
        FavoriteList& getFavoriteList() noexcept { return *favoriteList; }
        PresetClient& getClient() noexcept { return client; }
        DirectoryItem* getFactoryFolderItem() const noexcept { return factoryItem; }
        DirectoryItem& getUserFolderItem() const noexcept { return *userItem; }

        void setControlButtonSet (ControlButtonSet* buttons);
        // The editor's name label, while it exists (the name editor opens over it when no row shows).
        juce::Label* getPresetNameLabel() const noexcept { return nameLabel.getComponent(); }
        void setNameEditorHost (NameEditorHost* host) noexcept { nameEditorHost = host; }
        // The editor over an item's row or the name label; what the manager uses until told otherwise.
        static NameEditorHost& inPlaceNameEditor();

        // The browser over both trees: made on the first call and again once its owner deleted
        // it, otherwise the one that exists. The caller adds it to its component tree and owns it;
        // a browser still there when the manager goes is deleted first, so none outlives the trees.
        PresetTreeComponent* getPresetTreeComponent();
        // Null restores the alert window.
        void setWarningNotifier (WarningNotifier* notifier) noexcept;

        // Called by an item after it loaded its preset: it becomes current, unchanged.
        void setCurrentPreset (PresetTreeItemBase* item);
        PresetTreeItemBase* getCurrentPreset() const noexcept { return currentItem; }

        // Safe from any thread: an atomic store; a message-thread timer refreshes the controls,
        // running only while there are controls to refresh.
        void setPresetChanged (bool changed) noexcept;
        bool isRefreshingControls() const noexcept { return isTimerRunning(); }
        bool isPresetChanged() const noexcept { return presetChanged.load (std::memory_order_acquire); }

        // "Preset" of the instrument state: the current item's identifier or the remembered name.
        juce::String getCurrentPresetId() const;
        // "*" loads the first preset; an identifier of a preset loads it; anything else leaves no
        // current item and remembers the last path element as the name.
        void restoreCurrentPreset (const juce::String& id);

        DirectoryItem& getActiveUserFolder() const noexcept { return *activeUserFolder; }
        juce::String getActiveUserFolderId() const;
        void restoreActiveUserFolder (const juce::String& id);
        // Read-only folders are refused.
        void setActiveUserFolder (DirectoryItem& folder);

        PresetTreeItemBase* findItemById (const juce::String& id) const;

        // The Save button: writes the client's preset into the active user folder under a new name.
        void saveNewPreset();

        void buttonClicked (juce::Button* button) override;
        void buttonStateChanged (juce::Button*) override {}

        // Sets the name label and the Reload button from the current item and the changed mark.
        void refreshControls();

        // Opens the name editor on an item, when a browser provides one.
        void openNameEditor (FileRepresentingItem& item);

        // Called by an item before it and its sub-items leave the tree: hands "current" and the
        // active folder on so that neither is left on a removed item.
        void itemAboutToBeRemoved (juce::TreeViewItem& item);

    private:
        void timerCallback() override;
        void clearCurrentPreset (const juce::String& nameToRemember);
        void tellBrowserCurrentChanged();

        PresetClient& client;
        std::unique_ptr<PresetTreeRootItem> rootItem;
        std::unique_ptr<FavoriteList> favoriteList;
        juce::File factoryFolder, userFolder;
        DirectoryItem* factoryItem = nullptr;
        DirectoryItem* userItem = nullptr;
        DirectoryItem* activeUserFolder = nullptr;
        PresetTreeItemBase* currentItem = nullptr;
        std::atomic<bool> presetChanged { false };
        std::atomic<bool> refreshPending { false };
        juce::String rememberedName;
        std::array<juce::Component::SafePointer<juce::Button>, 4> controlButtons;
        juce::Component::SafePointer<juce::Label> nameLabel;
        NameEditorHost* nameEditorHost = &inPlaceNameEditor();
        juce::Component::SafePointer<juce::Component> browser;
        AlertWindowWarningNotifier alertNotifier;
        WarningNotifier* warningNotifier = &alertNotifier;

        JUCE_DECLARE_NON_COPYABLE (PresetManager)
    };

    // The manager of the tree an item belongs to, or null outside both trees.
    PresetManager* findPresetManager (const juce::TreeViewItem* item);
}
