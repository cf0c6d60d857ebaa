/*
 * Creates the main editor and restores in it the preset browser state kept by the engine.
 */
#include "gui/editor/EngineEditor.h"
#include "gui/editor/MainEditorComponent.h"

juce::AudioProcessorEditor* Morvellan::GUI::createEngineEditor (AudioEngine& engine)
{
    auto* editor = new MainEditorComponent (engine);
    editor->setPresetTreeVisible (engine.presetBrowserVisible);
    return editor;
}
