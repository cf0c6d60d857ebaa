// artwork ASSETS_FOLDER LAYOUT_SOURCE_FOLDER [FONT_FOLDER]: draws every IMAGE resource at its pixel
// size and writes it as an 8-bit RGBA PNG to ASSETS_FOLDER/IMAGE/<Name>.png.
#include "tools/artwork/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{

// The PNG is encoded in memory first, so a failed encoding returns before the file on disk is
// touched.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;
    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::cerr << "usage: artwork ASSETS_FOLDER LAYOUT_SOURCE_FOLDER [FONT_FOLDER]\n";
        return 2;
    }

    // Keeps JUCE's GUI services alive until main returns, which covers loading the fonts and
    // drawing.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto imageFolder = cwd.getChildFile (argv[1]).getChildFile ("IMAGE");
    // getChildFile returns an absolute path unchanged, so each argument may be relative or
    // absolute, as the default font folder is.
    const LayoutPlaces mainEditor (cwd.getChildFile (argv[2]).getChildFile ("MainEditor.json"));
    const auto fontFolder = cwd.getChildFile (argc == 4 ? argv[3] : "/usr/share/fonts/opentype/league-spartan");

    // The tests run left to right, so the IMAGE folder is created only once the layout and the
    // fonts have loaded.
    if (! mainEditor.isValid() || ! Art::Fonts::load (fontFolder) || ! imageFolder.createDirectory())
    {
        std::cerr << "cannot read the layout source or the fonts, or create " << imageFolder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& picture : productPictures (mainEditor))
    {
        // Cleared to transparent, so pixels that draw leaves alone stay transparent in the PNG.
        juce::Image image (juce::Image::ARGB, picture.width, picture.height, true, juce::SoftwareImageType());
        {
            // The inner scope destroys the Graphics, ending its drawing, before the image is
            // encoded.
            juce::Graphics g (image);
            picture.draw (g);
        }

        if (! writePng (image, imageFolder.getChildFile (picture.name + ".png")))
        {
            std::cerr << "cannot write " << picture.name << "\n";
            return 1;
        }
    }

    return 0;
}
