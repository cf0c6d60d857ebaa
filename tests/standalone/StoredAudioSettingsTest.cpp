/*
 * Checks which stored audio settings survive StoredAudioSettings::read. Each test puts a
 * DEVICESETUP element into a PropertySet under one key, reads it back and looks at which
 * attributes are left. An unacceptable value costs just its own attribute: the element still comes
 * back with the device type and the good values. A null result stands for a key that was never
 * stored.
 */
#include "standalone/StoredAudioSettings.h"

#include <gtest/gtest.h>

namespace
{
    constexpr const char* key = "AudioSettings";

    juce::PropertySet settingsWithSetup (const juce::String& rate, const juce::String& bufferSize)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioDeviceRate", rate);
        setup.setAttribute ("audioDeviceBufferSize", bufferSize);
        juce::PropertySet settings;
        settings.setValue (key, &setup);
        return settings;
    }
}

TEST (StoredAudioSettings, KeepsOnlyNumbersTheDeviceManagerCanRead)
{
    // The first rate once stopped the program under UBSan at every start, inside JUCE's parser.
    struct Case { const char* rate; const char* bufferSize; bool rateKept; bool bufferSizeKept; };
    // Rate and buffer size are judged separately, so "0.857146e6582578064" is dropped while the
    // 512 beside it stays. Spaces around a number are tolerated, but trailing letters, hex, zero,
    // negatives, NaN and values too large for the type are not.
    const Case cases[] = {
        { "48000",               "256",                  true,  true },
        { " 44100.0 ",           "1048576",              true,  true },
        { "0.857146e6582578064", "512",                  false, true },
        { "1e99999",             "99999999999999999999", false, false },
        { "-nan",                "-256",                 false, false },
        { "0",                   "0",                    false, false },
        { "48000x",              "0x100",                false, false },
    };

    for (const auto& c : cases)
    {
        const auto setup = StoredAudioSettings::read (settingsWithSetup (c.rate, c.bufferSize), key);
        ASSERT_NE (setup, nullptr) << c.rate;
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK") << c.rate;
        EXPECT_EQ (setup->hasAttribute ("audioDeviceRate"), c.rateKept) << c.rate;
        EXPECT_EQ (setup->hasAttribute ("audioDeviceBufferSize"), c.bufferSizeKept) << c.bufferSize;
        // A kept rate must come back as the same text: " 44100.0 " keeps its spaces and is not
        // rewritten as a parsed number.
        if (c.rateKept)
            EXPECT_EQ (setup->getStringAttribute ("audioDeviceRate"), c.rate);
    }

    EXPECT_EQ (StoredAudioSettings::read (juce::PropertySet(), key), nullptr);
}

TEST (StoredAudioSettings, KeepsOnlyChannelMasksTheDeviceManagerReadsQuickly)
{
    // A megabyte of digits once kept the program from starting.
    struct Case { juce::String mask; bool kept; };
    // The limit lies between 1024 and 1025 digits, and both sides are tested. "12" fails because a
    // mask is binary.
    const Case cases[] = {
        { "11",                                     true },
        { "0",                                      true },
        { juce::String::repeatedString ("1", 1024), true },
        { juce::String::repeatedString ("1", 1025), false },
        { juce::String::repeatedString ("1", 1000000), false },
        { "12",                                     false },
        { "",                                       true },    // no channels: read at once
    };

    for (const auto& c : cases)
        for (const auto* attribute : { "audioDeviceInChans", "audioDeviceOutChans" })
        {
            // The mask is added to a copy of the stored element, so it must be written back before
            // read can see it.
            auto settings = settingsWithSetup ("48000", "256");
            auto setup = settings.getXmlValue (key);
            setup->setAttribute (attribute, c.mask);
            settings.setValue (key, setup.get());

            const auto read = StoredAudioSettings::read (settings, key);
            ASSERT_NE (read, nullptr);
            EXPECT_EQ (read->hasAttribute (attribute), c.kept) << attribute << " of " << c.mask.length();
            EXPECT_TRUE (read->hasAttribute ("audioDeviceRate"));
        }
}
