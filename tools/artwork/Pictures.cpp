/*
 * Builds the list of product pictures, each a name, a pixel size and a function that paints it.
 * Nothing is painted while the list is built; the drawing happens when a picture's function is
 * called, so the fonts must be loaded by then. The main panel takes its positions from a layout
 * file through LayoutPlaces, while the other pictures use fixed coordinates that have to agree
 * with the sizes in the list. Buttons share one drawing function across their states, and the
 * morph field and gem are reused for the splash screen.
 */
#include "tools/artwork/Pictures.h"

using namespace Art;
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Reads the "records" array and keeps the bounds under each record's name. A record without
// exactly four bounds is skipped, and a repeated name keeps the last one. A file that can't be
// read or parsed leaves the table empty, which shows up only when a place is looked up.
LayoutPlaces::LayoutPlaces (const juce::File& source)
{
    const auto layout = juce::JSON::parse (source.loadFileAsString());
    if (const auto* records = layout["records"].getArray())
        for (const auto& r : *records)
            if (const auto* b = r["bounds"].getArray(); b != nullptr && b->size() == 4)
                places[r["name"].toString()] = { (float) (*b)[0], (float) (*b)[1], (float) (*b)[2], (float) (*b)[3] };
}

// An unknown name stops a debug build at the assertion; a release build goes on with an empty
// rectangle at the origin, so the part is drawn in the top left corner.
Rectangle<float> LayoutPlaces::operator() (const juce::String& name) const
{
    const auto found = places.find (name);
    jassert (found != places.end());
    return found != places.end() ? found->second : Rectangle<float>();
}

namespace
{

// ---------------------------------------------------------------------------------------------
// Shapes

Path triangle (Point<float> a, Point<float> b, Point<float> c)
{
    Path p;
    p.addTriangle (a, b, c);
    return p;
}

Path star (Point<float> c, float outer, float inner)
{
    Path p;
    // addStar takes the inner radius before the outer one, the reverse of this function's own
    // order. Angle 0 puts the first point straight up.
    p.addStar (c, 5, inner, outer, 0.0f);
    return p;
}

// Walks sixteen equal sectors, alternately at the outer and inner radius, with two points for
// each. Neighbouring sectors share an angle, so the line between them runs radially and forms the
// flank of a tooth.
Path gear (Point<float> c, float outer, float inner, float hole)
{
    Path p;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        // The half step centres sector 0 on the top: it runs from -11.25 to +11.25 degrees, and
        // sector 1 starts at the same +11.25.
        const auto a0 = juce::MathConstants<float>::twoPi * ((float) i - 0.5f) / (float) (teeth * 2);
        const auto a1 = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (float) (teeth * 2);
        const auto r = (i % 2 == 0) ? outer : inner;
        const Point<float> p0 (c.x + r * std::sin (a0), c.y - r * std::cos (a0));
        const Point<float> p1 (c.x + r * std::sin (a1), c.y - r * std::cos (a1));
        if (i == 0)
            p.startNewSubPath (p0);
        else
            p.lineTo (p0);
        p.lineTo (p1);
    }
    p.closeSubPath();
    p.addEllipse (c.x - hole, c.y - hole, hole * 2.0f, hole * 2.0f);
    // Even-odd filling leaves the ellipse inside the outline empty, whichever way the two are
    // wound.
    p.setUsingNonZeroWinding (false);
    return p;
}

/** A glowing mark in the tint colour: soft halo, then the shape. */
void tintedMark (Graphics& g, const Path& shape, float haloAlpha = 0.7f)
{
    glow (g, shape, Palette::tintBase.withAlpha (haloAlpha), 3);
    g.setColour (Palette::tintBase);
    g.fillPath (shape);
}

// ---------------------------------------------------------------------------------------------
// The main panel

struct PadCorners
{
    // a is the top left corner, b the top right and c the bottom one; morphField relies on a to b
    // being the top edge.
    Point<float> a, b, c;
};

PadCorners padCorners (const LayoutPlaces& at)
{
    // The editor puts the pad's triangle 10 pixels inside its bounds, apex at the bottom.
    const auto pad = at ("MorphPad");
    // A pad at (0, 0) measuring 100 by 90 gives a (10, 10), b (90, 10) and c (50, 80).
    return { { pad.getX() + 10.0f, pad.getY() + 10.0f },
             { pad.getRight() - 10.0f, pad.getY() + 10.0f },
             { pad.getCentreX(), pad.getBottom() - 10.0f } };
}

// Paints the field from back to front inside the given triangle. The scale enlarges corner
// rounding, shadow depth and centre cross, but grid and outline stay one pixel wide. The corners
// themselves are not scaled; the caller passes them at their final place.
void morphField (Graphics& g, PadCorners t, float scale)
{
    const auto shape = triangle (t.a, t.b, t.c);

    // Raised frame around the recessed field.
    Path frame (shape);
    // The rounding trims the tips, so the visible field ends a little short of the corners. The
    // glows and the grid still start from the exact corners.
    frame = frame.createPathWithRoundedCorners (4.0f * scale);
    juce::DropShadow (Colours::black.withAlpha (0.9f), (int) (10 * scale), { 0, 2 }).drawForPath (g, frame);
    g.setColour (Palette::wellEdge);
    g.fillPath (frame);

    // From here on everything is cut to the frame, so whole bounding boxes can be filled without
    // spilling outside the triangle. The clip ends with the function.
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (frame);
    const auto bounds = frame.getBounds();
    g.setGradientFill (juce::ColourGradient (Colour (0xff0d0f12), bounds.getCentreX(), bounds.getY(),
                                             Colour (0xff050607), bounds.getCentreX(), bounds.getBottom(), false));
    g.fillRect (bounds);

    // Each corner glows faintly in its slot's colour.
    const std::pair<Point<float>, Colour> corners[] = { { t.a, Palette::slotA }, { t.b, Palette::slotB }, { t.c, Palette::slotC } };
    // Three quarters of the top edge, so the glows of neighbouring corners overlap: an edge of 340
    // gives a reach of 255.
    const auto reach = t.a.getDistanceFrom (t.b) * 0.75f;
    for (const auto& [p, colour] : corners)
    {
        // Fades to the same colour at zero alpha, so the hue holds while it thins out. The second
        // point only sets the radius of the radial gradient.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.22f), p.x, p.y, colour.withAlpha (0.0f), p.x + reach, p.y, true));
        g.fillRect (bounds);
    }

    // A fine grid parallel to the edges, every eighth of the way.
    g.setColour (Colours::white.withAlpha (0.05f));
    for (int i = 1; i < 8; ++i)
    {
        // Steps 0 and 8 are left out: at 0 the line would lie on an edge, at 8 it would shrink to
        // a corner.
        const auto f = (float) i / 8.0f;
        g.drawLine ({ t.a + (t.c - t.a) * f, t.b + (t.c - t.b) * f }, 1.0f); // parallel to a–b
        g.drawLine ({ t.a + (t.b - t.a) * f, t.c + (t.b - t.c) * f }, 1.0f); // parallel to a–c
        g.drawLine ({ t.b + (t.a - t.b) * f, t.c + (t.a - t.c) * f }, 1.0f); // parallel to b–c
    }

    // Inner shadow from the top edge, and the centre point.
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.6f), 0.0f, bounds.getY(), Colours::transparentBlack, 0.0f, bounds.getY() + 14.0f * scale, false));
    g.fillRect (bounds);
    // The mean of the corners is the spot where all three slots weigh the same.
    const auto centre = (t.a + t.b + t.c) / 3.0f;
    g.setColour (Colours::white.withAlpha (0.18f));
    g.drawLine (centre.x - 4.0f * scale, centre.y, centre.x + 4.0f * scale, centre.y, 1.0f);
    g.drawLine (centre.x, centre.y - 4.0f * scale, centre.x, centre.y + 4.0f * scale, 1.0f);

    g.setColour (Colours::white.withAlpha (0.10f));
    // The clip is still active, so only the inner half of this stroke shows.
    g.strokePath (frame, juce::PathStrokeType (1.0f));
}

// These names are looked up in the layout file and must match its records. knobCaptions repeats
// the same eight, so a knob added here needs an entry there too, or it gets a body without a
// caption.
const char* const smallKnobs[] = { "Dissonance", "Harmonicity", "Attack", "Release", "Percussion",
                                   "ModulationRate", "ModulationIntensity", "Portamento" };

const std::pair<const char*, const char*> knobCaptions[] = {
    { "Dissonance", "DISSONANCE" }, { "Harmonicity", "HARMONICITY" }, { "Attack", "ATTACK" },
    { "Release", "RELEASE" }, { "Percussion", "PERCUSSION" }, { "ModulationRate", "RATE" },
    { "ModulationIntensity", "DEPTH" }, { "Portamento", "GLIDE" }
};

// Paints the whole background in order, each step covering the ones before: metal, header,
// captions, knob bodies, morph field, fittings, shade and keyboard bed. Places come from the
// layout, so moving a control there moves its painted surroundings too, apart from the screws, the
// shade and the panel's own size, which are fixed here.
void mainPanel (Graphics& g, const LayoutPlaces& at)
{
    // Has to agree with the size of the "Background" entry in productPictures.
    const Rectangle<float> all (0, 0, 730, 433);
    brushedPanel (g, all, Palette::panelMid, Palette::panelLow);

    // Header strip with the preset display, mono switch, settings and master level.
    const auto lineY = at ("ParameterLine1").getY();
    // Painted over the base panel with a stronger grain, ending 8 pixels above the first parameter
    // line.
    brushedPanel (g, { 0, 0, 730, lineY - 8.0f }, Palette::panelHigh, Palette::panelMid, 0.045f);
    groove (g, 0.0f, 730.0f, lineY - 8.0f);
    groove (g, 20.0f, 710.0f, lineY);

    // The union spans both meters and the volume control, so a single well holds all three however
    // the layout spaces them.
    const auto meter = at ("LeftMeter").getUnion (at ("RightMeter")).getUnion (at ("MasterVolume"));
    inset (g, meter.expanded (4.0f, 2.0f), 3.0f);
    caption (g, "MASTER", { meter.getX(), meter.getBottom() + 3.0f, meter.getWidth(), 10.0f }, Fonts::semiBold (9.0f), Palette::captionDim);
    const auto settings = at ("SettingsButton");
    g.setColour (Colours::black.withAlpha (0.35f));
    // A dark disc 3 pixels larger than the button on each side, so the gear sits in a shallow dip.
    g.fillEllipse (settings.expanded (3.0f));

    // Section captions on the left, between the parameter lines.
    const auto sectionX = at ("ParameterLine2").getX();
    // Each caption starts 9 pixels below the line that opens its section. The first section uses
    // the header line, as its own line is the one called ParameterLine1.
    const std::pair<float, const char*> sections[] = {
        { lineY + 9.0f, "TIMBRE" }, { at ("ParameterLine2").getY() + 9.0f, "ENVELOPE" }, { at ("ParameterLine3").getY() + 9.0f, "MODULATION" }
    };
    for (auto [y, text] : sections)
        caption (g, text, { sectionX, y, 200.0f, 12.0f }, Fonts::bold (11.0f), Palette::accentAmber.withMultipliedBrightness (0.85f),
                 juce::Justification::centredLeft, 0.25f);
    groove (g, sectionX, at ("ParameterLine2").getRight(), at ("ParameterLine2").getY());
    groove (g, sectionX, at ("ParameterLine3").getRight(), at ("ParameterLine3").getY());

    // Knob bodies and their captions.
    for (const auto* name : smallKnobs)
    {
        // Half the control's width becomes the outer radius, so the painted body fills the
        // control's width exactly. A well radius of 0 selects the variant with a cap.
        const auto k = at (name);
        knobBody (g, k.getCentre(), k.getWidth() * 0.5f, 14.0f, 0.0f);
    }
    for (const auto& [name, text] : knobCaptions)
    {
        // The caption area is 90 wide and centred on the knob whatever the knob's size: a centre
        // at x = 100 gives 55 to 145. Longer text is shrunk by caption rather than cut.
        const auto k = at (name);
        caption (g, text, { k.getCentreX() - 45.0f, k.getBottom() + 3.0f, 90.0f, 11.0f }, Fonts::semiBold (10.0f), Palette::caption,
                 juce::Justification::centred, 0.08f);
    }

    // The morph field between the three morph knobs.
    morphField (g, padCorners (at), 1.0f);
    const std::pair<const char*, const char*> slots[] = { { "MorphA", "A" }, { "MorphB", "B" }, { "MorphC", "C" } };
    for (const auto& [name, letter] : slots)
    {
        const auto k = at (name);
        // No cap but a well of radius 21, which leaves room for an icon. These bodies come after
        // the morph field, so where they meet it the knobs and their shadows lie on top.
        knobBody (g, k.getCentre(), k.getWidth() * 0.5f, 0.0f, 21.0f);
        caption (g, juce::String ("TONE ") + letter, { k.getCentreX() - 30.0f, k.getBottom() + 4.0f, 60.0f, 12.0f },
                 Fonts::bold (11.0f), Palette::caption, juce::Justification::centred, 0.2f);
    }

    // Product line under the logo, a handle for the browser and the panel screws.
    const auto logo = at ("LogoButtonVandrell");
    // Reaches 40 pixels past the logo on both sides, since the line of text may be wider than the
    // logo.
    caption (g, "SPECTRAL MORPHING", { logo.getX() - 40.0f, logo.getBottom() + 2.0f, logo.getWidth() + 80.0f, 10.0f },
             Fonts::semiBold (8.5f), Palette::captionDim, juce::Justification::centred, 0.2f);
    const auto handle = at ("PresetTreeButton");
    // The recess extends 60 pixels above and below the button, hence 120 more in height, and 2
    // pixels to either side.
    inset (g, { handle.getX() - 2.0f, handle.getY() - 60.0f, handle.getWidth() + 4.0f, handle.getHeight() + 120.0f }, 4.0f, Palette::panelDeep);
    // The slot angle depends on x, so the left screws (0.7 radians) and the right ones (7.8) do
    // not line up.
    for (auto p : { Point<float> (10, 10), Point<float> (720, 10), Point<float> (10, 364), Point<float> (720, 364) })
        screw (g, p, 4.0f, 0.6f + p.x * 0.01f);

    // Light falls from above: the lower corners lie a little in shadow.
    g.setGradientFill (juce::ColourGradient (Colours::transparentBlack, 365.0f, 120.0f, Colours::black.withAlpha (0.35f), -80.0f, 420.0f, true));
    // The shade is radial and reaches full strength about 537 pixels from its centre. The corner
    // at (0, 372) lies about 444 out and gets an alpha near 0.29. The fill stops at 372, so the
    // strip below keeps its own brightness.
    g.fillRect (all.withHeight (372.0f));

    // Keyboard bed.
    const auto keys = at ("Keyboard");
    groove (g, 0.0f, 730.0f, keys.getY() - 3.0f);
    g.setColour (Palette::wellFill);
    // The bottom is set to the panel's edge, so no strip of metal shows below the keys even if the
    // keyboard ends earlier.
    g.fillRect (keys.expanded (1.0f, 0.0f).withBottom (433.0f));
}

// ---------------------------------------------------------------------------------------------
// Tinted pictures

void knobGlow (Graphics& g, float size, float trackRadius, float innerRadius, float outerRadius)
{
    // The mark points straight up from the middle of a square picture, so turning the picture
    // about its centre moves the dot along a circle. For a knob 55 wide, knobBody puts its track
    // at 27.5 - 3 = 24.5, the very radius given for KnobSmallGlow.
    const Point<float> c (size * 0.5f, size * 0.5f);
    Path dot;
    dot.addEllipse (c.x - 2.2f, c.y - trackRadius - 2.2f, 4.4f, 4.4f);
    Path line;
    // The pointer line runs between the two radii, measured from the centre: 12.5 down to 5 on the
    // small knob, which keeps it inside the cap of radius 14.
    line.addRoundedRectangle (c.x - 1.0f, c.y - outerRadius, 2.0f, outerRadius - innerRadius, 1.0f);

    // Both halos come before either solid shape, so no halo tints a finished mark.
    glow (g, dot, Palette::tintBase.withAlpha (0.9f), 5);
    glow (g, line, Palette::tintBase.withAlpha (0.6f), 3);
    g.setColour (Palette::tintBase);
    g.fillPath (dot);
    g.fillPath (line);
    // A paler core inside the dot makes it look lit from within.
    g.setColour (Palette::tintBase.interpolatedWith (Colours::white, 0.55f));
    g.fillEllipse (c.x - 1.0f, c.y - trackRadius - 1.0f, 2.0f, 2.0f);
}

// Draws a bright row above a darker one at 45 percent brightness, both fading out towards the
// ends. The width has to match the picture's own, or the fade is cut off or ends too soon.
void parameterLine (Graphics& g, int width)
{
    const auto w = (float) width;
    for (int row = 0; row < 2; ++row)
    {
        const auto colour = row == 0 ? Palette::tintBase : Palette::tintBase.withMultipliedBrightness (0.45f);
        juce::ColourGradient fade (colour.withAlpha (0.0f), 0.0f, 0.0f, colour.withAlpha (0.0f), w, 0.0f, false);
        // Full colour holds between 8 and 92 percent of the width; on a line of 244 pixels that is
        // from about 20 to 224.
        fade.addColour (0.08, colour);
        fade.addColour (0.92, colour);
        g.setGradientFill (fade);
        g.fillRect (0.0f, (float) row, w, 1.0f);
    }
}

// Cuts the stone from one outer triangle and a smaller copy of it: halo, three side facets, the
// table in the middle, then edges and a sparkle. The solid shades derive from the tint colour by
// brightness or by mixing in white; only the sparkle is pure white.
void gem (Graphics& g)
{
    // The pad locates the gem by this triangle in the picture.
    const Point<float> a (18, 21), b (76, 21), c (44, 68);
    // The point the inner triangle shrinks towards, not the centroid of the outline, which lies at
    // about (46, 36.7). The splash screen uses that centroid to place the gem, so changing the
    // corners means changing the offset there.
    const auto centre = Point<float> (44.0f, 34.0f);
    const auto outline = triangle (a, b, c);

    // The outline keeps at least 16 pixels of margin in the 92 by 86 picture, room enough for a
    // halo of 14.
    glow (g, outline, Palette::tintBase.withAlpha (0.85f), 14);

    // Facets: three sides around a smaller table, each lit differently.
    const auto inner = [&] (Point<float> p) { return centre + (p - centre) * 0.45f; };
    // Corner a (18, 21) moves to 45 percent of its distance from the centre: (44 - 11.7, 34 -
    // 5.85) = (32.3, 28.15).
    const Point<float> ia = inner (a), ib = inner (b), ic = inner (c);
    // The points run along the outer edge and back along the inner one. Swapping q1 and q0 would
    // make the outline cross itself.
    const struct { Point<float> p0, p1, q1, q0; float brightness; } facets[] = {
        { a, b, ib, ia, 1.0f },   // top, facing the light
        { b, c, ic, ib, 0.55f },  // right
        { c, a, ia, ic, 0.75f },  // left
    };
    for (const auto& f : facets)
    {
        Path p;
        p.startNewSubPath (f.p0);
        p.lineTo (f.p1);
        p.lineTo (f.q1);
        p.lineTo (f.q0);
        p.closeSubPath();
        const auto lit = Palette::tintBase.withMultipliedBrightness (f.brightness);
        // Runs diagonally across the facet and darkens towards the table, so each side looks
        // sloped.
        g.setGradientFill (juce::ColourGradient (lit, f.p0.x, f.p0.y, lit.withMultipliedBrightness (0.6f), f.q1.x, f.q1.y, false));
        g.fillPath (p);
    }
    const auto table = triangle (ia, ib, ic);
    g.setGradientFill (juce::ColourGradient (Palette::tintBase.interpolatedWith (Colours::white, 0.35f), ia.x, ia.y,
                                             Palette::tintBase.withMultipliedBrightness (0.8f), ic.x, ic.y, false));
    g.fillPath (table);

    // Edges and a sparkle.
    g.setColour (Palette::tintBase.interpolatedWith (Colours::white, 0.5f).withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    g.setColour (Palette::tintBase.withMultipliedBrightness (0.35f).withAlpha (0.6f));
    // One joint per facet is enough: the next facet begins where this one's outer edge ends, so
    // the three lines cover all corners once.
    for (const auto& f : facets)
        g.drawLine ({ f.p0, f.q0 }, 0.8f);
    Path sparkle;
    // A quarter of the way along the table's top edge and one pixel below it, at about (38.8,
    // 29.2).
    sparkle.addStar (ia + (ib - ia) * 0.25f + Point<float> (0.0f, 1.0f), 4, 0.6f, 4.0f);
    g.setColour (Colours::white.withAlpha (0.85f));
    g.fillPath (sparkle);
}

// ---------------------------------------------------------------------------------------------
// Buttons and icons; each is one drawing in a state.

/** Button bodies change less than their symbols between states. */
Colour plateShade (Colour colour, State s)
{
    return s == State::hover ? colour.brighter (0.12f) : s == State::pressed ? colour.darker (0.3f) : colour;
}

// Picks a fixed palette colour for each state, whereas forState shifts whichever colour it is
// given. Pressed therefore changes the hue to blue instead of just darkening the grey.
Colour iconColour (State s)
{
    return s == State::hover ? Palette::iconHover : s == State::pressed ? Palette::accentBlue : Palette::iconIdle;
}

void settingsIcon (Graphics& g, State s)
{
    // Half a pixel lower while pressed, so the icon gives way under the click; the reload, step
    // and save icons do the same.
    const auto shape = gear ({ 7.0f, 7.0f + (s == State::pressed ? 0.5f : 0.0f) }, 6.6f, 4.8f, 2.0f);
    // Only hover and pressed have a halo. It is painted first so that it stays behind the gear.
    if (s != State::normal)
        glow (g, shape, iconColour (s).withAlpha (0.5f), 3);
    g.setColour (iconColour (s));
    g.fillPath (shape);
}

// Two things vary independently: on picks amber with a halo or a dimmed grey without one, while
// the state shifts the shades of plate and note.
void monophonIcon (Graphics& g, bool on, State s)
{
    const Rectangle<float> body (0.5f, 0.5f, 18.0f, 14.0f);
    plate (g, body, 3.0f, plateShade (Palette::panelHigh, s), plateShade (Palette::panelLow, s));

    // One note head and stem, lit amber when monophonic.
    const auto colour = on ? forState (Palette::accentAmber, s) : iconColour (s).withMultipliedBrightness (0.8f);
    Path note;
    // Head, stem and flag overlap a little, so they read as one shape with no seams between them.
    note.addEllipse (5.0f, 8.0f, 5.0f, 3.6f);
    note.addRectangle (9.0f, 3.0f, 1.2f, 7.0f);
    note.addRectangle (9.0f, 3.0f, 3.5f, 1.2f);
    if (on)
        glow (g, note, colour.withAlpha (0.8f), 3);
    g.setColour (colour);
    g.fillPath (note);
}

void browserArrow (Graphics& g, bool pointsRight)
{
    const Rectangle<float> body (0.5f, 0.5f, 14.0f, 13.0f);
    plate (g, body, 3.0f, Palette::panelHigh, Palette::panelLow);
    const auto cx = 7.5f, cy = 7.0f;
    Path chevron;
    // The sign mirrors the chevron about cx: pointing right its x values run 5.5, 9, 5.5, pointing
    // left 9.5, 6, 9.5.
    const auto d = pointsRight ? 1.0f : -1.0f;
    chevron.startNewSubPath (cx - 2.0f * d, cy - 3.5f);
    chevron.lineTo (cx + 1.5f * d, cy);
    chevron.lineTo (cx - 2.0f * d, cy + 3.5f);
    g.setColour (Palette::accentBlue);
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void reloadIcon (Graphics& g, State s)
{
    const auto c = Point<float> (7.0f, 8.0f + (s == State::pressed ? 0.5f : 0.0f));
    Path arc;
    // Nearly a full circle, clockwise from 0.6 radians to just short of the top, which leaves a
    // gap of 0.8 radians or about 46 degrees.
    arc.addCentredArc (c.x, c.y, 4.6f, 4.6f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.2f, true);
    // The point where the arc starts, about (9.6, 4.2) when not pressed. The arrowhead is laid
    // around it and hides the blunt end of the stroke.
    const auto tip = Point<float> (c.x + 4.6f * std::sin (0.6f), c.y - 4.6f * std::cos (0.6f));
    Path head = triangle (tip + Point<float> (-3.2f, -2.4f), tip + Point<float> (1.8f, -2.8f), tip + Point<float> (0.6f, 2.2f));
    g.setColour (iconColour (s));
    g.strokePath (arc, juce::PathStrokeType (1.6f));
    g.fillPath (head);
}

void stepIcon (Graphics& g, bool next, State s)
{
    const auto dy = s == State::pressed ? 0.5f : 0.0f;
    // The two triangles mirror each other about x = 5, the middle of the 10 pixel picture: 2
    // becomes 8 and 9 becomes 1.
    const auto shape = next ? triangle ({ 2.0f, 1.5f + dy }, { 9.0f, 6.0f + dy }, { 2.0f, 10.5f + dy })
                            : triangle ({ 8.0f, 1.5f + dy }, { 1.0f, 6.0f + dy }, { 8.0f, 10.5f + dy });
    if (s != State::normal)
        glow (g, shape, iconColour (s).withAlpha (0.5f), 2);
    g.setColour (iconColour (s));
    g.fillPath (shape);
}

void saveIcon (Graphics& g, State s)
{
    const auto dy = s == State::pressed ? 0.5f : 0.0f;
    Path disk;
    disk.addRoundedRectangle (1.5f, 1.5f + dy, 11.0f, 11.0f, 1.5f);
    Path label;
    label.addRectangle (4.0f, 7.5f + dy, 6.0f, 4.0f);
    label.addRectangle (4.5f, 1.5f + dy, 5.0f, 3.0f);
    g.setColour (iconColour (s));
    g.fillPath (disk);
    // Label and shutter are painted in an opaque dark colour, not cut out, so the background does
    // not show through them.
    g.setColour (Palette::wellFill);
    g.fillPath (label);
}

// Paints a darker back with a tab, then a lighter front that starts lower and leaves the tab
// visible. The height moves only the bottom edges; the width is fixed for a picture 9 pixels wide.
void folderIcon (Graphics& g, int height, bool open)
{
    const auto h = (float) height;
    Path back;
    back.startNewSubPath (0.5f, 1.0f);
    back.lineTo (3.5f, 1.0f);
    back.lineTo (4.5f, 2.0f);
    back.lineTo (8.5f, 2.0f);
    back.lineTo (8.5f, h - 0.5f);
    back.lineTo (0.5f, h - 0.5f);
    back.closeSubPath();
    g.setColour (Palette::accentAmber.withMultipliedBrightness (0.6f));
    g.fillPath (back);
    Path front;
    if (open)
    {
        // The top edge sits 1.5 pixels further right than the bottom one, so the front seems to
        // tilt open.
        front.startNewSubPath (2.0f, 3.5f);
        front.lineTo (9.0f, 3.5f);
        front.lineTo (7.5f, h - 0.5f);
        front.lineTo (0.5f, h - 0.5f);
    }
    else
    {
        // The height of h - 4 ends the front at h - 0.5, level with the back: for a height of 10
        // it spans 3.5 to 9.5.
        front.addRectangle (0.5f, 3.5f, 8.0f, h - 4.0f);
    }
    front.closeSubPath();
    g.setColour (Palette::accentAmber);
    g.fillPath (front);
}

void favouriteIcon (Graphics& g, bool on, State s)
{
    // The centre lies a little below the middle, because a five-pointed star reaches less far down
    // than up: here its top is at 1.0 and its lower points at about 13.3 of 15.
    const auto shape = star ({ 7.5f, 7.8f }, 6.8f, 2.9f);
    if (on)
    {
        glow (g, shape, Palette::accentAmber.withAlpha (s == State::hover ? 0.9f : 0.5f), 3);
        g.setColour (forState (Palette::accentAmber, s));
        g.fillPath (shape);
    }
    else
    {
        // When off, only the outline is drawn, so on and off differ in shape as well as colour.
        g.setColour (s == State::hover ? Palette::iconHover : Palette::captionDim);
        g.strokePath (shape, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered));
    }
}

void messageButton (Graphics& g, State s)
{
    const auto dy = s == State::pressed ? 1.0f : 0.0f;
    const Rectangle<float> body (5.0f, 3.0f + dy, 115.0f, 28.0f);
    g.setColour (Colours::black.withAlpha (0.5f));
    // Subtracting dy cancels the body's own shift, so the shadow stays put while a pressed button
    // moves one pixel towards it.
    g.fillRoundedRectangle (body.translated (0.0f, 3.0f - dy).expanded (1.0f), 5.0f);
    // The path is built on the spot and lives until the call returns. Only hover has this halo,
    // painted before the plate so that just its outer part shows.
    if (s == State::hover)
        glow (g, [&] { Path p; p.addRoundedRectangle (body, 5.0f); return p; }(), Palette::accentBlue.withAlpha (0.5f), 6);
    plate (g, body, 5.0f, plateShade (Palette::panelHigh.brighter (0.15f), s), plateShade (Palette::panelLow, s));
    g.setColour (forState (Palette::accentBlue, s).withAlpha (s == State::pressed ? 1.0f : 0.8f));
    // Placed relative to the body, so the light bar sinks with the button when pressed.
    g.fillRoundedRectangle (body.getX() + 10.0f, body.getY() + 2.0f, body.getWidth() - 20.0f, 1.5f, 0.75f);
}

// ---------------------------------------------------------------------------------------------
// Brand marks

void brandTriangle (Graphics& g, Point<float> centre, float size)
{
    // 0.866 is half the square root of 3, the height of an equilateral triangle with side 1. With
    // a third of the height above the centre and two thirds below, the centroid falls on the given
    // point: for a size of 70 the corners lie about 20 above and 40 below it.
    const auto h = size * 0.866f;
    const PadCorners t { { centre.x - size * 0.5f, centre.y - h / 3.0f },
                         { centre.x + size * 0.5f, centre.y - h / 3.0f },
                         { centre.x, centre.y + h * 2.0f / 3.0f } };
    const std::tuple<Point<float>, Point<float>, Colour> edges[] = {
        { t.a, t.b, Palette::slotB }, { t.b, t.c, Palette::slotC }, { t.c, t.a, Palette::slotA }
    };
    for (const auto& [p, q, colour] : edges)
    {
        Path edge;
        edge.startNewSubPath (p);
        edge.lineTo (q);
        glow (g, edge, colour.withAlpha (0.6f), juce::jmax (2, (int) (size * 0.08f)));
        g.setGradientFill (juce::ColourGradient (colour, p.x, p.y, colour.brighter (0.3f), q.x, q.y, false));
        // The stroke grows with the size but never gets thinner than 1.2 pixels; a size of 70
        // gives 4.2. Rounded ends close the corners where two edges meet.
        g.strokePath (edge, juce::PathStrokeType (juce::jmax (1.2f, size * 0.06f), juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
}

void wordmark (Graphics& g, const juce::String& text, Rectangle<float> area, float height, Colour colour, float tracking)
{
    caption (g, text, area, Fonts::bold (height), colour, juce::Justification::centred, tracking);
}

void productLogo (Graphics& g)
{
    wordmark (g, "VANDRELL", { 0, 3, 77, 22 }, 19.0f, Palette::iconHover, 0.06f);
    // Three bars, each 11 wide, cover 13 to 64 and so sit centred in a picture of 77.
    const std::pair<float, Colour> bars[] = { { 13.0f, Palette::slotA }, { 33.0f, Palette::slotB }, { 53.0f, Palette::slotC } };
    for (auto [x, colour] : bars)
    {
        g.setColour (colour.withAlpha (0.35f));
        // One pixel larger on every side than the bar painted over it, which leaves a dim rim
        // around it.
        g.fillRoundedRectangle (x - 1.0f, 27.0f, 13.0f, 5.0f, 2.5f);
        g.setColour (colour);
        g.fillRoundedRectangle (x, 28.0f, 11.0f, 3.0f, 1.5f);
    }
}

// The area is a copy that gets used up: a square is cut from its left for the mark, and the text
// takes what remains. An area of 81 by 16 gives a mark of 9.6 by 9.6 and leaves 65 pixels for the
// name, which caption shrinks if it is too wide.
void makerLogo (Graphics& g, Rectangle<float> area, float height)
{
    const auto mark = area.removeFromLeft (area.getHeight()).reduced (area.getHeight() * 0.2f);
    Path diamond;
    diamond.addTriangle (mark.getCentreX(), mark.getY(), mark.getRight(), mark.getCentreY(), mark.getCentreX(), mark.getBottom());
    diamond.addTriangle (mark.getCentreX(), mark.getY(), mark.getX(), mark.getCentreY(), mark.getCentreX(), mark.getBottom());
    g.setColour (Palette::accentBlue);
    g.fillPath (diamond);
    caption (g, "MORVELLAN", area, Fonts::semiBold (height), Palette::caption, juce::Justification::centredLeft, 0.16f);
}

void technologyLogo (Graphics& g)
{
    // A small spectrum above the letters.
    const float heights[] = { 4, 9, 14, 11, 16, 8, 12, 6, 10, 5, 3 };
    // The count must equal the number of heights. Bars are 2.4 wide at a spacing of 3.6, so the
    // last one ends at 41.4 of 45.
    for (int i = 0; i < 11; ++i)
    {
        const auto x = 3.0f + (float) i * 3.6f;
        // A separate gradient for each bar, so that short bars also reach the brightest blue at
        // their tip.
        g.setGradientFill (juce::ColourGradient (Palette::accentBlue, 0.0f, 20.0f, Palette::accentBlue.brighter (0.6f), 0.0f, 20.0f - heights[i], false));
        g.fillRect (x, 20.0f - heights[i], 2.4f, heights[i]);
    }
    wordmark (g, "VORT", { 0, 22, 45, 14 }, 14.0f, Palette::iconHover, 0.15f);
}

// ---------------------------------------------------------------------------------------------
// Panels and displays

void presetDisplay (Graphics& g)
{
    inset (g, { 0, 0, 292, 27 }, 4.0f, Colour (0xff0a0d10));
    // Name area: a faint blue cast and scan lines, like a small display.
    const Rectangle<float> lcd (2, 2, 157, 23);
    g.setColour (Palette::accentBlue.withAlpha (0.06f));
    g.fillRoundedRectangle (lcd, 3.0f);
    g.setColour (Colours::black.withAlpha (0.18f));
    // Every second row is darkened, from 3 to 23, which makes eleven lines; they stop one pixel
    // short of the display's sides.
    for (float y = lcd.getY() + 1.0f; y < lcd.getBottom(); y += 2.0f)
        g.fillRect (lcd.getX() + 1.0f, y, lcd.getWidth() - 2.0f, 1.0f);
}

void verticalDivider (Graphics& g, int height)
{
    juce::ColourGradient line (Colours::white.withAlpha (0.0f), 0.0f, 0.0f, Colours::white.withAlpha (0.0f), 0.0f, (float) height, false);
    // Brightest halfway down and clear at both ends, so the divider has no hard tips.
    line.addColour (0.5, Colours::white.withAlpha (0.22f));
    g.setGradientFill (line);
    g.fillRect (0, 0, 1, height);
}

void browserPanel (Graphics& g)
{
    brushedPanel (g, { 0, 0, 270, 433 }, Palette::panelLow, Palette::panelDeep);
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.7f), 0.0f, 0.0f, Colours::transparentBlack, 10.0f, 0.0f, false));
    // A shadow along the left edge, as if the panel slid out from under its neighbour.
    g.fillRect (0, 0, 10, 433);
    inset (g, { 6.0f, 4.0f, 247.0f, 425.0f }, 5.0f, Colour (0xff0c0e11));
}

void keyboardOverlay (Graphics& g)
{
    const Rectangle<float> all (0, 0, 728, 56);
    // Felt strip and the shadow it casts onto the keys.
    g.setColour (Colour (0xff4a1018));
    g.fillRect (all.withHeight (2.0f));
    g.setColour (Colour (0xff6b1a24));
    g.fillRect (0.0f, 0.0f, 728.0f, 1.0f);
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.7f), 0.0f, 2.0f, Colours::transparentBlack, 0.0f, 12.0f, false));
    // The shadow starts right below the felt and has faded out at row 12. Further down, the middle
    // of the picture stays transparent apart from the bottom row, so what lies beneath shows
    // through.
    g.fillRect (0.0f, 2.0f, 728.0f, 10.0f);
    // Each pair runs from the outer edge inwards, so the right one goes backwards from 728 to 720.
    // The fill takes the smaller x as its left side for that reason.
    for (auto [x0, x1] : { std::pair<float, float> (0.0f, 8.0f), std::pair<float, float> (728.0f, 720.0f) })
    {
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.55f), x0, 0.0f, Colours::transparentBlack, x1, 0.0f, false));
        g.fillRect (juce::jmin (x0, x1), 0.0f, 8.0f, 56.0f);
    }
    g.setColour (Colours::white.withAlpha (0.05f));
    g.fillRect (0.0f, 55.0f, 728.0f, 1.0f);
}

void treeDivider (Graphics& g)
{
    g.setColour (Colours::black.withAlpha (0.8f));
    // Three single rows, dark, blue and light, so the divider looks engraved; together they fill
    // the picture's height of 3.
    g.fillRect (0, 0, 243, 1);
    g.setColour (Palette::accentBlue.withAlpha (0.35f));
    g.fillRect (0, 1, 243, 1);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.fillRect (0, 2, 243, 1);
}

void meterThumb (Graphics& g)
{
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (0.0f, 0.0f, 7.0f, 19.0f, 1.5f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffd9dde2), 0.0f, 0.0f, Colour (0xff7d848c), 7.0f, 0.0f, false));
    // Half a pixel smaller on each side, so the dark shape beneath stays visible as an outline.
    g.fillRoundedRectangle (0.5f, 0.5f, 6.0f, 18.0f, 1.5f);
    g.setColour (Colours::black.withAlpha (0.2f));
    // Seven grip ridges, from 3 to 15. The amber line comes after them and stays unbroken along
    // the middle of the thumb.
    for (float y = 3.0f; y < 17.0f; y += 2.0f)
        g.fillRect (1.0f, y, 5.0f, 0.7f);
    g.setColour (Palette::accentAmber);
    g.fillRect (3.0f, 1.0f, 1.0f, 17.0f);
}

void loadOverlay (Graphics& g)
{
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillEllipse (0.0f, 0.0f, 39.0f, 39.0f);
    // A comet of light that the editor turns.
    for (int i = 0; i < 24; ++i)
    {
        // Steps of 0.11 with segments of 0.12 overlap slightly, so no gaps open between them. The
        // alpha climbs from 1/24 to 1, which makes the last segment the head of the comet.
        const auto a0 = (float) i * 0.11f;
        Path seg;
        seg.addCentredArc (19.5f, 19.5f, 14.0f, 14.0f, 0.0f, a0, a0 + 0.12f, true);
        g.setColour (Palette::accentBlue.withAlpha ((float) (i + 1) / 24.0f));
        g.strokePath (seg, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (Colours::white);
    // The white dot sits at 2.7 radians, just past the end of the last segment at 2.65, at about
    // (25.5, 32.2).
    g.fillEllipse (19.5f + 14.0f * std::sin (2.7f) - 2.0f, 19.5f - 14.0f * std::cos (2.7f) - 2.0f, 4.0f, 4.0f);
}

void mouseLockBadge (Graphics& g)
{
    const Rectangle<float> body (1.0f, 1.0f, 117.0f, 44.0f);
    g.setColour (Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (Palette::accentAmber.withAlpha (0.8f));
    g.drawRoundedRectangle (body.reduced (0.5f), 6.0f, 1.0f);

    // Padlock.
    Path shackle;
    // The upper half of a circle whose ends come down at y = 18, exactly where the lock's body
    // begins.
    shackle.addCentredArc (19.0f, 18.0f, 5.5f, 5.5f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.setColour (Palette::accentAmber);
    g.strokePath (shackle, juce::PathStrokeType (2.0f));
    g.fillRoundedRectangle (11.0f, 18.0f, 16.0f, 13.0f, 2.0f);
    g.setColour (Colours::black);
    g.fillEllipse (17.5f, 22.0f, 3.0f, 3.0f);

    // Both texts start to the right of the padlock and end at x = 116, two pixels inside the
    // badge.
    caption (g, "MOUSE LOCKED", { 34, 9, 82, 14 }, Fonts::bold (11.5f), Palette::iconHover, juce::Justification::centredLeft, 0.08f);
    caption (g, "release to unlock", { 34, 24, 82, 12 }, Fonts::regular (10.0f), Palette::captionDim, juce::Justification::centredLeft, 0.0f);
}

void cpuWarning (Graphics& g)
{
    // Rounded before use, so the halo and the fill follow the same outline.
    Path warn = triangle ({ 16.0f, 2.0f }, { 30.5f, 27.5f }, { 1.5f, 27.5f }).createPathWithRoundedCorners (2.5f);
    glow (g, warn, Palette::accentAmber.withAlpha (0.5f), 2);
    g.setColour (Palette::accentAmber);
    g.fillPath (warn);
    g.setColour (Colours::black);
    // Bar and dot of the exclamation mark are both centred on x = 16, below the tip of the
    // triangle.
    g.fillRoundedRectangle (14.8f, 9.5f, 2.4f, 10.0f, 1.2f);
    g.fillEllipse (14.7f, 21.5f, 2.6f, 2.6f);
}

void cpuOverload (Graphics& g)
{
    Path disc;
    // The disc leaves a margin of 4 pixels to the left and top and at the other sides, as much as
    // the radius of its halo.
    disc.addEllipse (4.0f, 4.0f, 33.0f, 33.0f);
    glow (g, disc, Palette::warningRed.withAlpha (0.9f), 4);
    g.setGradientFill (juce::ColourGradient (Palette::warningRed.brighter (0.3f), 20.0f, 4.0f, Palette::warningRed.darker (0.4f), 20.0f, 37.0f, false));
    g.fillPath (disc);
    caption (g, "CPU", { 4, 12, 33, 12 }, Fonts::bold (12.0f), Colours::white, juce::Justification::centred, 0.05f);
    caption (g, "MAX", { 4, 23, 33, 9 }, Fonts::semiBold (8.0f), Colours::white.withAlpha (0.8f), juce::Justification::centred, 0.1f);
}

void messagePanel (Graphics& g)
{
    const Rectangle<float> all (0, 0, 606, 330);
    brushedPanel (g, all, Palette::panelHigh, Palette::panelLow);
    g.setColour (Colours::black);
    // A black frame on the outermost pixel and a faint light one just inside it give the panel a
    // bevelled edge.
    g.drawRect (all, 1.0f);
    g.setColour (Palette::bevelLight);
    g.drawRect (all.reduced (1.0f), 1.0f);

    // Brand column on the left.
    inset (g, { 14, 14, 192, 236 }, 6.0f, Colour (0xff0c0e11));
    // x = 110 is the middle of the brand column, which runs from 14 to 206.
    brandTriangle (g, { 110.0f, 100.0f }, 70.0f);
    wordmark (g, "VANDRELL", { 14, 150, 192, 30 }, 28.0f, Palette::iconHover, 0.08f);
    caption (g, "SPECTRAL MORPHING SYNTHESIZER", { 14, 182, 192, 12 }, Fonts::semiBold (8.5f), Palette::captionDim, juce::Justification::centred, 0.15f);
    groove (g, 222.0f, 592.0f, 56.0f);

    // Button tray.
    groove (g, 2.0f, 604.0f, 262.0f);
    g.setColour (Colours::black.withAlpha (0.25f));
    // Starts directly below the two rows of the groove and ends 2 pixels before the bottom, so the
    // frame stays uncovered.
    g.fillRect (2.0f, 264.0f, 602.0f, 64.0f);
    for (auto p : { Point<float> (8, 8), Point<float> (598, 8), Point<float> (8, 322), Point<float> (598, 322) })
        screw (g, p, 3.0f, 0.8f);
}

void splash (Graphics& g)
{
    const Rectangle<float> all (0, 0, 552, 478);
    brushedPanel (g, all, Palette::panelMid, Palette::panelDeep);
    g.setColour (Colours::black);
    g.drawRect (all, 1.0f);

    // Symmetrical about x = 276, the middle of the splash screen.
    const PadCorners t { { 106, 70 }, { 446, 70 }, { 276, 318 } };
    morphField (g, t, 1.6f);

    // The gem, drawn at its own size and coloured as the blend of all three slots.
    juce::Image gemImage (juce::Image::ARGB, 92, 86, true);
    {
        // The inner scope destroys this Graphics before the image is used, so all its drawing has
        // reached the image by then. The image was created cleared, which keeps the surroundings
        // of the gem transparent.
        Graphics gg (gemImage);
        gem (gg);
    }
    const auto centre = (t.a + t.b + t.c) / 3.0f; // the gem's own triangle centred on the field's
    // The order matters: the gem's centroid goes to the origin first, so that scaling leaves it in
    // place, and then moves to the field's centre. Scaling first would turn the offset of 46 into
    // 73.6.
    g.drawImageTransformed (gemImage, juce::AffineTransform::translation (-46.0f, -36.7f).scaled (1.6f).translated (centre));

    // The lines below the field span the full width of 552 and are centred in it. The maker's
    // block is centred by its numbers instead, with 206 pixels on either side.
    wordmark (g, "VANDRELL", { 0, 340, 552, 60 }, 58.0f, Palette::iconHover, 0.1f);
    caption (g, "SPECTRAL MORPHING SYNTHESIZER", { 0, 400, 552, 18 }, Fonts::semiBold (14.0f), Palette::accentAmber, juce::Justification::centred, 0.3f);
    makerLogo (g, { 206, 440, 140, 22 }, 13.0f);
}

} // namespace

// The background picture keeps a reference to the places, so the LayoutPlaces passed in must
// outlive every use of the returned list.
std::vector<Picture> productPictures (const LayoutPlaces& at)
{
    // Sizes here and coordinates in the drawing functions have to change together, since most
    // functions do not know the size of their picture. Where a width or height is a parameter, the
    // entry repeats it, as the parameter lines do with 628 and 244.
    std::vector<Picture> pictures {
        { "Background", 730, 433, [&at] (Graphics& g) { mainPanel (g, at); } },
        { "PresetTreeBackground", 270, 433, browserPanel },
        { "KeyboardOverlay", 728, 56, keyboardOverlay },
        { "Zero", 10, 10, [] (Graphics& g) { Path p; p.addEllipse (2.2f, 2.2f, 5.6f, 5.6f); p = [&] { Path s; juce::PathStrokeType (1.6f).createStrokedPath (s, p); return s; }(); tintedMark (g, p); } },
        { "Plus", 11, 11, [] (Graphics& g) { Path p; p.addRectangle (2.0f, 4.6f, 7.0f, 1.8f); p.addRectangle (4.6f, 2.0f, 1.8f, 7.0f); tintedMark (g, p); } },
        { "Minus", 11, 9, [] (Graphics& g) { Path p; p.addRectangle (2.0f, 3.6f, 7.0f, 1.8f); tintedMark (g, p); } },
        { "ParameterLine1", 628, 2, [] (Graphics& g) { parameterLine (g, 628); } },
        { "ParameterLine2", 244, 2, [] (Graphics& g) { parameterLine (g, 244); } },
        { "ParameterLine3", 244, 2, [] (Graphics& g) { parameterLine (g, 244); } },
        { "Gem", 92, 86, gem },
        { "KnobSmallGlow", 55, 55, [] (Graphics& g) { knobGlow (g, 55.0f, 24.5f, 5.0f, 12.5f); } },
        { "KnobBigGlow", 65, 65, [] (Graphics& g) { knobGlow (g, 65.0f, 29.5f, 22.5f, 26.0f); } },
        { "LevelMeterThumb", 7, 19, meterThumb },
        { "MouseLock", 119, 46, mouseLockBadge },
        { "CPUWarning", 32, 29, cpuWarning },
        { "Overload", 41, 41, cpuOverload },
        { "LoadOverlay", 39, 39, loadOverlay },
        { "LogoMorvellan", 81, 20, [] (Graphics& g) { makerLogo (g, { 0, 2, 81, 16 }, 11.0f); } },
        { "LogoVandrell", 77, 39, productLogo },
        { "PresetBrowserButtonOpen", 15, 14, [] (Graphics& g) { browserArrow (g, true); } }, // the browser opens to the right
        { "PresetBrowserButtonClose", 15, 14, [] (Graphics& g) { browserArrow (g, false); } },
        { "PresetFrameBG", 292, 27, presetDisplay },
        { "PresetFrameDivider", 1, 18, [] (Graphics& g) { verticalDivider (g, 18); } },
        { "PresetFolderOpen", 9, 8, [] (Graphics& g) { folderIcon (g, 8, true); } },
        { "PresetFolderClosed", 9, 10, [] (Graphics& g) { folderIcon (g, 10, false); } },
        { "PresetTreeDivider", 243, 3, treeDivider },
        { "MessageBackground", 606, 330, messagePanel },
        { "AboutVORTLogo", 45, 37, technologyLogo },
        { "AboutMorvellanLogo", 101, 25, [] (Graphics& g) { makerLogo (g, { 0, 2, 101, 21 }, 14.0f); } },
        { "SplashScreen", 552, 478, splash },
    };

    // Buttons: one drawing, three states.
    const auto addButton = [&] (const juce::String& name, int w, int h, std::function<void (Graphics&, State)> draw)
    {
        const std::pair<const char*, State> states[] = { { "", State::normal }, { "Hover", State::hover }, { "Pressed", State::pressed } };
        // Adds three pictures per button: "SettingsButton" yields SettingsButton,
        // SettingsButtonHover and SettingsButtonPressed. The drawing function and the state are
        // copied into each picture, because both are gone by the time it is painted.
        for (const auto& [suffix, state] : states)
            pictures.push_back ({ name + suffix, w, h, [draw, s = state] (Graphics& g) { draw (g, s); } });
    };
    addButton ("SettingsButton", 14, 14, settingsIcon);
    addButton ("PresetReloadButton", 14, 15, reloadIcon);
    // stepIcon needs a direction as well, so a lambda fixes it and leaves the signature addButton
    // expects.
    addButton ("PreviousPresetButton", 10, 12, [] (Graphics& g, State s) { stepIcon (g, false, s); });
    addButton ("NextPresetButton", 10, 12, [] (Graphics& g, State s) { stepIcon (g, true, s); });
    addButton ("SavePresetButton", 14, 14, saveIcon);
    addButton ("MessageButton", 125, 41, messageButton);

    // Two-state toggles: off and on, each normal and under the mouse.
    const std::tuple<const char*, bool, State> toggles[] = {
        { "Off", false, State::normal }, { "OffHover", false, State::hover }, { "On", true, State::normal }, { "OnHover", true, State::hover }
    };
    for (const auto& [suffix, on, state] : toggles)
    {
        // The suffix goes straight onto the name, giving MonophonButtonOff up to
        // MonophonButtonOnHover. The loop's values are copied into the lambda under new names,
        // since it runs long after the loop has ended.
        pictures.push_back ({ juce::String ("MonophonButton") + suffix, 19, 15, [o = on, s = state] (Graphics& g) { monophonIcon (g, o, s); } });
        pictures.push_back ({ juce::String ("FavButton") + suffix, 15, 15, [o = on, s = state] (Graphics& g) { favouriteIcon (g, o, s); } });
    }

    return pictures;
}
