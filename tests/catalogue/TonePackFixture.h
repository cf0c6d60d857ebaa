#pragma once

#include "engine/catalogue/ToneColorManager.h"
#include "tests/catalogue/TestTones.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

// A machine with two tone packs, written before the catalogue is built:
//   Described/  with a "TonePack.xml": groups, a section, duplicate legacy ids, a missing and an
//               unlisted file, a listed ".tonesrc", an empty group;
//   Plain/      scanned as a folder: icon, unsorted names, faulty files, a ".tonesrc", nested
//               sub-folders, a folder without tone files and a symbolic link that loops.
class TonePackFixture : public ::testing::Test
{
protected:
    enum Index { violin = 1, cello, viola, ay, zones, bee, recording, sea, count = sea };

    void SetUp() override;

    juce::File packs() const { return home.common().getChildFile ("packs"); }
    juce::File described() const { return packs().getChildFile ("Described"); }
    juce::File plain() const { return packs().getChildFile ("Plain"); }

    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
};
