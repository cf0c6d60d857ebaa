/*
 * Opens the editor on a live engine and checks what a user would see, hear and move through it.
 * Children are looked up by component name, so the names in the strings here are part of what the
 * editor must keep. Engine state, stored settings and preset files are put in place before
 * openEditor(), and the checks then read the fresh editor, the engine behind it or the preset
 * manager that both share. The later tests close and reopen the editor, as the engine and its
 * preset manager live longer than any one window.
 */
#include "EditorFixture.h"
#include "DrawnText.h"
#include "MessagePump.h"
#include "gui/lookandfeel/VandrellLookAndFeel.h"
#include "gui/widgets/BitmapKnobSkin.h"
#include "gui/widgets/LevelMeterDisplay.h"
#include "presets/browser/PresetTreeComponent.h"

#include <thread>

using Browser = Morvellan::Misc::PresetManager::PresetTreeComponent;

// Shows that the engine's flag is taken up when an editor opens. The 260 pixels of browser that
// appear account for both changes: the width goes from 740 to 1000 and the background's left edge
// from 470 to 730, while the height stays at 433.
TEST_F (EditorFixture, BrowserFlagDecidesTheWidth)
{
    engine->presetBrowserVisible = false;
    openEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 740, 433));
    EXPECT_FALSE (child ("PresetTree")->isVisible());
    EXPECT_EQ (child ("PresetTreeBackground")->getX(), 470);

    // Set before the second opening, because the test expects the new layout from a newly opened
    // editor and not from a live resize.
    engine->presetBrowserVisible = true;
    openEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 433));
    EXPECT_TRUE (child ("PresetTree")->isVisible());
    EXPECT_EQ (child ("PresetTreeBackground")->getX(), 730);
    EXPECT_TRUE (child<juce::Button> ("PresetTreeButton")->getToggleState());
}

// Checks that the lookup by name yields components of the expected classes. The child<Type> calls
// compare against null, so a component with the right name but the wrong class shows up here as
// well as a missing one.
TEST_F (EditorFixture, ChildrenOfTheirOwnClassesAreBoundByName)
{
    openEditor();
    for (auto* name : { "Attack", "Release", "Percussion", "Portamento", "ModulationRate", "ModulationIntensity",
                        "Harmonicity", "Dissonance", "MorphA", "MorphB", "MorphC" })
    {
        auto* knob = child<juce::Slider> (name);
        // Asserted and not just expected, since the next lines dereference the knob.
        ASSERT_NE (knob, nullptr) << name;
        const auto rotary = knob->getRotaryParameters();
        // JUCE measures rotary angles clockwise from twelve o'clock. The range runs from 210.6 to
        // 509.4 degrees, which is 149.4 degrees to either side of the top at 360, so a knob at its
        // middle value points straight up.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.6756635f) << name;
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.890707f) << name;
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_NE (dynamic_cast<Morvellan::GUI::BitmapKnobSkin*> (&knob->getLookAndFeel()), nullptr) << name;
    }
    EXPECT_EQ (child ("MorphPad"), editor->getMorphPad());
    EXPECT_NE (dynamic_cast<Browser*> (child ("PresetTree")), nullptr);
    EXPECT_NE (child<Morvellan::GUI::BeepFreeMidiKeyboard> ("Keyboard"), nullptr);
    EXPECT_NE (child<Morvellan::GUI::LevelMeterDisplay> ("LeftMeter"), nullptr);
    EXPECT_NE (child<Morvellan::GUI::LevelMeterDisplay> ("RightMeter"), nullptr);

    // The browser's rows draw through the product artwork, in white and black text.
    auto* browser = dynamic_cast<Browser*> (child ("PresetTree"));
    EXPECT_NE (dynamic_cast<Morvellan::GUI::PresetManagerLookAndFeel*> (browser->getTreeLookAndFeel()), nullptr);
    EXPECT_EQ (browser->findColour (Browser::textColourId), juce::Colours::white);
    EXPECT_EQ (browser->findColour (Browser::highlightedTextColourId), juce::Colours::black);

    // A freshly opened editor shows none of these three, although the CPU warning itself is
    // enabled.
    for (auto* name : { "CPUWarnDisplay", "CPUOverDisplay", "MouseLockDisplay" })
        EXPECT_FALSE (child (name)->isVisible()) << name;
    EXPECT_EQ (editor->getCpuWarningDisplay(), child ("CPUWarnDisplay"));
    EXPECT_EQ (editor->getCpuOverloadDisplay(), child ("CPUOverDisplay"));
    EXPECT_TRUE (editor->isCpuWarningEnabled());
    for (auto* name : { "KeyboardOverlay", "MorphADisplay", "MorphBDisplay", "MorphCDisplay" })
    {
        // Both flags start as true and are overwritten through references, so the check passes
        // just when the component reports false for itself and for its children. Clicks then fall
        // through to whatever lies beneath it.
        bool self = true, children = true;
        child (name)->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << name;
    }
}

// The index order of getControlButton() is a contract with its callers: 0 reload, 1 previous, 2
// next, 3 save. Reordering the buttons would give a caller the wrong one without any compile
// error.
TEST_F (EditorFixture, ControlBarIsHandedToThePresetManager)
{
    openEditor();
    const char* names[] = { "ReloadButton", "PreviousButton", "NextButton", "SaveButton" };
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (editor->getControlButton (i), nullptr) << i;
        EXPECT_EQ (editor->getControlButton (i)->getName(), names[i]);
        EXPECT_FALSE (editor->getControlButton (i)->getWantsKeyboardFocus());
    }
    // The indices just outside 0 to 3 answer null, so a caller may probe without knowing the
    // count.
    EXPECT_EQ (editor->getControlButton (4), nullptr);
    EXPECT_EQ (editor->getControlButton (-1), nullptr);
    ASSERT_NE (editor->getPresetNameLabel(), nullptr);
    // The manager holds the editor's own label and not a second one, which lets it change the
    // shown name directly.
    EXPECT_EQ (engine->getPresetManager().getPresetNameLabel(), editor->getPresetNameLabel());
    // isColourSpecified() looks at colours set on the label itself, so this fails as soon as
    // someone gives the label its own background.
    EXPECT_FALSE (editor->getPresetNameLabel()->isColourSpecified (juce::TextEditor::backgroundColourId));
}

TEST_F (EditorFixture, TheStoredSettingSwitchesTheCpuWarning)
{
    // Stored ahead of openEditor(), as the flag is read from the editor right after it opens.
    writeSetting ("EnableCPUWarning", false);
    openEditor();
    EXPECT_FALSE (editor->isCpuWarningEnabled());
}

// Both on-screen keyboards: the visible one and the one that plays while the mouse is locked.
TEST_F (EditorFixture, KeyboardChannel)
{
    openEditor();
    auto* keyboard = child<juce::MidiKeyboardComponent> ("Keyboard");
    // This keyboard is searched for beneath the morph pad's redirector, apart from the visible
    // one, so a channel change has to reach both places.
    auto* lockKeyboard = dynamic_cast<juce::MidiKeyboardComponent*> (
        Morvellan::Resources::findChildByName (&editor->getMorphPad()->getMouseLockRedirector(), "MouseLockKeyboard"));
    ASSERT_NE (lockKeyboard, nullptr);
    // The display mask has one bit per channel, with channel 1 in bit 0: channel 16 gives 1 << 15.
    // Values outside 1 to 16 mean no single channel, so the keyboard shows all sixteen (0xffff)
    // and sends on channel 1. The first row uses 16 so that the fallback to 1 is a visible change.
    const struct { int channel; int sendsOn; int shows; } cases[] = {
        { 16, 16, 1 << 15 }, { 1, 1, 1 }, { 0, 1, 0xffff }, { 17, 1, 0xffff }, { -1, 1, 0xffff },
    };
    for (const auto& c : cases)
    {
        editor->setKeyboardMidiChannel (c.channel);
        for (auto* keys : { keyboard, lockKeyboard })
        {
            EXPECT_EQ (keys->getMidiChannel(), c.sendsOn) << keys->getName() << ", channel " << c.channel;
            EXPECT_EQ (keys->getMidiChannelsToDisplay(), c.shows) << keys->getName() << ", channel " << c.channel;
        }
    }
}

// Each control moves its own parameter and no other: the nine linked ones the engine's parameter,
// the three morph knobs their slot's weight.
TEST_F (EditorFixture, EveryControlMovesItsOwnParameter)
{
    openEditor();
    const struct { const char* control; int parameter; } links[] = {
        { "Attack", 0 }, { "Release", 1 }, { "Percussion", 2 }, { "Portamento", 3 }, { "ModulationRate", 4 },
        { "ModulationIntensity", 5 }, { "Harmonicity", 6 }, { "Dissonance", 7 }, { "MasterVolume", 11 },
    };
    for (const auto& link : links)
    {
        auto* control = child<juce::Slider> (link.control);
        ASSERT_NE (control, nullptr) << link.control;
        // Taken anew for each control, because the loop leaves earlier parameters at the values it
        // moved them to.
        std::array<float, 12> before {};
        for (int i = 0; i < 12; ++i)
            before[(size_t) i] = engine->getParameter (i);
        // Picks a value in the other half of the range, so the move is at least 0.375 wide: a
        // parameter at 0.857 goes to 0.125, one at 0.2 goes to 0.875. A target equal to the old
        // value would prove nothing.
        const float moved = before[(size_t) link.parameter] < 0.5f ? 0.875f : 0.125f;

        // The synchronous notification runs the slider's listeners before setValue() returns, so
        // the engine can be read on the next line without pumping messages.
        control->setValue (moved, juce::sendNotificationSync);
        for (int i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ (engine->getParameter (i), i == link.parameter ? moved : before[(size_t) i])
                << link.control << " moved parameter " << i;
    }

    const char* morphKnobs[] = { "MorphA", "MorphB", "MorphC" };
    for (int slot = 0; slot < 3; ++slot)
    {
        // Nothing is set back between the turns, so B and C each start with the slot before them
        // at full weight. A knob turned fully up must still take the whole blend.
        child<juce::Slider> (morphKnobs[slot])->setValue (1.0, juce::sendNotificationSync);
        const auto weights = engine->getWeights();
        EXPECT_FLOAT_EQ (weights[(size_t) slot], 1.0f) << morphKnobs[slot];
        EXPECT_FLOAT_EQ (engine->getParameter (8 + slot), 1.0f) << morphKnobs[slot];
    }
}

TEST_F (EditorFixture, HighlightMarksShowExactValues)
{
    // The Zero mark belongs to a different value for each parameter: 0.5 for Attack, 1.0 for
    // Harmonicity and 0.0 for Dissonance. The row at 0.51 has no mark to show and checks that a
    // value merely close to 0.5 does not light the Zero mark.
    const struct { int parameter; float value; const char* shown; const char* hidden; } cases[] = {
        { 0, 0.5f, "AttackZero", "AttackMinus" },
        { 0, 0.0f, "AttackMinus", "AttackZero" },
        { 0, 1.0f, "AttackPlus", "AttackZero" },
        { 0, 0.51f, nullptr, "AttackZero" },
        { 6, 1.0f, "HarmonicityZero", "HarmonicityMinus" },
        { 6, 0.0f, "HarmonicityMinus", "HarmonicityZero" },
        { 7, 0.0f, "DissonanceZero", "DissonancePlus" },
    };
    for (const auto& c : cases)
    {
        engine->setParameter (c.parameter, c.value);
        openEditor(); // the marks follow the parameters from the start
        if (c.shown != nullptr)
        {
            EXPECT_TRUE (child (c.shown)->isVisible()) << c.shown << " at " << c.value;
        }
        EXPECT_FALSE (child (c.hidden)->isVisible()) << c.hidden << " at " << c.value;
    }
}

TEST_F (EditorFixture, ReopeningLeavesNothingBehind)
{
    // Each opening replaces the previous editor, and the manager must then point at the new
    // browser and not at one that is gone.
    for (int i = 0; i < 3; ++i)
    {
        openEditor();
        EXPECT_EQ (engine->getPresetManager().getPresetTreeComponent(), child ("PresetTree")) << "one browser";
    }
    editor.reset();
    EXPECT_EQ (engine->getActiveEditor(), nullptr);
    // The manager's trees and name label survive the editor.
    EXPECT_EQ (engine->getPresetManager().getPresetNameLabel(), nullptr);
    // The root item belongs to the manager and outlives the tree view, so a link left behind would
    // point at a destroyed component.
    EXPECT_EQ (engine->getPresetManager().getRootItem().getOwnerView(), nullptr);
}

// The manager refreshes the name label from a timer, for marks set on other threads; without an
// editor nothing is there to refresh, so no timer runs.
TEST_F (EditorFixture, PresetControlsAreRefreshedOnlyWhileTheEditorIsOpen)
{
    auto userFolder = home.home().getChildFile (".config/Morvellan/Presets/Vandrell");
    ASSERT_TRUE (userFolder.createDirectory().wasOk());
    // The content is no valid patch, which does not matter here: the test makes the item current
    // without loading its file. The file has to exist before the engine is made so that the new
    // engine lists it.
    userFolder.getChildFile ("a.prs").replaceWithText ("x");
    engine = makeEngine();
    auto& manager = engine->getPresetManager();
    MessagePump::forMilliseconds (120);
    EXPECT_FALSE (manager.isRefreshingControls());

    // Two rounds show that the refresh starts again after it has stopped once.
    for (int opening = 0; opening < 2; ++opening)
    {
        openEditor();
        EXPECT_TRUE (manager.isRefreshingControls());
        manager.setCurrentPreset (manager.findItemById ("/PresetFiles/User Presets/a"));
        auto* label = editor->getPresetNameLabel();
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), "a");
        // The value differs between the rounds, 0.3 and then 0.4, since setting a parameter to the
        // value it already has would not mark the preset. Joining first leaves the pumped messages
        // below as the way for the star to reach the label.
        std::thread automation ([&] { engine->setParameter (0, 0.3f + 0.1f * float (opening)); });
        automation.join();
        EXPECT_TRUE (MessagePump::until ([&] { return label->getText() == "*a"; })) << opening;

        editor.reset();
        // The stop is awaited while messages are pumped and not demanded straight after the reset.
        EXPECT_TRUE (MessagePump::until ([&] { return ! manager.isRefreshingControls(); })) << opening;
    }
}

// The editor's texts (the preset name, the browser's headings) show whole on one line inside
// their bounds in the product typeface, the name at the longest a factory preset has.
TEST_F (EditorFixture, EveryTextShowsWholeInsideItsBounds)
{
    // With the browser open, its headings are among the texts that get checked.
    engine->presetBrowserVisible = true;
    openEditor();
    auto* name = engine->getPresetManager().getPresetNameLabel();
    ASSERT_NE (name, nullptr);

    auto look = VandrellLookAndFeel::getSharedInstance();
    juce::StringArray checked;
    for (auto* shown : { "Init", "Cathedral Organ" })
    {
        name->setText (shown, juce::dontSendNotification);
        for (const auto& finding : DrawnText::check (*editor, look->getProductFont (15.0f)))
        {
            EXPECT_TRUE (finding.problem.isEmpty()) << finding.name << " \"" << finding.text << "\" " << finding.problem;
            checked.add (finding.text.trim());
        }
    }
    // Guards against an empty pass: if the check found no texts at all, the loop above would have
    // nothing to fail on.
    EXPECT_TRUE (checked.contains ("Cathedral Organ")) << checked.joinIntoString (", ").toStdString();
}
