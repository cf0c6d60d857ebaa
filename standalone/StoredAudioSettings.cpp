#include "standalone/StoredAudioSettings.h"

#include "platform/NumberText.h"

namespace StoredAudioSettings
{
namespace
{
    // The names juce::AudioDeviceManager reads the two numbers by.
    constexpr const char* sampleRate = "audioDeviceRate";
    constexpr const char* bufferSize = "audioDeviceBufferSize";
    constexpr int largestBufferSize = 1 << 20;

    // Channel masks in binary digits, which JUCE's BigInteger reads in time quadratic in their
    // length: a megabyte of digits kept the program from starting.
    constexpr const char* channelMasks[] = { "audioDeviceInChans", "audioDeviceOutChans" };
    constexpr int longestChannelMask = 1024;
}

std::unique_ptr<juce::XmlElement> read (const juce::PropertySet& settings, const juce::String& key)
{
    auto setup = settings.getXmlValue (key);
    if (setup == nullptr)
        return setup;

    if (setup->hasAttribute (sampleRate))
    {
        const auto rate = Morvellan::Platform::parseNumber (setup->getStringAttribute (sampleRate));
        if (! rate.has_value() || *rate <= 0.0)
            setup->removeAttribute (sampleRate);
    }
    if (setup->hasAttribute (bufferSize)
         && ! Morvellan::Platform::parseInteger (setup->getStringAttribute (bufferSize), 1, largestBufferSize).has_value())
        setup->removeAttribute (bufferSize);

    for (const auto* mask : channelMasks)
    {
        const auto digits = setup->getStringAttribute (mask);
        if (setup->hasAttribute (mask) && (digits.length() > longestChannelMask || ! digits.containsOnly ("01")))
            setup->removeAttribute (mask);
    }

    return setup;
}
}
