/*
 * Checks two slider extensions, fine adjustment by right drag and a catch at the centre, by
 * sending mouse events straight to the knobs. makeKnob() gives a knob a known range, size and
 * start value, then drag() plays a press, some moves and a release and returns the value reached.
 * Plain juce::Slider objects take the same path as references, so most drag expectations do not
 * depend on JUCE's exact drag arithmetic.
 */
#include "gui/widgets/SliderWithCenterCatch.h"
#include "gui/widgets/SliderWithFineRightDrag.h"

#include <gtest/gtest.h>

using Morvellan::GUI::SliderWithCenterCatch;
using Morvellan::GUI::SliderWithFineRightDrag;
using FineKnob = SliderWithFineRightDrag<juce::Slider>;
using CatchingKnob = SliderWithCenterCatch<FineKnob>;

namespace
{
struct SliderFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    // The range has no interval, so values are not rounded to steps and small differences between
    // drags stay visible. The start value is set without notifying listeners.
    static void makeKnob (juce::Slider& knob)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob.setRange (0.0, 1.0);
        knob.setSize (55, 55);
        knob.setValue (0.5, juce::dontSendNotification);
    }

    // Presses at (27, 27) with the given buttons and modifiers and drags upwards in steps.
    static double drag (juce::Slider& knob, juce::ModifierKeys mods, std::initializer_list<float> ys)
    {
        // The path must hold at least one y, since the release reuses the last one. Smaller y
        // values are higher up and raise the value.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto start = juce::Time::getCurrentTime();
        const juce::Point<float> down (27.0f, 27.0f);
        // Events lie 10 ms apart, so time-dependent drag modes see a steady, repeatable movement.
        // Step 0 is the press; later steps carry the flag that the mouse has moved.
        auto event = [&] (juce::Point<float> at, int step) {
            return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                     start + juce::RelativeTime::milliseconds (10 * step), down, start, 1, step > 0);
        };
        knob.mouseDown (event (down, 0));
        int step = 0;
        for (auto y : ys)
            knob.mouseDrag (event ({ 27.0f, y }, ++step));
        knob.mouseUp (event ({ 27.0f, *(ys.end() - 1) }, ++step));
        return knob.getValue();
    }
};

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
}

TEST_F (SliderFixture, RightDragMovesLikeCtrlLeftDragAndLeftDragIsUnchanged)
{
    const std::initializer_list<float> path { 25.0f, 20.0f, 12.0f, 10.0f };

    juce::Slider plainCtrlLeft, plainLeft;
    FineKnob rightDragged ("a"), leftDragged ("b");
    // The casts give the list one common pointer type, without which it could not be deduced.
    for (auto* k : { &plainCtrlLeft, &plainLeft, static_cast<juce::Slider*> (&rightDragged),
                     static_cast<juce::Slider*> (&leftDragged) })
        makeKnob (*k);

    const double fine = drag (rightDragged, right, path);
    EXPECT_DOUBLE_EQ (fine, drag (plainCtrlLeft, ctrlLeft, path));
    const double coarse = drag (leftDragged, left, path);
    EXPECT_DOUBLE_EQ (coarse, drag (plainLeft, left, path));
    // Guards the two comparisons above: if both modes gave the same value, they could not tell a
    // fine drag from a plain one.
    EXPECT_NE (fine, coarse) << "the two drags use different modes";
    EXPECT_GT (fine, 0.5);
    EXPECT_GT (coarse, 0.5);
}

TEST_F (SliderFixture, DisabledKnobIgnoresRightDrag)
{
    juce::Component parent;
    FineKnob knob ("k");
    makeKnob (knob);
    parent.addAndMakeVisible (knob);
    // Only the parent is disabled. JUCE treats a child of a disabled component as disabled, and
    // the right-drag handling must respect that too.
    parent.setEnabled (false);
    EXPECT_DOUBLE_EQ (drag (knob, right, { 20.0f, 5.0f }), 0.5);
}

TEST_F (SliderFixture, CentreCatchHoldsTheMiddleBandWhileDragging)
{
    CatchingKnob knob ("Attack");
    // Values from 0.45 to 0.55 are held at 0.5. The rest is stretched so that nothing becomes
    // unreachable: v / 0.9 below the band and 1 - (1 - v) / 0.9 above it. So 0.449 gives about
    // 0.4989 and 0.9 gives about 0.8889, while 0 and 1 stay put.
    const struct { double attempted; double expected; } dragged[] = {
        { 0.0, 0.0 }, { 1.0, 1.0 }, { 0.45, 0.5 }, { 0.55, 0.5 }, { 0.5, 0.5 }, { 0.52, 0.5 },
        { 0.449, 0.449 / 0.9 }, { 0.9, 1.0 - 0.1 / 0.9 }, { 0.551, 1.0 - 0.449 / 0.9 }, { 0.2, 0.2 / 0.9 },
    };
    for (auto mode : { juce::Slider::absoluteDrag, juce::Slider::velocityDrag })
        for (const auto& c : dragged)
            EXPECT_NEAR (knob.snapValue (c.attempted, mode), c.expected, 1.0e-12) << c.attempted;

    // Values set outside a drag pass through unchanged, even 0.47, which lies inside the band.
    for (double v : { 0.47, 0.0, 1.0, 0.3 })
        EXPECT_EQ (knob.snapValue (v, juce::Slider::notDragging), v);
}

TEST_F (SliderFixture, CentreCatchAppliesToAMouseDrag)
{
    CatchingKnob knob ("Attack");
    makeKnob (knob);
    knob.setValue (0.3, juce::dontSendNotification);
    // A plain drag of a vertical-drag knob moves it in proportion to the distance dragged.
    juce::Slider reference;
    makeKnob (reference);
    reference.setValue (0.3, juce::dontSendNotification);
    // The path ends 45 pixels above the press, outside the knob. The reference must land within
    // the band but need not hit its middle; only then does the 0.5 below come from the catch.
    const double unsnapped = drag (reference, left, { 10.0f, -18.0f });
    ASSERT_GT (unsnapped, 0.45);
    ASSERT_LT (unsnapped, 0.55);
    EXPECT_DOUBLE_EQ (drag (knob, left, { 10.0f, -18.0f }), 0.5);
}
