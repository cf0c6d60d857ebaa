/*
 * Checks how patches and instrument states become XML, how that XML becomes a block of bytes, and
 * how both are read back. The round-trip tests go from object to element to bytes and return,
 * while others parse short XML literals to see which values are kept, clamped or cleared. The
 * readers take current values as arguments, and these stand in for what the XML lacks or states
 * unusably. The last tests build or damage blocks by hand, relying on a head of eight bytes: four
 * of magic, then four for the length of the text.
 */
#include "engine/state/BinaryXml.h"
#include "engine/state/InstrumentState.h"
#include "engine/state/Patch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    const Patch::ParameterNames names { "Attack", "Release", "Percussion", "Portamento", "ModulationRate",
                                        "ModulationIntensity", "Harmonicity", "Dissonance",
                                        "MorphingA", "MorphingB", "MorphingC" };

    // Parameter i gets 0.05 * (i + 1), so the values run from 0.05 to 0.55 and all differ; two
    // swapped parameters would show up in a comparison. Monophonic is true because a patch read
    // without that attribute gets false.
    Patch makeCurrent()
    {
        Patch p;
        for (int i = 0; i < Patch::numParameters; ++i)
            p.parameters[(size_t) i] = 0.05f * (float) (i + 1);
        p.toneColorIds = { "Pack*A.tone", "Pack*B.tone", "Pack*C.tone" };
        p.monophonic = true;
        return p;
    }

    // The parser returns null for malformed text and the callers dereference the result directly,
    // so the literals passed here must be well formed.
    std::unique_ptr<juce::XmlElement> xml (const char* text)
    {
        return juce::XmlDocument::parse (juce::String (text));
    }

    juce::MemoryBlock binaryOf (const juce::XmlElement& e)
    {
        juce::MemoryBlock block;
        BinaryXml::write (e, block);
        return block;
    }
}

TEST (PatchXml, RoundTripKeepsEverything)
{
    const auto original = makeCurrent();
    const auto element = original.toXml (names);

    // The positions are part of the check: the version comes first, the eleven parameters take 1
    // to 11, the three tone colour identifiers 12 to 14, and the monophonic flag 15.
    EXPECT_EQ (element->getTagName(), "Vandrell_Parameters");
    EXPECT_EQ (element->getAttributeName (0), "Version");
    EXPECT_EQ (element->getAttributeValue (0), "2");
    EXPECT_EQ (element->getAttributeName (1), "Attack");
    EXPECT_EQ (element->getAttributeName (12), "Patch0");
    EXPECT_EQ (element->getAttributeName (15), "MonophonMode");
    // The master volume is stored by InstrumentState, not by the patch.
    EXPECT_FALSE (element->hasAttribute ("MasterVolume"));

    const auto block = binaryOf (*element);
    const auto back = BinaryXml::read (block.getData(), block.getSize());
    ASSERT_NE (back, nullptr);

    // The fallback is a default Patch rather than the original, so the distinctive values compared
    // below must have come out of the bytes.
    const auto read = Patch::fromXml (*back, Patch {}, names);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->parameters, original.parameters);   // exact: floats survive the text
    EXPECT_EQ (read->toneColorIds, original.toneColorIds);
    EXPECT_TRUE (read->monophonic);
    EXPECT_FALSE (read->usesLegacyIds);
}

TEST (PatchXml, VersionsAndTags)
{
    const auto current = makeCurrent();

    // Under version 1 the identifiers are integers: "17" is read as 17, while the missing Patch1
    // and the non-numeric "x" both become 0.
    const auto legacy = Patch::fromXml (*xml (R"(<Vandrell_Parameters Version="1" Patch0="17" Patch2="x"/>)"),
                                        current, names);
    ASSERT_TRUE (legacy.has_value());
    EXPECT_TRUE (legacy->usesLegacyIds);
    EXPECT_EQ (legacy->legacyToneColorIds, (std::array<int, 3> { 17, 0, 0 }));

    // Without a version the identifiers are taken as text. Missing identifiers become empty and
    // the monophonic flag false, but missing parameters keep their current values.
    const auto noVersion = Patch::fromXml (*xml (R"(<Vandrell_Parameters Patch1="Pack*Z.tone"/>)"), current, names);
    ASSERT_TRUE (noVersion.has_value());
    EXPECT_FALSE (noVersion->usesLegacyIds);
    EXPECT_EQ (noVersion->toneColorIds, (std::array<juce::String, 3> { "", "Pack*Z.tone", "" }));
    EXPECT_FALSE (noVersion->monophonic);
    EXPECT_EQ (noVersion->parameters, current.parameters);

    // Integers out of range are no version and no legacy identifier (JUCE wraps both to 1).
    const auto wrapped = Patch::fromXml (*xml (R"(<Vandrell_Parameters Version="4294967297" Patch0="x"/>)"), current, names);
    ASSERT_TRUE (wrapped.has_value());
    EXPECT_FALSE (wrapped->usesLegacyIds);
    EXPECT_EQ (wrapped->toneColorIds[0], "x");
    const auto legacyWrapped = Patch::fromXml (*xml (R"(<Vandrell_Parameters Version="1" Patch0="4294967297"/>)"), current, names);
    EXPECT_EQ (legacyWrapped->legacyToneColorIds[0], 0);

    // The root tag is matched without regard to case, but it must match as a whole: one letter
    // less is refused.
    EXPECT_TRUE (Patch::fromXml (*xml ("<VANDRELL_parameters/>"), current, names).has_value());
    EXPECT_FALSE (Patch::fromXml (*xml ("<Vandrell_Parameter/>"), current, names).has_value());
    EXPECT_FALSE (Patch::fromXml (*xml ("<Vandrell_Plugin_State/>"), current, names).has_value());
}

// Each hostile value of "Harmonicity" (index 6) either keeps the current value or is clamped.
TEST (PatchXml, HostileNumbersKeepOrClamp)
{
    const auto current = makeCurrent();
    // This is 0.05 * 7, about 0.35, which differs from every other expected result in the table,
    // so a kept value cannot be mistaken for a clamped or parsed one.
    const float kept = current.parameters[6];

    struct Case { const char* value; float expected; };
    // Values that are not finite, or whose exponent is too large, keep the current value. Finite
    // ones are clamped, so "2.5" gives 1 and "-0.25" gives 0. Text without a number counts as 0,
    // and after a leading number the rest is ignored, so "0.75xyz" gives 0.75.
    const Case cases[] = {
        { "nan", kept },       { "NaN", kept },     { "1e999", kept },    { "-1e999", kept },
        { "inf", kept },       { "2.5", 1.0f },     { "-0.25", 0.0f },   { "0.25", 0.25f },
        { "", 0.0f },          { "abc", 0.0f },     { "0.75xyz", 0.75f },
        { "0.857146e6582578064", kept },          { "-1e6582578064", kept },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element ("Vandrell_Parameters");
        element.setAttribute ("Harmonicity", c.value);
        const auto read = Patch::fromXml (element, current, names);
        ASSERT_TRUE (read.has_value()) << c.value;
        const float v = read->parameters[6];
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << c.value;
        EXPECT_EQ (v, c.expected) << "Harmonicity=\"" << c.value << "\"";
    }

    // Attribute names are case-sensitive, unlike the root tag, so 0.9 is ignored here and the
    // current value stays.
    juce::XmlElement caseChanged ("Vandrell_Parameters");
    caseChanged.setAttribute ("HARMONICITY", 0.9);
    EXPECT_EQ (Patch::fromXml (caseChanged, current, names)->parameters[6], kept);
}

TEST (InstrumentStateXml, RoundTripIsByteIdentical)
{
    InstrumentState state;
    // 6/7 has no finite decimal form, so the exact comparison below holds only if enough digits
    // are written to restore the same float.
    state.masterVolume = 6.0f / 7.0f;
    state.presetChanged = true;
    state.presetBrowserVisible = false;
    state.presetId = "Factory/Pads/Warm";
    state.activeUserFolderId = "User/Mine";
    state.patch = makeCurrent().toXml (names);
    state.browserOpenness = xml (R"(<OPEN id="root"><OPEN id="Pads"/></OPEN>)");

    const auto first = binaryOf (*state.toXml());
    const auto parsed = BinaryXml::read (first.getData(), first.getSize());
    ASSERT_NE (parsed, nullptr);
    // Both fallbacks differ from what was stored (0 against 6/7, true against false), so a value
    // that was not read would be noticed.
    const auto back = InstrumentState::fromXml (*parsed, 0.0f, true);
    ASSERT_TRUE (back.has_value());

    EXPECT_EQ (back->masterVolume, state.masterVolume);
    EXPECT_TRUE (back->presetChanged);
    EXPECT_FALSE (back->presetBrowserVisible);
    EXPECT_EQ (back->presetId, state.presetId);
    EXPECT_EQ (back->activeUserFolderId, state.activeUserFolderId);
    ASSERT_NE (back->patch, nullptr);
    ASSERT_NE (back->browserOpenness, nullptr);
    // Passing false makes the order of the attributes count in the comparison.
    EXPECT_TRUE (back->browserOpenness->isEquivalentTo (state.browserOpenness.get(), false));

    // Writing the restored state again must give the same block, which also pins the attribute
    // order and the number format.
    EXPECT_EQ (binaryOf (*back->toXml()), first);
}

TEST (InstrumentStateXml, MissingValuesKeepCurrentOrClear)
{
    // The tag in lower case is accepted too. Volume and browser visibility come from the
    // arguments, whereas the changed flag is cleared and an empty BrowserState yields no openness
    // element.
    const auto state = InstrumentState::fromXml (*xml ("<vandrell_plugin_state><BrowserState/></vandrell_plugin_state>"),
                                                 0.4f, false);
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->masterVolume, 0.4f);
    EXPECT_FALSE (state->presetBrowserVisible);
    EXPECT_FALSE (state->presetChanged);
    EXPECT_EQ (state->patch, nullptr);
    EXPECT_EQ (state->browserOpenness, nullptr);

    // A volume that is not a number is treated like a missing one and keeps the 0.4 passed in.
    const auto nan = InstrumentState::fromXml (*xml (R"(<Vandrell_Plugin_State MasterVolume="nan"/>)"), 0.4f, true);
    EXPECT_EQ (nan->masterVolume, 0.4f);
    EXPECT_FALSE (InstrumentState::fromXml (*xml ("<Other/>"), 0.4f, true).has_value());
}

TEST (BinaryXml, RejectsWhatIsNotAnElement)
{
    juce::XmlElement element ("Vandrell_Parameters");
    element.setAttribute ("Attack", 0.5);
    const auto good = binaryOf (element);

    // Copies the good block and replaces only its second 32-bit word, the text length at byte 4.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        static_cast<juce::uint32*> (b.getData())[1] = length;
        return b;
    };

    juce::MemoryBlock badMagic (good);
    // Flipping one bit of the first byte, 0x56 to 0x57, is enough to spoil the magic while the
    // rest stays valid.
    static_cast<char*> (badMagic.getData())[0] ^= 1;

    // The fixed seed makes the noise the same on each run, so a failure can be repeated.
    juce::Random random (1234);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::String deep;
    for (int i = 0; i < 2000; ++i)
        deep << "<a>";
    // Writing a dummy element supplies a genuine head. The block is then cut to those 8 bytes, the
    // nested tags are appended, and the length is set to match them: 2000 tags of 3 bytes make
    // 6000.
    juce::MemoryBlock deepBlock;
    BinaryXml::write (juce::XmlElement ("x"), deepBlock);
    deepBlock.setSize (8);
    deepBlock.append (deep.toRawUTF8(), deep.getNumBytesAsUTF8());
    static_cast<juce::uint32*> (deepBlock.getData())[1] = (juce::uint32) deep.getNumBytesAsUTF8();

    // Lead bytes of impossible sequences: JUCE's XML parser walks them past the string's end.
    const unsigned char brokenUtf8Bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x2c, 0x02, 0x00, 0x00, '<', '?', 'r',
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 'd', 'r', 0xff, '?', '>' };
    const juce::MemoryBlock brokenUtf8 (brokenUtf8Bytes, sizeof (brokenUtf8Bytes));

    // Puts any text behind a genuine head with a matching length, so that the text itself is what
    // the reader has to refuse.
    auto textBlock = [] (const char* text)
    {
        juce::MemoryBlock b;
        BinaryXml::write (juce::XmlElement ("x"), b);
        b.setSize (8);
        b.append (text, std::strlen (text));
        static_cast<juce::uint32*> (b.getData())[1] = (juce::uint32) std::strlen (text);
        return b;
    };

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        { "empty",                 juce::MemoryBlock() },
        { "header only",           juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic",           badMagic },
        { "zero length",           withLength (0) },
        { "cut inside the tag",    juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "cut before the zero",   juce::MemoryBlock (good.getData(), good.getSize() - 3) },
        { "length past the end",   withLength (0xffffffffu) },
        { "random bytes",          noise },
        { "nested 2000 deep",    deepBlock },
        { "entity expansion",    textBlock ("<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><Vandrell_Parameters Attack=\"&e;\"/>") },
        { "external entity",     textBlock ("<!doctype a SYSTEM \"/etc/passwd\"><a>&x;</a>") },
        { "malformed UTF-8",     textBlock ("<Vandrell_Parameters Attack=\"0.5\"/>\xc3") },
        { "broken UTF-8 at end",   brokenUtf8 },
        // JUCE's own check passes overlong forms, and its strings overflow when copied from them.
        { "overlong UTF-8",        textBlock ("<Vandrell_Parameters Patch0=\"\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\"/>        ") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BinaryXml::read (c.block.getData(), c.block.getSize()), nullptr) << c.what;

    // A null pointer has to be refused even when the stated size is not zero.
    EXPECT_EQ (BinaryXml::read (nullptr, 100), nullptr);
}

// The stored bytes: magic, the text's length, the root element from byte 8 on one line, a zero.
TEST (BinaryXml, WritesTheElementRightAfterTheHead)
{
    juce::XmlElement element ("Vandrell_Parameters");
    element.setAttribute ("Version", 2);
    element.setAttribute ("Patch0", "A&B");
    const auto block = binaryOf (element);

    const char text[] = R"(<Vandrell_Parameters Version="2" Patch0="A&amp;B"/>)";
    // sizeof counts the literal's closing zero, hence the minus one. The result is 51, which fits
    // into the lowest length byte, so the other three bytes in the head are 0.
    const auto textLength = sizeof (text) - 1;
    const unsigned char head[] = { 0x56, 0x43, 0x32, 0x21, (unsigned char) textLength, 0, 0, 0 };

    // With 51 bytes of text the block has 8 + 51 + 1 = 60 bytes; the closing zero is not counted
    // in the stored length.
    ASSERT_EQ (block.getSize(), 8 + textLength + 1);
    EXPECT_EQ (std::memcmp (block.getData(), head, sizeof (head)), 0);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) textLength), text);
    EXPECT_EQ (block[block.getSize() - 1], 0);
}

// What earlier versions stored (with an XML declaration) and what a host pads is still read;
// bytes after the stated length are not part of the text.
TEST (BinaryXml, ReadsDeclarationsAndPaddedBlocks)
{
    // writeInt stores the low byte first, so 0x21324356 becomes the bytes 0x56, 0x43, 0x32, 0x21.
    // The length covers the text alone and no closing zero is written, so the reader has to find
    // the end by the length.
    auto block = [] (const juce::String& text, const char* after)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text << after;
        return out.getMemoryBlock();
    };

    for (const auto& b : { block (R"(<?xml version="1.0" encoding="UTF-8"?> <Vandrell_Parameters Attack="0.25"/>)", ""),
                           block (R"(<Vandrell_Parameters Attack="0.25"/>)", "<broken padding") })
    {
        const auto element = BinaryXml::read (b.getData(), b.getSize());
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getTagName(), "Vandrell_Parameters");
        EXPECT_EQ (element->getDoubleAttribute ("Attack"), 0.25);
    }
}
