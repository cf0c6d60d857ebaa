// The identity hosts see against what the engine really does.
#include "engine/processor/AudioEngine.h"
#include "engine/processor/PluginIdentity.h"
#include "tests/support/TemporaryHome.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <gtest/gtest.h>

namespace id = Morvellan::PluginIdentity;

// The expected values are spelled out as literals, so a change to the identity has to be made here
// too. Hosts recognise a plug-in by codes like these, and a changed one can cut saved projects off
// from it.
TEST (PluginIdentity, CodesAndVersionAreTheStoredValues)
{
    EXPECT_EQ (id::manufacturerCode, 0x4d766c6eu);   // "Mvln"
    EXPECT_EQ (id::productCode, 0x5644726cu);        // "VDrl"
    // 66052 is 0x010204, one byte for each part of the 1.2.4 that the VST3 factory reports.
    EXPECT_EQ (id::versionCode, 66052u);
    EXPECT_EQ (id::effectTypeIdentifier (0), 1784897889u);
    EXPECT_EQ (id::effectTypeIdentifier (1), 1784897890u);
    EXPECT_STREQ (id::combinedName, (std::string (id::longName) + "\n" + id::shortName).c_str());
}

TEST (PluginIdentity, EngineTakesEveryAnnouncedConfigurationAndNoInputs)
{
    // Declared first so that it is destroyed last: the engine goes first, then the temporary home,
    // then JUCE itself.
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::Testing::TemporaryHome home;
    std::unique_ptr<juce::AudioProcessor> engine (createPluginFilter());

    // The cast gives null for a null engine as well as for another type, so the calls below never
    // go through a null pointer.
    ASSERT_NE (dynamic_cast<AudioEngine*> (engine.get()), nullptr);
    EXPECT_TRUE (engine->hasEditor());
    EXPECT_EQ (engine->getName(), juce::String (id::shortName));
    EXPECT_EQ (engine->acceptsMidi(), id::acceptsMidi);
    EXPECT_EQ (engine->producesMidi(), id::producesMidi);

    for (const auto& config : id::channelConfigurations)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (config.outputs));
        EXPECT_EQ (config.inputs, 0);
        EXPECT_TRUE (engine->checkBusesLayoutSupported (layout)) << config.outputs << " outputs";

        // The same layout with one stereo input bus added, so a refusal can come from the input
        // alone.
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (engine->checkBusesLayoutSupported (layout)) << "with inputs";
    }

    // What hosts see: twelve parameters, of which only "MasterVolume", the last, is not automatable.
    const auto& hostParameters = engine->getParameters();
    // Stops the test on a wrong count, because index 11 is read directly below.
    ASSERT_EQ (hostParameters.size(), 12);
    for (int i = 0; i < hostParameters.size(); ++i)
        EXPECT_EQ (hostParameters[i]->isAutomatable(), i != 11) << hostParameters[i]->getName (64);
    EXPECT_EQ (hostParameters[11]->getName (64), "MasterVolume");
}

// The wrappers' factory marks the engine with their type and leaves no type behind for the next
// processor made by other means.
TEST (PluginIdentity, WrapperTypeLastsForOneEngineOnly)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::Testing::TemporaryHome home;
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        const auto wrapped = juce::createPluginFilterOfType (type);
        ASSERT_NE (wrapped, nullptr);
        EXPECT_EQ (wrapped->wrapperType, type);
        EXPECT_EQ (static_cast<AudioEngine&> (*wrapped).getPluginForm(), Morvellan::pluginFormOf (type));
        // Without this check the comparison above would also pass if both sides were undefined.
        EXPECT_NE (Morvellan::pluginFormOf (type), Morvellan::PluginForm::undefined);
        // Made while the wrapped engine is still alive, so a type left set by the factory call
        // above would show up here.
        const std::unique_ptr<juce::AudioProcessor> later (createPluginFilter());
        EXPECT_EQ (later->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
    }
}
