/*
 * Compares the preset browser's drawing routines with the artwork they should show, pixel by
 * pixel. Each check draws once through the object under test and once directly from the named
 * image, both onto equal transparent canvases of 200 by 40, and demands identical results. Drawing
 * outside the expected area therefore fails too.
 */
#include "gui/editor/PresetManagerLookAndFeel.h"
#include "layouts/ResourceManager.h"

#include <gtest/gtest.h>

using Morvellan::Resources::ResourceManager;

namespace
{
    // Draws with the object into a fresh canvas and tells whether the canvas equals the named
    // artwork drawn centred at its own size into the given area (and nothing else).
    class DrawingCheck : public ::testing::Test
    {
    public:
        // Declared first, so JUCE is running before the images are acquired and is shut down after
        // the other members are gone.
        juce::ScopedJuceInitialiser_GUI gui;
        ResourceManager& resources = ResourceManager::acquireSharedInstance();
        Morvellan::GUI::PresetManagerLookAndFeel drawing;

        // Pairs with the acquire in the member initialiser, one release for each fixture object.
        ~DrawingCheck() override { ResourceManager::releaseSharedInstance(); }

        template <typename Draw>
        bool drawsImage (const char* name, juce::Rectangle<int> area, Draw&& draw)
        {
            const auto& image = resources.getImage (name);
            // Without this, a missing image and a routine that draws nothing would give two equal
            // blank canvases.
            EXPECT_TRUE (image.isValid()) << name;

            juce::Image drawn (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
            {
                // The inner scope ends the drawing context before the pixels are read.
                juce::Graphics g (drawn);
                draw (g);
            }
            juce::Image expected (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
            {
                juce::Graphics g (expected);
                g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize));
            }
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 200; ++x)
                    if (drawn.getPixelAt (x, y) != expected.getPixelAt (x, y))
                        return false;
            return true;
        }
    };
}

TEST_F (DrawingCheck, EachStateDrawsItsArtworkCentredAtItsOwnSize)
{
    const juce::Rectangle<int> button (0, 0, 20, 20);
    // All four combinations of favourite and mouse-over, each with its own image.
    const struct { const char* image; bool favorite, over; } stars[] = {
        { "FavButtonOnHover", true, true },
        { "FavButtonOn", true, false },
        { "FavButtonOffHover", false, true },
        { "FavButtonOff", false, false },
    };
    for (const auto& s : stars)
        EXPECT_TRUE (drawsImage (s.image, button, [&] (juce::Graphics& g) { drawing.drawFavoriteButton (g, button, s.favorite, s.over); })) << s.image;

    EXPECT_TRUE (drawsImage ("PresetFolderOpen", button, [&] (juce::Graphics& g) { drawing.drawFolderButton (g, button, true, true, true); }));
    EXPECT_TRUE (drawsImage ("PresetFolderClosed", button, [&] (juce::Graphics& g) { drawing.drawFolderButton (g, button, false, false, false); }));

    // The active-folder mark sits in the square at the right end of the row.
    const juce::Rectangle<int> rowArea (0, 0, 180, 20);
    // The row is 180 wide and 20 high, so the square at its right end starts at 180 - 20 = 160.
    EXPECT_TRUE (drawsImage ("SavePresetButton", { 160, 0, 20, 20 }, [&] (juce::Graphics& g) { drawing.drawActiveFolderMark (g, rowArea); }));
}
