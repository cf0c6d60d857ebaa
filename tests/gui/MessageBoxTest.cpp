/*
 * Runs the message box and the about screen inside a plain parent component and checks their
 * layout, results and lifetime. Tests that show a box hold it through a SafePointer, because a
 * shown box deletes itself and the pointer then turns null. Control goes from showModal to a
 * synthetic press or a triggered button, then through pump(), which lets the modal manager deliver
 * the result and delete the box. Results collect in the fixture's vector, so a test that loops has
 * to empty it between rounds. Other tests build boxes on the stack or in a unique_ptr and never
 * show them, so those boxes stay owned by the test.
 */
#include "gui/about/AboutScreen.h"
#include "gui/lookandfeel/VandrellLookAndFeel.h"
#include "gui/messagebox/VandrellMessageBox.h"
#include "gui/widgets/FindChildButton.h"
#include "gui/widgets/ImageTextButton.h"
#include "tests/gui/RenderProbe.h"

#include <gtest/gtest.h>

// The framework's own dispatch step; the modal manager ends modal states from the message queue.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

using Morvellan::GUI::MessageBox;
using Morvellan::GUI::findChildButton;
using WidgetTesting::isNear;

namespace
{
struct BoxFixture : ::testing::Test
{
    // Declared first, so JUCE is running before the look-and-feel and the parent are built and is
    // shut down only after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    VandrellLookAndFeel::Ptr look = VandrellLookAndFeel::getSharedInstance();
    juce::Component parent;
    std::vector<int> results;

    BoxFixture()
    {
        // Installed before a test creates its components, so that lookups of the default
        // look-and-feel find this one. JUCE does not own it, which is why the destructor
        // uninstalls it before the reference in look is released.
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        parent.setSize (800, 500);
    }

    ~BoxFixture() override
    {
        // Callbacks still waiting in the queue hold a pointer to this fixture, so they have to run
        // while results and parent exist.
        pump();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    static void pump()
    {
        // With true the call does not wait for new messages: it returns false once the queue is
        // empty, which ends the loop. Messages posted by a handler during the loop are dispatched
        // too.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    juce::ModalComponentManager::Callback* recorder()
    {
        // Creates a new callback object for each box. It captures this, so it must have run or
        // been deleted before the fixture goes away.
        return juce::ModalCallbackFunction::create ([this] (int result) { results.push_back (result); });
    }

    static void click (juce::Component& c)
    {
        // Calls mouseDown directly, past the desktop's mouse routing and its modal checks. No
        // mouseUp follows, so whatever reacts to this helper reacts to the press alone. The point
        // (10, 10) lies near the top left corner, clear of the places for buttons 1 to 3.
        const juce::Point<float> at (10.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        c.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                       juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                       now, at, now, 1, false));
    }

    int countChildren (const std::function<bool (juce::Component*)>& match) const
    {
        int n = 0;
        for (auto* c : parent.getChildren())
            n += match (c) ? 1 : 0;
        return n;
    }
};
}

TEST_F (BoxFixture, BoxWithoutVisibleButtonsClosesOnAClickWithZeroAndTakesItsShadowWithIt)
{
    // A button set with an empty text exists but is hidden. The second round shows that such a
    // button does not count: the box still closes on a click, as it does with no button at all.
    for (bool hiddenButton : { false, true })
    {
        juce::Component::SafePointer<VandrellMessageBox> box (new VandrellMessageBox());
        if (hiddenButton)
            box->setButton (2, "");
        box->showModal (&parent, recorder());

        // Shadow and box are separate children of the parent, in z-order from the back: index 0 is
        // the shadow, index 1 the box.
        ASSERT_EQ (parent.getNumChildComponents(), 2);
        auto* shadow = dynamic_cast<MessageBox::Shadower*> (parent.getChildComponent (0));
        ASSERT_NE (shadow, nullptr) << "the shadow lies under the box";
        EXPECT_EQ (shadow->getBounds(), parent.getLocalBounds());
        EXPECT_EQ (parent.getChildComponent (1), box.getComponent());
        // Centred in the 800 by 500 parent: (800 - 606) / 2 = 97 and (500 - 330) / 2 = 85.
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (97, 85, 606, 330));
        EXPECT_TRUE (box->isCurrentlyModal());

        if (hiddenButton)
        {
            auto* button = findChildButton (box.getComponent(), "Button 2");
            ASSERT_NE (button, nullptr);
            EXPECT_FALSE (button->isVisible());
        }

        // The click only asks the modal state to end; the callback and the deletion come from the
        // message queue. Without pump() the checks below would still see the box.
        click (*box);
        pump();
        EXPECT_EQ (box.getComponent(), nullptr) << "deleted when dismissed";
        EXPECT_EQ (parent.getNumChildComponents(), 0);
        EXPECT_EQ (results, std::vector<int> { 0 });
        results.clear();
    }
}

TEST_F (BoxFixture, ButtonClickEndsWithItsNumberWhileClicksElsewhereDoNothing)
{
    for (int index : { 1, 2, 3 })
    {
        juce::Component::SafePointer<VandrellMessageBox> box (new VandrellMessageBox());
        box->setTitle ("Write Error");
        box->setButton (index, "OK");
        box->showModal (&parent, recorder());

        // While a button is visible, a click on the box itself must neither close it nor report a
        // result. The assertion after it also protects the later use of box.
        click (*box);
        pump();
        ASSERT_NE (box.getComponent(), nullptr) << "a visible button must be used";
        EXPECT_TRUE (results.empty());

        auto* button = findChildButton (box.getComponent(), "Button " + juce::String (index));
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getButtonText(), "OK");
        // triggerClick posts a message instead of clicking at once, and ending the modal state is
        // queued in turn, so the result is there only after pumping.
        button->triggerClick();
        pump();
        pump();
        EXPECT_EQ (box.getComponent(), nullptr);
        EXPECT_EQ (results, std::vector<int> { index });
        results.clear();
    }
}

TEST_F (BoxFixture, SettingAButtonAgainReusesIt)
{
    // This box is never shown, so nothing else deletes it and the test keeps ownership.
    auto box = std::make_unique<VandrellMessageBox>();
    box->setButton (3, "Save");
    auto* first = findChildButton (box.get(), "Button 3");
    // Emptying the text hides the button without removing it. The same pointer and a child count
    // of 1 after the next call show that it was reused, and its new text makes it visible again.
    box->setButton (3, "");
    box->setButton (3, "Discard");
    EXPECT_EQ (findChildButton (box.get(), "Button 3"), first);
    EXPECT_EQ (box->getNumChildComponents(), 1);
    EXPECT_EQ (first->getButtonText(), "Discard");
    EXPECT_TRUE (first->isVisible());
    box->setButton (3, "");
    EXPECT_FALSE (first->isVisible());
}

TEST_F (BoxFixture, ButtonsOfBothBoxesSitAtTheirPlaces)
{
    // Both box classes share these positions and differ in button size: 75 by 25 for the plain
    // one, 125 by 41 for the other. Numbers 1 to 3 have places of their own, while 7 stands for a
    // number without one and ends up at (0, 0).
    const struct { int index; juce::Point<int> at; } places[] = {
        { 1, { 225, 272 } }, { 2, { 346, 272 } }, { 3, { 469, 272 } }, { 7, { 0, 0 } },
    };
    MessageBox plain;
    VandrellMessageBox product;
    for (const auto& p : places)
    {
        plain.setButton (p.index, "x");
        product.setButton (p.index, "x");
        const auto name = "Button " + juce::String (p.index);
        auto* plainButton = findChildButton (&plain, name);
        // The cast is part of the check: this box must create ImageTextButton objects, whereas the
        // plain box needs no more than a TextButton.
        auto* productButton = dynamic_cast<Morvellan::GUI::ImageTextButton*> (findChildButton (&product, name));
        ASSERT_NE (dynamic_cast<juce::TextButton*> (plainButton), nullptr);
        ASSERT_NE (productButton, nullptr);
        EXPECT_EQ (plainButton->getBounds(), juce::Rectangle<int> (p.at.x, p.at.y, 75, 25));
        EXPECT_EQ (productButton->getBounds(), juce::Rectangle<int> (p.at.x, p.at.y, 125, 41));
        EXPECT_EQ (productButton->getNormalTextArea(), juce::Rectangle<int> (6, 3, 118, 28));
        EXPECT_EQ (productButton->getOverTextArea(), juce::Rectangle<int> (6, 3, 118, 28));
        EXPECT_EQ (productButton->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    }
    EXPECT_EQ (plain.getBounds().getWidth(), 606);
    EXPECT_EQ (product.getBounds(), juce::Rectangle<int> (0, 0, 606, 330)) << "the background's size";
}

TEST_F (BoxFixture, WindowParentShowsTheBoxInItsContent)
{
    // The false keeps the window off the desktop, so no native window is opened.
    juce::ResizableWindow window ("Main", false);
    juce::Component content;
    content.setSize (700, 400);
    // The window does not own content, which lives on this stack frame. With true the window takes
    // its size from the content, which therefore stays 700 by 400.
    window.setContentNonOwned (&content, true);

    juce::Component::SafePointer<VandrellMessageBox> box (new VandrellMessageBox());
    box->showModal (&window, nullptr);
    EXPECT_EQ (box->getParentComponent(), &content);
    EXPECT_EQ (content.getNumChildComponents(), 2);
    // Centred in the content and not in the window: (700 - 606) / 2 = 47 and (400 - 330) / 2 = 35.
    EXPECT_EQ (box->getPosition(), juce::Point<int> (47, 35));
    click (*box);
    pump();
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (content.getNumChildComponents(), 0);
}

TEST_F (BoxFixture, NoParentEndsAtOnceWithMinusOne)
{
    juce::Component::SafePointer<VandrellMessageBox> box (new VandrellMessageBox());
    // There is no pump() here: with a null parent the callback has run with -1 and the box is
    // deleted by the time showModal returns. The caller must not touch the box after such a call.
    box->showModal (nullptr, recorder());
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (results, std::vector<int> { -1 });

    (new VandrellMessageBox())->showModal (nullptr, nullptr);   // no callback: nothing to tell, nothing left
}

TEST_F (BoxFixture, ParentGoneWhileTheBoxIsUpEndsIt)
{
    auto owner = std::make_unique<juce::Component>();
    owner->setSize (700, 400);
    juce::Component::SafePointer<VandrellMessageBox> box (new VandrellMessageBox());
    box->showModal (owner.get(), recorder());
    // A JUCE component does not delete its children, so destroying the parent only detaches the
    // box. The box has to notice this and end itself, and the callback must run exactly once; its
    // value is left open here.
    owner.reset();
    pump();
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (results.size(), 1u);
}

TEST_F (BoxFixture, FindChildButtonReturnsOnlyButtons)
{
    // The label bears a name that is searched for below but is not a button, so the lookup must
    // test the type as well as the name. Both children are added without being made visible, so
    // hidden buttons have to be found too.
    juce::Label label ("Button 1");
    juce::TextButton button ("Button 2");
    parent.addChildComponent (label);
    parent.addChildComponent (button);
    EXPECT_EQ (findChildButton (&parent, "Button 1"), nullptr);
    EXPECT_EQ (findChildButton (&parent, "Button 2"), &button);
    EXPECT_EQ (findChildButton (&parent, "Button 3"), nullptr);
    EXPECT_EQ (findChildButton (nullptr, "Button 2"), nullptr);
    // The parent outlives these two locals, so they are detached before they are destroyed; the
    // call does not delete them.
    parent.removeAllChildren();
}

TEST_F (BoxFixture, TitleAndMessageAreDrawnInTheirPlaces)
{
    VandrellMessageBox box;
    box.setTitle ("Write Error");
    box.setMessage ("File could not be written!");
    const auto drawn = box.createComponentSnapshot (box.getLocalBounds(), false);
    // A box without texts serves as the background. Pixels that differ between the two snapshots
    // are therefore those the title and the message drew.
    const auto plain = VandrellMessageBox().createComponentSnapshot (box.getLocalBounds(), false);

    // Grows to the bounds of the differing pixels. The first one replaces the empty rectangle,
    // because a union with it would pull the bounds to (0, 0). If nothing was drawn, x stays 0 and
    // the check against 231 fails, so missing text is caught as well.
    juce::Rectangle<int> changed;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            if (drawn.getPixelAt (x, y) != plain.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
    EXPECT_GE (changed.getX(), 231);
    EXPECT_GE (changed.getY(), 63);
    EXPECT_LE (changed.getRight(), 231 + 280);
    EXPECT_LE (changed.getBottom(), 116) << "one line of message, baseline 110";
}

TEST_F (BoxFixture, AboutScreenNamesVersionAndBuildAndClosesOnAClick)
{
    EXPECT_EQ (AboutScreen::getVersionLine(), "VERSION 1.2.4");
    using Morvellan::PluginForm;
    // The undefined and standalone forms name no plugin format and share one line; the other three
    // put their format in front of the word length.
    const std::pair<PluginForm, const char*> builds[] = {
        { PluginForm::undefined, "(64 Bit)" },
        { PluginForm::standalone, "(64 Bit)" },
        { PluginForm::vst3, "(VST3 Plugin, 64 Bit)" },
        { PluginForm::lv2, "(LV2 Plugin, 64 Bit)" },
        { PluginForm::rtas, "(RTAS Plugin, 64 Bit)" },
    };
    for (auto [form, line] : builds)
        EXPECT_EQ (AboutScreen::getBuildLine (form), line);

    const auto picture = AboutScreen::createImage (PluginForm::standalone);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 606, 330));

    AboutScreen::show (&parent, PluginForm::rtas);
    ASSERT_EQ (parent.getNumChildComponents(), 2);
    // Only the box at index 1 is followed. Since it has no buttons, one click closes it, and the
    // shadow must go with it.
    juce::Component::SafePointer<juce::Component> box (parent.getChildComponent (1));
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (97, 85, 606, 330));
    EXPECT_EQ (box->getNumChildComponents(), 0) << "no buttons";
    click (*box);
    pump();
    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    // Without a parent there is nowhere to show the screen; the call just has to return.
    AboutScreen::show (nullptr, PluginForm::rtas);
}

// Writes what a user sees to VANDRELL_REVIEW_DIR when it is set.
TEST_F (BoxFixture, ReviewPictures)
{
    // An unset or empty variable skips the test, so ordinary runs write no files. When it does
    // run, it checks nothing.
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VANDRELL_REVIEW_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP();
    VandrellMessageBox box;
    box.setTitle ("Write Error");
    box.setMessage ("File could not be written!");
    box.setButton (1, "OK");
    box.setButton (3, "Cancel");
    auto write = [&] (const juce::Image& image, const char* name) {
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream (image, bytes);
        // The PNG is encoded in memory first and then replaces a file of the same name, so
        // repeated runs do not append to old pictures.
        juce::File (dir).getChildFile (name).replaceWithData (bytes.getData(), bytes.getDataSize());
    };
    write (box.createComponentSnapshot (box.getLocalBounds(), true), "box.png");
    write (AboutScreen::createImage (Morvellan::PluginForm::vst3), "about.png");
}
