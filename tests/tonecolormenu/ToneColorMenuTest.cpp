/*
 * Checks the structure of the catalogue's popup menu and how long the menu and its hover helper
 * live. Tests write a pack to disk, set favourites where needed, and compare the menu's text form
 * with the expected lines. Packs must be written before the first use of the catalogue, which
 * builds it.
 */
#include "engine/catalogue/ToneColorPopupItem.h"
#include "tests/catalogue/TestTones.h"
#include "tests/tonecolormenu/MenuFixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using Lines = std::vector<std::string>;

namespace
{
    // Piano appears in both groups, so the tests also cover one tone file listed twice. Soft is a
    // section, which becomes a header inside its parent and not a sub-menu.
    const char* const orchestra = R"(
        <TONEPACK>
          <TONEGROUP name="Keys">
            <TONECOLOR location="Piano.tone"/>
            <TONEGROUP name="Soft" IsSection="yes"><TONECOLOR location="Pad.tone"/></TONEGROUP>
          </TONEGROUP>
          <TONEGROUP name="Winds" icon="winds.png">
            <TONECOLOR location="Flute.tone"/>
            <TONECOLOR location="Piano.tone"/>
          </TONEGROUP>
        </TONEPACK>)";

    class ToneColorMenuTest : public MenuFixture
    {
    protected:
        void writeOrchestra()
        {
            writeDescribedPack ("Orchestra", orchestra, { "Piano.tone", "Pad.tone", "Flute.tone" });
            ASSERT_TRUE (TestTones::writeIcon (home.common().getChildFile ("packs/Orchestra/winds.png")));
        }

        juce::Component* firstItemComponent()
        {
            // The iterator starts before the first item, so next() must come first. The result is
            // null for an empty menu and also when the first item is a sub-menu, so callers set a
            // favourite beforehand.
            juce::PopupMenu::MenuItemIterator it (catalogue().getPopupMenu());
            return it.next() ? it.getItem().customComponent.get() : nullptr;
        }
    };
}

TEST_F (ToneColorMenuTest, GroupsBecomeSubMenusAndSectionsHeadersWithoutFavouritesAtTheTop)
{
    writeOrchestra();
    // Sub-groups come ahead of a group's own tones, with a separator between: Pad precedes Piano
    // although the XML names Piano first.
    EXPECT_EQ (describe (catalogue().getPopupMenu()),
               (Lines { "> Keys", "  # Soft", "  Pad", "  ---", "  Piano",
                        "> Winds [icon]", "  Flute", "  Piano",
                        "---" }));
    EXPECT_FALSE (catalogue().isMenuDirty());
}

TEST_F (ToneColorMenuTest, FavouritesComeFirstInTheCataloguesOrder)
{
    writeOrchestra();
    // Flute is marked before Piano, yet Piano is expected first, so the order does not depend on
    // when a favourite was set.
    catalogue().setFavorite (indexOf ("Flute"), true);
    catalogue().setFavorite (indexOf ("Piano"), true);

    auto lines = describe (catalogue().getPopupMenu());
    // Cuts the list down to its start. A shorter list would be padded with empty strings and fail
    // the comparison.
    lines.resize (4);
    EXPECT_EQ (lines, (Lines { "Piano", "Flute", "---", "> Keys" }));
}

TEST_F (ToneColorMenuTest, ASinglePackOfOnlyGroupsShowsItsGroupsAtTheTop)
{
    writeFolderPack ("Pack", { "One/a.tone", "Two/Deeper/b.tone", "Two/c.tone" });
    EXPECT_EQ (describe (catalogue().getPopupMenu()),
               (Lines { "> One", "  a",
                        "> Two", "  > Deeper", "    b", "  ---", "  c",
                        "---" }));
}

TEST_F (ToneColorMenuTest, NoTonePacksGiveAnEmptyMenuWithoutTheFallback)
{
    EXPECT_TRUE (describe (catalogue().getPopupMenu()).empty());
}

TEST_F (ToneColorMenuTest, TheMenuIsCachedUntilAFavouriteChanges)
{
    writeOrchestra();
    // A favourite puts a tone item at the top; otherwise the first entry would be a sub-menu
    // without a custom component.
    catalogue().setFavorite (indexOf ("Pad"), true);
    auto* first = firstItemComponent();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (firstItemComponent(), first);

    catalogue().setFavorite (indexOf ("Flute"), true);
    EXPECT_TRUE (catalogue().isMenuDirty());
    EXPECT_NE (firstItemComponent(), first);
    EXPECT_EQ (describe (catalogue().getPopupMenu()).at (1), "Flute");
}

TEST_F (ToneColorMenuTest, TheHoverHelperLivesExactlyAsLongAsSomeItem)
{
    using Helper = ToneColorManager::ToneColorPopupItem::FavoriteHoverHelper;
    writeOrchestra();
    // Writing the pack has not built any menu yet, so no item exists.
    EXPECT_EQ (Helper::getInstance(), nullptr);
    // The second round shows that the helper can be created again after it was destroyed.
    for (int round = 0; round < 2; ++round)
    {
        {
            // A separate manager owns its own menu, so leaving the scope destroys the last items
            // and with them the helper.
            ToneColorManager local;
            local.getPopupMenu();
            EXPECT_NE (Helper::getInstance(), nullptr);
        }
        EXPECT_EQ (Helper::getInstance(), nullptr);
    }
}
