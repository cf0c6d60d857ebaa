#pragma once

#include "engine/catalogue/ToneColorIdTree.h"
#include "engine/catalogue/ToneColorRecords.h"
#include "engine/tonecolor/ToneColor.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

// The catalogue of every tone colour the system can play, addressed by index: 0 is the fallback
// tone colour carried as the resource "FallbackToneColor", 1..n the installed tone files in the
// order the tone-pack scan found them. Loads sound data on request on a pool of three threads,
// shares it between requesters and frees it in the background once no slot and no voice uses it.
//
// One shared instance, created by the first acquire and destroyed by the last release. Everything
// runs on the message thread except releaseToneColor (any thread) and deliveries (loader threads).
class ToneColorManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The catalogue was (re)scanned.
        virtual void toneColorsChanged() = 0;
    };

    // How a requested tone colour is delivered; the catalogue owns it once requested and deletes
    // it after its delivery or when it will not be delivered.
    class ToneColorLoadCallback
    {
    public:
        virtual ~ToneColorLoadCallback() = default;

        // Called at most once: inside requestToneColor when the data is at hand, else later on a
        // loader thread; never when the load fails or nobody wants it. The call carries one slot
        // use, which the receiver gives back with releaseToneColor once it no longer holds it.
        virtual void toneColorLoaded (ToneColor* toneColor) = 0;

        // Asked on a loader thread, outside the catalogue's lock, before the file is parsed.
        virtual bool isStillWanted() = 0;
    };

    static ToneColorManager& acquireSharedInstance();
    static void releaseSharedInstance();

    // Scans the tone packs named in "<common application data>/Morvellan/Tonepacks.xml", reads
    // the fallback tone colour and starts the garbage collector.
    ToneColorManager();
    ~ToneColorManager();

    // Adds an entry with the header's name and icon to the group; returns its index.
    int addToneColor (const ToneColor& header, const juce::File& file, ToneColorGroup& group);

    int getNumEntries() const { return (int) entries.size(); }
    bool isValidIndex (int index) const { return index >= 0 && index <= getNumEntries(); }

    juce::String getToneColorName (int index) const;
    const juce::Image& getToneColorIcon (int index) const;

    // The identifier text stored in patches and favourites; empty for 0 and invalid indices.
    juce::String getToneColorId (int index) const;

    // For patches: the exact match, else a tone colour below the deepest folder of the identifier
    // that still holds some; 0 when its first segment matches nothing.
    int findToneColorById (const juce::String& identifier) const;
    // Exact matches only (favourites must not move to a neighbour); 0 when absent.
    int findToneColorByExactId (const juce::String& identifier) const;
    int findToneColorByLegacyId (int legacyId) const;

    // The index of the (n + 1)-th entry, or 0 when there are not that many.
    int getNthToneColor (int n) const;

    const ToneColorGroup& getRootGroup() const { return *rootGroup; }

    //==========================================================================================
    bool isFavorite (int index) const;
    void setFavorite (int index, bool shouldBeFavorite);
    // Favourite indices in group-tree order (sub-groups first, then a group's own entries).
    const juce::Array<int>& getFavorites() const { return favorites; }

    // Marks the favourites listed in the "FAVLIST" named "Default" of type "ToneColors" of the
    // favourites document's root; writes them back into that list, keeping everything else.
    void readFavorites (const juce::XmlElement& favoritesRoot);
    void writeFavorites (juce::XmlElement& favoritesRoot) const;

    //==========================================================================================
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    // Marks the menu dirty, then tells every listener, the last added first.
    void notifyListeners();

    // Whether the tone-colour menu must be rebuilt before it is next shown; the menu's builder
    // clears it.
    bool isMenuDirty() const { return menuDirty; }
    void setMenuDirty (bool dirty) { menuDirty = dirty; }

    // One tone colour in the menu: favourite star, icon and name (ToneColorPopupItem.h).
    class ToneColorPopupItem;

    // The tone-colour menu: the favourites, then the group tree; an item's id is its catalogue
    // index. The cached menu unless it is dirty. Message thread only.
    juce::PopupMenu& getPopupMenu();

    //==========================================================================================
    // Delivers the tone colour of that index to the callback, now or later; an invalid index
    // only deletes the callback.
    void requestToneColor (int index, std::unique_ptr<ToneColorLoadCallback> callback);

    // Gives back one slot use; the data is freed at once when neither a slot nor a voice uses it.
    void releaseToneColor (int index);

    // Diagnostics of an entry's sound data.
    bool isToneColorLoaded (int index) const;
    int getSlotUsers (int index) const;

    //==========================================================================================
    // The tone-pack scan, run once by the constructor.
    void scanTonePacks();
    void scanTonePack (const juce::File& folder, ToneColorGroup& parent);
    void readToneGroup (const juce::XmlElement& group, const juce::File& tonePackFolder, ToneColorGroup& parent);

    static juce::File tonePacksListFile();

private:
    class ToneColorLoader;
    class GarbageCollector;

    ToneColorEntry* entryAt (int index) const;
    void rebuildFavorites();
    void scanFolder (const juce::File& folder, const juce::File& packRoot, ToneColorGroup& parent, int depth);
    void readToneGroup (const juce::XmlElement& group, const juce::File& tonePackFolder, ToneColorGroup& parent, int depth);
    bool markScanned (const juce::File& folder);
    void readFallbackToneColor();
    void freeUnused (ToneColorEntry& entry);
    void addToneColorItem (juce::PopupMenu& menu, int index);
    bool fillMenu (juce::PopupMenu& menu, const ToneColorGroup& group);

    std::vector<std::unique_ptr<ToneColorEntry>> entries;
    std::map<int, int> legacyIds;
    juce::StringArray scannedFolders;
    std::unique_ptr<ToneColorGroup> rootGroup;
    std::unique_ptr<ToneColorIdTree> idTree;
    ToneColor fallbackToneColor;
    juce::Array<int> favorites;
    juce::Array<Listener*> listeners;
    bool menuDirty = false;
    juce::PopupMenu popupMenu;

    juce::CriticalSection lock; // loaded data and slot users of every entry, pending loaders
    std::unique_ptr<juce::ThreadPool> loaderPool;
    std::map<ToneColorEntry*, ToneColorLoader*> pendingLoaders;
    std::unique_ptr<GarbageCollector> garbageCollector;

    JUCE_DECLARE_NON_COPYABLE (ToneColorManager)
};
