#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace Morvellan::GUI
{

/** The on-screen keyboard. It answers the computer keys that play it as used, so they never travel
    up to a parent that would reject them; every other key is left to the rest of the interface. */
class BeepFreeMidiKeyboard : public juce::MidiKeyboardComponent
{
public:
    BeepFreeMidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation);
    ~BeepFreeMidiKeyboard() override;

    /** True exactly for the unmodified playing keys "awsedftgyhujkolp;" (either letter case). */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Array<juce::KeyPress> playingKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeepFreeMidiKeyboard)
};

} // namespace Morvellan::GUI
