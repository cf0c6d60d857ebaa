#include "tests/engine/EngineWithTonePack.h"

#include <thread>

// One thread renders as a device would while the message thread hammers everything that reaches
// the audio thread: setters, notes through the postponer, tone-colour installs, all-notes-off,
// state saves and restores, the receive channel; tone colours arrive from the catalogue's loader
// threads. Meant to run under ThreadSanitizer; in other builds it checks that the output stays
// finite and every voice is stopped at the end.
TEST_F (EngineWithTonePack, MessageThreadAndAudioThreadNeverRace)
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int round = 0;
        while (running)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, round % 128), 0);   // pad X
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 9, (round * 3) % 128), 5);
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + round % 24, (juce::uint8) 90), 7);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (round + 12) % 24), 64);
            ++round;
            {
                const juce::ScopedLock sl (engine->getCallbackLock());
                engine->processBlock (buffer, midi);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
            ++blocks;
        }
    });

    juce::MemoryBlock state;
    for (int step = 0; step < 1500; ++step)
    {
        engine->keyboardState.noteOn (1, 60 + step % 12, 0.7f);
        engine->setParameter (step % 12, (float) ((step * 7) % 11) / 10.0f);
        engine->keyboardState.noteOff (1, 60 + (step + 6) % 12, 0.0f);
        engine->setWeights (0.2f, 0.3f, 0.5f);
        engine->updateMorphingFromWeights();
        if (step % 10 == 5)   // all channels, the notes' channel, another one
            engine->setMidiReceiveChannel ((step / 10) % 3, (step / 10) % 2 == 0);

        switch (step % 100)
        {
            case 10: engine->setToneColor (1 + step % numTones, step % 3); break;   // loader threads install
            case 20: engine->getStateInformation (state); break;
            case 30: engine->setStateInformation (state.getData(), (int) state.getSize()); break;
            case 40: engine->setMonophonic (step % 200 < 100); break;
            case 50: engine->allNotesOff(); break;
            case 60: engine->getParameterSet().getRecord (13)->apply ((float) (step % 10) / 10.0f); break;
            default: break;
        }
    }

    running = false;
    audio.join();
    engine->allNotesOff();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (engine->getDSPCore().getNumActiveVoices(), 0u);
}
