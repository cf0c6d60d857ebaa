// Ties the identity JUCE's wrappers announce (from plugin/CMakeLists.txt) to PluginIdentity.h.
// The processor factory itself is createPluginFilter, shared with the standalone program; the
// wrappers set and reset the wrapper type around it.
#include "engine/processor/PluginIdentity.h"

#include <string_view>

namespace
{
    namespace id = Morvellan::PluginIdentity;

    static_assert ((std::uint32_t) JucePlugin_ManufacturerCode == id::manufacturerCode);
    static_assert ((std::uint32_t) JucePlugin_PluginCode == id::productCode);
    static_assert ((std::uint32_t) JucePlugin_VersionCode == id::versionCode);
    static_assert (std::string_view (JucePlugin_Manufacturer) == id::manufacturerName);
    static_assert (std::string_view (JucePlugin_Name) == id::shortName);
    static_assert (JucePlugin_IsSynth != 0, "an instrument");
    static_assert ((JucePlugin_WantsMidiInput != 0) == id::acceptsMidi);
    static_assert ((JucePlugin_ProducesMidiOutput != 0) == id::producesMidi);
}
