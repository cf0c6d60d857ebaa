// The RTAS registration as a host walks it over our stand-in kit: the group, its effect types and
// the processes (engines) made from them.
#include "engine/processor/AudioEngine.h"
#include "plugin/rtas/JucePlugInGroup.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Morvellan;
    namespace id = PluginIdentity;

    class RtasHost : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        Testing::TemporaryHome home;
    };
}

TEST_F (RtasHost, GroupAndEffectTypesCarryTheIdentity)
{
    const auto group = RtasKit::newPlugIn();
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getManufacturerName(), "Morvellan");
    EXPECT_EQ (group->getManufacturerId(), 0x4d766c6eu);   // "Mvln"
    EXPECT_EQ (group->getPlugInNames(), "Morvellan Vandrell\nVandrell");
    EXPECT_EQ (group->getVersion(), 66052u);
    EXPECT_EQ (group->getGestalts(), std::vector<int> { 14 });

    group->initialise();
    group->initialise();   // asked for once
    const auto& types = group->getEffectTypes();
    ASSERT_EQ (types.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& type = *types[(size_t) i];
        EXPECT_EQ (type.getIdentifier(), 1784897889u + (std::uint32_t) i);
        EXPECT_EQ (type.getProductCode(), 0x5644726cu);   // "VDrl"
        EXPECT_EQ (type.getCategory(), 0x800u);
        EXPECT_EQ (type.getNames(), group->getPlugInNames());
        EXPECT_EQ (type.getSampleRateSupport(), 6);
        EXPECT_EQ (type.getGestalts(), (std::vector<int> { 29, 8, 48 }));
        // Mono then stereo, no inputs: both sides take the outputs' format.
        EXPECT_EQ (type.getInputStemFormat(), i);
        EXPECT_EQ (type.getOutputStemFormat(), i);
    }
}

TEST_F (RtasHost, StemFormatsAndTheEightChannelLimit)
{
    const int formats[] = { RtasKit::noStemFormat, 0, 1, 2, 3, 5, 6, 11, 12, RtasKit::noStemFormat };
    for (int channels = 0; channels <= 9; ++channels)
        EXPECT_EQ (Rtas::stemFormatOf (channels), formats[channels]) << channels << " channels";
    EXPECT_EQ (Rtas::stemFormatOf (-1), RtasKit::noStemFormat);

    // Positions keep their identifiers when a configuration between them is skipped.
    Rtas::JucePlugInGroup group ({ { 0, 8 }, { 9, 2 }, { 2, 9 }, { 3, 5 } });
    group.initialise();
    const auto& types = group.getEffectTypes();
    ASSERT_EQ (types.size(), 2u);
    EXPECT_EQ (types[0]->getIdentifier(), id::effectTypeIdentifier (0));
    EXPECT_EQ (types[0]->getInputStemFormat(), 12);
    EXPECT_EQ (types[0]->getOutputStemFormat(), 12);
    EXPECT_EQ (types[1]->getIdentifier(), id::effectTypeIdentifier (3));
    EXPECT_EQ (types[1]->getInputStemFormat(), 2);
    EXPECT_EQ (types[1]->getOutputStemFormat(), 5);
}

// Each process owns an engine in the RTAS form; afterwards neither JUCE's next type nor the next
// engine's form is left set, so an engine made by other means is not taken for an RTAS one.
TEST_F (RtasHost, ProcessesOwnRtasEnginesAndLeaveNoTypeBehind)
{
    const auto group = RtasKit::newPlugIn();
    group->initialise();
    std::vector<std::unique_ptr<RtasKit::EffectProcess>> processes;
    for (const auto& type : group->getEffectTypes())
        for (int n = 0; n < 2; ++n)
            processes.push_back (type->createProcess());

    for (const auto& process : processes)
    {
        const auto* rtas = dynamic_cast<const Rtas::JucePlugInProcess*> (process.get());
        ASSERT_NE (rtas, nullptr);
        const auto* engine = dynamic_cast<const AudioEngine*> (rtas->getProcessor());
        ASSERT_NE (engine, nullptr);
        EXPECT_EQ (engine->getPluginForm(), PluginForm::rtas);
        EXPECT_EQ (engine->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_TRUE (engine->hasEditor());
        EXPECT_EQ (engine->getParameters().size(), 12);
    }
    processes.clear();

    const std::unique_ptr<AudioEngine> later (static_cast<AudioEngine*> (createPluginFilter()));
    EXPECT_EQ (later->getPluginForm(), PluginForm::undefined);
    EXPECT_EQ (later->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
}
