#include "engine/processor/AudioEngine.h"
#include "gui/editor/MainEditorComponent.h"

// The engine's editor is built here, beside the editor, so that the engine itself needs no
// interface code.
juce::AudioProcessorEditor* AudioEngine::createEditor()
{
    auto* editor = new MainEditorComponent (*this);
    editor->setPresetTreeVisible (presetBrowserVisible);
    return editor;
}
