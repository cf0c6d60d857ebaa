/*
 * Checks the look that gives widgets their colours, fonts and shapes. Most tests call one of its
 * drawing methods on an image and probe pixels, or measure the rectangle that holds a given
 * colour; others ask for colours, fonts and sizes directly. The look is a shared,
 * reference-counted object, so its lifetime is tested as well. Text is measured against text drawn
 * or laid out in the product typeface instead of against fixed pixel heights.
 */
#include "gui/lookandfeel/VandrellLookAndFeel.h"
#include "tests/gui/RenderProbe.h"

#include <gtest/gtest.h>

using namespace WidgetTesting;

namespace
{
struct LookFixture : ::testing::Test
{
    // Declared before the look, so the look is released while JUCE is still running.
    juce::ScopedJuceInitialiser_GUI gui;
    VandrellLookAndFeel::Ptr look = VandrellLookAndFeel::getSharedInstance();
};

// Rows and columns that hold pixels of the given colour.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour colour)
{
    // Starts with an inverted range that the first matching pixel closes. Softened edge pixels too
    // far from the colour do not count, so the result can be slightly smaller than the drawn
    // shape.
    int minX = image.getWidth(), minY = image.getHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isNear (image, x, y, colour))
            {
                minX = std::min (minX, x); maxX = std::max (maxX, x);
                minY = std::min (minY, y); maxY = std::max (maxY, y);
            }
    // maxX is still -1 if nothing matched, which gives an empty rectangle. The limits are
    // inclusive, hence the + 1.
    return maxX < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (minX, minY, maxX - minX + 1, maxY - minY + 1);
}
}

TEST (SharedLookAndFeel, OneInstanceWhileHeldAndAFreshOneAfterTheLastRelease)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Outlives the inner scope on purpose: while the old typeface is held, a new one cannot get
    // the same address, so the comparison at the end means something.
    juce::Typeface::Ptr firstFace;
    {
        auto first = VandrellLookAndFeel::getSharedInstance();
        auto second = VandrellLookAndFeel::getSharedInstance();
        EXPECT_EQ (first.get(), second.get());
        // Two callers, two references: the sharing mechanism itself does not add one.
        EXPECT_EQ (first->getReferenceCount(), 2);
        firstFace = first->getTypefaceForFont (juce::Font());
        juce::LookAndFeel::setDefaultLookAndFeel (first.get());
        // Making the look the default does not keep it alive, so from here on the second pointer
        // is its only holder.
        first = nullptr;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get()) << "still held by the second pointer";
    }
    // Tested by type, because the object that had been the default no longer exists to compare
    // addresses with.
    EXPECT_EQ (dynamic_cast<VandrellLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "gone with its last holder; the Desktop falls back to the framework's look";

    auto third = VandrellLookAndFeel::getSharedInstance();
    ASSERT_NE (third.get(), nullptr);
    EXPECT_EQ (third->getReferenceCount(), 1);
    EXPECT_EQ (third->findColour (juce::PopupMenu::headerTextColourId), juce::Colour (0xffdeaf40));
    auto face = third->getTypefaceForFont (juce::Font());
    ASSERT_NE (dynamic_cast<juce::CustomTypeface*> (face.get()), nullptr);
    EXPECT_NE (face, firstFace) << "typeface read again";
}

TEST_F (LookFixture, ColourTableOverridesTheFrameworkValues)
{
    // Derived with the same JUCE call as a darker shade of a base grey, so the expected value
    // follows JUCE's own rounding.
    const auto grey = juce::Colour (0xff5f6062).darker (0.4f);
    // Values are ARGB. The focus outline of a text editor has alpha 00 and is therefore invisible.
    // Popup text and popup background are both white here; menus remain readable because
    // drawPopupMenuBackground paints a dark gradient, as a later test checks.
    const std::pair<int, juce::uint32> table[] = {
        { juce::TextButton::buttonColourId, 0xff00afdb },
        { juce::ComboBox::buttonColourId, 0xff00afdb },
        { juce::TextEditor::focusedOutlineColourId, 0x0000afdb },
        { juce::TooltipWindow::backgroundColourId, 0xff3a3a3a },
        { juce::TooltipWindow::outlineColourId, 0xff2b2b2b },
        { juce::TooltipWindow::textColourId, 0xffffffff },
        { juce::PopupMenu::backgroundColourId, 0xffffffff },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
        { juce::PopupMenu::headerTextColourId, 0xffdeaf40 },
        { juce::Label::textColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, grey.getARGB() },
        { juce::ComboBox::textColourId, 0xffffffff },
        { juce::ListBox::backgroundColourId, grey.getARGB() },
        { juce::TextEditor::highlightColourId, 0xff00afdb },
    };
    for (auto [id, argb] : table)
        EXPECT_EQ (look->findColour (id).getARGB(), argb) << std::hex << id;

    // A colour that the table leaves alone has to keep the value of LookAndFeel_V2.
    juce::LookAndFeel_V2 framework;
    EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedBackgroundColourId),
               framework.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    // Asked for; the framework has no native alert windows on Linux and answers false there.
}

TEST_F (LookFixture, EveryFontComesOutInTheProductTypefaceAtItsOwnSizes)
{
    const auto product = look->getTypefaceForFont (juce::Font());
    // Rules out a system typeface, which would not be a CustomTypeface. The tests below compare
    // with this pointer.
    ASSERT_NE (dynamic_cast<juce::CustomTypeface*> (product.get()), nullptr);
    // Neither the name nor the style of the requested font may lead to another typeface.
    for (const auto& font : { juce::Font ("Serif", 30.0f, juce::Font::bold), juce::Font ("__", 12.0f, juce::Font::italic) })
        EXPECT_EQ (look->getTypefaceForFont (font), product);

    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    // Without this, a typeface cached earlier under the same name could answer and the default
    // look would not be asked.
    juce::Typeface::clearTypefaceCache();
    EXPECT_EQ (juce::Font ("Sans", 14.0f, juce::Font::plain).getTypefacePtr(), product)
        << "fonts made by any component while this is the default";
    // Puts the framework's look back, so that later tests do not start with this one as the
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    juce::TextButton button;
    // Heights of 60 and 10 show that the menu bar font does not depend on the bar.
    juce::MenuBarComponent tallBar, shortBar;
    tallBar.setSize (100, 60);
    shortBar.setSize (100, 10);
    // Button text fits 0.6 of the button's height, capped at 15: a height of 40 would give 24 and
    // gets 15, a height of 20 gives 12.
    const std::pair<juce::Font, float> heights[] = {
        { look->getPopupMenuFont(), 18.0f },
        { look->getMenuBarFont (tallBar, 0, "File"), 18.0f },
        { look->getMenuBarFont (shortBar, 3, ""), 18.0f },
        { look->getTextButtonFont (button, 40), 15.0f },
        { look->getTextButtonFont (button, 20), 12.0f },
    };
    for (const auto& [font, height] : heights)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefacePtr(), product);
    }
}

TEST_F (LookFixture, LabelTextIsEighteenPixelsHighOnAsManyLinesAsItsOwnFontAllows)
{
    // Draws a label through the look and returns the extent of its white text. The label's own
    // font height affects how many lines are allowed, not how large the text is drawn.
    auto drawLabel = [this] (int width, int height, float ownFontHeight, const juce::String& text) {
        juce::Label label ("l", text);
        label.setFont (juce::Font (ownFontHeight));
        // No border and no horizontal squeezing, so the whole label is text area and a text too
        // wide for it cannot be narrowed to fit.
        label.setBorderSize ({});
        label.setMinimumHorizontalScale (1.0f);
        label.setSize (width, height);
        return inkBounds (render (width, height, [&] (juce::Graphics& g) { look->drawLabel (g, label); }),
                          juce::Colours::white);
    };

    juce::GlyphArrangement reference;
    reference.addLineOfText (look->getProductFont (18.0f), "HHH", 0.0f, 0.0f);
    const auto capHeight = reference.getBoundingBox (0, -1, false).getHeight();   // ink of "H" ~ cap height
    const auto oneLine = drawLabel (200, 40, 30.0f, "HHH");
    // In JUCE the box of a glyph is as high as its font, here 18, and capitals fill roughly 0.7 of
    // that. The accepted range is about 9 to 16 pixels; capitals at the label's own 30 would be
    // about 21 high and fall outside.
    EXPECT_NEAR ((float) oneLine.getHeight(), capHeight * 0.7f, capHeight * 0.2f) << "not the label's own 30";

    // "HHH HHH" needs two lines in 40 pixels: 60 / 30 allows them, 59 / 30 does not.
    const auto twoLines = drawLabel (40, 60, 30.0f, "HHH HHH");
    const auto squeezed = drawLabel (40, 59, 30.0f, "HHH HHH");
    // Two rows of capitals plus the space between the lines are more than twice as high as one
    // row.
    EXPECT_GT (twoLines.getHeight(), 2 * oneLine.getHeight());
    // One pixel less in height leaves a single line, which must be no more than about half as high
    // as the two.
    EXPECT_LT (squeezed.getHeight(), twoLines.getHeight() / 2 + 2);
}

TEST_F (LookFixture, DisabledLabelBeingEditedShowsOnlyItsBackground)
{
    juce::Component parent;
    juce::Label label ("l", "Text");
    parent.addAndMakeVisible (label);
    label.setSize (100, 30);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    label.setEditable (true);
    label.showEditor();
    // Without an open editor the pictures below would be those of a label at rest.
    ASSERT_TRUE (label.isBeingEdited());

    const auto enabled = render (100, 30, [&] (juce::Graphics& g) { look->drawLabel (g, label); });
    EXPECT_TRUE (isNear (enabled, 0, 15, juce::Colours::red)) << "outline while editing";

    // JUCE regards a component as disabled when its parent is, so this disables the label without
    // touching it directly.
    parent.setEnabled (false);
    const auto disabled = render (100, 30, [&] (juce::Graphics& g) { look->drawLabel (g, label); });
    // Two points on the edge where the outline was, the middle where text would be, and the
    // opposite corner: no outline and no text may remain.
    for (auto [x, y] : { std::pair { 0, 15 }, { 50, 0 }, { 50, 15 }, { 99, 29 } })
        EXPECT_TRUE (isNear (disabled, x, y, juce::Colours::blue)) << x << "," << y;
}

TEST_F (LookFixture, TooltipIsItsTextWidthPlusEightByTwentyTwo)
{
    const auto font = look->getProductFont (18.0f);
    EXPECT_EQ (look->getTooltipSize ("Abc"), juce::Rectangle<int> (juce::roundToInt (font.getStringWidthFloat ("Abc")) + 8, 22));
    // An empty text still gets the padding of 8 and the full height.
    EXPECT_EQ (look->getTooltipSize (""), juce::Rectangle<int> (8, 22));

    // The area is far larger than the tip, so there is no need to shrink it to fit; the test looks
    // at the size and leaves the position open.
    const auto placed = look->getTooltipBounds ("Abc", { 100, 100 }, { 0, 0, 1000, 1000 });
    EXPECT_EQ (placed.getWidth(), look->getTooltipSize ("Abc").getWidth());
    EXPECT_EQ (placed.getHeight(), 22);
}

TEST_F (LookFixture, ScrollBarHasRoundEndsAndAWhiteThumbWhateverTheMouse)
{
    juce::ScrollBar bar (true);
    EXPECT_FALSE (look->areScrollbarButtonsVisible());
    for (bool mouse : { false, true })
    {
        const auto drawn = render (10, 100, [&] (juce::Graphics& g) {
            // A vertical bar of 10 by 100 whose thumb starts at 40 and is 30 long. The mouse flag
            // is passed for both hovering and pressing, and the same pixels are expected either
            // way.
            look->drawScrollbar (g, bar, 0, 0, 10, 100, true, 40, 30, mouse, mouse);
        });
        // Row 55 is the middle of the thumb; row 10 in the next check lies on the bare track.
        EXPECT_TRUE (isNear (drawn, 5, 55, juce::Colours::white));
        EXPECT_TRUE (isNear (drawn, 5, 10, juce::Colour (0xff575656)));
        // The corner pixel lies mostly outside a rounding of radius 5, so little of the track's
        // colour may reach it.
        EXPECT_LT (drawn.getPixelAt (0, 0).getAlpha(), 128) << "radius 5 at the ends";
        EXPECT_FALSE (isNear (drawn, 0, 41, juce::Colours::white)) << "the thumb is rounded too";
    }
}

TEST_F (LookFixture, PopupItemTickFillsTheIconAreaLessOnePixel)
{
    // A 20-pixel item works in 18 rows; its icon strip is 22 wide, its icon area (2, 2, 20, 16).
    const auto drawn = render (200, 20, [&] (juce::Graphics& g) {
        // Active and ticked, with no text, shortcut or icon, so the tick is the only white ink in
        // the picture.
        look->drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, false, true, false, "", "", nullptr, nullptr);
    });
    const auto tick = inkBounds (drawn, juce::Colours::white);
    ASSERT_FALSE (tick.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (2, 2, 20, 16).contains (tick)) << tick.toString();
    // Reduced by 1, the area starts at 3 in both directions; reduced by 3 it would start at 5. One
    // direction is enough, since a tick that keeps its proportions need not fill both.
    EXPECT_TRUE (tick.getY() <= 3 || tick.getX() <= 3) << "the area is reduced by 1, not 3: " << tick.toString();
}

TEST_F (LookFixture, PopupItemStatesAndSeparator)
{
    const auto highlight = look->findColour (juce::PopupMenu::highlightedBackgroundColourId);
    const auto highlighted = render (200, 20, [&] (juce::Graphics& g) {
        look->drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, true, false, false, "HHHH", "", nullptr, nullptr);
    });
    // Far to the right of the short text, so the pixel shows the highlight alone.
    const auto shown = highlighted.getPixelAt (100, 10);
    // Comparing alpha as well requires the highlight to be laid down with its own opacity. The
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR (shown.getAlpha(), highlight.getAlpha(), 2);
    EXPECT_NEAR (shown.getRed(), highlight.getRed(), 2);
    EXPECT_NEAR (shown.getBlue(), highlight.getBlue(), 2);
    EXPECT_TRUE (isBlank (highlighted, 0, 0)) << "the highlight leaves a one-pixel margin";
    EXPECT_FALSE (inkBounds (highlighted, juce::Colours::black).isEmpty()) << "black text on the highlight";

    // Passed by pointer as the text colour of this one item, in place of the colour from the
    // table.
    const auto given = juce::Colour (0xffdeaf40);
    const auto coloured = render (200, 20, [&] (juce::Graphics& g) {
        look->drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, false, false, false, "HHHH", "", nullptr, &given);
    });
    EXPECT_FALSE (inkBounds (coloured, given).isEmpty());

    const auto inactive = render (200, 20, [&] (juce::Graphics& g) {
        look->drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, false, false, false, false, "HHHH", "", nullptr, nullptr);
    });
    // White at reduced opacity is no longer near full white, so inkBounds finds nothing.
    EXPECT_TRUE (inkBounds (inactive, juce::Colours::white).isEmpty()) << "drawn at 0.3 opacity";

    const auto separator = render (200, 20, [&] (juce::Graphics& g) {
        look->drawPopupMenuItem (g, { 0, 0, 200, 20 }, true, true, false, false, false, "", "", nullptr, nullptr);
    });
    // The separator is two one-pixel rows around the middle of the 20-pixel item: black at 20
    // percent opacity (0x33 of 0xff) in row 9, then white at 40 percent (0x66) in row 10.
    EXPECT_EQ (separator.getPixelAt (100, 9).getARGB(), 0x33000000u);
    EXPECT_EQ (separator.getPixelAt (100, 10).getARGB(), juce::Colour (0x66ffffff).getARGB());
    EXPECT_TRUE (isBlank (separator, 4, 9)) << "inset by 5";
}

TEST_F (LookFixture, MenuBackgroundsAreTheSameDarkGradient)
{
    juce::MenuBarComponent bar;
    const auto popup = render (50, 100, [&] (juce::Graphics& g) { look->drawPopupMenuBackground (g, 50, 100); });
    const auto menuBar = render (50, 100, [&] (juce::Graphics& g) { look->drawMenuBarBackground (g, 50, 100, true, bar); });
    // Top, middle and bottom of the gradient have to agree between the popup and the menu bar.
    for (int y : { 0, 50, 99 })
        EXPECT_EQ (popup.getPixelAt (25, y), menuBar.getPixelAt (25, y));
    EXPECT_TRUE (isNear (popup, 25, 0, juce::Colour (0xff2d2d2d).brighter (0.1f)));
    // The last row is a shade short of the gradient's end colour at most, which the tolerance of
    // isNear can take.
    EXPECT_TRUE (isNear (popup, 25, 99, juce::Colour (0xff383838).brighter (0.1f)));
}

TEST_F (LookFixture, ResizerBarShowsTheDividerCentredAndUnscaled)
{
    // "PresetTreeDivider" is 243 x 3.
    for (bool vertical : { false, true })
    {
        const auto drawn = render (300, 11, [&] (juce::Graphics& g) {
            // The same flag serves as orientation and mouse-over; neither may turn, stretch or
            // tint the picture out of these limits.
            look->drawStretchableLayoutResizerBar (g, 300, 11, vertical, vertical, false);
        });
        // Counts any pixel that is not blank, because a picture has no single colour that
        // inkBounds could look for.
        int minX = 300, maxX = -1, minY = 11, maxY = -1;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 300; ++x)
                if (! isBlank (drawn, x, y))
                {
                    minX = std::min (minX, x); maxX = std::max (maxX, x);
                    minY = std::min (minY, y); maxY = std::max (maxY, y);
                }
        // Centred, the picture leaves (300 - 243) / 2 = 28.5 columns at each side and (11 - 3) / 2
        // = 4 rows above and below. The half column is why the checks allow a deviation of 1.
        EXPECT_NEAR (maxX - minX + 1, 243, 1);
        EXPECT_NEAR (maxY - minY + 1, 3, 1);
        EXPECT_NEAR ((minX + maxX) / 2, 150, 1);
        EXPECT_NEAR ((minY + maxY) / 2, 5, 1);
    }
}

// The framework's default look stays the Desktop's here and this machine has no system fonts, so
// a caption drawn in anything but the product typeface leaves no ink at all.
TEST_F (LookFixture, ToggleGroupAndTabCaptionsUseTheProductTypeface)
{
    // Returns the height of the ink of capitals in the product typeface at a given font size, so
    // captions can be checked without knowing the typeface's proportions.
    const auto capHeight = [this] (float height) {
        return (float) inkBounds (render (100, 60, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::magenta);
            g.setFont (look->getProductFont (height));
            g.drawText ("HHHH", 0, 0, 100, 60, juce::Justification::centred, false);
        }), juce::Colours::magenta).getHeight();
    };

    juce::ToggleButton toggle ("HHHH");
    toggle.setSize (200, 40);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::magenta);
    const auto toggleInk = inkBounds (render (200, 40, [&] (juce::Graphics& g) { look->drawToggleButton (g, toggle, false, false); }),
                                      juce::Colours::magenta);
    ASSERT_FALSE (toggleInk.isEmpty());
    // The text begins at 16.5 + 5 = 21.5; the upper limit of 24 leaves room for the blank space
    // before the first letter.
    EXPECT_GE (toggleInk.getX(), 21) << "text after a tick box of 16.5 and a gap of 5";
    EXPECT_LE (toggleInk.getX(), 24);
    EXPECT_NEAR ((float) toggleInk.getHeight(), capHeight (15.0f), 1.0f) << "15 pixels, the cap";
    // Uncapped, the font would be 0.75 * 40 = 30 high. The margin of 3 makes sure that the two
    // sizes can really be told apart.
    EXPECT_LT ((float) toggleInk.getHeight() + 3.0f, capHeight (30.0f)) << "not 0.75 x 40 uncapped";

    juce::GroupComponent group ("g", "HH");
    group.setSize (200, 100);
    // Different colours for caption and outline, so that each can be found on its own in the same
    // picture.
    group.setColour (juce::GroupComponent::textColourId, juce::Colours::white);
    group.setColour (juce::GroupComponent::outlineColourId, juce::Colours::red);
    const auto groupPicture = render (200, 100, [&] (juce::Graphics& g) {
        look->drawGroupComponentOutline (g, 200, 100, "HH", juce::Justification::left, group);
    });
    const auto caption = inkBounds (groupPicture, juce::Colours::white);
    ASSERT_FALSE (caption.isEmpty());
    // 3 + 5 + 4 = 12 is where the caption may begin at the earliest.
    EXPECT_GE (caption.getX(), 12) << "indent 3, corner 5, gap 4";
    EXPECT_LE (caption.getBottom(), 15);
    EXPECT_FALSE (inkBounds (groupPicture, juce::Colours::red).isEmpty());

    juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::white);
    // An index of -1 appends the tab at the end.
    tabs.addTab ("HH", juce::Colours::black, -1);
    tabs.setBounds (0, 0, 200, 30);
    auto* tab = tabs.getTabButton (0);
    ASSERT_NE (tab, nullptr);
    // Set on the look as well as on the bar, so the caption is white whichever of the two the
    // drawing code asks. The change stays on the shared look for as long as that instance is held.
    look->setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::white);
    const auto tabInk = inkBounds (render (tab->getWidth(), tab->getHeight(), [&] (juce::Graphics& g) {
        look->drawTabButtonText (*tab, g, true, false);
    }), juce::Colours::white);
    // Any ink will do here, since a caption in another typeface would leave none.
    EXPECT_FALSE (tabInk.isEmpty());
}
