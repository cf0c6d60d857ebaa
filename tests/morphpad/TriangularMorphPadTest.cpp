/*
 * Tests how the morph pad turns gem positions into three weights that add up to 1, and back, and
 * what it tells its listeners. The fixture gives the pad a fixed triangle and a listener that
 * writes each notification to a log, so a test checks the weights and the order of the reports
 * together. Mouse handlers are called directly with synthetic events, so no window or message loop
 * is needed. Two kinds of change are told apart throughout: setWeights is silent, while
 * single-weight setters, gem positions and drags report a move.
 */
#include "gui/morphpad/TriangularMorphPad.h"

#include "SyntheticMouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using Morvellan::GUI::TriangularMorphPad;
using testing::ElementsAre;

namespace
{
    // Records what the pad reported, with the weights it showed at each move.
    struct RecordingListener : TriangularMorphPad::Listener
    {
        // The log is held by reference, so several listeners can write to one log and show their
        // order; the tag tells them apart. The log must outlive the listener.
        explicit RecordingListener (std::vector<std::string>& sharedLog, std::string tag = {})
            : log (sharedLog), name (std::move (tag)) {}

        void morphPadMoved (TriangularMorphPad& pad) override
        {
            log.push_back (name + "moved");
            last = { pad.getWeightA(), pad.getWeightB(), pad.getWeightC() };
        }
        void morphPadDragStarted (TriangularMorphPad&) override { log.push_back (name + "started"); }
        void morphPadDragEnded (TriangularMorphPad&) override { log.push_back (name + "ended"); }

        std::vector<std::string>& log;
        std::string name;
        std::array<float, 3> last {};
    };

    struct Weights { float a, b, c; };

    // Corners A (top), B (bottom left), C (bottom right) of a 200 x 170 pad.
    const juce::Point<float> A { 100.0f, 10.0f }, B { 10.0f, 160.0f }, C { 190.0f, 160.0f };

    // Turns weights into a pixel position. For { 0.6, 0.3, 0.1 }, x is 60 + 3 + 19 = 82 and y is 6
    // + 48 + 16 = 70.
    juce::Point<float> at (Weights w) { return A * w.a + B * w.b + C * w.c; }

    class MorphPadTest : public testing::Test
    {
    protected:
        MorphPadTest()
        {
            pad.setBounds (0, 0, 200, 170);
            pad.setTriangle (A.x, A.y, B.x, B.y, C.x, C.y);
            pad.addListener (&listener);
        }

        void expectWeights (Weights w, float tolerance = 1.0e-5f)
        {
            EXPECT_NEAR (pad.getWeightA(), w.a, tolerance);
            EXPECT_NEAR (pad.getWeightB(), w.b, tolerance);
            EXPECT_NEAR (pad.getWeightC(), w.c, tolerance);
        }

        // Sends the double click alone, without the presses and releases that surround a real one,
        // so the log holds only what the double click itself reports.
        void doubleClickAt (juce::Point<float> p)
        {
            pad.mouseDoubleClick (SyntheticMouse::event (pad, p, SyntheticMouse::left(), 2, p));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        TriangularMorphPad pad;
        // Must be declared before the listener, which takes a reference to it.
        std::vector<std::string> log;
        RecordingListener listener { log };
    };
}

TEST_F (MorphPadTest, StartsAtTheCentre)
{
    expectWeights ({ 1.0f / 3, 1.0f / 3, 1.0f / 3 });
    EXPECT_FLOAT_EQ (pad.getGemSizeFactor(), 0.25f);
    // The mean of the corners, (100, 110).
    auto centroid = (A + B + C) / 3.0f;
    EXPECT_NEAR (pad.getGemCentre().getDistanceFrom (centroid), 0.0f, 1.0e-3f);
}

TEST_F (MorphPadTest, SetWeightsClampsAndNormalisesWithoutTellingListeners)
{
    struct Case { Weights in, out; };
    // Each weight is limited to 0..1 first and the sum is brought to 1 after that. { 1, 1, 2 }
    // shows the order: limited to { 1, 1, 1 } it gives thirds, whereas dividing by 4 first would
    // give 0.25, 0.25, 0.5. { 0.2, 0.2, 0.4 } is divided by its sum 0.8. A NaN counts as 0, and
    // when nothing is left the weights become equal.
    const Case cases[] = {
        { { 0, 0, 0 }, { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
        { { 2, -1, 0 }, { 1, 0, 0 } },
        { { 0.2f, 0.2f, 0.4f }, { 0.25f, 0.25f, 0.5f } },
        { { 1, 1, 2 }, { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
        { { std::nanf (""), 0.5f, 0.5f }, { 0, 0.5f, 0.5f } },
        { { -3, -3, -3 }, { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in.a << ", " << c.in.b << ", " << c.in.c);
        pad.setWeights (c.in.a, c.in.b, c.in.c);
        expectWeights (c.out);
    }
    EXPECT_TRUE (log.empty());
}

TEST_F (MorphPadTest, GemPositionGivesBarycentricWeightsLimitedToTheTriangle)
{
    struct Case { const char* what; juce::Point<float> point; Weights out; };
    // Negative weights become 0 and the rest is scaled to a sum of 1. (46, 190) has the raw
    // weights -0.2, 0.9, 0.3; without A the sum is 1.2, which gives 0.75 and 0.25. (260, 200) has
    // A and B both below 0, so only C is left. (100, -500) has 4.4, -1.7, -1.7 and ends at corner
    // A.
    const Case cases[] = {
        { "corner A", A, { 1, 0, 0 } },
        { "centre", (A + B + C) / 3.0f, { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
        { "inside", at ({ 0.6f, 0.3f, 0.1f }), { 0.6f, 0.3f, 0.1f } },
        // Beyond edge BC on the line from A through its point a quarter of the way from B: A drops
        // out, B and C keep their proportion.
        { "beyond BC", { 46.0f, 190.0f }, { 0, 0.75f, 0.25f } },
        { "beyond corner C", { 260.0f, 200.0f }, { 0, 0, 1 } },
        { "far beyond A", { 100.0f, -500.0f }, { 1, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();
        pad.setGemPosition (c.point.x, c.point.y);
        expectWeights (c.out, 1.0e-4f);
        // One report for each call, also when the point had to be limited.
        EXPECT_THAT (log, ElementsAre ("moved"));
    }
}

TEST_F (MorphPadTest, GemPositionThatIsNotANumberChangesNothing)
{
    // One bad coordinate is enough to drop the whole position, and no move is reported.
    pad.setGemPosition (std::nanf (""), 10.0f);
    expectWeights ({ 1.0f / 3, 1.0f / 3, 1.0f / 3 });
    EXPECT_TRUE (log.empty());
}

// Without an area no point has barycentric weights, since computing them would divide by zero.
// Positions, double clicks and drags must then leave the weights alone.
TEST (MorphPadWithoutArea, PointsAndClicksLeaveTheWeightsAsTheyWere)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case { const char* what; std::function<void (TriangularMorphPad&)> shape; };
    const Case cases[] = {
        { "unset", [] (TriangularMorphPad&) {} },
        { "corners on a line", [] (TriangularMorphPad& p) { p.setTriangle (10, 10, 100, 100, 190, 190); } },
        { "corners on one point", [] (TriangularMorphPad& p) { p.setTriangle (50, 50, 50, 50, 50, 50); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TriangularMorphPad pad;
        pad.setBounds (0, 0, 200, 200);
        c.shape (pad);
        // Three different weights, so that a reset to thirds or a swap would show. They are set
        // before the listener is added.
        pad.setWeights (0.5f, 0.3f, 0.2f);
        std::vector<std::string> log;
        RecordingListener listener (log);
        pad.addListener (&listener);

        pad.setGemPosition (40.0f, 60.0f);
        pad.mouseDoubleClick (SyntheticMouse::event (pad, { 50.0f, 50.0f }, SyntheticMouse::left(), 2));
        pad.mouseDown (SyntheticMouse::event (pad, { 50.0f, 50.0f }));
        pad.mouseDrag (SyntheticMouse::event (pad, { 70.0f, 90.0f }));
        pad.mouseUp (SyntheticMouse::event (pad, { 70.0f, 90.0f }));

        EXPECT_FLOAT_EQ (pad.getWeightA(), 0.5f);
        EXPECT_FLOAT_EQ (pad.getWeightB(), 0.3f);
        EXPECT_FLOAT_EQ (pad.getWeightC(), 0.2f);
        // Only moves are ruled out; the drag may still report its start and end.
        EXPECT_THAT (log, testing::Not (testing::Contains ("moved")));
    }
}

TEST_F (MorphPadTest, SingleWeightSharesTheRestInTheRememberedRatio)
{
    struct Case { const char* what; Weights from; char which; float value; Weights out; };
    // The weight that is set is limited to 0..1, and the other two divide the rest in the ratio
    // they had. From { 0.2, 0.2, 0.6 }, C has 0.6 / 0.8 = 0.75 of B + C, so with A at 0.5 C gets
    // 0.375 and B 0.125. At a corner both others are 0 and give no ratio, so they share equally.
    const Case cases[] = {
        { "A from a corner (ratio 0.5)", { 1, 0, 0 }, 'A', 0.5f, { 0.5f, 0.25f, 0.25f } },
        { "A keeps C's share of B + C", { 0.2f, 0.2f, 0.6f }, 'A', 0.5f, { 0.5f, 0.125f, 0.375f } },
        { "A above 1", { 0.2f, 0.2f, 0.6f }, 'A', 1.5f, { 1, 0, 0 } },
        { "B keeps A's share of A + C", { 0.6f, 0.2f, 0.2f }, 'B', 0.2f, { 0.6f, 0.2f, 0.2f } },
        { "B to 0", { 0.3f, 0.4f, 0.3f }, 'B', 0.0f, { 0.5f, 0, 0.5f } },
        { "C keeps B's share of A + B", { 0.1f, 0.3f, 0.6f }, 'C', 0.2f, { 0.2f, 0.6f, 0.2f } },
        { "C below 0", { 0.1f, 0.3f, 0.6f }, 'C', -1.0f, { 0.25f, 0.75f, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();
        // Silent, so the single "moved" checked below comes from the setter alone.
        pad.setWeights (c.from.a, c.from.b, c.from.c);
        switch (c.which)
        {
            case 'A': pad.setWeightA (c.value); break;
            case 'B': pad.setWeightB (c.value); break;
            default: pad.setWeightC (c.value); break;
        }
        expectWeights (c.out);
        EXPECT_THAT (log, ElementsAre ("moved"));
    }
}

TEST_F (MorphPadTest, SingleWeightRemembersTheRatioThroughACorner)
{
    pad.setWeights (0.2f, 0.2f, 0.6f);
    // With A at 1 both B and C are 0, so their ratio can no longer be worked out from the weights.
    // The pad has to have kept C's share of 0.75 for the next call to give 0.125 and 0.375.
    pad.setWeightA (1.0f);
    expectWeights ({ 1, 0, 0 });
    pad.setWeightA (0.5f);
    expectWeights ({ 0.5f, 0.125f, 0.375f });
}

TEST_F (MorphPadTest, GrabbingTheGemMovesItByExactlyTheMouseMovement)
{
    pad.setWeights (0.5f, 0.25f, 0.25f);
    auto gem = pad.getGemCentre();
    // The gem is at (100, 85), so the press is at (102, 86) and the drag ends at (105, 90). The
    // gem must go to (103, 89) and keep its offset to the mouse; that is inside the triangle, so
    // nothing is limited.
    auto down = gem + juce::Point<float> (2.0f, 1.0f); // on the gem, a little off its centre

    pad.mouseDown (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    pad.mouseDrag (SyntheticMouse::event (pad, down + juce::Point<float> (3.0f, 4.0f), SyntheticMouse::left(), 1, down));

    auto moved = pad.getGemCentre() - gem;
    EXPECT_NEAR (moved.x, 3.0f, 1.0e-3f);
    EXPECT_NEAR (moved.y, 4.0f, 1.0e-3f);
    EXPECT_TRUE (pad.isDragging());

    pad.mouseUp (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    EXPECT_FALSE (pad.isDragging());
    EXPECT_THAT (log, ElementsAre ("started", "moved", "ended"));
}

TEST_F (MorphPadTest, PressingAwayFromTheGemMakesItJumpToTheMouseAtTheFirstDrag)
{
    // 50 pixels from the gem at (100, 110), and inside the triangle, so the gem can reach the
    // point exactly.
    const juce::Point<float> down { 60.0f, 140.0f };
    pad.mouseDown (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    // The press alone neither moves the gem nor opens a gesture.
    expectWeights ({ 1.0f / 3, 1.0f / 3, 1.0f / 3 });
    EXPECT_TRUE (log.empty());

    // The mouse has not moved since the press, yet this first drag event already brings the gem to
    // it.
    pad.mouseDrag (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    EXPECT_NEAR (pad.getGemCentre().getDistanceFrom (down), 0.0f, 1.0e-3f);
    // A further drag event adds a move but no second start.
    pad.mouseDrag (SyntheticMouse::event (pad, down + juce::Point<float> (1.0f, 0.0f), SyntheticMouse::left(), 1, down));
    pad.mouseUp (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    EXPECT_THAT (log, ElementsAre ("started", "moved", "moved", "ended"));
}

TEST_F (MorphPadTest, DragResetsTheRatioOfTheSingleWeightSetters)
{
    pad.setWeights (0.2f, 0.2f, 0.6f);
    pad.setWeightA (1.0f); // remembers 0.75
    const juce::Point<float> down { 60.0f, 140.0f };
    pad.mouseDown (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    // Straight above A, so the gem is limited to corner A. The weights are { 1, 0, 0 } as before
    // the drag, and only the remembered ratio can differ.
    pad.mouseDrag (SyntheticMouse::event (pad, { 100.0f, -100.0f }, SyntheticMouse::left(), 1, down));
    pad.mouseUp (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    expectWeights ({ 1, 0, 0 });

    pad.setWeightA (0.5f);
    // With the old share of 0.75 this would be 0.125 and 0.375.
    expectWeights ({ 0.5f, 0.25f, 0.25f });
}

TEST_F (MorphPadTest, SetWeightsIsIgnoredWhileTheUserDrags)
{
    const juce::Point<float> down { 100.0f, 100.0f };
    pad.mouseDown (SyntheticMouse::event (pad, down, SyntheticMouse::left(), 1, down));
    pad.mouseDrag (SyntheticMouse::event (pad, A, SyntheticMouse::left(), 1, down));
    // The press is 10 pixels from the gem's centre, so the weights reached depend on the offset
    // kept from it. They are read back here and compared, not written as numbers.
    Weights during { pad.getWeightA(), pad.getWeightB(), pad.getWeightC() };

    pad.setWeights (0, 0, 1);
    expectWeights (during);

    pad.mouseUp (SyntheticMouse::event (pad, A, SyntheticMouse::left(), 1, down));
    // The same call works again once the button is up.
    pad.setWeights (0, 0, 1);
    expectWeights ({ 0, 0, 1 });
}

TEST_F (MorphPadTest, DoubleClickSnapsToCornersEdgeMiddlesAndTheCentre)
{
    struct Case { Weights clickedAt, out; };
    // The target is not simply the nearest one: { 0.2, 0.2, 0.6 } lies closer to the centre than
    // to C, yet goes to C. In these cases weights of 0.3 or more stay and share equally, while
    // weights of 0.2 or less drop out.
    const Case cases[] = {
        { { 0.6f, 0.3f, 0.1f }, { 0.5f, 0.5f, 0 } },
        { { 0.2f, 0.2f, 0.6f }, { 0, 0, 1 } },
        { { 0.34f, 0.33f, 0.33f }, { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
        { { 0.9f, 0.05f, 0.05f }, { 1, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.clickedAt.a << ", " << c.clickedAt.b << ", " << c.clickedAt.c);
        log.clear();
        doubleClickAt (at (c.clickedAt));
        expectWeights (c.out);
        // A double click is reported as a whole gesture of its own, and it leaves no drag open.
        EXPECT_THAT (log, ElementsAre ("started", "moved", "ended"));
        EXPECT_FALSE (pad.isDragging());
    }
}

TEST_F (MorphPadTest, DoubleClickOutsideTheTriangleDoesNothing)
{
    pad.setWeights (0.2f, 0.3f, 0.5f);
    // Here the point is not limited to the triangle, as it is for setGemPosition and for drags;
    // the click is dropped.
    doubleClickAt ({ 5.0f, 5.0f });
    expectWeights ({ 0.2f, 0.3f, 0.5f });
    EXPECT_TRUE (log.empty());
}

TEST_F (MorphPadTest, ListenersAreToldLastAddedFirstAndOnlyOnce)
{
    std::vector<std::string> order;
    RecordingListener first (order, "first "), second (order, "second ");
    pad.addListener (&first);
    pad.addListener (&second);
    // Adding it again neither makes a second entry nor moves it to the end, where it would be told
    // first.
    pad.addListener (&first);

    pad.setWeightB (0.5f);
    EXPECT_THAT (order, ElementsAre ("second moved", "first moved"));
}

TEST_F (MorphPadTest, GemImageSizeComesFromItsOwnTriangle)
{
    // The gem triangle is a tenth of the pad's triangle.
    juce::Image gem (juce::Image::ARGB, 40, 40, true);
    // The gem's triangle is 18 wide and 15 high against 180 and 150 for the pad's.
    pad.setGem (&gem, 20.0f, 1.0f, 11.0f, 16.0f, 29.0f, 16.0f);
    EXPECT_NEAR (pad.getGemSizeFactor(), 0.1f, 1.0e-5f);
}

TEST_F (MorphPadTest, GemImageIsDrawnWithItsTriangleCentredOnTheGem)
{
    // A gem image with one opaque pixel at its triangle's centroid (20, 11).
    juce::Image gem (juce::Image::ARGB, 40, 40, true);
    gem.setPixelAt (20, 11, juce::Colours::yellow);
    pad.setGem (&gem, 20.0f, 1.0f, 11.0f, 16.0f, 29.0f, 16.0f);
    // Hides the pad's own triangle, so that only the gem image can colour the pixel.
    pad.setColour (TriangularMorphPad::triangleColourId, juce::Colours::transparentBlack);
    pad.setWeights (1, 0, 0);

    auto snapshot = pad.createComponentSnapshot (pad.getLocalBounds());
    // At corner A the centre is (100, 10). The image is drawn from (80, -1), which puts its pixel
    // (20, 11) at (100, 10).
    auto centre = pad.getGemCentre();
    // The translation is truncated to whole pixels.
    EXPECT_EQ (snapshot.getPixelAt ((int) (centre.x - 20.0f) + 20, (int) (centre.y - 11.0f) + 11), juce::Colours::yellow);
}

TEST_F (MorphPadTest, DefaultGemIsDrawnAtTheGemCentreOverTheTriangle)
{
    // At corner C the gem leaves the triangle's centroid uncovered, so the gem's colour and the
    // triangle's can each be read from one picture. (2, 2) is outside both.
    pad.setWeights (0, 0, 1);
    auto snapshot = pad.createComponentSnapshot (pad.getLocalBounds());
    auto gem = pad.getGemCentre().roundToInt();
    EXPECT_EQ (snapshot.getPixelAt (gem.x, gem.y), juce::Colour (0xffff0000));
    auto centroid = ((A + B + C) / 3.0f).roundToInt();
    EXPECT_EQ (snapshot.getPixelAt (centroid.x, centroid.y), juce::Colour (0xff555555));
    EXPECT_EQ (snapshot.getPixelAt (2, 2), juce::Colours::transparentBlack);
}
