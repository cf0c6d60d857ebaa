/*
 * Checks how a MIDI keyboard claims computer keys and how bitmap-based knobs, sliders and text
 * buttons paint. Most painting tests follow one path: build small images in flat colours, let the
 * skin or button draw them through render(), and probe chosen pixels for colour or transparency.
 * Source images and expected positions are picked so that a shift of one pixel or a wrong turn
 * shows up. The button text test also swaps the default look-and-feel for its duration, because
 * text drawing depends on the typeface that look supplies.
 */
#include "gui/widgets/BeepFreeMidiKeyboard.h"
#include "gui/widgets/BitmapKnobSkin.h"
#include "gui/widgets/BitmapSliderSkin.h"
#include "gui/widgets/ImageTextButton.h"
#include "layouts/ResourceManager.h"
#include "tests/gui/RenderProbe.h"

#include <gtest/gtest.h>

using namespace Morvellan::GUI;
using namespace WidgetTesting;

namespace
{
// Keeps JUCE initialised for the length of one test; components and images are created inside the
// test bodies, after it.
struct GuiTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};
}

// ---------------------------------------------------------------------------------------------

TEST_F (GuiTest, KeyboardClaimsExactlyItsUnmodifiedPlayingKeys)
{
    // The keyboard refers to this state, so the state is declared first and destroyed last.
    juce::MidiKeyboardState state;
    BeepFreeMidiKeyboard keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);

    for (auto c : juce::String ("awsedftgyhujkolp;"))
        EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ((int) c))) << (char) c;

    // The return value tells JUCE whether the key was used up; a false leaves it to other
    // handlers. Modifiers decide and not the case of the letter: 'A' without shift is a playing
    // key, shift+A is not.
    const struct { juce::KeyPress key; bool claimed; const char* what; } cases[] = {
        { juce::KeyPress ('A'), true, "capital letter without shift" },
        { juce::KeyPress ('a', juce::ModifierKeys(), 'a'), true, "with its text character" },
        { juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'), false, "shift+A" },
        { juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0), false, "ctrl+A" },
        { juce::KeyPress ('z'), false, "key outside the keyboard" },
        { juce::KeyPress ('1', juce::ModifierKeys::ctrlModifier, 0), false, "quickload command key" },
        { juce::KeyPress (juce::KeyPress::spaceKey), false, "space" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyboard.keyPressed (c.key), c.claimed) << c.what;
}

// ---------------------------------------------------------------------------------------------

namespace
{
// An odd size puts the turning centre, 10.5, in the middle of pixel 10. Quarter turns then carry
// pixels onto pixels, and a mark centred at (10, 1) lands exactly at (19, 10) or (10, 19).
constexpr int knobSize = 21;

// A knob with a mark at its left edge and a pointer with a mark at its top edge.
juce::Image knobImage()
{
    juce::Image image (juce::Image::ARGB, knobSize, knobSize, true);
    // Covers columns 0 to 2 and rows 9 to 11, so (1, 10) is its middle pixel.
    image.clear ({ 0, 9, 3, 3 }, juce::Colours::blue);
    return image;
}

juce::Image pointerImage()
{
    juce::Image image (juce::Image::ARGB, knobSize, knobSize, true);
    image.clear ({ 9, 0, 3, 3 }, juce::Colours::red);
    return image;
}

juce::Image drawKnob (BitmapKnobSkin& skin, float proportion, float start, float end)
{
    juce::Slider slider;
    return render (knobSize, knobSize, [&] (juce::Graphics& g) {
        // The slider area passed in, 3 by 3 at (5, 5), deliberately fits neither the image nor its
        // centre. The expected marks hold only if the skin draws its images from the origin at
        // their own size and turns about their own centre.
        skin.drawRotarySlider (g, 5, 5, 3, 3, proportion, start, end, slider);
    });
}
}

TEST_F (GuiTest, KnobTurnsOnlyThePointerAboutItsCentre)
{
    BitmapKnobSkin skin (knobImage(), pointerImage());
    const auto pi = juce::MathConstants<float>::pi;

    // The angle is start + proportion * (end - start), clockwise from the top. For 0.75 between
    // -pi and pi this is -pi + 1.5 pi = 0.5 pi, a quarter turn, so the mark points right.
    const struct { float proportion, start, end; juce::Point<int> pointerMark; } cases[] = {
        { 0.0f, 0.0f, pi, { 10, 1 } },            // start angle, unturned: top
        { 0.0f, 0.5f * pi, pi, { 19, 10 } },      // start angle a quarter turn: right
        { 1.0f, 0.0f, pi, { 10, 19 } },           // end angle: bottom
        { 0.75f, -pi, pi, { 19, 10 } },           // three quarters from -pi to pi: right
        { 0.25f, 0.0f, 2.0f * pi, { 19, 10 } },
    };
    for (const auto& c : cases)
    {
        const auto drawn = drawKnob (skin, c.proportion, c.start, c.end);
        EXPECT_TRUE (isNear (drawn, c.pointerMark.x, c.pointerMark.y, juce::Colours::red))
            << c.proportion << " " << c.start << " " << c.end;
        EXPECT_TRUE (isNear (drawn, 1, 10, juce::Colours::blue)) << "the knob never turns";
    }
}

TEST_F (GuiTest, KnobDrawsOnlyTheImagesItHas)
{
    // A null image is simply left out: its mark stays blank while the other image is still drawn.
    // With both missing the canvas stays empty.
    BitmapKnobSkin pointerOnly ({}, pointerImage());
    const auto drawn = drawKnob (pointerOnly, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE (isNear (drawn, 10, 1, juce::Colours::red));
    EXPECT_TRUE (isBlank (drawn, 1, 10));

    BitmapKnobSkin knobOnly (knobImage(), {});
    EXPECT_TRUE (isNear (drawKnob (knobOnly, 0.3f, 0.0f, 1.0f), 1, 10, juce::Colours::blue));

    BitmapKnobSkin nothing ({}, {});
    EXPECT_TRUE (isBlank (drawKnob (nothing, 0.3f, 0.0f, 1.0f)));
}

// ---------------------------------------------------------------------------------------------

TEST_F (GuiTest, SliderThumbSitsAtTheTruncatedPositionCentredAcrossTheTrack)
{
    BitmapSliderSkin skin (solid (7, 19, juce::Colours::green));   // the size of "LevelMeterThumb"
    juce::Slider slider;

    // Along the track the thumb starts at the truncated position minus half its size: 58 - 3 = 55
    // across, 40 - 9 = 31 down. On the other axis it is centred with a shift that rounds down: 2 +
    // ((20 - 7) >> 1) = 8. For the short track, (16 - 19) / 2 would give -1 and put the thumb one
    // row too low.
    const struct { juce::Slider::SliderStyle style; int x, y, width, height; float position; juce::Point<int> topLeft; } cases[] = {
        { juce::Slider::LinearHorizontal, 3, 2, 116, 19, 58.9f, { 55, 2 } },
        { juce::Slider::LinearHorizontal, 3, 4, 116, 16, 20.0f, { 17, 2 } },   // (16 - 19) >> 1 is -2
        { juce::Slider::LinearVertical, 2, 3, 20, 100, 40.5f, { 8, 31 } },
        { juce::Slider::LinearVertical, 2, 3, 4, 100, 40.5f, { 0, 31 } },      // (4 - 7) >> 1 is -2
    };
    for (const auto& c : cases)
    {
        slider.setSliderStyle (c.style);
        // Background and thumb go onto one canvas, so the blank checks around the thumb would also
        // catch a track.
        const auto drawn = render (130, 130, [&] (juce::Graphics& g) {
            skin.drawLinearSliderBackground (g, c.x, c.y, c.width, c.height, c.position, 0.0f, 100.0f, c.style, slider);
            skin.drawLinearSliderThumb (g, c.x, c.y, c.width, c.height, c.position, 0.0f, 100.0f, c.style, slider);
        });
        const auto [left, top] = c.topLeft;
        // The first and last pixels of the 7 by 19 thumb must be filled and their neighbours
        // blank, which fixes both place and size. JUCE returns a transparent colour outside an
        // image, so left - 1 also counts as blank when left is 0.
        EXPECT_TRUE (isOpaque (drawn, left, top)) << c.position;
        EXPECT_TRUE (isOpaque (drawn, left + 6, top + 18)) << c.position;
        EXPECT_TRUE (isBlank (drawn, left - 1, top + 5)) << c.position;
        EXPECT_TRUE (isBlank (drawn, left + 7, top + 5)) << c.position;
        EXPECT_TRUE (isBlank (drawn, left + 3, top + 19)) << c.position;
        if (top > 0)
        {
            EXPECT_TRUE (isBlank (drawn, left + 3, top - 1)) << c.position;
        }
    }
}

TEST_F (GuiTest, SliderSkinDrawsNoTrackAndInsetsByHalfTheThumb)
{
    BitmapSliderSkin skin (solid (7, 19, juce::Colours::green));
    juce::Slider slider;

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // Half the thumb's extent along the track, rounded down: 7 gives 3 for a horizontal slider, 19
    // gives 9 for a vertical one.
    EXPECT_EQ (skin.getSliderThumbRadius (slider), 3);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    EXPECT_EQ (skin.getSliderThumbRadius (slider), 9);

    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearVertical })
        EXPECT_TRUE (isBlank (render (120, 120, [&] (juce::Graphics& g) {
            skin.drawLinearSliderBackground (g, 0, 0, 120, 120, 50.0f, 0.0f, 120.0f, style, slider);
        })));

    // Without a thumb image there is nothing to inset by and nothing to draw.
    BitmapSliderSkin noThumb ({});
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    EXPECT_EQ (noThumb.getSliderThumbRadius (slider), 0);
    EXPECT_TRUE (isBlank (render (120, 20, [&] (juce::Graphics& g) {
        noThumb.drawLinearSliderThumb (g, 0, 0, 120, 20, 50.0f, 0.0f, 120.0f, juce::Slider::LinearHorizontal, slider);
    })));
}

// ---------------------------------------------------------------------------------------------

namespace
{
// The interface typeface for every font, as the product's look-and-feel gives it.
struct ResourceTypefaceLook : juce::LookAndFeel_V4
{
    ResourceTypefaceLook()
    {
        // If the resource yields no stream, face stays null and the constructor still succeeds;
        // the test has to check face before it draws text.
        if (auto stream = Morvellan::Resources::ResourceManager().getBinary ("Futura"))
            face = new juce::CustomTypeface (*stream);
    }
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return face; }
    juce::Typeface::Ptr face;
};

// Installs a look-and-feel for one scope. The typeface cache is emptied after each switch, since
// it could otherwise hand out typefaces obtained through the previous look. Declare it after the
// look it refers to, so that it is uninstalled before that look is destroyed.
struct DefaultLookScope
{
    explicit DefaultLookScope (juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel (&look); juce::Typeface::clearTypefaceCache(); }
    ~DefaultLookScope() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); juce::Typeface::clearTypefaceCache(); }
};

struct PaintableTextButton : ImageTextButton
{
    using ImageTextButton::paintButton;

    // The using-declaration makes paintButton callable here, so any mix of the over and down
    // states can be painted directly, without a mouse.
    juce::Image paintIn (bool over, bool down)
    {
        return render (getWidth(), getHeight(), [&] (juce::Graphics& g) { paintButton (g, over, down); });
    }
};
}

TEST_F (GuiTest, TextButtonTextAreasFollowTheImageSizesAndKeepTheirPlace)
{
    ImageTextButton button;
    EXPECT_EQ (button.getNormalTextArea(), juce::Rectangle<int>());
    EXPECT_EQ (button.getOverTextArea(), juce::Rectangle<int>());

    // One call sets the area for both states. It still counts as a fixed size here, because no
    // images have been given yet.
    button.setTextArea ({ 6, 3, 118, 28 });
    EXPECT_EQ (button.getNormalTextArea(), juce::Rectangle<int> (6, 3, 118, 28));
    EXPECT_EQ (button.getOverTextArea(), juce::Rectangle<int> (6, 3, 118, 28));

    button.setSize (125, 41);
    // Each area keeps its corner at (6, 3) and takes its width and height from the image of its
    // state: 100 by 30 for normal, 110 by 40 for mouse-over. The third image, 50 by 20, affects
    // neither.
    button.setImages (solid (100, 30, juce::Colours::grey), 1.0f, {}, solid (110, 40, juce::Colours::grey), 1.0f, {},
                      solid (50, 20, juce::Colours::grey), 1.0f, {}, 0.0f);
    EXPECT_EQ (button.getNormalTextArea(), juce::Rectangle<int> (6, 3, 100, 30));
    EXPECT_EQ (button.getOverTextArea(), juce::Rectangle<int> (6, 3, 110, 40));
    EXPECT_EQ (button.getBounds().getWidth(), 125) << "the button keeps its size";
}

TEST_F (GuiTest, TextButtonDrawsItsTextInTheAreaAndColourOfItsState)
{
    ResourceTypefaceLook look;
    // Without the typeface the colour checks below would fail for an unrelated reason, so the test
    // stops here.
    ASSERT_NE (look.face, nullptr);
    DefaultLookScope scope (look);
    PaintableTextButton button;
    button.setSize (200, 40);
    // The images are fully transparent: they only set the area sizes, and the coloured pixels
    // found later come from the text.
    const juce::Image clear (juce::Image::ARGB, 20, 40, true);
    const juce::Image wide (juce::Image::ARGB, 200, 40, true);
    button.setImages (clear, 1.0f, {}, wide, 1.0f, {}, clear, 1.0f, {}, 0.0f);
    // Two equal upright strokes lie evenly around the middle of the text, so their mean column
    // marks the centre of the area it is drawn in.
    button.setButtonText ("II");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::lime);

    // The normal area is 20 pixels wide, the mouse-over one 200.
    const struct { bool over, down; juce::Colour colour; float centre; } cases[] = {
        { false, false, juce::Colours::red, 10.0f },
        { true, false, juce::Colours::red, 100.0f },
        { true, true, juce::Colours::lime, 10.0f },
        { false, true, juce::Colours::lime, 10.0f },
    };
    for (const auto& c : cases)
    {
        const auto drawn = button.paintIn (c.over, c.down);
        const auto other = c.colour == juce::Colours::red ? juce::Colours::lime : juce::Colours::red;
        EXPECT_NEAR (centreOfColour (drawn, c.colour), c.centre, 2.0f) << c.over << c.down;
        // centreOfColour() returns -1 when no pixel matches, so this demands that the other
        // state's colour is absent altogether.
        EXPECT_LT (centreOfColour (drawn, other), 0.0f) << c.over << c.down;
    }
}
