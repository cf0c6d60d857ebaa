/*
 * Gives each test its own home, engine and editor, and a listener that turns the engine's host
 * notifications into strings. The home and the JUCE initialiser are declared before the engine
 * because members are built in that order. Tests call openEditor first and then reach controls by
 * name through child, which searches the editor that is open at the time.
 */
#pragma once

#include "engine/processor/AudioEngine.h"
#include "gui/editor/EngineEditor.h"
#include "gui/editor/MainEditorComponent.h"
#include "layouts/ResourceManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

// Records what the host hears from the engine: parameter changes and gestures, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    // A change is the bare index, as "8", and a gesture is "begin 8" or "end 8". The values are
    // not kept, and the list grows until a test clears it.
    juce::StringArray events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add (juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
};

// A fresh home, an engine and its editor as the engine creates it.
class EditorFixture : public ::testing::Test
{
public:
    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<AudioEngine> engine = makeEngine();
    std::unique_ptr<MainEditorComponent> editor;

    static std::unique_ptr<AudioEngine> makeEngine()
    {
        return std::make_unique<AudioEngine> (&Morvellan::GUI::createEngineEditor);
    }

    // The editor goes before the engine that created it, and both go while gui and home still
    // exist.
    ~EditorFixture() override
    {
        editor.reset();
        engine.reset();
    }

    MainEditorComponent& openEditor()
    {
        // The old editor is deleted first, because createEditorIfNeeded returns the active editor
        // when there is one, and resetting to that same pointer would delete it.
        editor.reset();
        editor.reset (dynamic_cast<MainEditorComponent*> (engine->createEditorIfNeeded()));
        if (editor == nullptr)
            throw std::runtime_error ("no editor");
        return *editor;
    }

    // Null when the component found is not of the given type, so a caller that dereferences the
    // result needs both name and type to match.
    template <typename Type = juce::Component>
    Type* child (const juce::String& name) const
    {
        return dynamic_cast<Type*> (Morvellan::Resources::findChildByName (editor.get(), name));
    }

    void writeSetting (const char* key, bool value)
    {
        Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");
        settings.setValue (key, value);
        settings.saveIfNeeded();
    }
};
