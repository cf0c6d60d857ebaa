/*
 * Claims a fixed set of unmodified keys as handled; the base class plays the notes from its own
 * key-state handling.
 */
#include "gui/widgets/BeepFreeMidiKeyboard.h"

namespace Morvellan::GUI
{

BeepFreeMidiKeyboard::BeepFreeMidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation)
{
    // A text character of 0 matches whatever character the key produced, leaving key code and
    // modifiers to decide.
    for (auto c : juce::String ("awsedftgyhujkolp;"))
        playingKeys.add (juce::KeyPress ((int) c, juce::ModifierKeys(), 0));
}

BeepFreeMidiKeyboard::~BeepFreeMidiKeyboard() = default;

bool BeepFreeMidiKeyboard::keyPressed (const juce::KeyPress& key)
{
    return playingKeys.contains (key);
}

} // namespace Morvellan::GUI
