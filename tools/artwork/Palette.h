#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of the instrument's artwork. */
namespace Palette
{
    using juce::Colour;

    // Panel metal, darkest to lightest.
    const Colour panelDeep     { 0xff111316 };
    const Colour panelLow      { 0xff181b1f };
    const Colour panelMid      { 0xff22262b };
    const Colour panelHigh     { 0xff2d3238 };
    const Colour bevelLight    { 0x1effffff };
    const Colour bevelDark     { 0x99000000 };

    // Recessed wells and displays.
    const Colour wellFill      { 0xff0b0c0e };
    const Colour wellEdge      { 0xff050607 };

    // Knob bodies.
    const Colour knobRim       { 0xff3a3f46 };
    const Colour knobCapTop    { 0xff4a5058 };
    const Colour knobCapBottom { 0xff1f2226 };
    const Colour track         { 0xff2a2e34 };

    // Text and marks.
    const Colour caption       { 0xffc9ced4 };
    const Colour captionDim    { 0xff7d848c };
    const Colour iconIdle      { 0xffa3aab2 };
    const Colour iconHover     { 0xffe9edf1 };

    // Accents: the look-and-feel's blue and amber.
    const Colour accentBlue    { 0xff00afdb };
    const Colour accentAmber   { 0xffdeaf40 };
    const Colour warningRed    { 0xffd8402e };

    // Images that the editor re-tints are drawn in one saturated hue; only hue and saturation
    // are replaced, so their brightness and shading are kept.
    const Colour tintBase      { 0xffff2a1a };

    // The slots' own colours, as the morph colour mixes them.
    const Colour slotA         { 0xffff3b30 };
    const Colour slotB         { 0xff2f6bff };
    const Colour slotC         { 0xff2ee06a };
}
