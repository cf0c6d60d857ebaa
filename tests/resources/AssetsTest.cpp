/*
 * Walks the platform's resource table twice, once for records of type IMAGE and once for those of
 * type BINARY, and loads what it finds through the shared ResourceManager. The table drives both
 * tests, so a resource added to it is covered without a change here. The size map comes in only
 * after an image has decoded, as a second check for the names it lists. Both tests hold the
 * manager for their whole body, because the images they look at belong to its cache.
 */
#include "engine/catalogue/ToneFileAccess.h"
#include "layouts/ResourceManager.h"
#include "platform/ResourceTable.h"

#include <gtest/gtest.h>
#include <map>

// Every image and binary resource that the deliverables carry decodes, and images the layouts
// place have the size the layouts expect.
namespace
{
    // The map is a function-local static, so repeated calls return the same object. The size check
    // depends on this: it compares an iterator from one call with end() from another.
    const std::map<juce::String, std::pair<int, int>>& expectedImageSizes()
    {
        // Pairs are width, then height: KEYBOARDOVERLAY is 728 wide and 56 high. Lookup is
        // case-sensitive, so a key must be spelled as the resource table spells the name.
        static const std::map<juce::String, std::pair<int, int>> sizes {
            { "BACKGROUND", { 730, 433 } }, { "PRESETTREEBACKGROUND", { 270, 433 } },
            { "KEYBOARDOVERLAY", { 728, 56 } }, { "ZERO", { 10, 10 } }, { "PLUS", { 11, 11 } },
            { "MINUS", { 11, 9 } }, { "PARAMETERLINE1", { 628, 2 } }, { "PARAMETERLINE2", { 244, 2 } },
            { "PARAMETERLINE3", { 244, 2 } }, { "GEM", { 92, 86 } }, { "KNOBSMALLGLOW", { 55, 55 } },
            { "KNOBBIGGLOW", { 65, 65 } }, { "LEVELMETERTHUMB", { 7, 19 } }, { "MOUSELOCK", { 119, 46 } },
            { "CPUWARNING", { 32, 29 } }, { "OVERLOAD", { 41, 41 } }, { "LOADOVERLAY", { 39, 39 } },
            { "LOGOMORVELLAN", { 81, 20 } }, { "LOGOVANDRELL", { 77, 39 } },
            { "SETTINGSBUTTON", { 14, 14 } }, { "SETTINGSBUTTONHOVER", { 14, 14 } }, { "SETTINGSBUTTONPRESSED", { 14, 14 } },
            { "MONOPHONBUTTONOFF", { 19, 15 } }, { "MONOPHONBUTTONOFFHOVER", { 19, 15 } },
            { "MONOPHONBUTTONON", { 19, 15 } }, { "MONOPHONBUTTONONHOVER", { 19, 15 } },
            { "PRESETBROWSERBUTTONOPEN", { 15, 14 } }, { "PRESETBROWSERBUTTONCLOSE", { 15, 14 } },
            { "PRESETFRAMEBG", { 292, 27 } }, { "PRESETFRAMEDIVIDER", { 1, 18 } },
            { "PRESETRELOADBUTTON", { 14, 15 } }, { "PRESETRELOADBUTTONHOVER", { 14, 15 } }, { "PRESETRELOADBUTTONPRESSED", { 14, 15 } },
            { "PREVIOUSPRESETBUTTON", { 10, 12 } }, { "PREVIOUSPRESETBUTTONHOVER", { 10, 12 } }, { "PREVIOUSPRESETBUTTONPRESSED", { 10, 12 } },
            { "NEXTPRESETBUTTON", { 10, 12 } }, { "NEXTPRESETBUTTONHOVER", { 10, 12 } }, { "NEXTPRESETBUTTONPRESSED", { 10, 12 } },
            { "SAVEPRESETBUTTON", { 14, 14 } }, { "SAVEPRESETBUTTONHOVER", { 14, 14 } }, { "SAVEPRESETBUTTONPRESSED", { 14, 14 } },
            { "PRESETFOLDEROPEN", { 9, 8 } }, { "PRESETFOLDERCLOSED", { 9, 10 } },
            { "FAVBUTTONON", { 15, 15 } }, { "FAVBUTTONONHOVER", { 15, 15 } },
            { "FAVBUTTONOFF", { 15, 15 } }, { "FAVBUTTONOFFHOVER", { 15, 15 } },
            { "PRESETTREEDIVIDER", { 243, 3 } }, { "MESSAGEBACKGROUND", { 606, 330 } },
            { "MESSAGEBUTTON", { 125, 41 } }, { "MESSAGEBUTTONHOVER", { 125, 41 } }, { "MESSAGEBUTTONPRESSED", { 125, 41 } },
            { "ABOUTVORTLOGO", { 45, 37 } }, { "ABOUTMORVELLANLOGO", { 101, 25 } }, { "SPLASHSCREEN", { 552, 478 } },
        };
        return sizes;
    }

    struct SharedManager
    {
        // Acquires on construction, and the destructor makes the matching release, also when a
        // failed ASSERT returns from the test early.
        Morvellan::Resources::ResourceManager& manager = Morvellan::Resources::ResourceManager::acquireSharedInstance();
        ~SharedManager() { Morvellan::Resources::ResourceManager::releaseSharedInstance(); }
    };
}

TEST (Assets, EveryImageDecodesAtItsLayoutSize)
{
    SharedManager shared;
    const auto table = Morvellan::Platform::resourceTable();
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const juce::String type (table.records[i].type), name (table.records[i].name);
        if (type != "IMAGE")
            continue;
        const auto& image = shared.manager.getImage (name);
        // A fatal check: the first image that does not decode ends the test, and later records are
        // not looked at.
        ASSERT_TRUE (image.isValid()) << name;
        // A name without an entry needs only to decode. GEM, which has one, must also come out 92
        // by 86.
        if (const auto expected = expectedImageSizes().find (name); expected != expectedImageSizes().end())
        {
            EXPECT_EQ (image.getWidth(), expected->second.first) << name;
            EXPECT_EQ (image.getHeight(), expected->second.second) << name;
        }
    }
}

TEST (Assets, EveryBinaryResourceIsReadable)
{
    SharedManager shared;
    const auto table = Morvellan::Platform::resourceTable();
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const juce::String type (table.records[i].type), name (table.records[i].name);
        if (type != "BINARY")
            continue;
        auto stream = shared.manager.getBinary (name);
        // Must be fatal, since the lines below dereference the stream.
        ASSERT_NE (stream, nullptr) << name;
        EXPECT_GT (stream->getTotalLength(), 0) << name;

        if (name == "FUTURA")
        {
            // Asking for the length did not move the stream, so the typeface is read from its
            // start. JUCE streams give zero for numbers read past their end, so a positive ascent
            // shows that font data came through.
            juce::CustomTypeface typeface (*stream);
            EXPECT_GT (typeface.getAscent(), 0.0f);
        }
        else if (name == "FALLBACKTONECOLOR")
        {
            ToneColor fallback;
            // The return value alone is not enough here: the tone color must also hold partial
            // sets and an icon that decoded.
            EXPECT_TRUE (ToneFileAccess::readToneColor (*stream, fallback));
            EXPECT_FALSE (fallback.partialSets.empty());
            EXPECT_TRUE (fallback.icon.isValid());
        }
    }
}
