// createPluginFilter (declared by JUCE) is the processor factory of every deliverable: it switches
// alert windows to native ones and returns a new AudioEngine with the interface's editor, which
// the caller owns. Message thread.
#include "engine/processor/AudioEngine.h"
#include "gui/editor/EngineEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true);
    return new AudioEngine (&Morvellan::GUI::createEngineEditor);
}
