/*
 * Drives the editor mostly by calling its callbacks directly, or by changing the engine and
 * running the message loop, then compares the pad, the knobs, the engine and what the host was
 * told. Most tests concern the three morph weights, which the host knows as parameters 8, 9 and 10
 * for MorphA, MorphB and MorphC. A turned knob moves the pad, and the pad sets the engine and all
 * the knobs. The host's event list accumulates, so it is cleared before a further step is checked.
 */
#include "EditorFixture.h"
#include "MessagePump.h"
#include "gui/editor/EditorResources.h"
#include "presets/manager/PresetTreeItems.h"

namespace
{
    // An array lets all three weights be compared at once, or kept as a snapshot to compare with
    // later.
    std::array<float, 3> padWeights (Morvellan::GUI::TriangularMorphPad& pad)
    {
        return { pad.getWeightA(), pad.getWeightB(), pad.getWeightC() };
    }

    juce::StringArray ids (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (auto* s : list)
            result.add (s);
        return result;
    }
}

class MorphFixture : public EditorFixture
{
public:
    HostRecorder host;
    // The recorder joins after the editor is open, so nothing sent during opening appears in its
    // events.
    MorphFixture() { openEditor(); engine->addListener (&host); }
    // The engine belongs to the base class and outlives host, so the recorder has to leave before
    // it is destroyed.
    ~MorphFixture() override { engine->removeListener (&host); }

    juce::Slider& knob (const char* name) { return *child<juce::Slider> (name); }
    Morvellan::GUI::TriangularMorphPad& pad() { return *editor->getMorphPad(); }
};

// The order starts with the knob after the one in use and wraps round: MorphB (9) gives 10, 8, 9
// and MorphA (8) gives 9, 10, 8. A drag of the pad itself keeps the plain order 8, 9, 10, with all
// gestures begun before the first change and ended after the last.
TEST_F (MorphFixture, TheKnobBeingTurnedIsSentLast)
{
    pad().setWeights (0.2f, 0.2f, 0.6f);
    editor->morphPadDragStarted (pad());
    editor->morphPadMoved (pad());
    editor->morphPadDragEnded (pad());
    EXPECT_EQ (host.events, ids ({ "begin 8", "begin 9", "begin 10", "8", "9", "10", "end 8", "end 9", "end 10" }));

    host.events.clear();
    knob ("MorphB").setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (host.events, ids ({ "10", "8", "9" }));

    host.events.clear();
    // Only the gesture is made here, without a new value, so no bare index may appear between the
    // begins and the ends.
    editor->sliderDragStarted (&knob ("MorphA"));
    editor->sliderDragEnded (&knob ("MorphA"));
    EXPECT_EQ (host.events, ids ({ "begin 9", "begin 10", "begin 8", "end 9", "end 10", "end 8" }));

    // Sliders other than the morph knobs are not the editor's business.
    host.events.clear();
    editor->sliderDragStarted (&knob ("Attack"));
    EXPECT_TRUE (host.events.isEmpty());
}

// A at 0.3 leaves 0.7 for the others, which keep their former ratio of 0.2 to 0.6: B gets 0.7 / 4
// = 0.175 and C gets 0.525.
TEST_F (MorphFixture, AKnobMovesThePadWhichSetsTheEngineAndAllKnobs)
{
    pad().setWeights (0.2f, 0.2f, 0.6f);
    knob ("MorphA").setValue (0.3, juce::sendNotificationSync);

    const auto weights = padWeights (pad());
    EXPECT_NEAR (weights[0], 0.3f, 1.0e-6f);
    EXPECT_NEAR (weights[1], 0.175f, 1.0e-6f);
    EXPECT_NEAR (weights[2], 0.525f, 1.0e-6f);
    // Exact equality from here on: the engine and the knobs have to carry the pad's own floats,
    // not values worked out again. The knobs hold doubles, hence the casts.
    EXPECT_EQ (engine->getWeights(), weights);
    EXPECT_EQ ((float) knob ("MorphA").getValue(), weights[0]);
    EXPECT_EQ ((float) knob ("MorphB").getValue(), weights[1]);
    EXPECT_EQ ((float) knob ("MorphC").getValue(), weights[2]);
    // The parameters are compared with getMorphing(), which is read separately from the weights.
    const auto morphing = engine->getMorphing();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (engine->getParameter (8 + i), morphing[(size_t) i]);
}

TEST_F (MorphFixture, ParameterChangesMoveThePadAndKnobsWithoutTellingTheHost)
{
    engine->setWeights (0.0f, 1.0f, 0.0f);
    // The value passed is 0 although the engine's B weight is 1. The pad has to end at 1, so it
    // follows the engine's weights and not the argument.
    editor->parameterChanged (9, 0.0f);
    EXPECT_EQ (padWeights (pad()), (std::array<float, 3> { 0.0f, 1.0f, 0.0f }));
    EXPECT_EQ (knob ("MorphB").getValue(), 1.0);
    EXPECT_TRUE (host.events.isEmpty());

    // Other parameters leave the pad alone.
    engine->setWeights (1.0f, 0.0f, 0.0f);
    // The engine now has all its weight on A, so a pad that followed this call would lose its B
    // weight of 1.
    editor->parameterChanged (3, 0.0f);
    EXPECT_EQ (pad().getWeightB(), 1.0f);
}

TEST_F (MorphFixture, TheBlendColoursTheEditor)
{
    // A, B and C drive red, green and blue, with the largest weight at full brightness: 0, 0.5,
    // 0.5 gives cyan and three equal thirds give white. A Plus mark shows for a weight of 1 and a
    // Minus mark for 0; weights between show neither, which the null entries stand for.
    const struct { float a, b, c; juce::uint32 colour; const char* shown[3]; } cases[] = {
        { 1.0f, 0.0f, 0.0f, 0xffff0000, { "MorphAPlus", "MorphBMinus", "MorphCMinus" } },
        { 0.0f, 0.5f, 0.5f, 0xff00ffff, { "MorphAMinus", nullptr, nullptr } },
        { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0xffffffff, { nullptr, nullptr, nullptr } },
    };
    const char* indicators[] = { "MorphAPlus", "MorphAMinus", "MorphBPlus", "MorphBMinus", "MorphCPlus", "MorphCMinus" };
    for (const auto& c : cases)
    {
        pad().setWeights (c.a, c.b, c.c);
        editor->morphPadMoved (pad());
        const juce::Colour colour (c.colour);
        EXPECT_EQ (editor->getLastMorphColour(), colour);
        EXPECT_EQ (child ("Keyboard")->findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), colour);
        // Pure red at 0.6 of its saturation becomes 255, 102, 102.
        const auto pale = colour.withMultipliedSaturation (0.6f);
        EXPECT_EQ (editor->findColour (juce::TreeView::selectedItemBackgroundColourId), pale);
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), pale);
        // This colour is set on the default look and feel, which the whole process shares, and not
        // on the editor.
        EXPECT_EQ (juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId), pale);
        for (auto* name : indicators)
        {
            // Compared as strings, since equal literals need not share an address.
            const bool expected = std::find_if (std::begin (c.shown), std::end (c.shown),
                                                [name] (const char* s) { return s != nullptr && juce::String (s) == name; }) != std::end (c.shown);
            EXPECT_EQ (child (name)->isVisible(), expected) << name;
        }
    }

    // The lines show the tinted copies; a white blend leaves them grey.
    auto* line = child<juce::ImageComponent> ("ParameterLine1");
    // The last case left the blend white, so the visible pixels must have no tint. Every 17th
    // pixel of the top row is sampled.
    const auto image = line->getImage();
    for (int x = 0; x < image.getWidth(); x += 17)
    {
        const auto pixel = image.getPixelAt (x, 0);
        if (pixel.getAlpha() > 0)
        {
            EXPECT_EQ (pixel.getRed(), pixel.getGreen());
        }
    }

    // A change within one colour step changes nothing, not even the indicators.
    pad().setWeights (1.0f, 0.0f, 0.0f);
    editor->morphPadMoved (pad());
    ASSERT_TRUE (child ("MorphAPlus")->isVisible());
    // A weight of 0.001 is about a quarter of one step in an 8-bit channel, so the colour stays
    // red and the mark from the move before stays too.
    pad().setWeights (0.999f, 0.001f, 0.0f);
    editor->morphPadMoved (pad());
    EXPECT_TRUE (child ("MorphAPlus")->isVisible());
}

TEST_F (MorphFixture, ToneColourMenuChoicesThatChooseNothing)
{
    const auto before = engine->getToneColorSlot (0).requestedIndex.load();
    // Cleared first, so that a choice which wrongly marks the preset as changed shows up below.
    engine->getPresetManager().setPresetChanged (false);
    auto& morphA = *child<SliderWithPopupMenu> ("MorphA");
    // Zero is what a JUCE popup menu returns when it is dismissed without a choice. The negative
    // index and a slider that is not one of the morph knobs must have no effect either.
    editor->popupMenuItemChosen (morphA, 0);
    editor->popupMenuItemChosen (morphA, -3);
    SliderWithPopupMenu stranger ("Elsewhere");
    editor->popupMenuItemChosen (stranger, 5);
    EXPECT_EQ (engine->getToneColorSlot (0).requestedIndex.load(), before);
    EXPECT_FALSE (engine->getPresetManager().isPresetChanged());
    // Each acquire of the shared manager needs the release that follows.
    EXPECT_EQ (knob ("MorphA").getTooltip(), ToneColorManager::acquireSharedInstance().getToneColorName (before));
    ToneColorManager::releaseSharedInstance();
}

TEST_F (EditorFixture, BrowserButtonTogglesTheBrowserAndTheEngineFlag)
{
    // Set before the editor opens, so that the first click is the one that shows the browser and
    // widens the editor by 260 pixels.
    engine->presetBrowserVisible = false;
    openEditor();
    auto* button = child<juce::Button> ("PresetTreeButton");
    const struct { int width; bool flag; } steps[] = { { 1000, true }, { 740, false } };
    for (const auto& step : steps)
    {
        editor->buttonClicked (button);
        EXPECT_EQ (editor->getWidth(), step.width);
        EXPECT_EQ (engine->presetBrowserVisible, step.flag);
        EXPECT_EQ (child ("PresetTree")->isVisible(), step.flag);
    }

    // A restored state shows or hides the browser through commands 3 and 4.
    editor->handleCommandMessage (3);
    EXPECT_EQ (editor->getWidth(), 1000);
    editor->handleCommandMessage (4);
    EXPECT_EQ (editor->getWidth(), 740);
    // A command number the editor does not know leaves the width as it was.
    editor->handleCommandMessage (99);
    EXPECT_EQ (editor->getWidth(), 740);
}

TEST_F (EditorFixture, MonophonButtonSwitchesTheEngine)
{
    openEditor();
    auto* button = child<juce::Button> ("MonophonButton");
    EXPECT_TRUE (button->getTriggeredOnMouseDown());
    // Called directly, without a mouse event, so each call has to flip the engine's mode by
    // itself.
    editor->buttonClicked (button);
    EXPECT_TRUE (engine->isMonophonic());
    editor->buttonClicked (button);
    EXPECT_FALSE (engine->isMonophonic());
}

TEST_F (EditorFixture, KeysGoToTheBrowserThenTheKeyboardAndStopAtTheEditor)
{
    auto userFolder = home.home().getChildFile (".config/Morvellan/Presets/Vandrell");
    ASSERT_TRUE (userFolder.createDirectory().wasOk());
    // The two files hold the current engine's own patch, so they are valid presets. They are
    // written before the engine is replaced, so that the new engine's preset manager finds them
    // when it starts.
    juce::MemoryBlock patch;
    engine->getPresetData (patch);
    for (auto* name : { "a.prs", "b.prs" })
        ASSERT_TRUE (userFolder.getChildFile (name).replaceWithData (patch.getData(), patch.getSize()));
    engine = makeEngine();
    openEditor();

    auto& manager = engine->getPresetManager();
    // The id has the folder's display name and drops the .prs extension.
    auto* first = manager.findItemById ("/PresetFiles/User Presets/a");
    ASSERT_NE (first, nullptr);
    manager.setCurrentPreset (first);
    // Down moves from a to b, which shows that the browser gets the key before the on-screen
    // keyboard does.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (manager.getCurrentPresetId(), "/PresetFiles/User Presets/b");

    // A key for the on-screen keyboard, and one nobody wants, are consumed all the same.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

// A host (or a preset, or a controller) moving a morph knob's parameter: the linker's poll finds
// it, the pad and all three knobs follow, and the editor tells the host nothing back.
TEST_F (MorphFixture, MorphParametersSetOnTheEngineReachThePadAndKnobsThroughThePoll)
{
    const char* knobs[] = { "MorphA", "MorphB", "MorphC" };
    for (int index : { 8, 9, 10 })
    {
        SCOPED_TRACE (index);
        // setValue, unlike setValueNotifyingHost, tells no listeners, so only the poll can carry
        // the change to the editor. Equal values give each round the same start.
        engine->getParameters()[8]->setValue (0.2f);
        engine->getParameters()[9]->setValue (0.2f);
        engine->getParameters()[10]->setValue (0.2f);
        // Lets the poll deliver the equal values before the snapshot is taken. A late update from
        // them would otherwise pass for the change under test.
        MessagePump::forMilliseconds (60);
        const auto before = padWeights (pad());
        host.events.clear();

        engine->getParameters()[index]->setValue (0.9f);
        ASSERT_TRUE (MessagePump::until ([&] { return padWeights (pad()) != before; }));
        const auto weights = engine->getWeights();
        EXPECT_EQ (padWeights (pad()), (std::array<float, 3> { weights[0], weights[1], weights[2] }));
        // The knobs show the weights.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR (knob (knobs[k]).getValue(), weights[(size_t) k], 1.0e-6) << knobs[k];
        // Index 8 is weight 0, and so on. Only a rise is asked for, since the three weights share
        // one total and the raised one need not reach 0.9.
        EXPECT_GT (weights[(size_t) index - 8], before[(size_t) index - 8]);
        EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    }
}

// The value marks and the knobs' glows show the editor's tinted copies, so a new blend colours
// them all: every coloured pixel they show takes the blend's hue.
TEST_F (MorphFixture, MarksAndKnobSkinsShowTheTintedCopies)
{
    // Hue is a circle from 0 to 1: 0.98 and 0.02 are 0.04 apart, not 0.96. Red lies at the join,
    // so a plain difference would reject good pixels.
    auto hueDistance = [] (float a, float b) { const auto d = std::abs (a - b); return juce::jmin (d, 1.0f - d); };
    // The coloured pixels of an image and whether all of them have the hue.
    auto colouredPixels = [&] (const juce::Image& image, float hue, bool& allOfHue)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Faint, greyish and dark pixels have no dependable hue and are left out.
                if (p.getAlpha() < 128 || p.getSaturation() < 0.3f || p.getBrightness() < 0.2f)
                    continue;
                ++count;
                // The flag is only ever lowered, so the caller sets it to true before each image.
                // An image with no coloured pixels leaves it true, which is why the count is
                // checked as well.
                allOfHue = allOfHue && hueDistance (p.getHue(), hue) < 0.05f;
            }
        return count;
    };

    const char* marks[] = { "AttackMinus", "HarmonicityMinus", "MorphBMinus", "AttackZero", "DissonanceZero",
                            "PortamentoZero", "ReleasePlus", "ModulationRatePlus", "MorphCPlus" };
    const char* knobs[] = { "Attack", "Harmonicity", "MorphA", "MorphC" };
    // Only the pure corners are used, because a mixed blend can be white and then has no hue to
    // compare.
    const struct { float a, b, c; } blends[] = { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } };
    for (const auto& blend : blends)
    {
        pad().setWeights (blend.a, blend.b, blend.c);
        editor->morphPadMoved (pad());
        const auto hue = editor->getLastMorphColour().getHue();
        SCOPED_TRACE (editor->getLastMorphColour().toDisplayString (false).toStdString());

        for (auto* name : marks)
        {
            bool allOfHue = true;
            EXPECT_GT (colouredPixels (child<juce::ImageComponent> (name)->getImage(), hue, allOfHue), 0) << name;
            EXPECT_TRUE (allOfHue) << name;
        }
        for (auto* name : knobs)
        {
            auto& k = knob (name);
            bool allOfHue = true;
            // A knob paints its skin rather than offering an image, so it is rendered to one
            // first. This call also fills allOfHue for the check after it.
            EXPECT_GT (colouredPixels (k.createComponentSnapshot (k.getLocalBounds()), hue, allOfHue), 0) << name;
            EXPECT_TRUE (allOfHue) << name;
        }
    }
}

// The engine tells an open editor through the message loop, as it does when a host restores a
// state or the preset manager loads a preset.
TEST_F (EditorFixture, PresetsAndRestoredStatesReachTheOpenEditorsButtons)
{
    // The blocks are captured before an editor exists. The engine ends polyphonic with the browser
    // hidden, so the editor opens with its mono button off and the first preset has something to
    // change.
    engine->setMonophonic (true);
    engine->presetBrowserVisible = true;
    juce::MemoryBlock monoPreset, monoShownState, polyHiddenState;
    engine->getPresetData (monoPreset);
    engine->getStateInformation (monoShownState);
    engine->setMonophonic (false);
    engine->presetBrowserVisible = false;
    engine->getStateInformation (polyHiddenState);

    openEditor();
    // Handles whatever the opening has queued, so that it cannot be mistaken for the effect of a
    // later load.
    MessagePump::pending();
    auto* mono = child<juce::ImageButton> ("MonophonButton");
    auto* browserButton = child<juce::ImageButton> ("PresetTreeButton");
    ASSERT_NE (mono, nullptr);
    ASSERT_NE (browserButton, nullptr);
    // JUCE images are equal when they share pixel data, not when their pixels match, so the button
    // has to hold the very image that artwork returns.
    const auto shows = [] (juce::ImageButton* button, const char* image)
    {
        return button->getNormalImage() == MainEditorResources::artwork (image);
    };
    ASSERT_TRUE (shows (mono, "MonophonButtonOff"));

    engine->loadPresetData (monoPreset);
    MessagePump::pending();
    EXPECT_TRUE (shows (mono, "MonophonButtonOn"));

    // The first state undoes the mono preset just loaded, and the next two go there and back, so
    // both directions are seen. The browser button's picture names what a click would do: Open
    // while the browser is hidden at width 740, Close while it shows at 1000.
    const struct { juce::MemoryBlock* state; const char* monoImage; const char* browserImage; int width; } restores[] = {
        { &polyHiddenState, "MonophonButtonOff", "PresetBrowserButtonOpen", 740 },
        { &monoShownState, "MonophonButtonOn", "PresetBrowserButtonClose", 1000 },
        { &polyHiddenState, "MonophonButtonOff", "PresetBrowserButtonOpen", 740 },
    };
    for (const auto& r : restores)
    {
        engine->setStateInformation (r.state->getData(), (int) r.state->getSize());
        // The engine's news travels as messages, so the buttons and the width are checked only
        // after the queue has run.
        MessagePump::pending();
        EXPECT_TRUE (shows (mono, r.monoImage)) << r.monoImage;
        EXPECT_TRUE (shows (browserButton, r.browserImage)) << r.browserImage;
        EXPECT_EQ (editor->getWidth(), r.width);
    }
}
