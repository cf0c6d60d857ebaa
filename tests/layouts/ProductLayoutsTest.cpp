/*
 * Checks the shipped layouts from both ends: the layout writer must turn each source into the
 * committed bytes, and loading those bytes must give the expected component tree. Most loading
 * tests share a fixture whose asset reader supplies the layouts and whose parent receives and owns
 * the created children. One test goes through the resource manager instead and expects the same
 * sizes and child counts. The expected values are written out by hand, so a deliberate layout
 * change needs the matching tables and totals here changed too.
 */
#include "LayoutFixture.h"

#include "layouts/ResourceManager.h"
#include "tools/assetfolder/AssetFolderResources.h"
#include "tools/layoutwriter/LayoutWriter.h"

#include <gtest/gtest.h>

using namespace LayoutTesting;
using Morvellan::Resources::ComponentLayout;
using Morvellan::Tools::AssetFolderResources;

namespace
{

const juce::File layoutSources { VANDRELL_LAYOUT_SOURCES };

// Each name must have both a source in the layout folder and a committed COMPONENT asset, since
// the rewriting test opens both. A layout left out of this list is not compared with its source.
const char* const productLayouts[] = { "MainEditor", "OptionsDialog", "MIDIOptions", "MiscOptions",
                                       "PresetManagerControlButtons" };

// Member order matters. JUCE is started before the parent is built, and because members are
// destroyed in reverse, the parent deletes its children while JUCE and the assets are still alive.
class ProductLayouts : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    AssetFolderResources assets { AssetFolderResources::sourceAssets() };
    OwningParent parent;
};

enum Kind { plain, container, image, slider, imageButton };

// Tells whether a component fits the kind given in an expectation table. Image kinds accept
// subclasses, while plain and slider demand the exact class.
bool hasKind (juce::Component& c, Kind kind)
{
    switch (kind)
    {
        // Nearly everything on screen derives from juce::Component, so a dynamic_cast would accept
        // a slider or an image here. Comparing typeid accepts only a bare component.
        case plain:       return typeid (c) == typeid (juce::Component);
        // Looks at the children alone, not the class, so an otherwise plain component counts as a
        // container once it holds something.
        case container:   return c.getNumChildComponents() > 0;
        case image:       return dynamic_cast<juce::ImageComponent*> (&c) != nullptr;
        case slider:      return typeid (c) == typeid (juce::Slider);
        case imageButton: return dynamic_cast<juce::ImageButton*> (&c) != nullptr;
    }
    return false;
}

} // namespace

TEST (ProductLayoutSources, RewritingGivesTheCommittedBytes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    AssetFolderResources assets { AssetFolderResources::sourceAssets() };

    for (const auto* name : productLayouts)
    {
        // Declared inside the loop because loadFileAsData appends to the block it is given. A
        // shared block would still hold the previous layout's bytes.
        juce::MemoryBlock written, committed;
        const auto result = Morvellan::Tools::LayoutWriter::writeOne (layoutSources, name, written);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // Stops the test when the asset cannot be read, as comparing against an empty block would
        // wrongly suggest that the source had changed.
        ASSERT_TRUE (assets.find ("COMPONENT", name).loadFileAsData (committed)) << name;
        EXPECT_EQ (written, committed) << name << ": run layoutwriter after changing its source";
    }
}

TEST (ProductLayoutSources, LayoutsHaveTheirKnownSizes)
{
    // Sizes in bytes of the committed files. The rewriting test passes when a source and its asset
    // change together; these numbers still catch a change of length in that case.
    const std::pair<const char*, juce::int64> sizes[] = {
        { "MainEditor", 4538 }, { "PresetManagerControlButtons", 793 }, { "OptionsDialog", 179 }, { "MIDIOptions", 2823 }
    };
    AssetFolderResources assets { AssetFolderResources::sourceAssets() };

    // File::getSize gives 0 for a file that does not exist, so an asset that cannot be found fails
    // here as well.
    for (auto [name, bytes] : sizes)
        EXPECT_EQ (assets.find ("COMPONENT", name).getSize(), bytes) << name;
}

TEST (ProductLayoutSources, WriterReportsFaultsInTheSource)
{
    // Pairs a source with a fragment its error message must contain. The second case has three
    // bounds values and also no "image" field, so it expects the bounds to be reported ahead of
    // the type's own fields. The fifth gives toggleState as the number 1, which must not pass for
    // a boolean.
    const std::pair<const char*, const char*> cases[] = {
        { R"({ "width": 10, "height": 10, "records": [ { "type": "dial", "name": "A", "bounds": [0, 0, 1, 1] } ] })", "unknown type" },
        { R"({ "width": 10, "height": 10, "records": [ { "type": "image", "name": "A", "bounds": [0, 0, 1] } ] })", "bounds" },
        { R"({ "width": 10, "height": 10, "records": [ { "type": "image", "name": "A", "bounds": [0, 0, 1, 1] } ] })", "missing field \"image\"" },
        { R"({ "width": 10, "height": 10, "records": [ { "type": "group", "name": "A", "bounds": [0, 0, 1, 1], "body": "none" } ] })", "unknown body" },
        { R"({ "width": 10, "height": 10, "records": [ { "type": "toggleButton", "name": "A", "bounds": [0, 0, 1, 1],
              "radioGroup": 0, "toggleState": 1, "textColour": "0xFFFFFFFF", "tooltip": "", "text": "" } ] })", "true or false" },
        { R"({ "width": 10, "height": 10 })", "records" },
    };

    for (auto [source, message] : cases)
    {
        juce::MemoryBlock bytes;
        const auto result = Morvellan::Tools::LayoutWriter ({}).write (juce::JSON::parse (source), bytes);
        EXPECT_TRUE (result.failed()) << source;
        // Matching the message shows that the writer failed for the intended reason and not, say,
        // because of a typing slip in the JSON above.
        EXPECT_TRUE (result.getErrorMessage().contains (message)) << result.getErrorMessage();
    }
}

TEST_F (ProductLayouts, MainEditorChildrenInFileOrder)
{
    // Listed in child order, which in JUCE is also the drawing order from back to front. The two
    // backgrounds therefore come first, and MorphADisplay, at (305, 86), comes after the MorphA
    // slider it lies over. Moving a row means moving a component in front of or behind others.
    struct Child { const char* name; Kind kind; juce::Rectangle<int> bounds; };
    const Child expected[] = {
        { "PresetTreeBackground", image, { 730, 0, 270, 433 } },
        { "Background", image, { 0, 0, 730, 433 } },
        { "HarmonicityZero", image, { 173, 140, 10, 10 } },
        { "HarmonicityMinus", image, { 151, 141, 11, 9 } },
        { "MorphCPlus", image, { 485, 344, 11, 11 } },
        { "MorphCMinus", image, { 455, 346, 11, 9 } },
        { "MorphBPlus", image, { 635, 131, 11, 11 } },
        { "MorphBMinus", image, { 605, 133, 11, 9 } },
        { "MorphAPlus", image, { 336, 131, 11, 11 } },
        { "MorphAMinus", image, { 306, 133, 11, 9 } },
        { "DissonancePlus", image, { 82, 139, 11, 11 } },
        { "DissonanceZero", image, { 61, 140, 10, 10 } },
        { "PortamentoPlus", image, { 264, 345, 11, 11 } },
        { "PortamentoZero", image, { 243, 346, 10, 10 } },
        { "ModulationIntensityPlus", image, { 173, 346, 11, 11 } },
        { "ModulationIntensityZero", image, { 152, 346, 10, 10 } },
        { "ModulationRatePlus", image, { 82, 345, 11, 11 } },
        { "ModulationRateZero", image, { 61, 346, 10, 10 } },
        { "PercussionZero", image, { 253, 198, 10, 10 } },
        { "PercussionPlus", image, { 264, 243, 11, 11 } },
        { "PercussionMinus", image, { 242, 246, 11, 9 } },
        { "ReleaseZero", image, { 162, 198, 10, 10 } },
        { "ReleasePlus", image, { 173, 243, 11, 11 } },
        { "ReleaseMinus", image, { 151, 245, 11, 9 } },
        { "AttackZero", image, { 71, 198, 10, 10 } },
        { "AttackPlus", image, { 82, 243, 11, 11 } },
        { "AttackMinus", image, { 60, 245, 11, 9 } },
        { "ParameterLine2", image, { 48, 169, 244, 2 } },
        { "ParameterLine1", image, { 48, 67, 628, 2 } },
        { "MorphPad", plain, { 346, 72, 257, 221 } },
        { "MorphB", slider, { 593, 75, 65, 65 } },
        { "MorphC", slider, { 443, 288, 65, 65 } },
        { "MorphA", slider, { 294, 75, 65, 65 } },
        { "ModulationRate", slider, { 49, 301, 55, 55 } },
        { "ModulationIntensity", slider, { 140, 301, 55, 55 } },
        { "Portamento", slider, { 231, 301, 55, 55 } },
        { "Dissonance", slider, { 49, 95, 55, 55 } },
        { "Harmonicity", slider, { 140, 95, 55, 55 } },
        { "Percussion", slider, { 231, 199, 55, 55 } },
        { "Release", slider, { 140, 199, 55, 55 } },
        { "Attack", slider, { 49, 200, 55, 55 } },
        { "MouseLockDisplay", image, { 582, 242, 119, 46 } },
        { "ParameterLine3", image, { 48, 273, 244, 2 } },
        { "CPUWarnDisplay", image, { 352, 307, 32, 29 } },
        { "KeyboardOverlay", image, { 1, 376, 728, 56 } },
        { "CPUOverDisplay", image, { 347, 307, 41, 41 } },
        { "MorphADisplay", image, { 305, 86, 39, 39 } },
        { "MorphBDisplay", image, { 604, 86, 39, 39 } },
        { "MorphCDisplay", image, { 454, 299, 39, 40 } },
        { "LogoButtonMorvellan", imageButton, { 619, 16, 81, 20 } },
        { "LogoButtonVandrell", imageButton, { 610, 310, 77, 39 } },
        { "PresetTree", plain, { 738, 0, 243, 433 } },
        { "PresetManagerControlBar", container, { 22, 14, 292, 27 } },
        { "LeftMeter", plain, { 417, 20, 122, 5 } },
        { "RightMeter", plain, { 417, 29, 122, 5 } },
        { "MasterVolume", slider, { 417, 18, 116, 19 } },
        { "PresetTreeButton", imageButton, { 710, 200, 15, 14 } },
        { "SettingsButton", imageButton, { 396, 21, 14, 14 } },
        { "MonophonButton", imageButton, { 287, 20, 19, 15 } },
    };

    ASSERT_TRUE (ComponentLayout::load (assets, parent, "MainEditor"));
    // Loading also sizes the parent. The width of 1000 is the 730 of Background plus the 270 of
    // PresetTreeBackground beside it.
    EXPECT_EQ (parent.getBounds(), juce::Rectangle<int> (0, 0, 1000, 433));
    // Must stop the test on a mismatch, because the loop below runs over the actual children and
    // would read past the end of the table if there were more of them.
    ASSERT_EQ (parent.getNumChildComponents(), (int) std::size (expected)); // no keyboard: record skipped

    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        auto& child = *parent.getChildComponent (i);
        const auto& want = expected[i];
        // Reports the index, since a wrong name usually means that the order has shifted and the
        // expected name alone would not show where.
        EXPECT_EQ (child.getName(), want.name) << i;
        EXPECT_TRUE (hasKind (child, want.kind)) << want.name;
        EXPECT_EQ (child.getBounds(), want.bounds) << want.name;
        EXPECT_TRUE (child.isVisible()) << want.name;
    }
}

TEST_F (ProductLayouts, ControlBarHoldsTheEightPresetControls)
{
    ASSERT_TRUE (ComponentLayout::load (assets, parent, "MainEditor"));
    juce::Component* bar = nullptr;
    // Finds the bar by name so that this test does not depend on its position among the editor's
    // children. The pointer stays null if there is none, which the assertion below catches.
    for (auto* c : parent.getChildren())
        if (c->getName() == "PresetManagerControlBar")
            bar = c;

    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (22, 14, 292, 27));
    const char* names[] = { "Background", "PresetNameLabel", "SaveButton", "NextButton", "PreviousButton",
                            "ReloadButton", "Divider1", "Divider2" };
    // Guards the indexing that follows: getChildComponent returns null past the end, and the loop
    // dereferences its result.
    ASSERT_EQ (bar->getNumChildComponents(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (bar->getChildComponent (i)->getName(), names[i]);

    auto* label = dynamic_cast<juce::Label*> (bar->getChildComponent (1));
    ASSERT_NE (label, nullptr);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
    EXPECT_NE (dynamic_cast<juce::ImageButton*> (bar->getChildComponent (3)), nullptr);
}

TEST_F (ProductLayouts, OptionsDialogTabs)
{
    ASSERT_TRUE (ComponentLayout::load (assets, parent, "OptionsDialog"));
    EXPECT_EQ (parent.getBounds(), juce::Rectangle<int> (0, 0, 400, 465));
    ASSERT_EQ (parent.getNumChildComponents(), 2);

    // Child order again: the tabs are index 0 and the OK button index 1. The button starts at y
    // 430, below the tabs' bottom edge at 420, and ends at 455 inside the 465 high dialog.
    auto* tabs = dynamic_cast<juce::TabbedComponent*> (parent.getChildComponent (0));
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getName(), "OptionTabs");
    EXPECT_EQ (tabs->getBounds(), juce::Rectangle<int> (0, 0, 400, 420));
    EXPECT_EQ (tabs->getTabNames(), juce::StringArray ("MIDI Control", "Miscellaneous"));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    // The content component's name carries the zero-based tab index, not the tab's title.
    EXPECT_EQ (tabs->getTabContentComponent (0)->getName(), "Tab0Content");
    EXPECT_EQ (tabs->getTabContentComponent (0)->getNumChildComponents(), 37);
    EXPECT_EQ (tabs->getTabContentComponent (1)->getName(), "Tab1Content");
    EXPECT_EQ (tabs->getTabContentComponent (1)->getNumChildComponents(), 3);

    auto* ok = dynamic_cast<juce::TextButton*> (parent.getChildComponent (1));
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (10, 430, 100, 25));
}

TEST (ProductResources, ResourceManagerLoadsTheCompiledLayouts)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The acquire is paired with the release at the end. The checks between them are EXPECT and
    // not ASSERT, because an ASSERT that failed would return from the test before the release.
    auto& manager = Morvellan::Resources::ResourceManager::acquireSharedInstance();
    {
        // The inner scope destroys both parents, and with them the loaded children, before the
        // manager is released. Each layout gets its own parent because loading resizes it and adds
        // children to it.
        OwningParent editor, dialog;
        EXPECT_TRUE (manager.loadComponent (editor, "mainEditor")); // resource names ignore case
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1000, 433));
        EXPECT_EQ (editor.getNumChildComponents(), 59);
        EXPECT_TRUE (manager.loadComponent (dialog, "OptionsDialog"));
        EXPECT_EQ (dialog.getNumChildComponents(), 2);
    }
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}

TEST_F (ProductLayouts, EveryNamedImageExistsAtItsRecordSize)
{
    ASSERT_TRUE (ComponentLayout::load (assets, parent, "MainEditor"));
    const juce::StringArray iconSlots { "MorphADisplay", "MorphBDisplay", "MorphCDisplay" }; // filled by the editor
    int checked = 0;

    // Held in a std::function so that the lambda can call itself by name. The recursion is needed
    // to reach the pictures inside the preset control bar.
    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        // An image's bounds start at (0, 0), so the position is dropped before comparing.
        // HarmonicityZero at (173, 140) is compared as (0, 0, 10, 10). An image that was not found
        // has empty bounds and fails.
        const auto size = c.getBounds().withZeroOrigin();
        if (auto* image = dynamic_cast<juce::ImageComponent*> (&c); image != nullptr && ! iconSlots.contains (c.getName()))
        {
            EXPECT_EQ (image->getImage().getBounds(), size) << c.getName();
            ++checked;
        }
        if (auto* button = dynamic_cast<juce::ImageButton*> (&c))
        {
            // JUCE returns the normal picture when no over image is set, and the over picture when
            // no down image is set, so buttons with fewer than three pictures are measured by
            // those.
            for (const auto& picture : { button->getNormalImage(), button->getOverImage(), button->getDownImage() })
                EXPECT_EQ (picture.getBounds(), size) << c.getName();
            ++checked;
        }
        for (auto* grandChild : c.getChildren())
            check (*grandChild);
    };
    check (parent);
    // Guards against a walk that passes by visiting too little. The editor has 37 image components
    // of its own, less the 3 icon slots, and 5 image buttons, making 39. The control bar adds the
    // other 7: its background, two dividers and four buttons.
    EXPECT_EQ (checked, 46); // 37 pictures and 9 image buttons
}
