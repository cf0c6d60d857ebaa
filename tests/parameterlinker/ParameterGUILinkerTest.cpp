/*
 * Drives the linker with a fake processor of four parameters and checks what it shows, what it
 * writes and which flags it asks for. Values travel two ways: a slider move goes through the
 * linker into Parameter::setValue, while changeFromOutside alters a parameter directly and waits
 * for timerCallback to find its flag. FakeProcessor logs writes and flag queries, GestureLog the
 * gestures and RecordingCallback the notifications. Linking and registering leave traces too, so
 * many tests clear the logs just before the step they measure.
 */
#include "gui/parameters/ParameterGUILinker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Morvellan::Parameter::ParameterGUILinker;
using testing::ElementsAre;
using testing::Pair;

namespace
{
    // A processor with a few plain parameters whose changed flags the test sets like a host would,
    // and which records what the linker did to it.
    class FakeProcessor : public ParameterGUILinker::AudioProcessorWithParameterDirtyCheck
    {
    public:
        // A write through setValue is logged in the owner's sets and raises the flag; the tests
        // read sets to see what a widget move caused.
        struct Parameter : juce::AudioProcessorParameter
        {
            Parameter (FakeProcessor& p, float initial) : owner (p), defaultValue (initial), value (initial) {}
            float getValue() const override { return value; }
            void setValue (float v) override { value = v; owner.sets.push_back (v); owner.dirty[(size_t) getParameterIndex()] = true; }
            float getDefaultValue() const override { return defaultValue; }
            juce::String getName (int) const override { return "P"; }
            juce::String getLabel() const override { return {}; }
            // The text is ten times the value with one decimal, so 0.25 reads "2.5 dB" and cannot
            // be mistaken for the raw number.
            juce::String getText (float v, int) const override { return juce::String (v * 10.0f, 1) + " dB"; }
            float getValueForText (const juce::String&) const override { return 0.0f; }

            FakeProcessor& owner;
            float defaultValue, value;
        };

        // Parameters start at 0.1, 0.2, 0.3 and 0.4 for a count of four, so a wrong index shows up
        // as a wrong value. The flags are sized first, and addParameter takes ownership of the new
        // objects.
        explicit FakeProcessor (int count) : dirty ((size_t) count, false)
        {
            for (int i = 0; i < count; ++i)
                addParameter (new Parameter (*this, 0.1f * (float) (i + 1)));
        }

        // What a host or a MIDI controller does: the value changes and the flag is raised.
        void changeFromOutside (int index, float value)
        {
            // The cast holds because the constructor adds no other parameter type. Writing the
            // field directly bypasses setValue, so an outside change leaves no entry in sets.
            auto* p = static_cast<Parameter*> (getParameters()[index]);
            p->value = value;
            dirty[(size_t) index] = true;
        }

        // Reading lowers the flag, so one change is reported to one caller. The query is logged
        // before dirty.at, which throws for an index outside the processor.
        bool isParameterDirty (int index) override
        {
            asked.push_back (index);
            const bool was = dirty.at ((size_t) index);
            dirty[(size_t) index] = false;
            return was;
        }

        // Also lowers the flags, so a change made during set-up is not found by the next poll.
        void clearRecords()
        {
            sets.clear();
            asked.clear();
            std::fill (dirty.begin(), dirty.end(), false);
        }

        std::vector<float> sets;
        std::vector<int> asked;
        std::vector<bool> dirty;

        const juce::String getName() const override { return "Fake"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // Change gestures as the host hears of them.
    struct GestureLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Begins and ends share one list, so a test can check their order as well as their index.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }
        std::vector<std::string> events;
    };

    struct RecordingCallback : ParameterGUILinker::ParameterChangeCallback
    {
        void parameterChanged (int index, float value) override { calls.emplace_back (index, value); }
        std::vector<std::pair<int, float>> calls;
    };

    // The array keeps ownership and the returned pointer is valid as long as the fixture. With no
    // interval given, the slider does not snap, so values such as 0.7 survive exactly.
    juce::Slider* normalisedSlider (juce::OwnedArray<juce::Slider>& owner)
    {
        auto* s = owner.add (new juce::Slider());
        s->setRange (0.0, 1.0);
        return s;
    }

    class LinkerTest : public testing::Test
    {
    protected:
        LinkerTest() { processor.addListener (&gestures); }
        // The destructor body runs before members are destroyed. Since gestures dies before
        // processor, removing it here keeps the processor from holding a dangling listener.
        ~LinkerTest() override { processor.removeListener (&gestures); }

        juce::ScopedJuceInitialiser_GUI gui;
        FakeProcessor processor { 4 };
        GestureLog gestures;
        juce::OwnedArray<juce::Slider> sliders;
        // Declared last so that it is destroyed before the sliders and the processor it works on.
        ParameterGUILinker linker { processor };
    };
}

TEST_F (LinkerTest, PollAsksEveryParameterOnceInOrder)
{
    processor.clearRecords();
    linker.timerCallback();
    EXPECT_THAT (processor.asked, ElementsAre (0, 1, 2, 3));
}

TEST_F (LinkerTest, LinkShowsTheCurrentValueAndSetsTheDefaultForDoubleClick)
{
    // The current value 0.7 differs from the default 0.3 of index 2, so the checks can tell which
    // one went to the slider's position and which to its double-click value.
    processor.changeFromOutside (2, 0.7f);
    auto* slider = normalisedSlider (sliders);
    linker.link (slider, 2);

    EXPECT_DOUBLE_EQ (slider->getValue(), 0.7f);
    EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider->getDoubleClickReturnValue(), 0.3f);
    EXPECT_TRUE (processor.sets.empty()); // showing a value is no move
}

TEST_F (LinkerTest, MovingASliderSetsTheParameterOnceAndMovesItsTwins)
{
    auto* moved = normalisedSlider (sliders);
    auto* twin = normalisedSlider (sliders);
    auto* other = normalisedSlider (sliders);
    juce::Label label;
    RecordingCallback callback;
    linker.link (moved, 1);
    linker.link (twin, 1);
    linker.link (&label, 1);
    linker.link (other, 3);
    linker.addCallback (&callback, 1);
    processor.clearRecords();
    callback.calls.clear();

    moved->setValue (0.25, juce::sendNotificationSync);

    // A single entry proves that moving the twin did not write back: 0.25 goes from the moved
    // slider to the parameter once, then to the twin, the label and the callback.
    EXPECT_THAT (processor.sets, ElementsAre (0.25f));
    EXPECT_DOUBLE_EQ (twin->getValue(), 0.25);
    EXPECT_EQ (label.getText(), "2.5 dB");
    EXPECT_DOUBLE_EQ (other->getValue(), 0.4f);
    EXPECT_THAT (callback.calls, ElementsAre (Pair (1, 0.25f)));

    // The next poll shows the processor's value once more, to the callback too.
    linker.timerCallback();
    // The slider's write raised the flag through Parameter::setValue, so the poll reports 0.25 a
    // second time. Showing it on the sliders again must not produce another write.
    EXPECT_THAT (callback.calls, ElementsAre (Pair (1, 0.25f), Pair (1, 0.25f)));
    EXPECT_THAT (processor.sets, ElementsAre (0.25f));
}

TEST_F (LinkerTest, DragsOfLinkedSlidersAreChangeGestures)
{
    auto* slider = normalisedSlider (sliders);
    linker.link (slider, 2);
    // The listener methods are called directly, so no mouse is needed; the linker has to find
    // index 2 from the slider alone.
    linker.sliderDragStarted (slider);
    linker.sliderDragEnded (slider);
    EXPECT_THAT (gestures.events, ElementsAre ("begin 2", "end 2"));
}

TEST_F (LinkerTest, DoubleClickPutsTheDefaultBackAsAnOrdinaryMove)
{
    auto* slider = normalisedSlider (sliders);
    slider->setBounds (0, 0, 100, 20);
    // Starts away from the default, because a slider already at 0.1 would have nothing to change
    // and would send no notification.
    processor.changeFromOutside (0, 0.9f);
    linker.link (slider, 0);
    processor.clearRecords();

    auto now = juce::Time::getCurrentTime();
    // A double click at the middle of the 100 by 20 slider. JUCE wraps the return to the default
    // in a drag start and a drag end, which is where the begin and end events come from.
    slider->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 10.0f },
                                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                                slider, slider, now, { 50.0f, 10.0f }, now, 2, false));

    EXPECT_DOUBLE_EQ (slider->getValue(), 0.1f);
    EXPECT_THAT (processor.sets, ElementsAre (0.1f));
    EXPECT_THAT (gestures.events, ElementsAre ("begin 0", "end 0"));
}

TEST_F (LinkerTest, SlidersThatAreNotLinkedChangeNothing)
{
    juce::Slider stranger;
    stranger.setRange (0.0, 1.0);
    // The linker hears this slider without having been given an index for it, so its listener
    // methods must cope with a failed lookup.
    stranger.addListener (&linker);
    stranger.setValue (0.5, juce::sendNotificationSync);
    linker.sliderDragStarted (&stranger);
    linker.sliderDragEnded (&stranger);

    EXPECT_TRUE (processor.sets.empty());
    EXPECT_TRUE (gestures.events.empty());
    stranger.removeListener (&linker);
}

TEST_F (LinkerTest, PollShowsOutsideChangesOnlyForChangedParameters)
{
    auto* changed = normalisedSlider (sliders);
    auto* still = normalisedSlider (sliders);
    juce::Label label;
    RecordingCallback callback;
    linker.link (changed, 0);
    linker.link (&label, 0);
    linker.link (still, 1);
    linker.addCallback (&callback, 0);
    linker.addCallback (&callback, 1);
    callback.calls.clear();

    processor.changeFromOutside (0, 0.6f);
    still->setValue (0.9, juce::dontSendNotification); // nothing may pull it back unless its parameter changed
    linker.timerCallback();

    EXPECT_DOUBLE_EQ (changed->getValue(), 0.6f);
    EXPECT_EQ (label.getText(), "6.0 dB");
    EXPECT_DOUBLE_EQ (still->getValue(), 0.9);
    // The callback is registered for both parameters, so the lone entry shows that index 1, whose
    // flag stayed down, was passed over.
    EXPECT_THAT (callback.calls, ElementsAre (Pair (0, 0.6f)));

    // The first poll lowered the flag, so a second one with no new change must stay silent.
    linker.timerCallback();
    EXPECT_THAT (callback.calls, ElementsAre (Pair (0, 0.6f)));
}

TEST_F (LinkerTest, CallbacksStartFromTheCurrentValueInRegistrationOrder)
{
    RecordingCallback first, second;
    linker.addCallback (&first, 3);
    linker.addCallback (&second, 3);
    // Index 3 starts at 0.4, and the call arrives from addCallback itself, before any poll.
    EXPECT_THAT (first.calls, ElementsAre (Pair (3, 0.4f)));
    EXPECT_THAT (second.calls, ElementsAre (Pair (3, 0.4f)));

    std::vector<ParameterGUILinker::ParameterChangeCallback*> order;
    // Each object logs its own address in the shared list, which makes the order of notification
    // visible.
    struct Ordered : ParameterGUILinker::ParameterChangeCallback
    {
        Ordered (std::vector<ParameterChangeCallback*>& o) : log (o) {}
        void parameterChanged (int, float) override { log.push_back (this); }
        std::vector<ParameterChangeCallback*>& log;
    } a (order), b (order);
    linker.addCallback (&a, 2);
    linker.addCallback (&b, 2);
    // Drops the two calls made at registration, leaving just those of the poll.
    order.clear();
    processor.changeFromOutside (2, 0.5f);
    linker.timerCallback();
    EXPECT_THAT (order, ElementsAre (&a, &b));
}

TEST_F (LinkerTest, IndicesBeyondTheProcessorGiveNeutralValuesAndAreNeverPolled)
{
    auto* slider = normalisedSlider (sliders);
    // The slider starts at 0.5 and the label with text, so the checks prove that link writes
    // neutral values instead of leaving the widgets as they were. Index 7 lies past the fake's
    // last index, 3.
    slider->setValue (0.5, juce::dontSendNotification);
    juce::Label label ({}, "text");
    RecordingCallback callback;
    linker.link (slider, 7);
    linker.link (&label, 7);
    linker.addCallback (&callback, 7);

    EXPECT_DOUBLE_EQ (slider->getValue(), 0.0);
    EXPECT_EQ (label.getText(), "");
    EXPECT_THAT (callback.calls, ElementsAre (Pair (7, 0.0f)));

    slider->setValue (0.3, juce::sendNotificationSync);
    EXPECT_TRUE (processor.sets.empty());

    processor.clearRecords();
    linker.timerCallback();
    // Index 7 must stay out of the poll although three things are registered for it; asking the
    // fake for it would throw.
    EXPECT_THAT (processor.asked, ElementsAre (0, 1, 2, 3));
}

TEST_F (LinkerTest, ASliderLinkedTwiceMovesTheNewerParameter)
{
    auto* slider = normalisedSlider (sliders);
    linker.link (slider, 0);
    linker.link (slider, 2);
    processor.clearRecords();
    slider->setValue (0.8, juce::sendNotificationSync);
    // The second link replaces the first as the slider's target: 0.8 lands in index 2 and index 0
    // keeps its initial 0.1.
    EXPECT_FLOAT_EQ (processor.getParameters()[2]->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (processor.getParameters()[0]->getValue(), 0.1f);
}
