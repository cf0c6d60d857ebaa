// Loads arbitrary bytes as a layout (which may also name itself as a sub-layout) into a parent that
// already holds a keyboard, a knob and a label, as the editor does.
#include "LayoutFixture.h"
#include "tests/support/FuzzSeeds.h"

#include <juce_audio_utils/juce_audio_utils.h>

using namespace LayoutTesting;

namespace
{

void writeSeed (const juce::File& dir, const juce::String& name, const juce::MemoryBlock& bytes)
{
    dir.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

void writeSeeds (const juce::File& dir)
{
    dir.createDirectory();
    LayoutBytes images;
    images.root (100, 100).header (16, 0, 0, 10, 10, "Mark").str ("Image").header (12, 1, 1, 5, 5, "Plain");
    writeSeed (dir, "images", images.block());

    LayoutBytes tabs;
    tabs.root (400, 465).header (10, 0, 0, 400, 420, "Tabs").i32 (0).i32 (30).i32 (2).i32 (0);
    tabs.colour (0xff5f6062).str ("One").str ("Fuzz").colour (0).str ("Two").str ("");
    tabs.header (7, 0, 0, 10, 10, "Sub").str ("Fuzz");
    writeSeed (dir, "tabs", tabs.block());

    LayoutBytes keys;
    keys.root (800, 60).header (15, 0, 0, 728, 56, "Keyboard").i32 (0).f32 (14.0f).i32 (21).i32 (108)
        .boolean (true).i32 (4);
    for (int i = 0; i < 8; ++i)
        keys.colour (0xff313131);
    keys.header (5, 0, 0, 56, 20, "Combo").boolean (false).i32 (36).str ("").str ("A\n\nB").str ("").str ("(no choices)");
    writeSeed (dir, "keyboard", keys.block());

    // The product's layouts, when the source tree is at hand.
    for (const auto& file : juce::File (VANDRELL_LAYOUT_DIR).findChildFiles (juce::File::findFiles, false, "*.layout"))
        file.copyFileTo (dir.getChildFile (file.getFileName()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);

    // JUCE is shut down by an exit handler registered after its statics exist (the first input
    // creates them), so that it runs before they are destroyed.
    juce::initialiseJuce_GUI();
    LLVMFuzzerTestOneInput (nullptr, 0);
    std::atexit ([] { juce::shutdownJuce_GUI(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    MemoryResources resources;
    resources.addLayout ("Fuzz", juce::MemoryBlock (data, size));
    resources.addImage ("Image", juce::Image (juce::Image::ARGB, 10, 10, true));

    juce::MidiKeyboardState state;
    OwningParent parent;
    auto* keyboard = new juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setName ("Keyboard");
    parent.addAndMakeVisible (keyboard);
    parent.addAndMakeVisible (new juce::Slider ("Knob"));
    parent.addAndMakeVisible (new juce::Label ("Label"));

    Morvellan::Resources::ComponentLayout::load (resources, parent, "Fuzz");
    return 0;
}
