/*
 * Puts the linker on a real AudioEngine and follows values both ways: a host write shows on the
 * widgets once timerCallback polls, and a slider move reaches the engine at once. The last test
 * raises a flag inside processBlock and checks that the poll passes it by. Asking isParameterDirty
 * also lowers the flag, so the tests use it both to quiet the engine beforehand and to see what is
 * left afterwards.
 */
#include "gui/parameters/ParameterGUILinker.h"

#include "engine/processor/AudioEngine.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using Morvellan::Parameter::ParameterGUILinker;

namespace
{
    constexpr int attack = 0, masterVolume = 11, morphX = 12;

    class LinkerWithEngineTest : public testing::Test
    {
    protected:
        LinkerWithEngineTest()
        {
            // A new juce::Slider runs from 0 to 10, so it is narrowed to the normalised 0 to 1 of
            // the parameters.
            slider.setRange (0.0, 1.0);
            for (int i = 0; i < engine.getNumParameters(); ++i)
                engine.isParameterDirty (i); // start from a quiet engine
        }

        // Members are destroyed in reverse order: the linker goes first, while the engine and
        // widgets it was given still exist, and the GUI set-up outlives the widgets.
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI gui;
        AudioEngine engine;
        juce::Slider slider;
        juce::Label label;
        ParameterGUILinker linker { engine };
    };
}

TEST_F (LinkerWithEngineTest, HostChangesShowOnTheNextPollWithTheEnginesText)
{
    linker.link (&slider, masterVolume);
    linker.link (&label, masterVolume);

    engine.getParameters()[masterVolume]->setValueNotifyingHost (0.25f);
    linker.timerCallback();

    EXPECT_DOUBLE_EQ (slider.getValue(), engine.getParameter (masterVolume));
    EXPECT_EQ (label.getText(), engine.getParameterText (masterVolume));
    EXPECT_TRUE (label.getText().containsIgnoreCase ("dB")) << label.getText();
}

TEST_F (LinkerWithEngineTest, ASliderMoveReachesTheEngine)
{
    linker.link (&slider, attack);
    // The synchronous notification runs the listeners before setValue returns, so no poll is
    // needed before the checks.
    slider.setValue (0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.getParameter (attack), 0.75f);
    EXPECT_TRUE (engine.isParameterDirty (attack));
}

TEST_F (LinkerWithEngineTest, InternalParametersAreNotPolled)
{
    struct Recorder : ParameterGUILinker::ParameterChangeCallback
    {
        void parameterChanged (int, float) override { ++calls; }
        int calls = 0;
    } recorder;
    linker.addCallback (&recorder, morphX);

    // A controller mapped to the pad's X raises its changed flag on the audio thread.
    engine.setMidiControllerMapping (20, morphX);
    engine.isParameterDirty (morphX); // quiet before the controller moves
    engine.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 0);
    engine.processBlock (audio, midi);

    linker.timerCallback();
    EXPECT_EQ (recorder.calls, 1); // the one at registration
    EXPECT_TRUE (engine.isParameterDirty (morphX)) << "the poll leaves the flag to its reader";
}
