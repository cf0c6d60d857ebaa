#include "gui/editor/EngineEditor.h"
#include "gui/editor/MainEditorComponent.h"
#include "layouts/ResourceManager.h"
#include "tests/engine/EngineWithTonePack.h"

using Overlay = MainEditorComponent::RotatingToneColorOverlay;

class EditorWithTonePack : public EngineWithTonePack
{
protected:
    EditorWithTonePack() : EngineWithTonePack (&Morvellan::GUI::createEngineEditor) {}

    std::unique_ptr<MainEditorComponent> editor { dynamic_cast<MainEditorComponent*> (engine->createEditorIfNeeded()) };

    ~EditorWithTonePack() override { editor.reset(); }

    template <typename Type = juce::Component>
    Type* child (const juce::String& name) const
    {
        return dynamic_cast<Type*> (Morvellan::Resources::findChildByName (editor.get(), name));
    }

    juce::Array<Overlay*> overlays() const
    {
        juce::Array<Overlay*> found;
        for (auto* c : editor->getChildren())
            if (auto* overlay = dynamic_cast<Overlay*> (c))
                found.add (overlay);
        return found;
    }

    // Holds a slot in the loading state as a slow loader thread would.
    ToneColorSlot& slotRecord (int slot) { return const_cast<ToneColorSlot&> (engine->getToneColorSlot (slot)); }

    void choose (int slot, int index)
    {
        const char* names[] = { "MorphA", "MorphB", "MorphC" };
        editor->popupMenuItemChosen (*child<SliderWithPopupMenu> (names[slot]), index);
    }
};

TEST_F (EditorWithTonePack, AChosenToneColourShowsItsNameAndIconAtOnce)
{
    choose (1, 2);
    EXPECT_EQ (requested (1), 2);
    EXPECT_EQ (child<juce::Slider> ("MorphB")->getTooltip(), "Tone 2");
    EXPECT_EQ (child<juce::ImageComponent> ("MorphBDisplay")->getImage(), engine->getCatalogue().getToneColorIcon (2));
    ASSERT_TRUE (waitUntilLoaded (1));

    // One that is already loaded installs at once and turns no overlay.
    choose (2, 2);
    EXPECT_FALSE (engine->getToneColorSlot (2).isLoading());
    EXPECT_TRUE (overlays().isEmpty());
}

TEST_F (EditorWithTonePack, OverlayTurnsUntilTheNewestChoiceIsInstalled)
{
    choose (0, 3);
    ASSERT_TRUE (waitUntilLoaded (0));
    slotRecord (0).requestedIndex = 4;
    slotRecord (0).loadedIndex = 3;
    editor->updateToneColorDisplays();
    ASSERT_EQ (overlays().size(), 1);
    auto* overlay = overlays()[0];
    EXPECT_EQ (overlay->getBounds(), child ("MorphADisplay")->getBounds().translated (2, 1));
    EXPECT_EQ (editor->getIndexOfChildComponent (overlay), editor->getNumChildComponents() - 1);

    juce::Component::SafePointer<Overlay> watched (overlay);
    for (int tick = 0; tick < 50; ++tick)
        overlay->timerCallback();
    EXPECT_NEAR (overlay->getAngle(), juce::MathConstants<float>::twoPi, 1.0e-4f); // a turn in 50 ticks of 20 ms

    // Another refresh keeps the one overlay, which goes once the newest choice is installed.
    slotRecord (0).requestedIndex = 5;
    editor->updateToneColorDisplays();
    EXPECT_EQ (overlays().size(), 1);
    slotRecord (0).loadedIndex = 4;
    overlay->timerCallback();
    EXPECT_NE (watched, nullptr);
    slotRecord (0).loadedIndex = 5;
    overlay->timerCallback();
    EXPECT_EQ (watched, nullptr);
    EXPECT_TRUE (overlays().isEmpty());
}

TEST_F (EditorWithTonePack, NotLoadingMakesNoOverlay)
{
    juce::ImageComponent display;
    EXPECT_EQ (Overlay::createIfLoading (0, *engine, display), nullptr);
}

// A rescan reaches the open editor, and none after it is closed: the catalogue outlives editors,
// so a listener left behind would be called on freed memory (ASan).
TEST_F (EditorWithTonePack, ARescanReachesTheOpenEditorAndNotAClosedOne)
{
    choose (1, 2);
    ASSERT_TRUE (waitUntilLoaded (1));
    auto* knob = child<juce::Slider> ("MorphB");
    knob->setTooltip ("stale");
    engine->getCatalogue().notifyListeners();
    EXPECT_EQ (knob->getTooltip(), "Tone 2");

    editor.reset();
    engine->getCatalogue().notifyListeners();
}
