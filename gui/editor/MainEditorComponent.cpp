/*
 * Builds the editor window's widgets, wires them to the engine and tears them down. Construction
 * has a fixed order: widgets of special classes are made and named, the layout is loaded, and then
 * everything is looked up by name and given skins, parameter links, callbacks and images. Those
 * names are the sole connection between the tables below, the layout and the code, so renaming a
 * child means changing it in each of these places. Several image components share one tinted
 * image, which lets a single recolouring reach them together.
 */
#include "gui/editor/MainEditorComponent.h"
#include "engine/processor/AudioEngine.h"
#include "gui/widgets/BitmapKnobSkin.h"
#include "gui/widgets/BitmapSliderSkin.h"
#include "gui/widgets/FindChildButton.h"
#include "gui/widgets/LevelMeterDisplay.h"
#include "gui/widgets/SliderWithCenterCatch.h"
#include "gui/widgets/SliderWithFineRightDrag.h"
#include "gui/editor/EditorResources.h"
#include "layouts/ResourceManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "presets/browser/PresetTreeComponent.h"

namespace
{
    using namespace MainEditorResources;
    using Morvellan::GUI::SliderWithCenterCatch;
    using Morvellan::GUI::SliderWithFineRightDrag;
    using Morvellan::Resources::ResourceManager;
    using Browser = Morvellan::Misc::PresetManager::PresetTreeComponent;

    // These three are absent from parameterLinks because they belong to the pad and the morph
    // knobs together. bindLayout registers the editor itself as their callback instead of linking
    // one slider to each.
    constexpr int morphParameters[] = { 8, 9, 10 };
    constexpr const char* smallKnobNames[] = { "Attack", "Release", "Percussion", "Portamento", "ModulationRate",
                                               "ModulationIntensity", "Harmonicity", "Dissonance" };
    // JUCE measures rotary angles in radians clockwise from twelve o'clock, and the end must
    // exceed the start. That is why 149.4 degrees is stored as 509.4, giving a sweep of 298.8
    // degrees.
    constexpr float rotaryStart = 3.6756635f; // 210.6 degrees
    constexpr float rotaryEnd = 8.890707f;    // 149.4 degrees after one full turn
    // Pixels of mouse travel that cover a slider's full range, so a smaller number makes the knobs
    // react faster.
    constexpr int knobDragSensitivity = 100;
    constexpr int titleHeight = 30;


    struct Link { const char* name; int parameter; };
    // Pairs a child's name with an engine parameter index. Together with morphParameters the
    // indices cover 0 to 11 without overlap.
    constexpr Link parameterLinks[] = {
        { "Attack", 0 }, { "Release", 1 }, { "Percussion", 2 }, { "Portamento", 3 }, { "ModulationRate", 4 },
        { "ModulationIntensity", 5 }, { "Harmonicity", 6 }, { "Dissonance", 7 }, { "MasterVolume", 11 },
    };

    // One row ties an image component to the exact parameter value at which it is visible. With
    // parameter 0 at 0.5 AttackZero shows and its two neighbours hide; at 0.3 none of the three
    // shows.
    struct Highlight { const char* image; int parameter; float threshold; };
    constexpr Highlight highlights[] = {
        { "AttackMinus", 0, 0.0f }, { "AttackZero", 0, 0.5f }, { "AttackPlus", 0, 1.0f },
        { "ReleaseMinus", 1, 0.0f }, { "ReleaseZero", 1, 0.5f }, { "ReleasePlus", 1, 1.0f },
        { "PercussionMinus", 2, 0.0f }, { "PercussionZero", 2, 0.5f }, { "PercussionPlus", 2, 1.0f },
        { "ModulationRateZero", 4, 0.0f }, { "ModulationRatePlus", 4, 1.0f },
        { "ModulationIntensityZero", 5, 0.0f }, { "ModulationIntensityPlus", 5, 1.0f },
        { "PortamentoZero", 3, 0.0f }, { "PortamentoPlus", 3, 1.0f },
        // Harmonicity's centre mark belongs to the value 1, where the mapped Harmonicity is 0.
        { "HarmonicityMinus", 6, 0.0f }, { "HarmonicityZero", 6, 1.0f },
        { "DissonanceZero", 7, 0.0f }, { "DissonancePlus", 7, 1.0f },
    };

    // These three lists say which shared picture a component displays, while highlights says when
    // it is visible. The Morph entries appear here but not in highlights, because the editor
    // reaches them through morphIndicators.
    constexpr const char* minusImages[] = { "AttackMinus", "ReleaseMinus", "PercussionMinus", "HarmonicityMinus",
                                            "MorphAMinus", "MorphBMinus", "MorphCMinus" };
    constexpr const char* zeroImages[] = { "AttackZero", "ReleaseZero", "PercussionZero", "ModulationRateZero",
                                           "ModulationIntensityZero", "PortamentoZero", "HarmonicityZero", "DissonanceZero" };
    constexpr const char* plusImages[] = { "AttackPlus", "ReleasePlus", "PercussionPlus", "ModulationRatePlus",
                                           "ModulationIntensityPlus", "PortamentoPlus", "DissonancePlus",
                                           "MorphAPlus", "MorphBPlus", "MorphCPlus" };

    // Ordered in pairs by slot: plus at 2 * slot, minus at 2 * slot + 1. MorphBMinus, for slot 1,
    // is therefore at index 3, and morphIndicators keeps the same order.
    constexpr const char* indicatorNames[] = { "MorphAPlus", "MorphAMinus", "MorphBPlus", "MorphBMinus", "MorphCPlus", "MorphCMinus" };

    // Accepts null, so a name the layout lacks is skipped. Image comparison checks whether both
    // handles refer to the same pixel data, not whether the pixels look alike.
    void showImage (juce::ImageComponent* component, const juce::Image& image)
    {
        if (component != nullptr && component->getImage() != image)
            component->setImage (image);
    }

    // Renders a heading into a transparent strip using the popup menu's header colour and font.
    // The width is raised to at least 1 because a browser without a size yet would otherwise ask
    // for an empty image.
    juce::Image paneTitle (const juce::String& text, int width, juce::LookAndFeel& lookAndFeel)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), titleHeight, true, juce::NativeImageType());
        juce::Graphics g (image);
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId));
        g.setFont (lookAndFeel.getPopupMenuFont());
        g.drawText (text, 2, 0, image.getWidth(), titleHeight, juce::Justification::centredLeft, false);
        return image;
    }
}

//==================================================================================================
MainEditorComponent::HighlightUpdater::HighlightUpdater (MainEditorComponent& editor, const juce::String& imageName, float thresholdValue)
    : image (editor.child<juce::ImageComponent> (imageName)), threshold (thresholdValue)
{
}

// Compares floats exactly on purpose: the thresholds 0, 0.5 and 1 are represented without
// rounding, and a value merely close to one must not light the mark. The image is null when no
// image component has that name.
void MainEditorComponent::HighlightUpdater::parameterChanged (int, float value)
{
    if (image != nullptr)
        image->setVisible (value == threshold);
}

//==================================================================================================
MainEditorComponent::MainEditorComponent (AudioEngine& engineToShow)
    : juce::AudioProcessorEditor (engineToShow),
      linker (engineToShow),
      gem (artwork ("Gem")),
      parameterLine1 (artwork ("ParameterLine1")),
      parameterLine2 (artwork ("ParameterLine2")),
      parameterLine3 (artwork ("ParameterLine3")),
      knobSmallGlow (artwork ("KnobSmallGlow")),
      knobBigGlow (artwork ("KnobBigGlow")),
      minus (artwork ("Minus")),
      zero (artwork ("Zero")),
      plus (artwork ("Plus")),
      lookAndFeel (VandrellLookAndFeel::getSharedInstance())
{
    // Set before any child exists, so children without a look-and-feel of their own resolve to
    // this one from the start. The typeface cache is emptied afterwards because it may hold fonts
    // resolved through the previous default.
    juce::Desktop::getInstance().setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();
    auto& resources = ResourceManager::acquireSharedInstance(); // the editor's own use, until its destructor

    // The three calls depend on each other: the special widgets must exist before the layout is
    // loaded, and bindLayout needs the names and sizes that are in place after loading.
    createChildren();
    resources.loadComponent (*this, "MainEditor");
    bindLayout();
}

// Children were created with plain new, and a JUCE component does not delete its children, so
// ownership is settled by hand here. Components go before skins because they still refer to their
// look-and-feel objects.
MainEditorComponent::~MainEditorComponent()
{
    // The bar's own children come first, since deleting the bar in the loop below would merely
    // detach them.
    if (auto* bar = child ("PresetManagerControlBar"))
        bar->deleteAllChildren();
    // Deleting a child removes it from the parent's list, so counting down keeps the remaining
    // indices valid.
    for (int i = getNumChildComponents(); --i >= 0;)
        delete getChildComponent (i);

    skins.clear();
    highlightUpdaters.clear();

    // Undoes the registration made in bindLayout, with its own acquire and release around the
    // call. The last release balances the acquire in the constructor.
    ToneColorManager::acquireSharedInstance().removeListener (this);
    ToneColorManager::releaseSharedInstance();
    ResourceManager::releaseSharedInstance();
}

// The cast holds because the constructor accepts nothing but an AudioEngine and passes it to the
// base class as its processor.
AudioEngine& MainEditorComponent::getEngine() const noexcept
{
    return static_cast<AudioEngine&> (processor);
}

// The search helper takes a non-const component, hence the const_cast. Callers get a mutable
// child, or null when the name is absent, and the child template also yields null when the type
// does not match.
juce::Component* MainEditorComponent::findChild (const juce::String& name) const
{
    return Morvellan::Resources::findChildByName (const_cast<MainEditorComponent*> (this), name);
}

juce::Button* MainEditorComponent::childButton (const juce::String& name) const
{
    return Morvellan::GUI::findChildButton (const_cast<MainEditorComponent*> (this), name);
}

void MainEditorComponent::createChildren()
{
    auto& engine = getEngine();

    keyboard = new Morvellan::GUI::BeepFreeMidiKeyboard (engine.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setName ("Keyboard");
    keyboard->setKeyPressBaseOctave (4);
    addAndMakeVisible (keyboard);

    // The centre catch goes to the knobs whose neutral mark sits at 0.5 in highlights. The plain
    // fine-drag knobs further down have no mark there.
    for (auto* name : { "Attack", "Release", "Percussion" })
        addAndMakeVisible (new SliderWithCenterCatch<SliderWithFineRightDrag<juce::Slider>> (name));
    // The two registrations report different things: the popup listener hears tone-colour menu
    // choices, the slider listener hears knob movement.
    for (size_t i = 0; i < morphKnobs.size(); ++i)
    {
        morphKnobs[i] = new SliderWithPopupMenu (morphKnobNames[i]);
        morphKnobs[i]->addPopupListener (this);
        morphKnobs[i]->addListener (this);
        addAndMakeVisible (morphKnobs[i]);
    }
    for (auto* name : { "Dissonance", "Harmonicity", "ModulationRate", "ModulationIntensity", "Portamento" })
        addAndMakeVisible (new SliderWithFineRightDrag<juce::Slider> (name));

    morphPad = new Morvellan::GUI::TriangularMorphPad();
    morphPad->setName ("MorphPad");
    addAndMakeVisible (morphPad);

    // The browser comes from the preset manager rather than being created here, and it is added
    // hidden. It is held through a SafePointer, which turns null if the browser is deleted
    // elsewhere.
    auto* browser = engine.getPresetManager().getPresetTreeComponent();
    browser->setName ("PresetTree");
    browser->setTreeLookAndFeel (new PresetManagerLookAndFeel());
    browser->setColour (Browser::textColourId, juce::Colour (0xffffffff));
    browser->setColour (Browser::highlightedTextColourId, juce::Colour (0xff000000));
    presetBrowser = browser;
    addChildComponent (browser);

    // The counter follows the order of the names, so LeftMeter reads channel 0 and RightMeter
    // channel 1.
    int channel = 0;
    for (auto* name : { "LeftMeter", "RightMeter" })
    {
        auto* meter = new Morvellan::GUI::LevelMeterDisplay (name, &engine.levelMeasurement, channel++);
        meter->setColour (Morvellan::GUI::LevelMeterDisplay::backgroundColourId, juce::Colour (0xff5c5b5b));
        meter->setColour (Morvellan::GUI::LevelMeterDisplay::levelColourId, juce::Colour (0xff9c9c9c));
        meter->setColour (Morvellan::GUI::LevelMeterDisplay::topLevelColourId, juce::Colour (0xffdeaf3f));
        meter->setColour (Morvellan::GUI::LevelMeterDisplay::clipColourId, juce::Colour (0xffbf4343));
        addAndMakeVisible (meter);
    }
}

// Runs once, after the layout is loaded. Most lookups tolerate a missing child, but morphPad and
// the morph knobs are used unchecked because createChildren has made them.
void MainEditorComponent::bindLayout()
{
    auto& engine = getEngine();
    engine.getPresetManager().setControlButtonSet (this);

    if (auto* bar = child ("PresetManagerControlBar"))
    {
        // A control that takes keyboard focus when clicked would draw key presses away from the
        // on-screen keyboard, which plays notes from the computer keys.
        for (auto* c : bar->getChildren())
            c->setWantsKeyboardFocus (false);
        // Without a colour of its own, the label falls back to the look-and-feel for this id.
        if (auto* label = dynamic_cast<juce::Label*> (Morvellan::Resources::findChildByName (bar, "PresetNameLabel")))
            label->removeColour (juce::TextEditor::backgroundColourId);
    }
    if (presetBrowser != nullptr)
        for (auto* c : presetBrowser->getChildren())
            if (auto* tree = dynamic_cast<juce::TreeView*> (c))
            {
                tree->getViewport()->setScrollBarThickness (6);
                tree->setIndentSize (16);
            }

    Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");

    if (auto* lockDisplay = child ("MouseLockDisplay"))
        lockDisplay->setVisible (false);
    setLockIndicationEnabled (settings.getBoolValue ("EnableLockIndication", true));

    // Lets clicks pass through the overlay and its children to whatever lies beneath.
    if (auto* overlay = child ("KeyboardOverlay"))
        overlay->setInterceptsMouseClicks (false, false);

    // A second keyboard on the same keyboardState, so notes held on one also show on the other. It
    // starts hidden inside the pad's mouse-lock redirector.
    auto* lockKeyboard = new Morvellan::GUI::BeepFreeMidiKeyboard (engine.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    lockKeyboard->setName ("MouseLockKeyboard");
    lockKeyboard->setKeyPressBaseOctave (4);
    morphPad->getMouseLockRedirector().addChildComponent (lockKeyboard);
    setKeyboardMidiChannel (engine.getMidiReceiveChannel());

    cpuWarningDisplay = child ("CPUWarnDisplay");
    cpuOverloadDisplay = child ("CPUOverDisplay");
    for (auto* display : { cpuWarningDisplay, cpuOverloadDisplay })
        if (display != nullptr)
            display->setVisible (false);

    for (auto* name : morphDisplayNames)
        if (auto* display = child (name))
            display->setInterceptsMouseClicks (false, false);

    for (size_t i = 0; i < morphIndicators.size(); ++i)
        morphIndicators[i] = child<juce::ImageComponent> (indicatorNames[i]);

    // Components keep a bare pointer to their skin, so the skins vector must own it for as long as
    // they live. Later push_backs may move the unique_ptrs but not the skins themselves, which
    // keeps those pointers valid.
    skins.push_back (std::make_unique<Morvellan::GUI::BitmapKnobSkin> (juce::Image(), knobSmallGlow.tinted));
    for (auto* name : smallKnobNames)
        if (auto* knob = child (name))
            knob->setLookAndFeel (skins.back().get());
    skins.push_back (std::make_unique<Morvellan::GUI::BitmapKnobSkin> (juce::Image(), knobBigGlow.tinted));
    for (auto* knob : morphKnobs)
        knob->setLookAndFeel (skins.back().get());
    skins.push_back (std::make_unique<Morvellan::GUI::BitmapSliderSkin> (artwork ("LevelMeterThumb")));
    if (auto* volume = child ("MasterVolume"))
        volume->setLookAndFeel (skins.back().get());

    juce::Array<juce::Slider*> knobs;
    for (auto* name : smallKnobNames)
        if (auto* knob = child<juce::Slider> (name))
            knobs.add (knob);
    for (auto* knob : morphKnobs)
        knobs.add (knob);
    // The final true stops a circular drag at either end instead of letting it jump from maximum
    // to minimum.
    for (auto* knob : knobs)
        knob->setRotaryParameters (rotaryStart, rotaryEnd, true);

    for (const auto& link : parameterLinks)
        linker.link (child (link.name), link.parameter);
    for (auto index : morphParameters)
        linker.addCallback (this, index);

    bindImages();

    // Added after the rotary setup because the volume control has a slider skin and needs just the
    // drag sensitivity.
    if (auto* volume = child<juce::Slider> ("MasterVolume"))
        knobs.add (volume);
    for (auto* knob : knobs)
        knob->setMouseDragSensitivity (knobDragSensitivity);

    // Needs the pad's final size from the layout. The triangle points downwards with a 10-pixel
    // margin: a 200 by 180 pad gets corners (10, 10), (190, 10) and (100, 170).
    const auto w = (float) morphPad->getWidth(), h = (float) morphPad->getHeight();
    morphPad->setTriangle (10.0f, 10.0f, w - 10.0f, 10.0f, w / 2.0f, h - 10.0f);
    morphPad->setColour (Morvellan::GUI::TriangularMorphPad::triangleColourId, juce::Colour (0x00000000));
    morphPad->addListener (this);
    showGem();

    ToneColorManager::acquireSharedInstance().addListener (this);
    ToneColorManager::releaseSharedInstance();
    updateToneColorDisplays();

    cpuWarningEnabled = settings.getBoolValue ("EnableCPUWarning", true);

    for (auto* name : { "LogoButtonMorvellan", "LogoButtonVandrell", "SettingsButton", "PresetTreeButton" })
        if (auto* button = childButton (name))
            button->addListener (this);
    for (auto* name : { "SettingsButton", "PresetTreeButton" })
        if (auto* button = childButton (name))
            button->setWantsKeyboardFocus (false);

    setPresetTreeVisible (false);

    if (auto* monophon = childButton ("MonophonButton"))
    {
        // Makes the button act on the press instead of waiting for the release.
        monophon->setTriggeredOnMouseDown (true);
        monophon->addListener (this);
    }

    bindBrowser();
    updateMonophonButton();
}

// Each set of components receives the same Image handle, and handles share pixels, so one pass
// over minus.tinted recolours every minus mark.
void MainEditorComponent::bindImages()
{
    for (auto* name : minusImages) showImage (child<juce::ImageComponent> (name), minus.tinted);
    for (auto* name : zeroImages)  showImage (child<juce::ImageComponent> (name), zero.tinted);
    for (auto* name : plusImages)  showImage (child<juce::ImageComponent> (name), plus.tinted);

    for (const auto& h : highlights)
    {
        // Each updater has its own heap allocation, so the pointer handed to the linker stays
        // valid when the vector grows.
        highlightUpdaters.push_back (std::make_unique<HighlightUpdater> (*this, h.image, h.threshold));
        linker.addCallback (highlightUpdaters.back().get(), h.parameter);
    }
}

// Does nothing if the browser has already been deleted. The titles are drawn once, at the
// browser's width at the time of the call.
void MainEditorComponent::bindBrowser()
{
    auto* browser = dynamic_cast<Browser*> (presetBrowser.getComponent());
    if (browser == nullptr)
        return;
    auto& look = getLookAndFeel();
    browser->setPaneTitleImages (paneTitle ("FAVORITES", browser->getWidth(), look),
                                 paneTitle ("PRESETS", browser->getWidth(), look));
}
