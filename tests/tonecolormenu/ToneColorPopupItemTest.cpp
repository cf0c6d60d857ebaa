/*
 * Tests a single tone colour item outside any menu window: where a press toggles the favourite,
 * how large the item asks to be, and what it paints. The item is created by hand at 200 by 20
 * pixels, which makes its star square 20 by 20. Presses go straight to its mouse handler, and
 * painting is judged from the pixels of component snapshots, some of them with a substituted
 * look-and-feel.
 */
#include "engine/catalogue/ToneColorPopupItem.h"
#include "tests/tonecolormenu/MenuFixture.h"

#include "SyntheticMouse.h"

namespace
{
    // The popup-menu font and the ideal size of an ordinary item, as the default look-and-feel gives them.
    struct MeasuringLookAndFeel : juce::LookAndFeel_V4
    {
        juce::Font getPopupMenuFont() override { return juce::Font (15.7f); }
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& w, int& h) override
        {
            askedText = text;
            askedSeparator = isSeparator;
            askedHeight = standardHeight;
            w = 100;
            h = 23;
        }
        juce::String askedText;
        // Starts as true so that the later check for false also proves that the size was asked
        // for.
        bool askedSeparator = true;
        int askedHeight = 0;
    };

    class ToneColorPopupItemTest : public MenuFixture
    {
    protected:
        void SetUp() override
        {
            writeFolderPack ("Pack", { "Cello.tone" });
            cello = indexOf ("Cello");
            item = std::make_unique<ToneColorManager::ToneColorPopupItem> (cello, &catalogue());
            item->setSize (200, 20);
        }

        void pressAt (int x, int y) { item->mouseDown (SyntheticMouse::event (*item, { (float) x, (float) y })); }

        int cello = 0;
        // Destroyed before the base fixture releases the catalogue, whose address the item was
        // given.
        std::unique_ptr<ToneColorManager::ToneColorPopupItem> item;
    };
}

TEST_F (ToneColorPopupItemTest, OnlyAPressInsideTheStarSquareTogglesTheFavourite)
{
    struct Case { int x, y; bool toggles; };
    // With a height of 20 the pixels 1 to 18 count on both axes, while the border at 0 and 19 does
    // not.
    const Case cases[] = { { 1, 1, true }, { 18, 18, true }, { 10, 10, true },
                           { 0, 5, false }, { 19, 5, false }, { 5, 19, false }, { 5, 0, false }, { 60, 10, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
        // Presses toggle, so each case has to start from the same state.
        catalogue().setFavorite (cello, false);
        pressAt (c.x, c.y);
        EXPECT_EQ (catalogue().isFavorite (cello), c.toggles);
    }

    // Building the menu clears its dirty mark, so the mark checked below must come from the press.
    catalogue().getPopupMenu();
    pressAt (10, 10);
    EXPECT_TRUE (catalogue().isFavorite (cello));
    EXPECT_TRUE (catalogue().isMenuDirty());
}

// Presses and painting read nothing past the catalogue's entries (ASan build).
TEST_F (ToneColorPopupItemTest, AnItemOfTheFallbackOrAMissingToneColourIsHarmless)
{
    // Below, at and beyond the range of real entries, which start at 1; the pack holds a single
    // tone.
    for (int index : { 0, 99, -1 })
    {
        ToneColorManager::ToneColorPopupItem stray (index, &catalogue());
        stray.setSize (200, 20);
        stray.mouseDown (SyntheticMouse::event (stray, { 10.0f, 10.0f }));
        stray.mouseUp (SyntheticMouse::event (stray, { 100.0f, 10.0f }));
        stray.createComponentSnapshot (stray.getLocalBounds()); // paints without a tone colour
    }
}

TEST_F (ToneColorPopupItemTest, IdealSizeIsAnOrdinaryItemOfTheNamePlusTheStarSquare)
{
    MeasuringLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    int w = 0, h = 0;
    item->getIdealSize (w, h);
    // The default must be reset before the local look-and-feel goes out of scope, or JUCE would
    // keep a dangling pointer.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    EXPECT_EQ (lookAndFeel.askedHeight, 19); // 15.7 cut to 15, plus 4
    EXPECT_EQ (lookAndFeel.askedText, "Cello");
    EXPECT_FALSE (lookAndFeel.askedSeparator);
    // The star square takes the height handed back, not the one asked for: 100 + 23 = 123, where
    // 19 would give 119.
    EXPECT_EQ (w, 123);
    EXPECT_EQ (h, 23);
}

TEST_F (ToneColorPopupItemTest, NameStartsRightOfTheIconSquare)
{
    item->setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    auto snapshot = item->createComponentSnapshot (item->getLocalBounds());

    auto columnIsEmpty = [&] (int x)
    {
        for (int y = 0; y < snapshot.getHeight(); ++y)
            if (snapshot.getPixelAt (x, y).getAlpha() != 0)
                return false;
        return true;
    };
    int firstTextColumn = -1;
    // The star fills columns 0 to 19 and the icon square 20 to 39. Starting at 39 catches text
    // that begins too early, and finding none leaves -1, which fails the lower bound.
    for (int x = 2 * 20 - 1; x < snapshot.getWidth() && firstTextColumn < 0; ++x)
        if (! columnIsEmpty (x))
            firstTextColumn = x;
    EXPECT_GE (firstTextColumn, 41);
    EXPECT_LT (firstTextColumn, 50);
}

TEST_F (ToneColorPopupItemTest, ALargeMenuFontShrinksToFitTheItem)
{
    struct LargeFont : juce::LookAndFeel_V4
    {
        juce::Font getPopupMenuFont() override { return juce::Font (40.0f); }
    } lookAndFeel;
    item->setLookAndFeel (&lookAndFeel);
    item->setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    auto snapshot = item->createComponentSnapshot (item->getLocalBounds());
    // The item outlives this local look-and-feel, so it has to be detached here.
    item->setLookAndFeel (nullptr);

    // Text at most (20 - 2) / 1.3 high, centred: the top and bottom rows stay clear.
    auto rowHasText = [&] (int y)
    {
        // Starts right of the star and icon squares, so that their pixels are not taken for text.
        for (int x = 41; x < snapshot.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y).getAlpha() != 0)
                return true;
        return false;
    };
    // 18 / 1.3 is about 13.8, so centred text leaves roughly 3 pixels free above and below, while
    // a 40 pixel font would cover these rows.
    EXPECT_FALSE (rowHasText (0));
    EXPECT_FALSE (rowHasText (19));
    EXPECT_TRUE (rowHasText (10));
}

TEST_F (ToneColorPopupItemTest, StarShowsWhetherTheToneColourIsAFavourite)
{
    // Matched by the release at the end of the test. The checks in between are non-fatal, so a
    // failure does not skip that release.
    auto& resources = Morvellan::Resources::ResourceManager::acquireSharedInstance();
    auto starOf = [&] (const char* name)
    {
        juce::Image expected (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (expected);
        const auto& star = resources.getImage (name);
        // The integer division has to round as the item's own painting does: a star 13 wide would
        // start at (20 - 13) / 2 = 3.
        g.drawImageAt (star, (20 - star.getWidth()) / 2, (20 - star.getHeight()) / 2);
        return expected;
    };
    auto shownStar = [&]
    {
        return item->createComponentSnapshot ({ 0, 0, 20, 20 });
    };
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE (same (shownStar(), starOf ("FavButtonOff")));
    catalogue().setFavorite (cello, true);
    EXPECT_TRUE (same (shownStar(), starOf ("FavButtonOn")));
    // Guards the two comparisons above: if both images looked alike, they would pass without
    // showing anything.
    EXPECT_FALSE (same (starOf ("FavButtonOn"), starOf ("FavButtonOff")));
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}
