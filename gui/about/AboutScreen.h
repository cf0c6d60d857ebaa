#pragma once

#include "engine/processor/PluginForm.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's version, build, credits, notices and logos drawn on the message-box background,
    shown in a message box without buttons that a click anywhere closes. */
class AboutScreen
{
public:
    /** Shows the screen of an instrument in the given form modally over the parent and returns at
        once; nothing for a null parent. */
    static void show (juce::Component* parent, Morvellan::PluginForm);

    /** The picture the screen shows, for an instrument in the given form (undefined or standalone
        for the standalone program). */
    static juce::Image createImage (Morvellan::PluginForm);

    /** "VERSION 1.2.4". */
    static juce::String getVersionLine();
    /** "(64 Bit)" in the standalone program, "(VST3 Plugin, 64 Bit)" and the like in a plug-in. */
    static juce::String getBuildLine (Morvellan::PluginForm);
};
