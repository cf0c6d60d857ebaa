#pragma once

#include "engine/processor/AudioEngine.h"

namespace Morvellan::GUI
{
    // The engine's editor: a new MainEditorComponent showing the preset browser as the engine's
    // flag says. An AudioEngine::EditorFactory (message thread; the caller owns the editor).
    juce::AudioProcessorEditor* createEngineEditor (AudioEngine& engine);
}
