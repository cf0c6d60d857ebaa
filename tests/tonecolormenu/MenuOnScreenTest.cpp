/*
 * Runs the tone colour menu in real windows and checks what presses, releases, hovering and
 * dismissal do. The fixture writes a pack of two tones and waits until the process has the focus;
 * a test then opens the menu, waits for an item to appear and acts on it. Some tests call the
 * mouse handlers directly with synthetic events, others move and click the real pointer. Outcomes
 * arrive later through the message loop, so the tests pump messages before they check the result
 * or the listeners' logs.
 */
#include "engine/catalogue/ToneColorPopupItem.h"
#include "gui/tonecolormenu/SliderWithPopupMenu.h"
#include "tests/tonecolormenu/MenuFixture.h"

#include "SyntheticMouse.h"
#include "MessagePump.h"
#include "RealInput.h"

#include <gmock/gmock.h>

namespace
{
    using Item = ToneColorManager::ToneColorPopupItem;

    // Keeps the calls in order with their slider, so a test can spot a missing, doubled or wrongly
    // attributed choice.
    struct ChoiceLog : PopupListener
    {
        void popupMenuItemChosen (SliderWithPopupMenu& slider, int itemId) override { choices.emplace_back (&slider, itemId); }
        std::vector<std::pair<SliderWithPopupMenu*, int>> choices;
    };

    class MenuOnScreenTest : public MenuFixture
    {
    protected:
        void SetUp() override
        {
            writeFolderPack ("Pack", { "Cello.tone", "Viola.tone" });
            // Looking up the index also builds the catalogue, so the pack has to be on disk by
            // now.
            cello = indexOf ("Cello");

            // Menus close themselves while the process has no focused window, as when the user
            // switches to another program; the focused editor window stands in here.
            focusHolder.setWantsKeyboardFocus (true);
            focusHolder.setBounds (600, 600, 100, 100);
            // The order matters: a component can take the keyboard focus only once it is on
            // screen, which needs both the desktop window and visibility.
            focusHolder.addToDesktop (0);
            focusHolder.setVisible (true);
            focusHolder.grabKeyboardFocus();
            ASSERT_TRUE (MessagePump::until ([] { return juce::Process::isForegroundProcess(); }));
        }

        // The item of that tone colour in the cached menu, once its menu window shows it.
        Item* showingItem (int index)
        {
            // Stays null if the wait ends without a match, so callers assert on it before using
            // the item.
            Item* found = nullptr;
            MessagePump::until ([&]
            {
                // The menu window shows the same reference-counted component that the cached menu
                // holds, so a search of the cache finds the item on screen. The menu is fetched
                // again on each poll.
                for (juce::PopupMenu::MenuItemIterator it (catalogue().getPopupMenu()); it.next();)
                    if (auto* item = dynamic_cast<Item*> (it.getItem().customComponent.get()))
                        if (item->getToneColorIndex() == index && item->isShowing())
                            found = item;
                return found != nullptr;
            });
            return found;
        }

        void showMenu()
        {
            // Returns at once; the callback stores the chosen item's id later, from the message
            // loop, or 0 if the menu was dismissed.
            catalogue().getPopupMenu().showMenuAsync (juce::PopupMenu::Options(), [this] (int r) { result = r; });
        }

        juce::Component focusHolder;
        int cello = 0;
        // -1 means that the callback has not run yet. It differs from 0, which reports a
        // dismissal.
        int result = -1;
    };
}

TEST_F (MenuOnScreenTest, StarPressesKeepTheMenuOpenAndAReleaseRightOfTheStarChooses)
{
    showMenu();
    auto* item = showingItem (cello);
    ASSERT_NE (item, nullptr);
    // The star square is as wide as the item is high, so the height doubles as its right edge.
    auto h = item->getHeight();

    item->mouseDown (SyntheticMouse::event (*item, { 5.0f, 5.0f }));
    item->mouseUp (SyntheticMouse::event (*item, { 5.0f, 5.0f }));
    // Exactly at the edge, x = h, a release still chooses nothing; the release at h + 1 further
    // down does.
    item->mouseUp (SyntheticMouse::event (*item, { (float) h, 5.0f }));
    // Gives a wrongly triggered choice time to arrive, since checking the result straight away
    // would miss it.
    MessagePump::forMilliseconds (50);
    EXPECT_TRUE (catalogue().isFavorite (cello));
    EXPECT_EQ (result, -1);
    EXPECT_TRUE (item->isShowing());

    item->mouseUp (SyntheticMouse::event (*item, { (float) h + 1.0f, 5.0f }));
    EXPECT_TRUE (MessagePump::until ([&] { return result != -1; }));
    EXPECT_EQ (result, cello);
}

// Real clicks, through the menu window's own mouse handling: the star toggles the favourite and
// leaves the menu open with nothing chosen; a click right of the star chooses.
TEST_F (MenuOnScreenTest, RealClicksOnTheStarToggleTheFavouriteAndKeepTheMenuOpen)
{
    showMenu();
    auto* item = showingItem (cello); // kept alive by the menu window; the catalogue's menu goes stale
    ASSERT_NE (item, nullptr);
    const auto h = item->getHeight();

    RealInput::moveTo (item->localPointToGlobal (juce::Point<int> (h / 2, h / 2)));
    MessagePump::forMilliseconds (100);
    for (bool favourite : { true, false })
    {
        SCOPED_TRACE (favourite ? "first click" : "second click");
        RealInput::click();
        EXPECT_TRUE (MessagePump::until ([&] { return catalogue().isFavorite (cello) == favourite; }));
        // The favourite flips before a stray choice or a closing menu could show, so wait a little
        // longer before checking for either.
        MessagePump::forMilliseconds (100);
        EXPECT_EQ (result, -1);
        EXPECT_TRUE (item->isShowing());
    }

    RealInput::moveTo (item->localPointToGlobal (juce::Point<int> (h * 3, h / 2)));
    MessagePump::forMilliseconds (100);
    RealInput::click();
    EXPECT_TRUE (MessagePump::until ([&] { return result != -1; }));
    EXPECT_EQ (result, cello);
    // Two clicks on the star cancelled out, and the choosing click must not have toggled it a
    // third time.
    EXPECT_FALSE (catalogue().isFavorite (cello));
}

// The hover helper listens to mouse moves over any of the process's windows; once the catalogue
// and with it the last item are gone, a real move over one must reach nothing freed (ASan).
TEST_F (MenuOnScreenTest, TheHoverHelperGoesWithTheCatalogue)
{
    showMenu();
    ASSERT_NE (showingItem (cello), nullptr);
    ASSERT_NE (Item::FavoriteHoverHelper::getInstance(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (MessagePump::until ([&] { return result == 0; }));
    // Lets pending messages run after the dismissal, so that the closed menu window can let go of
    // its items before the catalogue is released.
    MessagePump::forMilliseconds (100);

    releaseCatalogue();
    EXPECT_EQ (Item::FavoriteHoverHelper::getInstance(), nullptr);
    // Both points lie inside the 100 by 100 focus window, and two different ones make sure that
    // the pointer really moves.
    for (auto at : { 20, 60 })
    {
        RealInput::moveTo (focusHolder.localPointToGlobal (juce::Point<int> (at, at)));
        MessagePump::forMilliseconds (150);
    }
}

TEST_F (MenuOnScreenTest, StarLightsUpWhileTheMouseIsOverIt)
{
    showMenu();
    auto* item = showingItem (cello);
    ASSERT_NE (item, nullptr);
    auto* helper = Item::FavoriteHoverHelper::getInstance();
    ASSERT_NE (helper, nullptr);
    auto h = (float) item->getHeight();

    struct Case { juce::Point<float> at; bool over; };
    // The square's border does not count: h - 2 is over the star, h - 1 is not. The list ends on a
    // hit, because the snapshot after the loop needs the hovered state.
    const Case cases[] = { { { h / 2, h / 2 }, true }, { { 1.0f, 1.0f }, true }, { { h * 3, h / 2 }, false },
                           { { h - 1.0f, h / 2 }, false }, { { h - 2.0f, h - 2.0f }, true }, { { h / 2, h / 2 }, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.at.x << ", " << c.at.y);
        helper->mouseMove (SyntheticMouse::event (*item, c.at, {}));
        EXPECT_EQ (item->isMouseOverStar(), c.over);
    }

    // The hover image differs from the plain one.
    auto hovered = item->createComponentSnapshot ({ 0, 0, item->getHeight(), item->getHeight() });
    helper->mouseMove (SyntheticMouse::event (*item, { h * 3, h / 2 }, {}));
    auto plain = item->createComponentSnapshot ({ 0, 0, item->getHeight(), item->getHeight() });
    auto differs = false;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            differs = differs || plain.getPixelAt (x, y) != hovered.getPixelAt (x, y);
    EXPECT_TRUE (differs);

    // The menu's callback writes to this fixture, so wait for it before the test ends.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (MessagePump::until ([&] { return result == 0; }));
}

TEST_F (MenuOnScreenTest, RightClickOnASliderShowsTheMenuAndReportsTheChoice)
{
    SliderWithPopupMenu slider ("MorphA");
    slider.setRange (0.0, 1.0);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setBounds (0, 0, 200, 20);
    slider.setValue (0.5, juce::dontSendNotification);
    ChoiceLog first, second;
    slider.addPopupListener (&first);
    slider.addPopupListener (&second);
    // The first listener is added twice on purpose; the checks below expect it to be called once
    // per choice.
    slider.addPopupListener (&first);

    slider.mouseDown (SyntheticMouse::event (slider, { 180.0f, 10.0f }, SyntheticMouse::right()));
    slider.mouseUp (SyntheticMouse::event (slider, { 180.0f, 10.0f }, SyntheticMouse::right()));
    auto* item = showingItem (cello);
    ASSERT_NE (item, nullptr);
    // A press at x = 180 of 200 would have dragged the value to about 0.9 if the slider had
    // handled it as its own.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);

    item->mouseUp (SyntheticMouse::event (*item, { (float) item->getHeight() + 5.0f, 5.0f }));
    ASSERT_TRUE (MessagePump::until ([&] { return ! second.choices.empty(); }));
    EXPECT_THAT (first.choices, testing::ElementsAre (std::make_pair (&slider, cello)));
    EXPECT_THAT (second.choices, testing::ElementsAre (std::make_pair (&slider, cello)));

    // Dismissed without a choice: 0.
    slider.mouseDown (SyntheticMouse::event (slider, { 180.0f, 10.0f }, SyntheticMouse::right()));
    ASSERT_NE (showingItem (cello), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (MessagePump::until ([&] { return first.choices.size() == 2; }));
    EXPECT_EQ (first.choices.back().second, 0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
}

TEST_F (MenuOnScreenTest, LeftButtonWorksAsOnAnySlider)
{
    SliderWithPopupMenu slider ("MorphB");
    slider.setRange (0.0, 1.0);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // Without a text box the track can use the full width, which the drag positions below rely on.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (0, 0, 200, 20);
    ChoiceLog log;
    slider.addPopupListener (&log);

    const juce::Point<float> down { 100.0f, 10.0f };
    slider.mouseDown (SyntheticMouse::event (slider, down, SyntheticMouse::left(), 1, down));
    slider.mouseDrag (SyntheticMouse::event (slider, { 150.0f, 10.0f }, SyntheticMouse::left(), 1, down));
    slider.mouseUp (SyntheticMouse::event (slider, { 150.0f, 10.0f }, SyntheticMouse::left(), 1, down));
    // A drag to x = 150 of 200 lands near 0.75. The bound is loose to allow for the thumb's
    // margins, yet stays above the 0.5 of the press.
    EXPECT_GT (slider.getValue(), 0.6);
    MessagePump::forMilliseconds (50);
    EXPECT_TRUE (log.choices.empty());
    // dismissAllActiveMenus returns whether a menu was open, so false shows that the left button
    // opened none.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (MenuOnScreenTest, ASliderDeletedWhileItsMenuIsOpenIsNotCalled)
{
    auto slider = std::make_unique<SliderWithPopupMenu> ("MorphC");
    slider->setBounds (0, 0, 200, 20);
    ChoiceLog log;
    slider->addPopupListener (&log);
    slider->mouseDown (SyntheticMouse::event (*slider, { 10.0f, 10.0f }, SyntheticMouse::right()));
    ASSERT_NE (showingItem (cello), nullptr);

    slider.reset();
    // True here means that the menu outlived its slider, so its callback still has to run with the
    // slider gone; the pumping below gives it the chance.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    MessagePump::forMilliseconds (100);
    EXPECT_TRUE (log.choices.empty());
}
