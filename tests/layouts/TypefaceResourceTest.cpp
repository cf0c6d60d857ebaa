/*
 * Checks the typeface stored as "Futura" in the source assets against the League Spartan OTF
 * installed on the system. Both are loaded as JUCE typefaces, and each character's outline is
 * compared by its bounding box.
 */
#include "tools/assetfolder/AssetFolderResources.h"

#include <gtest/gtest.h>

// The interface typeface carries League Spartan's own outline for every printable Latin-1 character
// (a glyph missing from the stream would come from a fallback font with other outlines).
TEST (TypefaceResource, HoldsThePrintableLatin1GlyphsOfTheFont)
{
    // Declared first, so JUCE is shut down only after the typefaces below are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = Morvellan::Tools::AssetFolderResources (Morvellan::Tools::AssetFolderResources::sourceAssets())
                          .find ("BINARY", "Futura");
    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk());
    juce::CustomTypeface typeface (in);
    juce::MemoryBlock original;
    ASSERT_TRUE (juce::File ("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf").loadFileAsData (original));
    auto font = juce::Typeface::createSystemTypefaceFor (original.getData(), original.getSize());
    ASSERT_NE (font, nullptr);

    // 0x7f to 0xa0 holds control characters and the no-break space, which have no outline to
    // compare.
    const std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] = { { 0x21, 0x7e }, { 0xa1, 0xff } };
    for (auto [first, last] : ranges)
        for (auto c = first; c <= last; ++c)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            // The system font is addressed by glyph number, so the character is looked up first;
            // the stored typeface takes the character code itself.
            font->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            juce::Path stored, expected;
            ASSERT_TRUE (typeface.getOutlineForGlyph ((int) c, stored)) << (int) c;
            ASSERT_TRUE (font->getOutlineForGlyph (glyphs[0], expected)) << (int) c;
            const auto a = stored.getBounds(), b = expected.getBounds();
            EXPECT_NEAR (a.getX(), b.getX(), 1.0e-3f) << (int) c;
            EXPECT_NEAR (a.getY(), b.getY(), 1.0e-3f) << (int) c;
            EXPECT_NEAR (a.getWidth(), b.getWidth(), 1.0e-3f) << (int) c;
            EXPECT_NEAR (a.getHeight(), b.getHeight(), 1.0e-3f) << (int) c;
        }

    // A space draws nothing, so its width is the only sign that it is there.
    EXPECT_GT (typeface.getStringWidth (" "), 0.0f);
    EXPECT_GT (typeface.getAscent(), 0.5f);
}
