/*
 * Paints the reusable surfaces and fittings of the artwork as layers on a Graphics, back to front:
 * shadow first, then body, then highlights. The text helpers rest on three typefaces held in
 * file-level variables, so Fonts::load has to succeed before a Font is asked for. The grain comes
 * from one shared random sequence that advances with each use, so the pixels of a brushed panel
 * depend on which panels were painted before it. The helpers leave their last colour or gradient
 * set on the Graphics, except inset, which restores the state it saved before clipping.
 */
#include "tools/artwork/Art.h"

namespace Art
{

namespace
{
    // Null until Fonts::load fills them; the three font getters below read them without a check.
    juce::Typeface::Ptr regularFace, semiBoldFace, boldFace;

    juce::Typeface::Ptr loadFace (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
}

// Tries all three files before judging the result, so one failure does not stop the others from
// loading. A face that fails is set to null even if an earlier call had loaded it.
bool Fonts::load (const juce::File& folder)
{
    regularFace = loadFace (folder.getChildFile ("LeagueSpartan-Regular.otf"));
    semiBoldFace = loadFace (folder.getChildFile ("LeagueSpartan-SemiBold.otf"));
    boldFace = loadFace (folder.getChildFile ("LeagueSpartan-Bold.otf"));
    return regularFace != nullptr && semiBoldFace != nullptr && boldFace != nullptr;
}

juce::Font Fonts::regular (float height)  { return juce::Font (regularFace).withHeight (height); }
juce::Font Fonts::semiBold (float height) { return juce::Font (semiBoldFace).withHeight (height); }
juce::Font Fonts::bold (float height)     { return juce::Font (boldFace).withHeight (height); }

juce::Random& noise()
{
    // Built on the first call and kept for the whole run. Adding, removing or reordering draws
    // shifts every later value, and with it the grain of the pictures painted afterwards.
    static juce::Random random (0x5eed);
    return random;
}

void brushedPanel (Graphics& g, Rectangle<float> area, juce::Colour top, juce::Colour bottom, float grain)
{
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRect (area);

    for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
    {
        // One tint per row: about half the rows lighten and half darken, so the grain hardly moves
        // the gradient's average brightness. The alpha stays below grain; 0.035 gives at most
        // about 9 of 255.
        const auto light = noise().nextFloat() < 0.5f;
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (grain * noise().nextFloat()));
        auto x = area.getX();
        while (x < area.getRight())
        {
            // Streaks are 20 to 140 pixels long. The position advances by the full length whether
            // or not the streak is painted, so skipped ones become gaps of the same range and the
            // loop is sure to end.
            const auto length = 20.0f + noise().nextFloat() * 120.0f;
            // Cuts the last streak at the right edge: in an area ending at 270, one of length 100
            // starting at 200 is painted 70 wide.
            if (noise().nextBool())
                g.fillRect (x, y, juce::jmin (length, area.getRight() - x), 1.0f);
            x += length;
        }
    }
}

void inset (Graphics& g, Rectangle<float> area, float corner, juce::Colour fill)
{
    // The highlight lies one pixel lower than the well painted over it, so only a thin lip along
    // the bottom stays visible.
    g.setColour (Palette::bevelLight);
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (area, corner);
    g.setGradientFill (juce::ColourGradient (fill.darker (0.3f), 0.0f, area.getY(), fill.brighter (0.08f), 0.0f, area.getBottom(), false));
    // One pixel smaller on each side, which leaves the edge colour as a rim. The radius shrinks
    // along with it and is held at zero for corners below 1.
    g.fillRoundedRectangle (area.reduced (1.0f), juce::jmax (0.0f, corner - 1.0f));

    // Inner shadow along the top edge.
    juce::Path top;
    top.addRoundedRectangle (area.reduced (1.0f), juce::jmax (0.0f, corner - 1.0f));
    // Limits the clip below to this function; without it, whatever the caller draws next would be
    // cut to the well.
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (top);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + juce::jmin (6.0f, area.getHeight() * 0.5f), false));
    g.fillRect (area);
}

void plate (Graphics& g, Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    // Grown by half a pixel and moved down by one, the shadow shows 1.5 pixels below the plate,
    // half a pixel at the sides and nothing above.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f).expanded (0.5f), corner);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (Palette::bevelLight);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void groove (Graphics& g, float x1, float x2, float y)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (x1, y, x2 - x1, 1.0f);
    g.setColour (Palette::bevelLight);
    g.fillRect (x1, y + 1.0f, x2 - x1, 1.0f);
}

void screw (Graphics& g, Point<float> c, float r, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // One pixel wider than the head on each side and reaching two pixels below it, so the shadow
    // falls downwards.
    g.fillEllipse (c.x - r - 1.0f, c.y - r, 2.0f * r + 2.0f, 2.0f * r + 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a9098), c.x - r, c.y - r, juce::Colour (0xff2a2d31), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    juce::Path slot;
    // Built around the origin so that the rotation turns the slot about its own middle; the
    // translation then carries it to the screw.
    slot.addRectangle (-r * 0.75f, -0.6f, r * 1.5f, 1.2f);
    g.setColour (juce::Colour (0xff15171a));
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (c));
}

void glow (Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    // With no offset the shadow spreads evenly to all sides. It also darkens or tints the area
    // under the path, so the shape itself is painted afterwards.
    juce::DropShadow (colour, radius, {}).drawForPath (g, path);
}

void caption (Graphics& g, const juce::String& text, Rectangle<float> area, juce::Font font, juce::Colour colour,
              juce::Justification justification, float tracking)
{
    // Set before measuring, so the extra spacing counts towards the width. The font is a copy, and
    // the loop below shrinks it in steps of 0.5 until the text fits or the height is down to 4.
    font.setExtraKerningFactor (tracking);

    // Never clipped: a text wider than its area gets a smaller font.
    while (font.getHeight() > 4.0f && font.getStringWidthFloat (text) > area.getWidth())
        font = font.withHeight (font.getHeight() - 0.5f);

    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

// Two variants share the shadow, track and rim: a positive capRadius adds the cap, a positive
// wellRadius the recess. The radii step inwards from outer: track at outer - 3, rim at outer - 6,
// so outer must be well above 6.
void knobBody (Graphics& g, Point<float> c, float outer, float capRadius, float wellRadius)
{
    // Shadow cast onto the panel.
    juce::Path disc;
    disc.addEllipse (c.x - outer + 2.0f, c.y - outer + 2.0f, (outer - 2.0f) * 2.0f, (outer - 2.0f) * 2.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }).drawForPath (g, disc);

    // Travel track: a dark groove from the start to the end angle.
    const auto trackRadius = outer - 3.0f;
    juce::Path arc;
    // The end angle exceeds a full turn so that the arc runs clockwise over the top, from lower
    // left to lower right, about 299 degrees.
    arc.addCentredArc (c.x, c.y, trackRadius, trackRadius, 0.0f, knobStartAngle, knobEndAngle, true);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Palette::track);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Scale ticks just outside the track ends and middle.
    for (auto proportion : { 0.0f, 0.5f, 1.0f })
    {
        // The middle tick comes out at 2 pi, straight up: the two end angles add up to 4 pi.
        const auto angle = knobStartAngle + proportion * (knobEndAngle - knobStartAngle);
        const auto dir = Point<float> (std::sin (angle), -std::cos (angle));
        g.setColour (Palette::captionDim);
        // Five pixels long and centred on the track radius, ending half a pixel outside the rim.
        g.drawLine ({ c + dir * (outer - 0.5f), c + dir * (outer - 5.5f) }, 1.0f);
    }

    // Rim.
    const auto rim = outer - 6.0f;
    g.setGradientFill (juce::ColourGradient (Palette::knobRim.brighter (0.2f), c.x, c.y - rim, juce::Colour (0xff121417), c.x, c.y + rim, false));
    g.fillEllipse (c.x - rim, c.y - rim, rim * 2.0f, rim * 2.0f);
    g.setColour (juce::Colours::black);
    g.drawEllipse (c.x - rim, c.y - rim, rim * 2.0f, rim * 2.0f, 1.0f);

    if (capRadius > 0.0f)
    {
        // Knurled edge, then a brushed cap lit from above.
        for (int i = 0; i < 48; ++i)
        {
            // 48 spokes, 7.5 degrees apart, alternate light and dark between cap and rim.
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / 48.0f;
            const auto dir = Point<float> (std::sin (angle), -std::cos (angle));
            g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.08f));
            g.drawLine ({ c + dir * (capRadius + 0.5f), c + dir * (rim - 1.0f) }, 1.0f);
        }

        g.setGradientFill (juce::ColourGradient (Palette::knobCapTop, c.x, c.y - capRadius, Palette::knobCapBottom, c.x, c.y + capRadius, false));
        g.fillEllipse (c.x - capRadius, c.y - capRadius, capRadius * 2.0f, capRadius * 2.0f);
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.14f), c.x - capRadius * 0.4f, c.y - capRadius * 0.6f,
                                    juce::Colours::transparentWhite, c.x, c.y + capRadius * 0.2f, true);
        g.setGradientFill (sheen);
        g.fillEllipse (c.x - capRadius, c.y - capRadius, capRadius * 2.0f, capRadius * 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawEllipse (c.x - capRadius + 0.5f, c.y - capRadius + 0.5f, capRadius * 2.0f - 1.0f, capRadius * 2.0f - 1.0f, 1.0f);
    }

    if (wellRadius > 0.0f)
    {
        // A recess for the tone colour's icon.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // Shifted down by one pixel, so only a lit lower lip remains once the well covers it.
        g.fillEllipse (c.x - wellRadius, c.y - wellRadius + 1.0f, wellRadius * 2.0f, wellRadius * 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff030304), c.x, c.y - wellRadius, Palette::wellFill.brighter (0.15f), c.x, c.y + wellRadius, false));
        g.fillEllipse (c.x - wellRadius, c.y - wellRadius, wellRadius * 2.0f, wellRadius * 2.0f);
    }
}

juce::Colour forState (juce::Colour colour, State state)
{
    switch (state)
    {
        case State::normal:  return colour;
        case State::hover:   return colour.brighter (0.45f);
        case State::pressed: return colour.darker (0.25f);
    }
    // Reached only by a value outside the enum; it keeps a return on every path.
    return colour;
}

} // namespace Art
