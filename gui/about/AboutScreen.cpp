/*
 * Paints the about picture on a copy of the message-box artwork and hands it to a message box.
 * show builds the whole picture first through createImage, which takes its version and build text
 * from the two line methods and holds its use of the shared resource manager only until the
 * painting is done.
 */
#include "gui/about/AboutScreen.h"

#include "gui/messagebox/VandrellMessageBox.h"
#include "layouts/ResourceManager.h"
#include "engine/processor/PluginIdentity.h"

namespace
{
    using Morvellan::Resources::ResourceManager;

    // One use of the shared resource manager for the length of a scope.
    struct ResourceUse
    {
        // Taken when the object is built and given back once when it dies, so a ResourceUse must
        // not be copied: each copy would release again without having acquired.
        ResourceManager& resources = ResourceManager::acquireSharedInstance();
        ~ResourceUse() { ResourceManager::releaseSharedInstance(); }
    };

    juce::Font textFont (float height)
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont().withHeight (height);
    }

    void drawMultiLine (juce::Graphics& g, const juce::String& text, float height, juce::Colour colour,
                        int x, int baseline, int width)
    {
        // The y given to drawMultiLineText is the first line's baseline, not its top; longer text
        // wraps at width.
        g.setColour (colour);
        g.setFont (textFont (height));
        g.drawMultiLineText (text, x, baseline, width);
    }

}

juce::String AboutScreen::getVersionLine()
{
    using namespace Morvellan::PluginIdentity;
    return "VERSION " + juce::String (versionMajor) + "." + juce::String (versionMinor) + "." + juce::String (versionRevision);
}

juce::String AboutScreen::getBuildLine (Morvellan::PluginForm form)
{
    const juce::String format (Morvellan::pluginFormatName (form));
    // The pointer size gives the width of the running build: 8 bytes make 64.
    const auto bits = juce::String ((int) sizeof (void*) * 8) + " Bit)";
    return "(" + (format.isEmpty() ? juce::String() : format + " Plugin, ") + bits;
}

juce::Image AboutScreen::createImage (Morvellan::PluginForm form)
{
    // Declared first so that the manager stays in use until the last image below has been drawn.
    ResourceUse use;
    const auto& background = use.resources.getImage ("MessageBackground");
    juce::Image image;
    if (background.isValid())
    {
        // juce::Image handles share their pixels, so drawing without this copy would paint the
        // text into the shared background.
        image = background.createCopy();
    }
    else
    {
        // Created uncleared, as the next line fills every pixel.
        image = juce::Image (juce::Image::ARGB, 606, 330, false);
        image.clear (image.getBounds(), juce::Colour (0xff5f6062));
    }

    juce::Graphics g (image);
    const auto white = juce::Colours::white;

    g.setColour (white);
    g.setFont (textFont (19.0f).withStyle (juce::Font::underlined));
    g.drawText (getVersionLine(), juce::Rectangle<int> (231, 67, 400, 30), juce::Justification::topLeft, false);

    g.setFont (textFont (15.0f));
    g.drawText (getBuildLine (form), juce::Rectangle<int> (28, 220, 164, 20), juce::Justification::centred, false);

    drawMultiLine (g, "Sound design, engineering and artwork by the Vandrell team, with thanks to our testers.",
                   14.5f, white, 231, 109, 350);
    drawMultiLine (g, "VANDRELL is powered by\nVortex Resynthesis (VORT)", 14.5f, white, 231, 173, 350);
    g.drawImageAt (use.resources.getImage ("AboutVORTLogo"), 484, 165);
    drawMultiLine (g, "Copyright 2026 Morvellan\ncontact@morvellan.example\nAll rights reserved.", 14.5f, white, 231, 221, 350);
    g.drawImageAt (use.resources.getImage ("AboutMorvellanLogo"), 483, 228);
    drawMultiLine (g, "Morvellan, VORT, Vandrell and their logos are trademarks of Morvellan. "
                      "The morph field and VORT are patent pending.",
                   13.5f, juce::Colour (0xff808080), 21, 297, 520);
    return image;
}

void AboutScreen::show (juce::Component* parent, Morvellan::PluginForm form)
{
    if (parent == nullptr)
        return;

    auto* box = new VandrellMessageBox();
    box->setBackgroundImage (createImage (form));
    box->showModal (parent, nullptr);
}
