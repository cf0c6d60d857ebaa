#pragma once

#include <array>
#include <cstdint>

// Who the plug-in says it is. Hosts store projects under these values, so none of them may change
// between releases. The plug-in targets in plugin/CMakeLists.txt repeat them for JUCE's wrappers;
// plugin/PluginEntry.cpp checks at compile time that both agree.
namespace Morvellan::PluginIdentity
{
    constexpr std::uint32_t fourCharCode (const char (&code)[5]) noexcept
    {
        return ((std::uint32_t) (unsigned char) code[0] << 24) | ((std::uint32_t) (unsigned char) code[1] << 16)
             | ((std::uint32_t) (unsigned char) code[2] << 8)  |  (std::uint32_t) (unsigned char) code[3];
    }

    inline constexpr const char* manufacturerName = "Morvellan";
    inline constexpr std::uint32_t manufacturerCode = fourCharCode ("Mvln");
    inline constexpr std::uint32_t productCode = fourCharCode ("VDrl");

    inline constexpr const char* shortName = "Vandrell";
    inline constexpr const char* longName = "Morvellan Vandrell";
    // Long and short name in one text for hosts that pick the longest that fits.
    inline constexpr const char* combinedName = "Morvellan Vandrell\nVandrell";

    // 1.2.4: major, minor and revision in the three low bytes.
    inline constexpr int versionMajor = 1, versionMinor = 2, versionRevision = 4;
    inline constexpr std::uint32_t versionCode = (versionMajor << 16) | (versionMinor << 8) | versionRevision;

    inline constexpr std::uint32_t instrumentCategory = 0x800;

    struct ChannelConfiguration
    {
        int inputs;
        int outputs;
    };

    // In the order hosts list them: mono, then stereo; an instrument takes no audio in.
    inline constexpr std::array<ChannelConfiguration, 2> channelConfigurations {{ { 0, 1 }, { 0, 2 } }};

    // One identifier per channel configuration: the base plus the configuration's position.
    inline constexpr std::uint32_t effectTypeBase = fourCharCode ("jcaa");
    constexpr std::uint32_t effectTypeIdentifier (int configurationIndex) noexcept
    {
        return effectTypeBase + (std::uint32_t) configurationIndex;
    }

    inline constexpr bool acceptsMidi = true;
    inline constexpr bool producesMidi = false;
}
