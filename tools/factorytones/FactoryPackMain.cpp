// vandrell-factorypack SOURCE_FOLDER OUTPUT_FOLDER
// Builds the factory tone pack: every recipe of SOURCE_FOLDER/recipes becomes a ".tone" file,
// the group icons are drawn, and SOURCE_FOLDER/TonePack.xml is copied beside them once every
// icon it names is there.
#include "tools/tonefile/ToneRecipe.h"

#include <juce_graphics/juce_graphics.h>
#include <iostream>

namespace
{
    struct GroupIcon
    {
        const char* file;
        // Both are ARGB with the alpha byte first, so 0xff at the front means opaque.
        juce::uint32 fill, ink;
        int bars; // 0: a ring, else that many bars
    };

    constexpr GroupIcon groupIcons[] = {
        { "Factory.png", 0xff2d3e50, 0xfff4d58d, 0 },
        { "Strings.png", 0xff6b3a16, 0xfff6d7a7, 2 },
        { "Voices.png",  0xff3a2a63, 0xffe4f6ff, 3 },
        { "Keys.png",    0xff5a4708, 0xfffff3c4, 5 },
    };

    // Draws a rounded tile in the fill colour, inset by one pixel, and then the ring or the rising
    // bars over it in the ink colour.
    juce::Image drawIcon (const GroupIcon& icon)
    {
        constexpr int size = 32;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (icon.fill));
        g.fillRoundedRectangle (1.0f, 1.0f, size - 2.0f, size - 2.0f, 6.0f);
        g.setColour (juce::Colour (icon.ink));
        if (icon.bars == 0)
        {
            g.drawEllipse (8.0f, 8.0f, 16.0f, 16.0f, 3.0f);
        }
        else
        {
            // Bars and the gaps between them are equally wide, so n bars and n - 1 gaps share 20
            // pixels. Three bars give 20 / 5 = 4, with left edges at 6, 14 and 22 and the last one
            // ending at 26. The ring case is split off above because 0 bars would make the width
            // negative.
            const float width = 20.0f / (float) (2 * icon.bars - 1);
            for (int i = 0; i < icon.bars; ++i)
            {
                // Heights climb to 20 at the last bar: 12, 16 and 20 for three bars. Subtracting
                // the height from 26 stands them all on the same base line.
                const float height = 8.0f + 12.0f * (float) (i + 1) / (float) icon.bars;
                g.fillRect (6.0f + 2.0f * width * (float) i, 26.0f - height, width, height);
            }
        }
        return image;
    }

    // The first icon that an element of the pack's description names and folder does not hold, or "".
    juce::String missingIcon (const juce::XmlElement& element, const juce::File& folder)
    {
        // An element without the attribute yields an empty string and counts as having nothing to
        // check. The element itself is tested before its children, depth first, so the first gap
        // in document order is reported.
        const auto icon = element.getStringAttribute ("icon");
        if (icon.isNotEmpty() && ! folder.getChildFile (icon).existsAsFile())
            return icon;
        for (const auto* child : element.getChildIterator())
            if (const auto missing = missingIcon (*child, folder); missing.isNotEmpty())
                return missing;
        return {};
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream appends to an existing file, so without the delete a second run would
        // leave the old PNG's bytes in front of the new ones.
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vandrell-factorypack SOURCE_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    auto recipes = source.getChildFile ("recipes").findChildFiles (juce::File::findFiles, false, "*.json");
    // Sorting fixes the order, so with several bad recipes the same one is reported on each run.
    recipes.sort();
    for (const auto& recipe : recipes)
    {
        const auto result = ToneRecipe::writeToneFile (recipe, output.getChildFile (recipe.getFileNameWithoutExtension() + ".tone"));
        if (result.failed())
        {
            std::cerr << recipe.getFileName() << ": " << result.getErrorMessage() << "\n";
            return 1;
        }
    }

    // The icons have to be written before missingIcon runs, because it looks for them in the
    // output folder.
    for (const auto& icon : groupIcons)
        if (! writePng (drawIcon (icon), output.getChildFile (icon.file)))
        {
            std::cerr << "cannot write " << icon.file << "\n";
            return 1;
        }

    const auto description = juce::parseXML (source.getChildFile ("TonePack.xml"));
    if (description == nullptr)
    {
        std::cerr << "cannot read TonePack.xml\n";
        return 1;
    }
    if (const auto missing = missingIcon (*description, output); missing.isNotEmpty())
    {
        std::cerr << "TonePack.xml names " << missing << ", which the pack does not ship\n";
        return 1;
    }
    // Copied last, so a run that fails earlier does not put a new description beside an incomplete
    // pack.
    if (! source.getChildFile ("TonePack.xml").copyFileTo (output.getChildFile ("TonePack.xml")))
    {
        std::cerr << "cannot copy TonePack.xml\n";
        return 1;
    }
    return 0;
}
