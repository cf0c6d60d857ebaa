#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The audio-device setup kept in the settings file, made fit for juce::AudioDeviceManager,
// which reads the stored sample rate with JUCE's own number parser (a long exponent overflows
// a signed int there, undefined behaviour) and the channel masks in quadratic time, on every
// start. Message thread.
namespace StoredAudioSettings
{
    // The stored setup element (null when there is none) without the sample rate and buffer
    // size when they are not finite numbers in range, and without a channel mask that is not
    // at most 1024 binary digits, so that the device manager picks its own for them and keeps
    // the rest of the setup.
    std::unique_ptr<juce::XmlElement> read (const juce::PropertySet& settings, const juce::String& key);
}
