/*
 * Maps JUCE's wrapper type to the engine's own form, and that form to the name of its plug-in
 * format; the two switches are independent and keep no state.
 */
#include "engine/processor/PluginForm.h"

namespace Morvellan
{
    PluginForm pluginFormOf (juce::AudioProcessor::WrapperType type) noexcept
    {
        switch (type)
        {
            case juce::AudioProcessor::wrapperType_Standalone: return PluginForm::standalone;
            case juce::AudioProcessor::wrapperType_VST3:       return PluginForm::vst3;
            case juce::AudioProcessor::wrapperType_LV2:        return PluginForm::lv2;
            default:                                           return PluginForm::undefined;
        }
    }

    const char* pluginFormatName (PluginForm form) noexcept
    {
        switch (form)
        {
            case PluginForm::vst3: return "VST3";
            case PluginForm::lv2:  return "LV2";
            case PluginForm::rtas: return "RTAS";
            // Listed without a default, so that a compiler can warn when a new form lacks a case.
            case PluginForm::standalone:
            case PluginForm::undefined: break;
        }
        return "";
    }
}
