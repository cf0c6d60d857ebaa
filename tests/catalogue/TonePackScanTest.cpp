/*
 * Builds catalogues from folders on disk and checks what the scan makes of them: order, groups,
 * identifiers, legacy ids and favourites. The first tests use the fixture's two packs; the later
 * ones start from an empty home, write their own packs and list, and look at links, depth,
 * malformed XML and unreadable names. The manager scans when it is constructed, so files must be
 * in place before that, and a change on disk needs a new manager.
 */
#include "tests/catalogue/TonePackFixture.h"
#include "tests/support/HostileXml.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{
    // Index 0 is the fallback, so the catalogued entries run from 1 up to and including
    // getNumEntries().
    std::vector<juce::String> names (const ToneColorManager& catalogue)
    {
        std::vector<juce::String> result;
        for (int i = 1; i <= catalogue.getNumEntries(); ++i)
            result.push_back (catalogue.getToneColorName (i));
        return result;
    }

    std::vector<juce::String> groupNames (const ToneColorGroup& group)
    {
        std::vector<juce::String> result;
        for (const auto& subGroup : group.subGroups)
            result.push_back (subGroup->name);
        return result;
    }
}

TEST_F (TonePackFixture, CatalogueOrderFollowsTheScan)
{
    ToneColorManager catalogue;
    // The described pack comes first in the order of its XML, then the folder pack with its own
    // files ahead of its sub-folders. Unlisted.tone, the listed ".tonesrc" and the two files with
    // bad headers are absent.
    EXPECT_EQ (names (catalogue), (std::vector<juce::String> { "Violin", "Cello", "Viola", "Ay", "Zones", "Bee", "Recording", "Sea" }));
    EXPECT_EQ (catalogue.getNthToneColor (0), 1);
    // Positions count from 0 and indices from 1: position 7 gives index 8, and position 8 is past
    // the end and gives 0.
    EXPECT_EQ (catalogue.getNthToneColor (count - 1), count);
    EXPECT_EQ (catalogue.getNthToneColor (count), 0);
    EXPECT_TRUE (catalogue.getToneColorIcon (bee).isValid());
}

TEST_F (TonePackFixture, GroupsSectionsAndIcons)
{
    ToneColorManager catalogue;
    const auto& root = catalogue.getRootGroup();
    // Groups from the XML sit directly below the root, with no level for their pack. "Empty" and
    // the group inside it hold no tone colour and are dropped.
    ASSERT_EQ (groupNames (root), (std::vector<juce::String> { "Strings", "Described", "Plain" }));

    const auto& strings = *root.subGroups[0];
    EXPECT_TRUE (strings.icon.isValid());
    EXPECT_FALSE (strings.isSection);
    EXPECT_EQ (strings.entries, (std::vector<int> { violin }));
    ASSERT_EQ (groupNames (strings), (std::vector<juce::String> { "Solo" }));
    EXPECT_TRUE (strings.subGroups[0]->isSection);
    EXPECT_EQ (strings.subGroups[0]->entries, (std::vector<int> { cello }));

    const auto& unnamed = *root.subGroups[1]; // named after its pack folder
    EXPECT_FALSE (unnamed.icon.isValid());
    EXPECT_EQ (unnamed.entries, (std::vector<int> { viola }));

    const auto& folder = *root.subGroups[2];
    EXPECT_TRUE (folder.icon.isValid());
    EXPECT_EQ (folder.entries, (std::vector<int> { ay, zones, bee, recording }));
    ASSERT_EQ (groupNames (folder), (std::vector<juce::String> { "Sub" }));
    const auto& sub = *folder.subGroups[0];
    // Sub has no tone files of its own and is kept only for Deep; the looping link beside Deep
    // makes no group.
    EXPECT_TRUE (sub.entries.empty());
    ASSERT_EQ (groupNames (sub), (std::vector<juce::String> { "Deep" }));
    EXPECT_EQ (sub.subGroups[0]->entries, (std::vector<int> { sea }));
}

TEST_F (TonePackFixture, LegacyIdentifiersKeepTheirFirstRegistration)
{
    ToneColorManager catalogue;
    struct Case { int legacy, index; };
    // 11 is claimed by Violin and later by Viola, and the first keeps it. 13, 14 and 15 belong to
    // entries that were not catalogued, so they answer 0 just as the unused 99 does.
    for (const auto& c : { Case { 11, violin }, Case { 12, cello }, Case { 13, 0 }, Case { 14, 0 }, Case { 15, 0 }, Case { 99, 0 } })
        EXPECT_EQ (catalogue.findToneColorByLegacyId (c.legacy), c.index) << c.legacy;
}

TEST_F (TonePackFixture, IdentifiersResolveExactlyOrBelowTheDeepestFolder)
{
    ToneColorManager catalogue;
    for (int i = 1; i <= count; ++i)
    {
        EXPECT_EQ (catalogue.findToneColorById (catalogue.getToneColorId (i)), i) << i;
        EXPECT_EQ (catalogue.findToneColorByExactId (catalogue.getToneColorId (i)), i) << i;
    }
    EXPECT_EQ (catalogue.getToneColorId (bee), ToneColorIdTree::identifierOf (plain().getChildFile ("b.tone")));
    EXPECT_FALSE (catalogue.getToneColorId (bee).startsWith ("*"));

    const auto idOf = [] (const juce::File& file) { return ToneColorIdTree::identifierOf (file); };
    struct Case { juce::String identifier; int closest; };
    // The closest match walks down as far as the folders agree. Sub/Deep still exists, so its only
    // file answers; Gone does not, so the search stops at Plain and takes the first file there,
    // Ay. The next two already differ in the first part and give 0.
    for (const auto& c : { Case { idOf (plain().getChildFile ("Sub/Deep/gone.tone")), sea },
                           Case { idOf (plain().getChildFile ("Gone/gone.tone")), ay },
                           Case { "C:*Morvellan*Plain*b.tone", 0 },
                           Case { "*" + idOf (plain().getChildFile ("b.tone")), 0 },
                           Case { {}, 0 } })
    {
        EXPECT_EQ (catalogue.findToneColorById (c.identifier), c.closest) << c.identifier;
        EXPECT_EQ (catalogue.findToneColorByExactId (c.identifier), 0) << c.identifier;
    }
}

TEST_F (TonePackFixture, FavouritesResolveExactlyAndKeepForeignElements)
{
    ToneColorManager catalogue;
    const auto gone = ToneColorIdTree::identifierOf (plain().getChildFile ("Gone.tone"));
    // Of the four children only the last is the tone-colour list: the first has the right name but
    // another type, the second another name. The last carries no type and mixed-case tags, and
    // must be recognised all the same.
    const auto document = juce::parseXML (
        "<FAVORITES>"
        "<FAVLIST name=\"Default\" type=\"Presets\"><PRESET id=\"p\"/></FAVLIST>"
        "<FAVLIST name=\"Other\"><TONECOLOR id=\"" + catalogue.getToneColorId (ay) + "\"/></FAVLIST>"
        "<Unknown keep=\"1\"/>"
        "<favlist NAME=\"Default\">"
        "<TONECOLOR id=\"" + catalogue.getToneColorId (bee) + "\"/>"
        "<TONECOLOR id=\"" + gone + "\"/>"
        "<ToneColor ID=\"" + catalogue.getToneColorId (violin) + "\"/>"
        "<NOTE text=\"from a newer version\"/>"
        "</favlist>"
        "</FAVORITES>");
    ASSERT_NE (document, nullptr);

    catalogue.setMenuDirty (false);
    catalogue.readFavorites (*document);
    EXPECT_TRUE (catalogue.isMenuDirty());
    // The document names Bee before Violin, yet the result is in index order: 1, then 6.
    EXPECT_EQ (catalogue.getFavorites(), (juce::Array<int> { violin, bee }));
    EXPECT_FALSE (catalogue.isFavorite (ay)); // neither the other list nor the gone file's neighbour

    catalogue.setFavorite (bee, false);
    catalogue.setFavorite (sea, true);
    EXPECT_EQ (catalogue.getFavorites(), (juce::Array<int> { violin, sea }));

    catalogue.writeFavorites (*document);
    auto* presets = document->getChildElement (0);
    EXPECT_EQ (presets->getNumChildElements(), 1);
    EXPECT_NE (document->getChildByName ("Unknown"), nullptr);
    auto* list = document->getChildElement (3); // the tone-colour list, where it was
    ASSERT_NE (list, nullptr);
    EXPECT_FALSE (list->hasAttribute ("type"));
    EXPECT_EQ (document->getNumChildElements(), 4);

    juce::StringArray written, kept;
    // NOTE has no id, so the default value puts its tag name into the list instead.
    for (auto* item : list->getChildIterator())
        (item->getTagName() == "TONECOLOR" ? written : kept).add (item->getStringAttribute ("id", item->getTagName()));
    // Bee was removed by setFavorite, and the entry for the gone file is not written back either.
    EXPECT_EQ (written, (juce::StringArray { catalogue.getToneColorId (violin), catalogue.getToneColorId (sea) }));
    EXPECT_EQ (kept, (juce::StringArray { "NOTE" }));
}

TEST_F (TonePackFixture, WritingFavouritesAddsTheListWhenThereIsNone)
{
    ToneColorManager catalogue;
    catalogue.setFavorite (cello, true);
    juce::XmlElement document ("FAVORITES");
    // A list called "Default" that is typed for presets must not be taken for the tone-colour
    // list, so a second one is appended.
    document.createNewChildElement ("FAVLIST")->setAttribute ("name", "Default");
    document.getChildElement (0)->setAttribute ("type", "Presets");

    catalogue.writeFavorites (document);
    ASSERT_EQ (document.getNumChildElements(), 2);
    const auto* list = document.getChildElement (1);
    EXPECT_EQ (list->getStringAttribute ("name"), "Default");
    EXPECT_EQ (list->getStringAttribute ("type"), "ToneColors");
    ASSERT_EQ (list->getNumChildElements(), 1);
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("id"), catalogue.getToneColorId (cello));

    // A second catalogue over the same files yields the same identifiers, so the written list can
    // be read back.
    ToneColorManager next;
    next.readFavorites (document);
    EXPECT_EQ (next.getFavorites(), (juce::Array<int> { cello }));
}

namespace
{
    class FolderLimits : public ::testing::Test
    {
    protected:
        void listPack (const juce::File& pack)
        {
            listPacks ("<TONEPACKS><TONEPACK location=\"" + pack.getFullPathName() + "\"/></TONEPACKS>");
        }

        void listPacks (const juce::String& text)
        {
            const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
            ASSERT_TRUE (list.getParentDirectory().createDirectory());
            ASSERT_TRUE (list.replaceWithText (text));
        }

        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce;
    };
}

TEST_F (FolderLimits, LinksOutOfThePackAreNotFollowed)
{
    const auto pack = home.common().getChildFile ("Pack");
    const auto outside = home.common().getChildFile ("Elsewhere");
    ASSERT_TRUE (TestTones::write (pack.getChildFile ("inside.tone"), "Inside"));
    ASSERT_TRUE (TestTones::write (outside.getChildFile ("outside.tone"), "Outside"));
    // One link leads to a folder and one to a single file. Both targets lie outside the pack, and
    // Elsewhere is not listed as a pack itself.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), pack.getChildFile ("linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (outside.getChildFile ("outside.tone").getFullPathName().toRawUTF8(),
                        pack.getChildFile ("alias.tone").getFullPathName().toRawUTF8()), 0);
    listPack (pack);

    ToneColorManager catalogue;
    ASSERT_EQ (catalogue.getNumEntries(), 1);
    EXPECT_EQ (catalogue.getToneColorName (1), "Inside");
}

TEST_F (FolderLimits, LinkedFoldersKeepTheNamesAndPathsTheyAreReachedBy)
{
    // Pack is a link to store/Pack-1.0, and inside it Strings is a link to versions/Strings-2. The
    // one violin.tone can thus be reached through Strings or through versions/Strings-2, and the
    // catalogue must settle on the first.
    const auto store = home.common().getChildFile ("store/Pack-1.0");
    ASSERT_TRUE (TestTones::write (store.getChildFile ("versions/Strings-2/violin.tone"), "Violin"));
    const auto pack = home.common().getChildFile ("Pack");
    const auto strings = store.getChildFile ("Strings");
    ASSERT_EQ (symlink (store.getFullPathName().toRawUTF8(), pack.getFullPathName().toRawUTF8()), 0);
    // Relative, so it resolves inside the store and its target stays within the pack; links
    // leaving the pack are not followed.
    ASSERT_EQ (symlink ("versions/Strings-2", strings.getFullPathName().toRawUTF8()), 0);
    listPack (pack);

    // Kept outside the block: the first catalogue is gone before the folder is exchanged, and only
    // the identifier survives, as it would in a saved patch.
    juce::String storedId;
    {
        ToneColorManager catalogue;
        ASSERT_EQ (catalogue.getNumEntries(), 1);   // the link's target is not scanned a second time
        const auto& root = catalogue.getRootGroup();
        ASSERT_EQ (root.subGroups.size(), 1u);
        EXPECT_EQ (root.subGroups[0]->name, "Pack");
        ASSERT_EQ (root.subGroups[0]->subGroups.size(), 1u);
        EXPECT_EQ (root.subGroups[0]->subGroups[0]->name, "Strings");
        storedId = catalogue.getToneColorId (1);
        EXPECT_EQ (storedId, ToneColorIdTree::identifierOf (pack.getChildFile ("Strings/violin.tone")));
    }

    // An update replaces the folder and points the link at the new one: what patches stored
    // still resolves.
    ASSERT_TRUE (TestTones::write (store.getChildFile ("versions/Strings-3/violin.tone"), "Violin 3"));
    ASSERT_TRUE (store.getChildFile ("versions/Strings-2").deleteRecursively());
    ASSERT_TRUE (strings.deleteFile());
    ASSERT_EQ (symlink ("versions/Strings-3", strings.getFullPathName().toRawUTF8()), 0);
    ToneColorManager updated;
    const auto index = updated.findToneColorByExactId (storedId);
    ASSERT_NE (index, 0);
    EXPECT_EQ (updated.getToneColorName (index), "Violin 3");
}

TEST_F (FolderLimits, VeryDeepTreesAreCutOff)
{
    const auto pack = home.common().getChildFile ("Deep");
    auto folder = pack;
    // Makes a chain of 60 nested folders with files at depth 10 and 60. The test pins down only
    // that the limit lies between the two, not its value.
    for (int depth = 1; depth <= 60; ++depth)
    {
        folder = folder.getChildFile ("d");
        if (depth == 10)
        {
            ASSERT_TRUE (TestTones::write (folder.getChildFile ("shallow.tone"), "Shallow"));
        }
    }
    ASSERT_TRUE (TestTones::write (folder.getChildFile ("bottom.tone"), "Bottom"));
    listPack (pack);

    ToneColorManager catalogue;
    ASSERT_EQ (catalogue.getNumEntries(), 1);
    EXPECT_EQ (catalogue.getToneColorName (1), "Shallow");
}

TEST_F (FolderLimits, HostileListsAndDescriptionsAreSkipped)
{
    using namespace Morvellan::Testing;
    const auto good = home.common().getChildFile ("Good");
    const auto hostile = home.common().getChildFile ("Hostile");
    ASSERT_TRUE (TestTones::write (good.getChildFile ("good.tone"), "Good"));
    // The pack holds a valid tone file, so a count of 1 later shows that a rejected TonePack.xml
    // drops the whole pack rather than falling back to a folder scan.
    ASSERT_TRUE (TestTones::write (hostile.getChildFile ("hidden.tone"), "Hidden"));
    const auto bothPacks = "<TONEPACKS><TONEPACK location=\"" + good.getFullPathName() + "\"/>"
                           "<TONEPACK location=\"" + hostile.getFullPathName() + "\"/></TONEPACKS>";

    // Found by fuzzing: unterminated character references made JUCE read past the text; overlong
    // UTF-8 forms overflowed the heap when the text was copied, or made the parser hang. Kept as
    // bytes: a juce::String of them is the fault itself.
    std::vector<std::string> hostileTexts;
    for (const auto* name : { "catalogue-xml-overread.bin", "catalogue-xml-unterminated-reference.bin",
                              "catalogue-xml-overlong-characters.bin", "catalogue-xml-overlong-hang.bin" })
    {
        std::ifstream found (VANDRELL_SOURCE_DIR "/tests/catalogue/fixtures/" + std::string (name), std::ios::binary);
        ASSERT_TRUE (found.good()) << name;
        hostileTexts.emplace_back (std::istreambuf_iterator<char> (found), std::istreambuf_iterator<char>());
    }
    for (const auto& form : nestingForms)
        hostileTexts.push_back (nestedDocument ("TONEPACK", form, hostileNestingDepth).toStdString());

    // Writes through std::ofstream so that the bytes reach the disk unchanged, without passing
    // through a juce::String.
    auto writeBytes = [] (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << bytes;
    };
    for (const auto& text : hostileTexts)
    {
        const auto shown = text.substr (0, 80);
        writeBytes (hostile.getChildFile ("TonePack.xml"), text);
        // Rewritten in each round, because the second half of the round before replaced the list
        // with hostile text.
        listPacks (bothPacks);
        {
            ToneColorManager catalogue;
            ASSERT_EQ (catalogue.getNumEntries(), 1) << shown;
            EXPECT_EQ (catalogue.getToneColorName (1), "Good");
        }

        // Turns the same text into a pack list by renaming its tags. "TONEPACK>" has 9 characters
        // and its replacement 10, so the search resumes at + 10: after a match at 1 it continues
        // at 11, just past the new text.
        auto asList = text;
        for (auto at = asList.find ("TONEPACK>"); at != std::string::npos; at = asList.find ("TONEPACK>", at + 10))
            asList.replace (at, 9, "TONEPACKS>");
        writeBytes (home.common().getChildFile ("Morvellan/Tonepacks.xml"), asList);
        ToneColorManager catalogue;
        // A rejected list yields no packs at all, so not even Good is found.
        EXPECT_EQ (catalogue.getNumEntries(), 0) << shown;
    }
}

TEST_F (FolderLimits, EntriesWhoseNamesAreNotTextAreSkipped)
{
    const auto pack = home.common().getChildFile ("Pack");
    ASSERT_TRUE (TestTones::write (pack.getChildFile ("good.tone"), "Good"));
    ASSERT_TRUE (TestTones::write (pack.getChildFile ("file.tone"), "Misnamed file"));
    ASSERT_TRUE (TestTones::write (pack.getChildFile ("folder/inner.tone"), "In a misnamed folder"));
    ASSERT_TRUE (TestTones::write (pack.getChildFile ("target/linked.tone"), "Behind a link"));

    // Found by fuzzing: JUCE's folder listing overflowed the heap on overlong UTF-8 in a name.
    const std::string overlong = "\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc";
    const auto inPack = [&pack] (const std::string& name) { return pack.getFullPathName().toStdString() + "/" + name; };
    // The files are first written under plain names and then renamed at byte level, so the odd
    // names never have to go through juce::File here.
    ASSERT_EQ (std::rename (inPack ("file.tone").c_str(), inPack ("x" + overlong + ".tone").c_str()), 0);
    ASSERT_EQ (std::rename (inPack ("folder").c_str(), inPack ("f" + overlong).c_str()), 0);
    ASSERT_EQ (std::rename (inPack ("target").c_str(), inPack ("t" + overlong).c_str()), 0);
    // This link has a readable name but leads to a folder whose name is not text, so the tone file
    // behind it must stay out as well.
    ASSERT_EQ (symlink (("t" + overlong).c_str(), inPack ("link").c_str()), 0);
    listPack (pack);

    ToneColorManager catalogue;
    EXPECT_EQ (names (catalogue), (std::vector<juce::String> { "Good" }));
}
