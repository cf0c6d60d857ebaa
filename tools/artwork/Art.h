#pragma once

#include "tools/artwork/Palette.h"

/** Drawing helpers shared by the pictures of the artwork generator. */
namespace Art
{
    using juce::Graphics;
    using juce::Rectangle;
    using juce::Point;

    /** How a button picture is drawn; every button is one drawing in three states. */
    enum class State { normal, hover, pressed };

    /** The fonts of the artwork: the product typeface and its heavier cuts. */
    struct Fonts
    {
        static bool load (const juce::File& fontFolder);
        static juce::Font regular (float height);
        static juce::Font semiBold (float height);
        static juce::Font bold (float height);
    };

    /** A seeded random source, so the generator writes the same pixels every time. */
    juce::Random& noise();

    /** Brushed dark metal: a vertical gradient with fine horizontal grain. */
    void brushedPanel (Graphics&, Rectangle<float> area, juce::Colour top, juce::Colour bottom, float grain = 0.035f);

    /** A recessed well with an inner shadow and a lit lower edge. */
    void inset (Graphics&, Rectangle<float> area, float corner, juce::Colour fill = Palette::wellFill);

    /** A raised plate with a bevel. */
    void plate (Graphics&, Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom);

    /** A groove line: dark line with a highlight below. */
    void groove (Graphics&, float x1, float x2, float y);

    /** A panel screw head. */
    void screw (Graphics&, Point<float> centre, float radius, float slotAngle);

    /** Soft light around a path, in the given colour. */
    void glow (Graphics&, const juce::Path&, juce::Colour, int radius);

    /** A caption in spaced capitals. */
    void caption (Graphics&, const juce::String& text, Rectangle<float> area, juce::Font font, juce::Colour,
                  juce::Justification = juce::Justification::centred, float tracking = 0.12f);

    /** Angles of a knob's travel in JUCE's convention (0 = up, clockwise), as the editor sets them. */
    constexpr float knobStartAngle = 3.6756635f;
    constexpr float knobEndAngle = 8.890707f;

    /** A knob body painted onto the panel: shadow, scale ticks, track, rim and cap (or a well
        for an icon when capRadius is 0). */
    void knobBody (Graphics&, Point<float> centre, float outerRadius, float capRadius, float wellRadius);

    /** Scales a colour's brightness for a button state. */
    juce::Colour forState (juce::Colour, State);
}
