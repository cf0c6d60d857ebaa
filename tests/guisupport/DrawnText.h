#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// What components really draw as text, glyph by glyph, as their look-and-feel paints them: whether
// a text shows whole, on one line, inside the component's bounds (no "...", no wrapped word).
namespace DrawnText
{
    struct Glyph
    {
        int number;
        juce::Rectangle<float> bounds; // ink, in the drawing's coordinates
        float baseline;
        juce::Rectangle<int> clip;     // the drawable area, in the same coordinates
    };

    // Records every glyph drawn through it, then draws it as usual.
    class Recorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit Recorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

        void drawGlyph (int number, const juce::AffineTransform& t) override
        {
            const auto font = getFont();
            juce::Path outline;
            if (auto typeface = font.getTypefacePtr())
                typeface->getOutlineForGlyph (number, outline);
            const auto scale = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight());
            glyphs.push_back ({ number, outline.getBoundsTransformed (scale.followedBy (t)), t.getTranslationY(), getClipBounds() });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (number, t);
        }

        std::vector<Glyph> glyphs;
    };

    // The glyphs a component's own paint() draws (not its children's).
    inline std::vector<Glyph> of (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        Recorder recorder (image);
        juce::Graphics g (recorder);
        c.paint (g);
        return recorder.glyphs;
    }

    // The glyph numbers of a text's visible characters in a font.
    inline std::vector<int> glyphsOf (const juce::String& text, const juce::Font& font)
    {
        std::vector<int> numbers;
        for (auto ch : text)
        {
            if (juce::CharacterFunctions::isWhitespace (ch))
                continue;
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (juce::String::charToString (ch), glyphs, offsets);
            if (! glyphs.isEmpty())
                numbers.push_back (glyphs.getFirst());
        }
        return numbers;
    }

    // What is wrong with how `text` shows, given the glyphs drawn for it; empty when it shows whole.
    inline juce::String problems (const std::vector<Glyph>& drawn, const juce::String& text, const juce::Font& font)
    {
        std::vector<int> numbers;
        for (const auto& glyph : drawn)
            numbers.push_back (glyph.number);
        if (numbers != glyphsOf (text, font))
            return "shows other glyphs than its text (cut short or given an ellipsis)";
        for (const auto& glyph : drawn)
        {
            if (glyph.baseline != drawn.front().baseline)
                return "breaks over more than one line";
            if (! glyph.clip.toFloat().expanded (0.5f).contains (glyph.bounds))
                return "reaches outside its bounds";
        }
        return {};
    }

    // The text a component of the framework shows, when it is one whose text its look-and-feel draws.
    inline bool textOf (juce::Component& c, juce::String& text)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            text = label->getText();
        else if (auto* tab = dynamic_cast<juce::TabBarButton*> (&c))
            text = tab->getButtonText().trim();
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            text = button->getButtonText();
        else if (auto* group = dynamic_cast<juce::GroupComponent*> (&c))
            text = group->getText();
        else
            return false;
        return text.isNotEmpty();
    }

    struct Finding
    {
        juce::String name, text, problem;
    };

    // Every visible text component inside root (root itself may be hidden) that draws its text, with what is wrong with it
    // (empty for one that fits). Components that draw no glyph at all (image buttons) are left out.
    inline std::vector<Finding> check (juce::Component& root, const juce::Font& productFont)
    {
        std::vector<Finding> findings;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (&c != &root && ! c.isVisible())
                return;
            juce::String text;
            if (textOf (c, text))
            {
                const auto drawn = of (c);
                if (! drawn.empty())
                    findings.push_back ({ c.getName(), text, problems (drawn, text, productFont) });
            }
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return findings;
    }
}
