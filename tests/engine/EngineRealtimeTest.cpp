#include "tests/engine/EngineWithTonePack.h"

#include "ScopedRealtimeRegion.h"
#include "engine/state/BinaryXml.h"

#include <thread>

// processBlock runs on its own thread under the real-time sanitizer while the message thread
// plays notes, moves parameters, swaps tone colours (loaded on the catalogue's threads) and
// restores states; every eighth block, the one with the note-offs, is bypassed. An allocation,
// a lock or a blocking call inside a block aborts the test.
TEST_F (EngineWithTonePack, ProcessBlockNeitherAllocatesNorLocks)
{
    juce::MemoryBlock savedState;
    engine->getStateInformation (savedState);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    auto audioLoop = [&] (double rate, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int round = 0;

        while (running)
        {
            midi.clear();
            const int phase = round++ % 8;
            if (phase == 0)
                for (int n = 0; n < 64; ++n)
                    midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, 30 + n, (juce::uint8) (20 + n)), n % blockSize);
            if (phase == 2)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
            for (int cc = 1; cc <= 14; ++cc)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, (round * 7 + cc) % 128), cc % blockSize);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (round * 613) % 16384), blockSize / 2);
            if (phase == 5)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 1);
            if (phase == 6)
                for (int n = 0; n < 64; ++n)
                    midi.addEvent (juce::MidiMessage::noteOff (1 + n % 16, 30 + n), blockSize - 1);

            const juce::ScopedLock sl (engine->getCallbackLock());
            {
                ScopedRealtimeRegion region;
                if (round % 8 == 7)   // the host bypasses now and then
                    engine->processBlockBypassed (buffer, midi);
                else
                    engine->processBlock (buffer, midi);
            }
            ++blocks;
        }
        (void) rate;
    };

    for (const double rate : { 44100.0, 48000.0 })
    {
        engine->prepareToPlay (rate, 256);
        running = true;
        blocks = 0;
        std::thread audio (audioLoop, rate, 256);

        for (int step = 0; blocks < 300; ++step)
        {
            engine->keyboardState.noteOn (1, 40 + step % 40, 0.8f);
            engine->setParameter (step % 11, (float) (step % 10) / 10.0f);
            engine->keyboardState.noteOff (1, 40 + (step + 20) % 40, 0.0f);
            if (step % 50 == 10)
                engine->setToneColor (1 + step % numTones, step % 3);   // installed by loader threads
            if (step % 50 == 30)
                engine->setStateInformation (savedState.getData(), (int) savedState.getSize());
            if (step % 50 == 40)
                engine->allNotesOff();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        running = false;
        audio.join();
    }
}
