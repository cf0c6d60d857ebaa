#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's version, build, credits, notices and logos drawn on the message-box background,
    shown in a message box without buttons that a click anywhere closes. */
class AboutScreen
{
public:
    /** Shows the screen modally over the parent and returns at once; nothing for a null parent. */
    static void show (juce::Component* parent);

    /** The picture the screen shows, for a program running as the given wrapper (undefined or
        standalone for the standalone program). */
    static juce::Image createImage (juce::AudioProcessor::WrapperType);

    /** "VERSION 1.2.4". */
    static juce::String getVersionLine();
    /** "(64 Bit)" in the standalone program, "(VST3 Plugin, 64 Bit)" and the like in a plug-in. */
    static juce::String getBuildLine (juce::AudioProcessor::WrapperType);
};
