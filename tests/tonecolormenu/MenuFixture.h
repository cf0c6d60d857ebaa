#pragma once

#include "engine/catalogue/ToneColorManager.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

// A machine whose tone-pack list names the packs a test writes, and a catalogue built on demand.
class MenuFixture : public ::testing::Test
{
protected:
    ~MenuFixture() override;

    // A pack described by a "TonePack.xml" body; `tones` are file names, each tone named after
    // its file without the extension.
    void writeDescribedPack (const juce::String& folder, const juce::String& xml, const juce::StringArray& tones);
    // A pack scanned as folders: paths relative to the pack, e.g. "One/a.tone".
    void writeFolderPack (const juce::String& folder, const juce::StringArray& tonePaths);

    // Builds the shared catalogue from the packs written so far; released by the fixture, or
    // earlier by releaseCatalogue().
    ToneColorManager& catalogue();
    void releaseCatalogue();
    int indexOf (const juce::String& name);

    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI gui;

private:
    void listPack (const juce::String& folder);
    juce::File packsFolder() const { return home.common().getChildFile ("packs"); }

    juce::StringArray packs;
    ToneColorManager* shared = nullptr;
};

// One line per menu item, nested menus indented: "Name" for a tone colour, "---" for a
// separator, "# Title" for a section header, "> Name" for a sub-menu ("> Name [icon]" with one).
std::vector<std::string> describe (const juce::PopupMenu& menu, const std::string& indent = {});
