/*
 * Exercises the list of favourites, whose entries stand beside the presets they refer to and share
 * one mark with them. Marks are set through the preset or through the entry, and the tests follow
 * what that does to the list, to the current preset and to the sound the client loads. The last
 * two tests pass the list through its XML document, which can also hold elements belonging to
 * others.
 */
#include "PresetFixture.h"

using FileItem = PresetManager::FileItem;

namespace
{
    // The text must be well-formed, since parseXML returns null otherwise and the callers
    // dereference the result at once.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        return juce::parseXML (juce::String (text));
    }
}

TEST_F (PresetFixture, FavouritesShareOneMarkWithTheirPresets)
{
    write (userFolder(), { "b.prs", "A/a.prs", "c.prs" });
    auto manager = makeManager();
    auto& b = itemAs<FileItem> (*manager, userRoot + "/b");
    auto& a = itemAs<FileItem> (*manager, userRoot + "/A/a");

    // b is marked first, yet the list shows a before b, so its order is not simply the order of
    // marking.
    b.setFavorite (true);
    a.setFavorite (true);
    b.setFavorite (true); // already set: no second entry
    EXPECT_EQ (describe (manager->getFavoriteList()), ids ({ "/Favorites/a", "/Favorites/b" }));
    EXPECT_TRUE ((bool) itemAs (*manager, "/Favorites/b").getFavoriteValue()->getValue());

    // The entry's value is the preset's: clearing it there removes the entry.
    auto* entryValue = itemAs (*manager, "/Favorites/a").getFavoriteValue();
    entryValue->setValue (false);
    // A juce::Value tells its listeners asynchronously. Sending the change synchronously lets the
    // entry disappear before the next expectation, without a running message loop.
    entryValue->getValueSource().sendChangeMessage (true);
    EXPECT_EQ (describe (manager->getFavoriteList()), ids ({ "/Favorites/b" }));
    EXPECT_FALSE ((bool) a.getFavoriteValue()->getValue());
}

TEST_F (PresetFixture, UnmarkingTheCurrentFavouriteMakesItsPresetCurrent)
{
    write (userFolder(), { "a.prs", "b.prs" });
    auto manager = makeManager();
    auto& a = itemAs<FileItem> (*manager, userRoot + "/a");
    a.setFavorite (true);
    itemAs (*manager, "/Favorites/a").activate();
    ASSERT_EQ (manager->getCurrentPresetId(), "/Favorites/a");
    // Activating the entry has already logged a load; clearing the log leaves only what unmarking
    // causes.
    client.loaded.clear();

    // Removing the entry that is current hands over to the preset behind it, which is loaded once
    // more.
    a.setFavorite (false);
    EXPECT_EQ (client.loaded, ids ({ "a.prs" }));
    EXPECT_EQ (manager->getCurrentPreset(), &a);

    // When the preset can no longer be read, no current preset is left on the removed entry.
    a.setFavorite (true);
    itemAs (*manager, "/Favorites/a").activate();
    // The file goes without the manager being told, so the handover after unmarking fails to load
    // it. The identifier then falls back to the bare name "a", without a path.
    userFolder().getChildFile ("a.prs").deleteFile();
    a.setFavorite (false);
    EXPECT_EQ (manager->getCurrentPreset(), nullptr);
    EXPECT_EQ (manager->getCurrentPresetId(), "a");
    EXPECT_EQ (manager->getFavoriteList().getNumSubItems(), 0);
}

TEST_F (PresetFixture, DeletingAPresetWhoseFavouriteIsCurrent)
{
    write (userFolder(), { "a.prs", "b.prs" });
    auto manager = makeManager();
    itemAs<FileItem> (*manager, userRoot + "/a").setFavorite (true);
    itemAs (*manager, "/Favorites/a").activate();

    // b.prs is still there but is not chosen as a successor. Deleting a preset that is itself
    // current does pass on to the next one; here the current item is the entry.
    ASSERT_TRUE (itemAs<FileItem> (*manager, userRoot + "/a").deleteItem());
    EXPECT_EQ (manager->getCurrentPreset(), nullptr);
    EXPECT_EQ (manager->getFavoriteList().getNumSubItems(), 0);
}

TEST_F (PresetFixture, FavouritesDocumentRoundTripKeepsForeignElements)
{
    write (userFolder(), { "Bass/Warm.prs", "Lead.prs" });
    write (factoryFolder(), { "f.prs" });
    auto manager = makeManager();

    // Two of the five children match a preset list named Default, the second and the fourth, as
    // the case of tags and attribute names does not matter. From the fourth, Warm and f are taken,
    // while Gone, the folder Bass and the element without an id drop out.
    auto document = parse (R"(<FAVORITES extra="1">
        <FAVLIST name="Default" type="ToneColors"><ToneColor id="x"/></FAVLIST>
        <favlist NAME="Default" Type="Presets"><Preset id="/PresetFiles/User Presets/Lead"/></favlist>
        <Other/>
        <FAVLIST name="Default" type="Presets">
          <preset ID="/PresetFiles/User Presets/Bass/Warm"/>
          <Preset id="/PresetFiles/Factory Presets/f"/>
          <Preset id="/PresetFiles/User Presets/Gone"/>
          <Preset id="/PresetFiles/User Presets/Bass"/>
          <Preset/>
        </FAVLIST>
        <FAVLIST name="Other" type="Presets"><Preset id="/PresetFiles/User Presets/Lead"/></FAVLIST>
      </FAVORITES>)");
    manager->getFavoriteList().loadFromXml (*document);
    // The last matching list decides; unknown ids and folders are skipped.
    EXPECT_EQ (describe (manager->getFavoriteList()), ids ({ "/Favorites/Warm", "/Favorites/f" }));

    manager->getFavoriteList().saveToXml (*document);
    // Five children before and after: saving refills an existing list and does not append another.
    EXPECT_EQ (document->getNumChildElements(), 5);
    EXPECT_EQ (document->getStringAttribute ("extra"), "1");
    EXPECT_EQ (document->getChildElement (0)->getChildElement (0)->getStringAttribute ("id"), "x");
    EXPECT_NE (document->getChildByName ("Other"), nullptr);
    const auto* written = document->getChildElement (1); // the first matching list is reused
    // The Lead entry this list held before is gone, replaced by the two current favourites.
    ASSERT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("id"), "/PresetFiles/User Presets/Bass/Warm");
    EXPECT_EQ (written->getChildElement (1)->getStringAttribute ("id"), "/PresetFiles/Factory Presets/f");
}

TEST_F (PresetFixture, FavouritesDocumentWithoutAPresetList)
{
    write (userFolder(), { "Lead.prs" });
    auto manager = makeManager();
    auto document = parse (R"(<FAVORITES><FAVLIST name="Mine" type="Presets"><Preset id="/PresetFiles/User Presets/Lead"/></FAVLIST></FAVORITES>)");

    // The type fits but the name is "Mine", so nothing is taken from this list.
    manager->getFavoriteList().loadFromXml (*document);
    EXPECT_EQ (manager->getFavoriteList().getNumSubItems(), 0);

    itemAs<FileItem> (*manager, userRoot + "/Lead").setFavorite (true);
    manager->getFavoriteList().saveToXml (*document);
    // With no matching list to reuse, saving leaves "Mine" in place and adds a second child after
    // it.
    ASSERT_EQ (document->getNumChildElements(), 2);
    const auto* appended = document->getChildElement (1);
    EXPECT_EQ (appended->getTagName(), "FAVLIST");
    // Attributes are read by index because their order is checked too, which a lookup by name
    // would not show.
    EXPECT_EQ (appended->getAttributeName (0), "name");
    EXPECT_EQ (appended->getAttributeValue (0), "Default");
    EXPECT_EQ (appended->getAttributeName (1), "type");
    EXPECT_EQ (appended->getAttributeValue (1), "Presets");
    EXPECT_EQ (appended->getChildElement (0)->getStringAttribute ("id"), userRoot + "/Lead");

    // Loading again replaces what was there.
    manager->getFavoriteList().loadFromXml (*parse ("<FAVORITES><FAVLIST name=\"Default\" type=\"Presets\"/></FAVORITES>"));
    EXPECT_EQ (manager->getFavoriteList().getNumSubItems(), 0);
    // Replacing the list also clears the mark on presets that dropped out of it.
    EXPECT_FALSE ((bool) itemAs<FileItem> (*manager, userRoot + "/Lead").getFavoriteValue()->getValue());
}
