#pragma once

#include "engine/catalogue/ToneColorManager.h"
#include "gui/editor/PresetManagerLookAndFeel.h"
#include "gui/editor/TintableImage.h"
#include "gui/lookandfeel/VandrellLookAndFeel.h"
#include "gui/morphpad/TriangularMorphPad.h"
#include "gui/options/EditorOptions.h"
#include "gui/parameters/ParameterGUILinker.h"
#include "gui/tonecolormenu/SliderWithPopupMenu.h"
#include "gui/widgets/BeepFreeMidiKeyboard.h"

#include <array>
#include <memory>
#include <vector>

class AudioEngine;

// The synthesizer's editor. The layout "MainEditor" creates and places its children; the editor
// creates beforehand only the children that need a class of their own, then binds them by name:
// knob skins, parameter links, highlight marks, the morph pad and knobs, the preset browser with
// its buttons, the tone-colour displays. The engine outlives it. Message thread only.
class MainEditorComponent : public juce::AudioProcessorEditor,
                            public Morvellan::GUI::TriangularMorphPad::Listener,
                            public PopupListener,
                            public Morvellan::Parameter::ParameterGUILinker::ParameterChangeCallback,
                            public ToneColorManager::Listener,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public Morvellan::Misc::PresetManager::ControlButtonSet,
                            public Morvellan::GUI::EditorOptions
{
public:
    using TintableImage = Morvellan::GUI::TintableImage;
    using PresetManagerLookAndFeel = Morvellan::GUI::PresetManagerLookAndFeel;

    // Shows its image exactly while a parameter sits at one value.
    class HighlightUpdater : public Morvellan::Parameter::ParameterGUILinker::ParameterChangeCallback
    {
    public:
        // The editor's list of updaters takes ownership.
        HighlightUpdater (MainEditorComponent& editor, const juce::String& imageName, float threshold);
        void parameterChanged (int parameterIndex, float value) override;

    private:
        juce::ImageComponent* image;
        float threshold;
    };

    // Turns over a slot's tone-colour icon while the slot loads, then deletes itself.
    class RotatingToneColorOverlay : public juce::Component, private juce::Timer
    {
    public:
        // Null when the slot is not loading; otherwise a new overlay over the display, owned by
        // the display's parent.
        static RotatingToneColorOverlay* createIfLoading (int slot, AudioEngine& engine, juce::ImageComponent& display);

        RotatingToneColorOverlay (int slot, AudioEngine& engine);
        ~RotatingToneColorOverlay() override;

        float getAngle() const noexcept { return angle; }
        void paint (juce::Graphics&) override;
        void timerCallback() override;

    private:
        AudioEngine* engine;
        int slot;
        float angle = 0.0f;
    };

    explicit MainEditorComponent (AudioEngine& engine);
    ~MainEditorComponent() override;

    AudioEngine& getEngine() const noexcept;

    //==============================================================================================
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    // 2: the engine loaded a preset; 3 and 4: a restored state shows or hides the browser.
    void handleCommandMessage (int command) override;

    void morphPadMoved (Morvellan::GUI::TriangularMorphPad& pad) override;
    void morphPadDragStarted (Morvellan::GUI::TriangularMorphPad& pad) override;
    void morphPadDragEnded (Morvellan::GUI::TriangularMorphPad& pad) override;

    // A morph knob's tone-colour menu closed with this item id (0: dismissed).
    void popupMenuItemChosen (SliderWithPopupMenu& knob, int itemId) override;

    // The morph parameters (8, 9, 10) changed: the pad and knobs follow the engine's weights.
    void parameterChanged (int parameterIndex, float value) override;
    void toneColorsChanged() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    juce::Button* getControlButton (int index) override;
    juce::Label* getPresetNameLabel() override;

    //==============================================================================================
    void updateToneColorDisplays();
    void updateMonophonButton();
    // Shows or hides the browser; the editor grows to 1000 or shrinks to 740 pixels.
    void setPresetTreeVisible (bool show);

    // 1..16 sends on and shows that channel; anything else sends on 1 and shows all.
    void setKeyboardMidiChannel (int channel) override;
    void setLockIndicationEnabled (bool enabled) override;

    // The CPU-load watch shows its displays only while this is on.
    bool isCpuWarningEnabled() const override { return cpuWarningEnabled; }
    void setCpuWarningEnabled (bool enabled) override { cpuWarningEnabled = enabled; }
    juce::Component* getCpuWarningDisplay() const noexcept { return cpuWarningDisplay; }
    juce::Component* getCpuOverloadDisplay() const noexcept { return cpuOverloadDisplay; }

    // Applies the colour of the pad's blend, when it changed, to every tinted image and to the
    // keyboard, browser and menu colours.
    void updateMorphColour();
    static void tintImage (TintableImage& image, juce::Colour colour) { Morvellan::GUI::tintImage (image, colour); }

    Morvellan::GUI::TriangularMorphPad* getMorphPad() const noexcept { return morphPad; }
    juce::Colour getLastMorphColour() const noexcept { return lastMorphColour; }

private:
    juce::Component* findChild (const juce::String& name) const;
    template <typename Type = juce::Component>
    Type* child (const juce::String& name) const { return dynamic_cast<Type*> (findChild (name)); }
    juce::Button* childButton (const juce::String& name) const;

    void createChildren();
    void bindLayout();
    void bindImages();
    void bindBrowser();
    std::array<int, 3> morphSendOrder() const;
    void showWeightsOnKnobs (float a, float b, float c);
    void showGem();
    void setButtonImages (juce::Button& button, const char* normal, const char* overAndDown);
    int slotOfKnob (const juce::Slider* knob) const;

    Morvellan::Parameter::ParameterGUILinker linker;
    juce::TooltipWindow tooltipWindow;
    Morvellan::GUI::TriangularMorphPad* morphPad = nullptr;
    std::array<SliderWithPopupMenu*, 3> morphKnobs {};
    juce::Slider* lastTouchedMorphKnob = nullptr;
    std::array<juce::ImageComponent*, 6> morphIndicators {};
    TintableImage gem, parameterLine1, parameterLine2, parameterLine3, knobSmallGlow, knobBigGlow, minus, zero, plus;
    juce::Colour lastMorphColour { 0x00000000 };
    VandrellLookAndFeel::Ptr lookAndFeel;
    juce::Component* cpuWarningDisplay = nullptr;
    juce::Component* cpuOverloadDisplay = nullptr;
    bool cpuWarningEnabled = true;
    // Owned as a child; the preset manager deletes it first if it goes before the editor.
    juce::Component::SafePointer<juce::Component> presetBrowser;
    Morvellan::GUI::BeepFreeMidiKeyboard* keyboard = nullptr;
    std::vector<std::unique_ptr<HighlightUpdater>> highlightUpdaters;
    std::vector<std::unique_ptr<juce::LookAndFeel>> skins;
    std::array<juce::Component::SafePointer<RotatingToneColorOverlay>, 3> loadingOverlays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainEditorComponent)
};
