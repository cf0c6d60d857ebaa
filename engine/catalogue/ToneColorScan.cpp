/*
 * Builds the tone-colour group tree from the packs listed in an XML file. Each listed folder is
 * walked downwards: a TonePack.xml, where present, decides a folder's groups, otherwise its files
 * and sub-folders do. Tone colours whose header can be read go through addToneColor into the group
 * being filled, and a filled group moves into its parent only if it holds something. The record of
 * scanned folders spans all packs, so a folder reached again by another pack or link is skipped.
 */
#include "engine/catalogue/ToneColorManager.h"

#include "engine/catalogue/ToneFileAccess.h"
#include "engine/catalogue/XmlNames.h"
#include "engine/datafile/IconDecoder.h"
#include "platform/AppFolders.h"
#include "platform/FolderListing.h"
#include "platform/NumberText.h"
#include "platform/SafeXml.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
    // Deeper folder trees or group nestings are not followed: nothing real nests this far, and a
    // bound keeps a hostile tree from exhausting the stack.
    constexpr int maxDepth = 24;

    // The path with every symbolic link resolved: where a file really is, so that a folder
    // reached twice is recognised and a link that leaves its pack is not followed. A link to a
    // path that is not well-formed text leads nowhere (no file is inside a pack at "").
    juce::File canonical (const juce::File& file)
    {
        // Given a null buffer, realpath allocates the result with malloc, so std::free has to
        // release it. It returns null when the path cannot be resolved, for example because it
        // does not exist, and the path is then used as given.
        std::unique_ptr<char, decltype (&std::free)> resolved (realpath (file.getFullPathName().toRawUTF8(), nullptr), &std::free);
        if (resolved == nullptr)
            return file;
        const auto path = Morvellan::Platform::utf8Text (resolved.get());
        return path.has_value() ? juce::File (*path) : juce::File();
    }

    // Listed paths may use backslashes; relative or empty ones name nothing.
    std::optional<juce::File> absoluteLocation (const juce::String& text)
    {
        // "\Packs\A" becomes "/Packs/A" and passes, while "C:\Packs" becomes "C:/Packs" and is
        // refused. The separate test for a leading slash is needed because JUCE also counts a path
        // starting with "~" as absolute.
        const auto path = text.replaceCharacter ('\\', '/');
        if (! juce::File::isAbsolutePath (path) || ! path.startsWithChar ('/'))
            return std::nullopt;
        return juce::File (path);
    }

    juce::File resolveInPack (const juce::File& tonePackFolder, const juce::String& location)
    {
        return tonePackFolder.getChildFile (location.replaceCharacter ('\\', '/'));
    }

    // Children sorted by name, so the catalogue is the same on every filesystem.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor)
    {
        auto children = Morvellan::Platform::listFolder (folder, whatToLookFor);
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compare (b.getFileName()) < 0; });
        return children;
    }

    // Gives an empty File when nothing matches. If several names differ only in case, the first in
    // sorted order wins: "Icon.png" comes before "icon.png", since capitals sort first.
    juce::File childIgnoringCase (const juce::File& folder, const juce::String& name)
    {
        for (const auto& child : sortedChildren (folder, juce::File::findFiles))
            if (child.getFileName().equalsIgnoreCase (name))
                return child;
        return {};
    }

    // The root counts as inside itself, and files at any depth below it do too. Both paths should
    // be canonical, because the comparison looks at path text and does not follow links.
    bool isInside (const juce::File& file, const juce::File& root)
    {
        return file == root || file.isAChildOf (root);
    }

    // Call this only once the group is completely filled. Inner groups are decided before outer
    // ones, so a chain of folders without a single tone colour disappears from the bottom up.
    void keepUnlessEmpty (std::unique_ptr<ToneColorGroup> group, ToneColorGroup& parent)
    {
        if (! group->isEmpty())
            parent.subGroups.push_back (std::move (group));
    }
}

juce::File ToneColorManager::tonePacksListFile()
{
    return Morvellan::Platform::commonMakerFolder().getChildFile ("Tonepacks.xml");
}

// Adds to the existing tree and id tree if there are any, rather than starting over.
void ToneColorManager::scanTonePacks()
{
    if (rootGroup == nullptr)
        rootGroup = std::make_unique<ToneColorGroup>();
    if (idTree == nullptr)
        idTree = std::make_unique<ToneColorIdTree>();

    // A missing or unparsable list, or one with another root tag, adds no packs; the listeners are
    // notified all the same.
    if (const auto list = Morvellan::Platform::parseXmlFile (tonePacksListFile()); list != nullptr && XmlNames::hasTag (*list, "TONEPACKS"))
        for (const auto* pack : list->getChildIterator())
            if (XmlNames::hasTag (*pack, "TONEPACK") && XmlNames::hasAttribute (*pack, "location"))
                if (const auto folder = absoluteLocation (XmlNames::attribute (*pack, "location")))
                    scanTonePack (*folder, *rootGroup);

    notifyListeners();
}

// True only the first time a path is seen. Paths are compared as text, so callers pass the
// canonical one; otherwise two links to one folder would count as two folders.
bool ToneColorManager::markScanned (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (scannedFolders.contains (path))
        return false;
    scannedFolders.add (path);
    return true;
}

// The pack's canonical folder stays the boundary for the whole walk below it: files and
// sub-folders whose real location is outside are left out.
void ToneColorManager::scanTonePack (const juce::File& folder, ToneColorGroup& parent)
{
    if (! folder.isDirectory())
        return;
    scanFolder (folder, canonical (folder), parent, 0);
}

// The folder keeps the path it was listed or linked by, for its group's name and its files'
// identifiers, so that a link pointed elsewhere leaves stored patches valid.
void ToneColorManager::scanFolder (const juce::File& folder, const juce::File& packRoot, ToneColorGroup& parent, int depth)
{
    // Depth is tested first, so a folder refused for being too deep is not marked as scanned and
    // can still be reached by a shorter route.
    if (depth > maxDepth || ! markScanned (canonical (folder)))
        return;

    // A description replaces the walk at whatever level it is found. Its groups go straight into
    // the parent, without a group for the folder itself. Even when it cannot be parsed, the
    // folder's own files and sub-folders are not looked at.
    if (const auto description = childIgnoringCase (folder, "TonePack.xml"); description != juce::File())
    {
        if (const auto xml = Morvellan::Platform::parseXmlFile (description); xml != nullptr && XmlNames::hasTag (*xml, "TONEPACK"))
            for (const auto* group : xml->getChildIterator())
                if (XmlNames::hasTag (*group, "TONEGROUP"))
                    readToneGroup (*group, folder, parent, 0);
        return;
    }

    auto group = std::make_unique<ToneColorGroup>();
    group->name = folder.getFileName();
    group->icon = MorvellanDataFile::readIconFile (childIgnoringCase (folder, "Icon.png"));

    const auto files = sortedChildren (folder, juce::File::findFiles);
    // Two passes over the same sorted list add the ".tone" files before the ".tonesrc" files:
    // "b.tone" comes before "a.tonesrc".
    for (const auto kind : { ToneFileAccess::Kind::tone, ToneFileAccess::Kind::toneSource })
        for (const auto& file : files)
        {
            if (! ToneFileAccess::hasKind (file, kind) || ! isInside (canonical (file), packRoot))
                continue;
            // A fresh header for each file, as a failed read may leave it partly filled.
            ToneColor header;
            if (ToneFileAccess::readHeader (file, kind, header))
                addToneColor (header, file, *group);
        }

    for (const auto& subFolder : sortedChildren (folder, juce::File::findDirectories))
        if (isInside (canonical (subFolder), packRoot))
            scanFolder (subFolder, packRoot, *group, depth + 1);

    // Has to come last: the sub-folders help decide whether the group is empty, and the group is
    // moved away here.
    keepUnlessEmpty (std::move (group), parent);
}

void ToneColorManager::readToneGroup (const juce::XmlElement& element, const juce::File& tonePackFolder, ToneColorGroup& parent)
{
    readToneGroup (element, tonePackFolder, parent, 0);
}

// The depth counts group nesting within one description and starts at 0 for each, independently of
// how deep its folder lies.
void ToneColorManager::readToneGroup (const juce::XmlElement& element, const juce::File& tonePackFolder,
                                      ToneColorGroup& parent, int depth)
{
    if (depth > maxDepth)
        return;

    auto group = std::make_unique<ToneColorGroup>();
    // A nested group without a name also takes the pack folder's name, not that of its parent
    // group.
    group->name = XmlNames::attribute (element, "name", tonePackFolder.getFileName());
    group->isSection = XmlNames::boolAttribute (element, "isSection", false);
    if (XmlNames::hasAttribute (element, "icon"))
        group->icon = MorvellanDataFile::readIconFile (resolveInPack (tonePackFolder, XmlNames::attribute (element, "icon")));

    // Children are taken in document order; elements with other tags are ignored.
    for (const auto* child : element.getChildIterator())
    {
        if (XmlNames::hasTag (*child, "TONEGROUP"))
        {
            readToneGroup (*child, tonePackFolder, *group, depth + 1);
        }
        else if (XmlNames::hasTag (*child, "TONECOLOR") && XmlNames::hasAttribute (*child, "location"))
        {
            const auto file = resolveInPack (tonePackFolder, XmlNames::attribute (*child, "location"));
            ToneColor header;
            // A file that is missing or has an unreadable header loses only its own entry; the
            // rest of the group is still read.
            if (! file.existsAsFile() || ! ToneFileAccess::readHeader (file, ToneFileAccess::Kind::tone, header))
                continue;
            const auto index = addToneColor (header, file, *group);
            // The tone colour is in the catalogue already, so a legacyID without a readable number
            // only means that no old id leads to it.
            if (XmlNames::hasAttribute (*child, "legacyID"))
                if (const auto legacyId = Morvellan::Platform::parseLeadingInteger (XmlNames::attribute (*child, "legacyID")))
                    legacyIds.emplace (*legacyId, index);
        }
    }

    keepUnlessEmpty (std::move (group), parent);
}
