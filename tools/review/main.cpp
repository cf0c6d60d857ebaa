// review ASSETS_FOLDER OUTPUT_FOLDER: loads the product's layouts with their images into plain
// components, dressed as the editor dresses them (knob glows, morph colour, gem, meters), and
// writes pictures of the editor, its states, the options pages, a message box and the about screen.
#include "tools/assetfolder/AssetFolderResources.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <iostream>

namespace
{

using Morvellan::Resources::ComponentLayout;
using Morvellan::Tools::AssetFolderResources;

/** The morph colour of three weights: the dominant slot's channel at full strength. */
juce::Colour morphColour (float a, float b, float c)
{
    // Dividing by the largest weight lifts that channel to 1.0; a drives red, c green and b blue.
    // Weights 0.62, 0.28, 0.10 give red 1.0, green 0.16 and blue 0.45. At least one weight must be
    // above zero, since m is the divisor.
    const auto m = juce::jmax (a, b, c);
    return juce::Colour::fromFloatRGBA (a / m, c / m, b / m, 1.0f);
}

/** Gives a picture the hue and saturation of a colour, keeping each pixel's brightness and shading. */
juce::Image tinted (const juce::Image& source, juce::Colour colour)
{
    // A juce::Image shares its pixels when copied by value, so a real copy is needed to leave the
    // source unchanged.
    auto copy = source.createCopy();
    const auto hue = colour.getHue(), saturation = colour.getSaturation();
    for (int y = 0; y < copy.getHeight(); ++y)
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            const auto p = source.getPixelAt (x, y);
            if (p.getAlpha() == 0)
                continue;
            // The saturations are multiplied, so grey artwork stays grey and a half-saturated
            // pixel under a colour of 0.8 ends at 0.4. Tinting a tinted picture again can
            // therefore fade it further.
            const auto s = p.getSaturation() * saturation;
            copy.setPixelAt (x, y, juce::Colour::fromHSV (hue, s, p.getBrightness(), p.getFloatAlpha()));
        }
    return copy;
}

/** Draws knobs and the master slider the way the product's bitmap skins do, and all text in the
    product typeface. */
struct ReviewLook : juce::LookAndFeel_V2
{
    ReviewLook (juce::Typeface::Ptr face, juce::Image small, juce::Image big, juce::Image thumb)
        : typeface (std::move (face)), smallGlow (std::move (small)), bigGlow (std::move (big)), thumbImage (std::move (thumb))
    {
        setColour (juce::TextButton::buttonColourId, juce::Colour (0xff00afdb));
        setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff00afdb));
        setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff5f6062).darker (0.4f));
        setColour (juce::ComboBox::textColourId, juce::Colours::white);
        setColour (juce::Label::textColourId, juce::Colours::white);
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return typeface; }

    void drawRotarySlider (juce::Graphics& g, int, int, int, int, float position, float start, float end, juce::Slider& s) override
    {
        const auto& glow = s.getWidth() > 60 ? bigGlow : smallGlow;
        const auto angle = start + position * (end - start);
        // Turns the picture about its own centre and draws it unscaled from the slider's top left
        // corner, so it sits centred only if it is as large as the slider.
        g.drawImageTransformed (glow, juce::AffineTransform::rotation (angle, glow.getWidth() * 0.5f, glow.getHeight() * 0.5f));
    }

    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) override {}

    void drawLinearSliderThumb (juce::Graphics& g, int, int y, int, int, float position, float, float, juce::Slider::SliderStyle, juce::Slider&) override
    {
        g.drawImageAt (thumbImage, (int) position - thumbImage.getWidth() / 2, y);
    }

    // The base class shortens the track by this much at each end, which keeps the thumb inside the
    // slider at its extremes.
    int getSliderThumbRadius (juce::Slider&) override { return thumbImage.getWidth() >> 1; }

    juce::Typeface::Ptr typeface;
    juce::Image smallGlow, bigGlow, thumbImage;
};

// Shows the blend as the gem's place between three corners, a at the top left, b at the top right
// and c at the bottom centre, each 10 pixels in from the edges. EditorScene::build sets the
// picture and the weights before the pad is painted.
struct GemPad : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // The gem's triangle (18, 21), (76, 21), (44, 68) centred on the blend point.
        const juce::Point<float> a (10, 10), b ((float) getWidth() - 10.0f, 10), c ((float) getWidth() * 0.5f, (float) getHeight() - 10.0f);
        // A weighted mean of the corners, so the weights should add up to 1. In a pad of 120 by
        // 110, weights 0.62, 0.28, 0.10 give x = 6.2 + 30.8 + 6 = 43 and y = 6.2 + 2.8 + 10 = 19.
        const auto p = a * weights[0] + b * weights[1] + c * weights[2];
        // (46, 36.7) is the triangle's centroid within the picture: (18 + 76 + 44) / 3 and (21 +
        // 21 + 68) / 3.
        g.drawImageAt (gem, juce::roundToInt (p.x - 46.0f), juce::roundToInt (p.y - 36.7f));
    }
    juce::Image gem;
    float weights[3] {};
};

struct Meter : juce::Component
{
    explicit Meter (float l) : level (l) {}
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff5c5b5b).darker (0.6f));
        const auto lit = (int) ((float) getWidth() * level);
        // Each step of 3 pixels is a 2 pixel strip and a 1 pixel gap. The strip's own place picks
        // its colour: at 200 pixels and level 0.72 the strips run to x = 141, and only that last
        // one, at 0.705, passes 0.7 and turns amber.
        for (int x = 0; x < lit; x += 3)
        {
            const auto f = (float) x / (float) getWidth();
            g.setColour (f > 0.9f ? juce::Colour (0xffbf4343) : f > 0.7f ? juce::Colour (0xffdeaf3f) : juce::Colour (0xff9c9c9c));
            g.fillRect (x, 0, 2, getHeight());
        }
    }
    float level;
};

// A JUCE component does not delete its children, so this one does it for those added with new. A
// child that lives elsewhere must be removed before this destructor runs.
struct OwningComponent : juce::Component
{
    ~OwningComponent() override { deleteAllChildren(); }
};

// Paints the component off screen at its own size. The PNG is completed in memory first, so a
// failed encoding leaves an existing file untouched.
bool writeSnapshot (juce::Component& c, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    juce::MemoryOutputStream bytes;
    return juce::PNGImageFormat().writeImageToStream (image, bytes) && file.replaceWithData (bytes.getData(), bytes.getDataSize());
}

// Searches direct children only, so the preset label needs a second call on its bar. The first
// child with the name decides: if it has another type, the result is nullptr and the search stops.
template <typename T>
T* child (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return dynamic_cast<T*> (c);
    return nullptr;
}

// EditorScene::build looks each of these up as an ImageComponent and uses it at once, so every
// name here must stand in the MainEditor layout as an image.
const char* const marks[] = { "HarmonicityZero", "HarmonicityMinus", "MorphCPlus", "MorphCMinus", "MorphBPlus", "MorphBMinus",
                              "MorphAPlus", "MorphAMinus", "DissonancePlus", "DissonanceZero", "PortamentoPlus", "PortamentoZero",
                              "ModulationIntensityPlus", "ModulationIntensityZero", "ModulationRatePlus", "ModulationRateZero",
                              "PercussionZero", "PercussionPlus", "PercussionMinus", "ReleaseZero", "ReleasePlus", "ReleaseMinus",
                              "AttackZero", "AttackPlus", "AttackMinus" };

struct EditorScene
{
    bool build (AssetFolderResources& assets, juce::Typeface::Ptr face, const float (&weights)[3])
    {
        const auto colour = morphColour (weights[0], weights[1], weights[2]);
        look = std::make_unique<ReviewLook> (face, tinted (assets.getImage ("KnobSmallGlow"), colour),
                                             tinted (assets.getImage ("KnobBigGlow"), colour), assets.getImage ("LevelMeterThumb"));
        editor.setLookAndFeel (look.get());

        // The keyboard, pad and meters are named and added before the layout is loaded. Nothing
        // here gives them bounds, so their places have to come from the layout.
        keyboard = new juce::MidiKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard->setName ("Keyboard");
        editor.addAndMakeVisible (keyboard);
        auto* pad = new GemPad();
        pad->setName ("MorphPad");
        pad->gem = tinted (assets.getImage ("Gem"), colour);
        std::copy (std::begin (weights), std::end (weights), pad->weights);
        editor.addAndMakeVisible (pad);
        for (auto [name, level] : { std::pair<const char*, float> ("LeftMeter", 0.72f), std::pair<const char*, float> ("RightMeter", 0.66f) })
        {
            auto* meter = new Meter (level);
            meter->setName (name);
            editor.addAndMakeVisible (meter);
        }

        if (! ComponentLayout::load (assets, editor, "MainEditor"))
            return false;

        const std::pair<const char*, double> knobs[] = { { "Dissonance", 0.0 }, { "Harmonicity", 0.35 }, { "Attack", 0.5 }, { "Release", 0.62 },
                                                         { "Percussion", 0.2 }, { "ModulationRate", 0.45 }, { "ModulationIntensity", 1.0 },
                                                         { "Portamento", 0.15 }, { "MorphA", weights[0] }, { "MorphB", weights[1] },
                                                         { "MorphC", weights[2] }, { "MasterVolume", 0.8 } };
        for (const auto& [name, value] : knobs)
        {
            auto* s = child<juce::Slider> (editor, name);
            // Angles in radians clockwise from the top: about 211 degrees at the low end and 509
            // at the high end, a sweep of 299. The middle is 6.2832, a full turn, so a centred
            // knob shows its picture unrotated.
            s->setRotaryParameters (3.6756635f, 8.890707f, true);
            s->setValue (value, juce::dontSendNotification);
        }

        // Marks show where a knob sits exactly at an end or the centre; lines and marks carry the colour.
        for (const auto* name : marks)
        {
            auto* image = child<juce::ImageComponent> (editor, name);
            image->setImage (tinted (image->getImage(), colour));
            image->setVisible (false);
        }
        // These match the knobs set above to an end or the centre: Dissonance at 0.0, Attack at
        // 0.5 and ModulationIntensity at 1.0. Changing those values means changing this list.
        for (const auto* name : { "DissonanceZero", "AttackZero", "ModulationIntensityPlus" })
            child<juce::Component> (editor, name)->setVisible (true);
        for (const auto* name : { "ParameterLine1", "ParameterLine2", "ParameterLine3" })
        {
            auto* line = child<juce::ImageComponent> (editor, name);
            line->setImage (tinted (line->getImage(), colour));
        }
        // Off for the normal picture; reviewEditor shows the first two again for a picture of
        // their own.
        for (const auto* name : { "MouseLockDisplay", "CPUWarnDisplay", "CPUOverDisplay" })
            child<juce::Component> (editor, name)->setVisible (false);

        if (auto* bar = child<juce::Component> (editor, "PresetManagerControlBar"))
            if (auto* label = child<juce::Label> (*bar, "PresetNameLabel"))
                label->setText ("Glass Choir Pad", juce::dontSendNotification);

        for (const auto* slot : { "MorphADisplay", "MorphBDisplay", "MorphCDisplay" })
            child<juce::ImageComponent> (editor, slot)->setImage (placeholderIcon (colour));

        keyboardState.noteOn (1, 60, 1.0f);
        keyboardState.noteOn (1, 64, 1.0f);
        keyboardState.noteOn (1, 67, 1.0f);
        keyboard->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, colour);
        return true;
    }

    static juce::Image placeholderIcon (juce::Colour colour)
    {
        // The image starts out transparent, and (39 - 23) / 2 = 8 centres the disc in it.
        juce::Image icon (juce::Image::ARGB, 39, 39, true);
        juce::Graphics g (icon);
        g.setColour (colour.withAlpha (0.35f));
        g.fillEllipse (8, 8, 23, 23);
        return icon;
    }

    ~EditorScene() { editor.setLookAndFeel (nullptr); }

    // The keyboard component listens to keyboardState and unregisters when deleted. Members are
    // destroyed in reverse order, so editor, which deletes it, has to be declared after both the
    // state and the look.
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<ReviewLook> look;
    OwningComponent editor;
    juce::MidiKeyboardComponent* keyboard = nullptr;
};

bool reviewEditor (AssetFolderResources& assets, juce::Typeface::Ptr face, const juce::File& out)
{
    // Each blend adds up to 1. The first is led by a and comes out red; the second is led by c and
    // gives red 0.25, green 1.0 and blue 0.42. The file names are matched by index.
    const float blends[][3] = { { 0.62f, 0.28f, 0.10f }, { 0.15f, 0.25f, 0.60f } };
    const char* files[] = { "MainEditor.png", "MainEditorGreen.png" };
    for (int i = 0; i < 2; ++i)
    {
        EditorScene scene;
        if (! scene.build (assets, face, blends[i]) || ! writeSnapshot (scene.editor, out.getChildFile (files[i])))
            return false;

        // Done after the plain picture is written, so the extra displays do not appear in it.
        if (i == 0)
        {
            // The indications the editor shows now and then.
            for (const auto* name : { "MouseLockDisplay", "CPUWarnDisplay" })
                child<juce::Component> (scene.editor, name)->setVisible (true);
            if (! writeSnapshot (scene.editor, out.getChildFile ("MainEditorIndications.png")))
                return false;
        }
    }
    return true;
}

struct DialogBackground : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff5f6062).darker (0.6f)); }
};

bool reviewOptions (AssetFolderResources& assets, juce::Typeface::Ptr face, const juce::File& out)
{
    // Declared before the dialog so that it outlives it, on the early return as well.
    ReviewLook look (face, {}, {}, {});
    OwningComponent dialog;
    DialogBackground background;
    dialog.setLookAndFeel (&look);
    if (! ComponentLayout::load (assets, dialog, "OptionsDialog"))
        return false;
    // The dialog's size is taken after the layout is loaded. Added last, the background would
    // cover the controls, so it is sent behind them.
    background.setBounds (dialog.getLocalBounds());
    dialog.addAndMakeVisible (background);
    background.toBack();

    auto* tabs = child<juce::TabbedComponent> (dialog, "OptionTabs");
    // The combo boxes of the first page get one entry to show. Its id is 1 because JUCE keeps 0
    // for no selection.
    if (auto* midi = tabs->getTabContentComponent (0))
        for (auto* c : midi->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            {
                box->addItem ("Off", 1);
                box->setSelectedId (1, juce::dontSendNotification);
            }

    bool ok = true;
    for (int tab = 0; tab < tabs->getNumTabs(); ++tab)
    {
        tabs->setCurrentTabIndex (tab, false);
        // After a failed write no further tab is written, but the loop still runs out and the
        // clean-up below is reached.
        ok = ok && writeSnapshot (dialog, out.getChildFile ("OptionsTab" + juce::String (tab) + ".png"));
    }
    // The background is on the stack, so it must leave before ~OwningComponent deletes the
    // children.
    dialog.removeChildComponent (&background);
    dialog.setLookAndFeel (nullptr);
    return ok;
}

bool reviewMessageBox (AssetFolderResources& assets, juce::Typeface::Ptr face, const juce::File& out)
{
    // The box as the message boxes draw it: title, message and two buttons over the background.
    auto box = assets.getImage ("MessageBackground").createCopy();
    juce::Graphics g (box);
    const juce::Font font (face);
    g.setColour (juce::Colours::white);
    g.setFont (font.withHeight (19.0f).withStyle (juce::Font::underlined));
    g.drawText ("Preset changed", juce::Rectangle<int> (231, 63, 240, 30), juce::Justification::topLeft, false);
    juce::AttributedString message;
    message.append ("The preset \"Glass Choir Pad\" has unsaved changes. Save them before loading another preset?",
                    font.withHeight (15.0f), juce::Colours::white);
    juce::TextLayout layout;
    layout.createLayout (message, 280.0f);
    // TextLayout places the top of the text, so the ascent is taken off to put the first baseline
    // at y = 110.
    layout.draw (g, { 231.0f, 110.0f - font.withHeight (15.0f).getAscent(), 280.0f, 120.0f });
    const std::pair<int, const char*> buttons[] = { { 346, "Save" }, { 469, "Discard" } };
    for (auto [x, text] : buttons)
    {
        g.drawImageAt (assets.getImage (x == 346 ? "MessageButtonHover" : "MessageButton"), x, 272);
        g.setFont (font.withHeight (15.0f));
        g.drawText (text, x + 6, 275, 118, 28, juce::Justification::centred, false);
    }
    juce::MemoryOutputStream bytes;
    return juce::PNGImageFormat().writeImageToStream (box, bytes) && out.getChildFile ("MessageBox.png").replaceWithData (bytes.getData(), bytes.getDataSize());
}

// Draws wrapped text with its first baseline at the given y, so callers state baselines rather
// than tops. Line breaks in the text are kept and later lines run downwards.
void multiLine (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour, float x, float baseline, float width)
{
    juce::AttributedString s;
    s.append (text, font, colour);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    layout.draw (g, { x, baseline - font.getAscent(), width, 200.0f });
}

bool reviewAbout (AssetFolderResources& assets, juce::Typeface::Ptr face, const juce::File& out)
{
    // The about screen's texts and logos at the places the about screen draws them.
    auto about = assets.getImage ("MessageBackground").createCopy();
    // Single lines below are set in boxes by drawText, paragraphs by their first baseline through
    // multiLine.
    juce::Graphics g (about);
    const juce::Font font (face);
    g.setColour (juce::Colours::white);
    g.setFont (font.withHeight (19.0f).withStyle (juce::Font::underlined));
    g.drawText ("VERSION 1.2.4", juce::Rectangle<int> (231, 67, 400, 30), juce::Justification::topLeft, false);
    g.setFont (font.withHeight (15.0f));
    g.drawText ("(64 Bit)", juce::Rectangle<int> (28, 220, 164, 20), juce::Justification::centred, false);
    const auto body = font.withHeight (14.5f);
    multiLine (g, "Sound design, engineering and artwork by the Vandrell team, with thanks to our testers.", body, juce::Colours::white, 231, 109, 350);
    multiLine (g, "VANDRELL is powered by\nVortex Resynthesis (VORT)", body, juce::Colours::white, 231, 173, 350);
    g.drawImageAt (assets.getImage ("AboutVORTLogo"), 484, 165);
    multiLine (g, "Copyright 2026 Morvellan\ncontact@morvellan.example\nAll rights reserved.", body, juce::Colours::white, 231, 221, 350);
    g.drawImageAt (assets.getImage ("AboutMorvellanLogo"), 483, 228);
    multiLine (g, "Morvellan, VORT, Vandrell and their logos are trademarks of Morvellan. The morph field and VORT are patent pending.",
               font.withHeight (13.5f), juce::Colour (0xff808080), 21, 297, 520);
    juce::MemoryOutputStream bytes;
    return juce::PNGImageFormat().writeImageToStream (about, bytes) && out.getChildFile ("About.png").replaceWithData (bytes.getData(), bytes.getDataSize());
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: review ASSETS_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }

    // Fonts, images and components need JUCE running. Declared first, it is shut down last, after
    // the typeface and the resources are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    AssetFolderResources assets (cwd.getChildFile (argv[1]));
    const auto out = cwd.getChildFile (argv[2]);
    out.createDirectory();

    juce::Typeface::Ptr face;
    if (auto file = assets.find ("BINARY", "Futura"); file.existsAsFile())
    {
        // The file must hold JUCE's own serialised typeface form, which CustomTypeface reads; a
        // TrueType file would not do.
        juce::FileInputStream in (file);
        face = new juce::CustomTypeface (in);
    }

    // The checks run from left to right and stop at the first failure: the typeface is tested
    // before anything uses it, and pictures written by then stay in the folder.
    if (face == nullptr || ! reviewEditor (assets, face, out) || ! reviewOptions (assets, face, out) || ! reviewMessageBox (assets, face, out)
        || ! reviewAbout (assets, face, out))
    {
        std::cerr << "cannot make the review pictures\n";
        return 1;
    }
    return 0;
}
