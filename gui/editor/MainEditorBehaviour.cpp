/*
 * Connects the editor's controls to the engine. A morph knob sets its weight on the pad;
 * morphPadMoved takes the pad's weights to the engine, sends the resulting morph values to
 * parameters 8 to 10 and shows the weights on the knobs. Changes of those parameters come back
 * through parameterChanged, which reads the weights from the engine. Both ways end in
 * updateMorphColour, which retints the artwork. Tone colour choices go to the engine by slot, and
 * a self-deleting overlay turns over a display while its slot loads.
 */
#include "gui/editor/MainEditorComponent.h"
#include "engine/processor/AudioEngine.h"
#include "gui/about/AboutScreen.h"
#include "gui/options/AudioSetupDialog.h"
#include "gui/editor/EditorResources.h"

namespace
{
    using namespace MainEditorResources;

    constexpr int panelOverlapWhenHidden = 10;
    constexpr int overlayIntervalMs = 20;
    constexpr float overlayStep = juce::MathConstants<float>::twoPi / 50.0f; // a turn a second

    juce::AudioProcessorParameter* hostParameter (AudioEngine& engine, int index)
    {
        // JUCE gives null for an index out of range, which is why the callers test the result.
        return engine.getParameters()[index];
    }
}

//==================================================================================================
bool MainEditorComponent::keyPressed (const juce::KeyPress& key)
{
    // The keyboard gets only keys that the preset browser did not take, so a key used there plays
    // no note.
    if (presetBrowser == nullptr || ! presetBrowser->keyPressed (key))
        if (keyboard != nullptr)
            keyboard->keyPressed (key);
    return true; // keys that reach the editor go no further
}

bool MainEditorComponent::keyStateChanged (bool isKeyDown)
{
    return keyboard != nullptr && keyboard->keyStateChanged (isKeyDown);
}

void MainEditorComponent::handleCommandMessage (int command)
{
    switch (command)
    {
        case 2: updateMonophonButton(); break;
        case 3: setPresetTreeVisible (true); break;
        case 4: setPresetTreeVisible (false); break;
        default: break;
    }
}

//==================================================================================================
std::array<int, 3> MainEditorComponent::morphSendOrder() const
{
    // The knob being worked on goes last.
    if (lastTouchedMorphKnob == morphKnobs[0]) return { 9, 10, 8 };
    // The parameter index is 8 plus the slot, so knob B, parameter 9, is sent after 10 and 8.
    if (lastTouchedMorphKnob == morphKnobs[1]) return { 10, 8, 9 };
    return { 8, 9, 10 };
}

void MainEditorComponent::showWeightsOnKnobs (float a, float b, float c)
{
    // The knobs only mirror the weights here, so they are set without notification; a notification
    // would lead back into sliderValueChanged, which writes to the pad and marks the knob as last
    // touched.
    const float weights[] = { a, b, c };
    for (size_t i = 0; i < morphKnobs.size(); ++i)
        if (morphKnobs[i] != nullptr)
            morphKnobs[i]->setValue (weights[i], juce::dontSendNotification);
}

void MainEditorComponent::morphPadMoved (Morvellan::GUI::TriangularMorphPad& pad)
{
    auto& engine = getEngine();
    const float a = pad.getWeightA(), b = pad.getWeightB(), c = pad.getWeightC();
    // This order matters: the weights are stored, the morph values are renewed from them, and only
    // then are they read for the host.
    engine.setWeights (a, b, c);
    engine.updateMorphingFromWeights();

    const auto morphing = engine.getMorphing();
    // The host gets morph values, not the raw weights; index - 8 turns parameters 8, 9 and 10 into
    // elements 0, 1 and 2.
    for (auto index : morphSendOrder())
        if (auto* parameter = hostParameter (engine, index))
            parameter->setValueNotifyingHost (morphing[(size_t) (index - 8)]);

    showWeightsOnKnobs (a, b, c);
    updateMorphColour();
}

void MainEditorComponent::morphPadDragStarted (Morvellan::GUI::TriangularMorphPad&)
{
    // A drag moves all three parameters, so each gets a gesture, which morphPadDragEnded must
    // close.
    for (auto index : morphSendOrder())
        if (auto* parameter = hostParameter (getEngine(), index))
            parameter->beginChangeGesture();
}

void MainEditorComponent::morphPadDragEnded (Morvellan::GUI::TriangularMorphPad&)
{
    for (auto index : morphSendOrder())
        if (auto* parameter = hostParameter (getEngine(), index))
            parameter->endChangeGesture();
}

int MainEditorComponent::slotOfKnob (const juce::Slider* knob) const
{
    // The null test matters because morphKnobs may itself hold nulls, which would match a null
    // knob.
    for (int i = 0; i < 3; ++i)
        if (knob != nullptr && knob == morphKnobs[(size_t) i])
            return i;
    return -1;
}

void MainEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const int slot = slotOfKnob (slider);
    if (slot < 0 || morphPad == nullptr)
        return;

    // Stored before the pad changes, so that morphSendOrder already puts this knob's parameter
    // last when the move is sent.
    lastTouchedMorphKnob = slider;
    const auto v = (float) slider->getValue();
    if (slot == 0)      morphPad->setWeightA (v);
    else if (slot == 1) morphPad->setWeightB (v);
    else                morphPad->setWeightC (v);
}

void MainEditorComponent::sliderDragStarted (juce::Slider* slider)
{
    if (slotOfKnob (slider) < 0 || morphPad == nullptr)
        return;
    lastTouchedMorphKnob = slider;
    morphPadDragStarted (*morphPad);
}

void MainEditorComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slotOfKnob (slider) < 0 || morphPad == nullptr)
        return;
    lastTouchedMorphKnob = slider;
    morphPadDragEnded (*morphPad);
}

void MainEditorComponent::parameterChanged (int parameterIndex, float)
{
    if (parameterIndex < 8 || parameterIndex > 10)
        return;

    const auto weights = getEngine().getWeights();
    if (morphPad != nullptr)
        morphPad->setWeights (weights[0], weights[1], weights[2]);
    showWeightsOnKnobs (weights[0], weights[1], weights[2]);
    updateMorphColour();
}

//==================================================================================================
void MainEditorComponent::popupMenuItemChosen (SliderWithPopupMenu& knob, int itemId)
{
    const int slot = slotOfKnob (&knob);
    // 0 is what a JUCE popup menu reports when it closes without a choice.
    if (itemId == 0 || slot < 0)
        return;
    // A negative id selects nothing here but still refreshes the displays below.
    if (itemId > 0)
        getEngine().setToneColor (itemId, slot);
    updateToneColorDisplays();
}

void MainEditorComponent::toneColorsChanged()
{
    updateToneColorDisplays();
}

void MainEditorComponent::updateToneColorDisplays()
{
    auto& engine = getEngine();
    auto& catalogue = ToneColorManager::acquireSharedInstance();

    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
    {
        // The requested index is used, not a loaded one, so name and icon can change while the
        // sound is still loading.
        const int index = engine.getToneColorSlot (slot).requestedIndex.load();
        if (auto* knob = child<juce::Slider> (morphKnobNames[slot]))
            knob->setTooltip (catalogue.getToneColorName (index));

        if (auto* display = child<juce::ImageComponent> (morphDisplayNames[slot]))
        {
            const auto& icon = catalogue.getToneColorIcon (index);
            if (display->getImage() != icon)
                display->setImage (icon);
            auto& overlay = loadingOverlays[(size_t) slot];
            // One overlay per slot at a time. It deletes itself when loading ends, and the entry
            // has to read null after that for the next load to get one.
            if (overlay == nullptr)
                overlay = RotatingToneColorOverlay::createIfLoading (slot, engine, *display);
        }
    }

    ToneColorManager::releaseSharedInstance();
}

//==================================================================================================
void MainEditorComponent::setButtonImages (juce::Button& button, const char* normal, const char* overAndDown)
{
    if (auto* imageButton = dynamic_cast<juce::ImageButton*> (&button))
    {
        const auto normalImage = artwork (normal);
        const auto otherImage = artwork (overAndDown);
        const juce::Colour noOverlay (0x00ffffff);
        // The three false flags keep the button's size and leave the images unscaled. An overlay
        // colour of zero alpha draws them untinted, and a hit threshold of 0 makes the whole
        // rectangle clickable.
        imageButton->setImages (false, false, false,
                                normalImage, 1.0f, noOverlay,
                                otherImage, 1.0f, noOverlay,
                                otherImage, 1.0f, noOverlay, 0.0f);
    }
}

void MainEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    auto& engine = getEngine();
    const auto name = button->getName();
    if (name == "PresetTreeButton")
    {
        setPresetTreeVisible (! button->getToggleState());
        // Read back from the button because setPresetTreeVisible changes nothing when a layout
        // part is missing; createEngineEditor uses the flag for the next editor.
        engine.presetBrowserVisible = button->getToggleState();
    }
    else if (name == "MonophonButton")
    {
        engine.setMonophonic (! engine.isMonophonic());
        updateMonophonButton();
    }
    else if (name == "LogoButtonVandrell" || name == "SettingsButton")
    {
        runModalCentred (std::make_unique<AudioSetupDialog> (engine.deviceManager, engine));
    }
    else if (name == "LogoButtonMorvellan")
    {
        AboutScreen::show (this, getEngine().getPluginForm());
    }
}

void MainEditorComponent::updateMonophonButton()
{
    updateToneColorDisplays();
    auto* button = childButton ("MonophonButton");
    if (button == nullptr)
        return;
    if (getEngine().isMonophonic())
        setButtonImages (*button, "MonophonButtonOn", "MonophonButtonOnHover");
    else
        setButtonImages (*button, "MonophonButtonOff", "MonophonButtonOffHover");
}

void MainEditorComponent::setPresetTreeVisible (bool show)
{
    // All four parts must exist before anything changes, so that panel, button and editor width
    // never disagree.
    auto* tree = child ("PresetTree");
    auto* panel = child ("PresetTreeBackground");
    auto* background = child ("Background");
    auto* button = childButton ("PresetTreeButton");
    if (tree == nullptr || panel == nullptr || background == nullptr || button == nullptr)
        return;

    button->setToggleState (show, juce::dontSendNotification);
    tree->setVisible (show);
    // With the background's right edge at 800 and a panel 250 wide, the panel starts at 800 when
    // shown, giving an editor width of 1050; hidden it starts at 560, giving 810, so 10 pixels
    // still stick out.
    const int x = show ? background->getRight() : background->getRight() - panel->getWidth() + panelOverlapWhenHidden;
    panel->setTopLeftPosition (x, 0);
    setSize (panel->getRight(), getHeight());

    const char* image = show ? "PresetBrowserButtonClose" : "PresetBrowserButtonOpen";
    setButtonImages (*button, image, image);
}

juce::Button* MainEditorComponent::getControlButton (int index)
{
    static constexpr const char* names[] = { "ReloadButton", "PreviousButton", "NextButton", "SaveButton" };
    auto* bar = child ("PresetManagerControlBar");
    if (bar == nullptr || index < 0 || index >= 4)
        return nullptr;
    return dynamic_cast<juce::Button*> (Morvellan::Resources::findChildByName (bar, names[index]));
}

juce::Label* MainEditorComponent::getPresetNameLabel()
{
    auto* bar = child ("PresetManagerControlBar");
    return bar != nullptr ? dynamic_cast<juce::Label*> (Morvellan::Resources::findChildByName (bar, "PresetNameLabel")) : nullptr;
}

// Both on-screen keyboards, the visible one and the one that plays while the mouse is locked.
void MainEditorComponent::setKeyboardMidiChannel (int channel)
{
    auto* lockKeyboard = morphPad != nullptr
                             ? Morvellan::Resources::findChildByName (&morphPad->getMouseLockRedirector(), "MouseLockKeyboard")
                             : nullptr;
    // Values outside 1 to 16 mean no single channel: the keys play on channel 1 and notes of all
    // 16 show. Channel 3 alone gives the mask 1 << 2, which is 4.
    const bool single = channel >= 1 && channel <= 16;
    for (auto* component : { child ("Keyboard"), lockKeyboard })
        if (auto* keys = dynamic_cast<juce::MidiKeyboardComponent*> (component))
        {
            keys->setMidiChannel (single ? channel : 1);
            keys->setMidiChannelsToDisplay (single ? 1 << (channel - 1) : 0xffff);
        }
}

void MainEditorComponent::setLockIndicationEnabled (bool enabled)
{
    if (morphPad != nullptr)
        morphPad->getMouseLockRedirector().setLockDisplay (enabled ? child ("MouseLockDisplay") : nullptr);
}

//==================================================================================================
void MainEditorComponent::updateMorphColour()
{
    if (morphPad == nullptr)
        return;
    const float a = morphPad->getWeightA(), b = morphPad->getWeightB(), c = morphPad->getWeightC();
    const auto colour = Morvellan::GUI::morphColourFor (a, b, c);
    // Ends here when the colour is unchanged, so the tinting, recolouring and repaint below run
    // only on a real change.
    if (colour == lastMorphColour)
        return;

    for (auto* image : { &gem, &knobSmallGlow, &knobBigGlow, &parameterLine1, &parameterLine2, &parameterLine3, &minus, &zero, &plus })
        tintImage (*image, colour);

    const std::pair<const char*, TintableImage*> lines[] = {
        { "ParameterLine1", &parameterLine1 }, { "ParameterLine2", &parameterLine2 }, { "ParameterLine3", &parameterLine3 } };
    for (const auto& [name, image] : lines)
        if (auto* component = child<juce::ImageComponent> (name); component != nullptr && component->getImage() != image->tinted)
            component->setImage (image->tinted);

    // Follows the tinting, since it gives the pad the address of the freshly tinted gem; showGem
    // relies on the test of morphPad made above.
    showGem();
    lastMorphColour = colour;

    if (auto* keys = child ("Keyboard"))
        keys->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, colour);

    const auto pale = colour.withMultipliedSaturation (0.6f);
    juce::Desktop::getInstance().getDefaultLookAndFeel().setColour (juce::PopupMenu::highlightedBackgroundColourId, pale);
    setColour (juce::TreeView::selectedItemBackgroundColourId, pale);
    setColour (juce::TextEditor::backgroundColourId, pale);

    const float weights[] = { a, b, c };
    for (size_t slot = 0; slot < 3; ++slot)
    {
        // The indicators lie in pairs, plus at slot * 2 and minus after it, so slot 2 uses 4 and
        // 5. Only a weight of exactly 1 or 0 shows one; 0.99 shows neither.
        if (auto* plusMark = morphIndicators[slot * 2])
            plusMark->setVisible (weights[slot] == 1.0f);
        if (auto* minusMark = morphIndicators[slot * 2 + 1])
            minusMark->setVisible (weights[slot] == 0.0f);
    }

    repaint (getLocalBounds());
}

void MainEditorComponent::showGem()
{
    morphPad->setGem (&gem.tinted, gemTriangle[0], gemTriangle[1], gemTriangle[2], gemTriangle[3], gemTriangle[4], gemTriangle[5]);
}

//==================================================================================================
MainEditorComponent::RotatingToneColorOverlay* MainEditorComponent::RotatingToneColorOverlay::createIfLoading (
    int slot, AudioEngine& engine, juce::ImageComponent& display)
{
    if (! engine.getToneColorSlot (slot).isLoading())
        return nullptr;

    auto* overlay = new RotatingToneColorOverlay (slot, engine);
    overlay->setBounds (display.getBounds().translated (2, 1));
    if (auto* parent = display.getParentComponent())
    {
        // JUCE parents do not own their children, so adding the overlay here does not arrange its
        // deletion; timerCallback does that when the load ends.
        parent->addAndMakeVisible (overlay);
        overlay->toFront (false);
    }
    return overlay;
}

MainEditorComponent::RotatingToneColorOverlay::RotatingToneColorOverlay (int slotIndex, AudioEngine& engineToWatch)
    : engine (&engineToWatch), slot (slotIndex)
{
    // Clicks pass through to the display underneath while the overlay turns.
    setInterceptsMouseClicks (false, false);
    startTimer (overlayIntervalMs);
}

MainEditorComponent::RotatingToneColorOverlay::~RotatingToneColorOverlay()
{
    stopTimer();
}

void MainEditorComponent::RotatingToneColorOverlay::timerCallback()
{
    if (engine->getToneColorSlot (slot).isLoading())
    {
        angle += overlayStep;
        repaint();
        return;
    }
    // Must stay the last statement: the object is gone afterwards, and its destruction takes it
    // out of the parent and stops the timer.
    delete this;
}

void MainEditorComponent::RotatingToneColorOverlay::paint (juce::Graphics& g)
{
    const auto image = artwork ("LoadOverlay");
    // The rotation is about the overlay's centre while the image is drawn from the top left
    // corner, so it spins in place only if both have the same size.
    if (image.isValid())
        g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, (float) getWidth() / 2.0f, (float) getHeight() / 2.0f));
}
