/*
 * Paints widgets and picks fonts for JUCE, with every height and width measured in the one
 * typeface that the constructor loads from the resource manager. getProductFont is the common
 * source of fonts for the drawing methods, and getTypefaceForFont gives the same typeface to fonts
 * made elsewhere, so both fall back together when it could not be loaded. A weak pointer at file
 * level lets getSharedInstance find a living instance without owning it. The constructor acquires
 * the resource manager and the destructor releases it as its last step, after everything that came
 * from it has been dropped.
 */
#include "gui/lookandfeel/VandrellLookAndFeel.h"

#include "layouts/ResourceManager.h"

using namespace juce;

namespace
{
    // Finds the instance while it exists; never keeps it alive.
    WeakReference<LookAndFeel> sharedInstance;

    // Used for the button, focus and highlight colours set in the constructor.
    const Colour productBlue (0xff00afdb);
    const Colour panelGrey (0xff5f6062);

    // A one-line text that is wider than its room is first narrowed, by up to a quarter, and then
    // made smaller, down to 60 % of its height; past that the caller's ellipsis takes over.
    Font fittedToWidth (Font font, const String& text, float width)
    {
        // Together the two limits let a text shrink to 0.75 * 0.6 = 0.45 of its natural width.
        constexpr float narrowest = 0.75f, smallest = 0.6f;
        const auto natural = font.getStringWidthFloat (text);
        // Half a pixel spare, so that rounding of the glyph positions cannot push it over.
        const auto room = width - 0.5f;
        // An empty text has no width and would divide by zero below; a room of zero or less would
        // give a useless scale. Both keep the font as it is.
        if (natural <= room || natural <= 0.0f || room <= 0.0f)
            return font;

        // A text 100 wide in a width of 80.5 has a room of 80 and a ratio of 0.8, so narrowing
        // alone is enough. In a width of 60.5 the ratio is 0.6: the scale stops at 0.75 and the
        // height is multiplied by 0.6 / 0.75 = 0.8.
        const auto ratio = room / natural;
        if (ratio >= narrowest)
            return font.withHorizontalScale (font.getHorizontalScale() * ratio);
        // Width grows in proportion to height, so the part of the ratio that narrowing does not
        // cover is taken from the height.
        return font.withHorizontalScale (font.getHorizontalScale() * narrowest)
                   .withHeight (font.getHeight() * jmax (smallest, ratio / narrowest));
    }
}

// Returns the living instance or makes a new one. The file-level pointer does not count as an
// owner, so the caller must keep the returned pointer for as long as the look is in use.
VandrellLookAndFeel::Ptr VandrellLookAndFeel::getSharedInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* existing = dynamic_cast<VandrellLookAndFeel*> (sharedInstance.get()))
        return existing;

    // The counted pointer takes hold before anything else sees the object, so a temporary pointer
    // made from it cannot drop the count to zero and destroy it.
    Ptr created (new VandrellLookAndFeel());
    sharedInstance = created.get();
    return created;
}

// Acquires the resource manager before the body runs, because the typeface is read from it below;
// the destructor holds the matching release.
VandrellLookAndFeel::VandrellLookAndFeel()
    : resources (Morvellan::Resources::ResourceManager::acquireSharedInstance())
{
    setColour (TextButton::buttonColourId, productBlue);
    setColour (ComboBox::buttonColourId, productBlue);
    // With an alpha of zero a focused text editor shows no outline. drawToggleButton takes its
    // focus frame from the same id.
    setColour (TextEditor::focusedOutlineColourId, productBlue.withAlpha ((uint8) 0));
    setColour (TooltipWindow::backgroundColourId, Colour (0xff3a3a3a));
    setColour (TooltipWindow::outlineColourId, Colour (0xff2b2b2b));
    setColour (TooltipWindow::textColourId, Colours::white);
    // drawPopupMenuBackground does not read this colour but paints a fixed dark gradient, which is
    // why the item text below can be white.
    setColour (PopupMenu::backgroundColourId, Colours::white);
    setColour (PopupMenu::textColourId, Colours::white);
    // Black, because a highlighted item is filled with the highlight background first. That
    // background is not set here and comes from the base class.
    setColour (PopupMenu::highlightedTextColourId, Colours::black);
    setColour (PopupMenu::headerTextColourId, Colour (0xffdeaf40));
    setColour (Label::textColourId, Colours::white);
    setColour (ComboBox::backgroundColourId, panelGrey.darker (0.4f));
    setColour (ComboBox::textColourId, Colours::white);
    setColour (ListBox::backgroundColourId, panelGrey.darker (0.4f));
    setColour (TextEditor::highlightColourId, productBlue);

    // Alert boxes opened through the framework are handed to the operating system, so nothing in
    // this class styles them.
    setUsingNativeAlertWindows (true);

    // The typeface is read completely while it is constructed, so the stream may go at the end of
    // this statement. Without the resource the pointer stays null and the font methods use their
    // fallbacks.
    if (auto stream = resources.getBinary ("Futura"))
        productTypeface = new CustomTypeface (*stream);
}

// The order matters: first nobody can find this object any more, then the Desktop lets go of it,
// then the cached fonts, the typeface and finally the resource manager are released.
VandrellLookAndFeel::~VandrellLookAndFeel()
{
    // Cleared first, so that a getSharedInstance call made during the teardown cannot hand out an
    // object that is being destroyed.
    sharedInstance = nullptr;
    if (&LookAndFeel::getDefaultLookAndFeel() == this)
        LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Fonts cached while this was the default hold its typeface.
    Typeface::clearTypefaceCache();
    // Members are destroyed only after this body, so the typeface is dropped by hand to go before
    // the manager it was loaded from. The resources reference must not be used after the release.
    productTypeface = nullptr;
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}

// Sizes the typeface directly instead of looking it up by name, so the result does not depend on
// which look is the default.
Font VandrellLookAndFeel::getProductFont (float height) const
{
    return productTypeface != nullptr ? Font (productTypeface).withHeight (height) : Font (height);
}

//==============================================================================
bool VandrellLookAndFeel::areScrollbarButtonsVisible() { return false; }

// Draws the whole track and then the thumb over it. The thumb's start and size run along the bar's
// long axis, so they are used as y and height when vertical and as x and width when horizontal.
void VandrellLookAndFeel::drawScrollbar (Graphics& g, ScrollBar&, int x, int y, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                         bool, bool)
{
    // Half the bar's thickness makes the ends full semicircles: a vertical bar 10 wide gets a
    // radius of 5.
    const float corner = 0.5f * (float) (isScrollbarVertical ? width : height);

    g.setColour (Colour (0xff575656));
    g.fillRoundedRectangle ((float) x, (float) y, (float) width, (float) height, corner);

    g.setColour (Colours::white);
    const auto thumb = isScrollbarVertical ? Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    g.fillRoundedRectangle (thumb.toFloat(), corner);
}

// Ignores the name and style the font asks for: once the typeface is loaded, each font resolved
// through this look gets it.
Typeface::Ptr VandrellLookAndFeel::getTypefaceForFont (const Font& font)
{
    return productTypeface != nullptr ? productTypeface : LookAndFeel_V2::getTypefaceForFont (font);
}

//==============================================================================
Font VandrellLookAndFeel::getTextButtonFont (TextButton&, int buttonHeight)
{
    // A button 20 high gets a 12 high font; from 25 upwards the cap of 15 applies.
    return getProductFont (jmin (15.0f, (float) buttonHeight * 0.6f));
}

// Lays out the tick box and the text from one font size, so both shrink together on a low button.
void VandrellLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool isMouseOverButton, bool isButtonDown)
{
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    const float fontSize = jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tickSize = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (getProductFont (fontSize));
    // Must follow setColour, which would replace the opacity again.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The box starts at x = 4, so this leaves a small gap after it. For a button 20 high the font
    // is 15 and the box 16.5, reaching to 20.5, and the text starts at 16 + 5 = 21.
    const int textX = (int) tickSize + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      Justification::centredLeft, 10, 0.7f);
}

//==============================================================================
void VandrellLookAndFeel::drawPopupMenuBackground (Graphics& g, int, int height)
{
    // The gradient runs from top to bottom over the given height, so the width does not matter and
    // the menu bar can use the same method.
    g.setGradientFill (ColourGradient (Colour (0xff2d2d2d).brighter (0.1f), 0.0f, 0.0f,
                                       Colour (0xff383838).brighter (0.1f), 0.0f, (float) height, false));
    g.fillAll();
}

void VandrellLookAndFeel::drawMenuBarBackground (Graphics& g, int width, int height, bool, MenuBarComponent&)
{
    drawPopupMenuBackground (g, width, height);
}

// Cuts the row up from its edges: the icon column on the left, then the arrow on the right, and
// the text gets what remains. Each cut changes r, so the order of the steps decides the layout.
void VandrellLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const String& text, const String& shortcutKeyText,
                                             const Drawable* icon, const Colour* textColour)
{
    if (isSeparator)
    {
        // A dark line above a light one looks engraved. In a row 8 high, 3 pixels are skipped and
        // the lines take the fourth and fifth.
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        // An item's own colour counts only while it is not highlighted.
        g.setColour (textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId));
    }

    // Changes the colour chosen above, so it has to come after it; text, tick and arrow are then
    // all dimmed.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // Keeps the text inside a low row: one 22 high allows a font of about 16.9 instead of 18.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // Removed even when there is neither icon nor tick, so that the texts of all rows start at the
    // same x. A row 22 high leaves r 20 high and a column 25 wide.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (1).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // Taken from the uncapped menu font, so the arrow keeps its size in a low row.
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowHeight).getX();
        const auto centreY = (float) r.getCentreY();

        Path arrow;
        arrow.addTriangle (x, centreY - arrowHeight * 0.5f, x, centreY + arrowHeight * 0.5f,
                           x + arrowHeight * 0.6f, centreY);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1, 0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        // Drawn smaller and slightly narrowed, right-aligned in the same rectangle as the item
        // text.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

Font VandrellLookAndFeel::getPopupMenuFont() { return getProductFont (popupMenuFontHeight); }

Font VandrellLookAndFeel::getMenuBarFont (MenuBarComponent&, int, const String&)
{
    return getProductFont (popupMenuFontHeight);
}

//==============================================================================
void VandrellLookAndFeel::drawLabel (Graphics& g, Label& label)
{
    g.fillAll (label.findColour (Label::backgroundColourId));

    if (label.isBeingEdited())
    {
        if (label.isEnabled())
        {
            g.setColour (label.findColour (Label::outlineColourId));
            g.drawRect (label.getLocalBounds());
        }
        return;
    }

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (alpha));

    // A line break at the end (some layout texts have one) shows nothing, so it must not make a
    // second line. A label of one line fits its text to its width rather than breaking a word.
    const auto text = label.getText().trimEnd();
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The label's own font decides how many lines there are, although the text is drawn in the
    // product font. A label 30 high with an 18 high font has one line, one 36 high has two.
    const int lines = jmax (1, (int) ((float) label.getHeight() / label.getFont().getHeight()));
    auto font = getProductFont (labelFontHeight);
    if (lines == 1 && ! text.containsAnyOf ("\r\n"))
        font = fittedToWidth (font, text, (float) textArea.getWidth());
    g.setFont (font);
    g.drawFittedText (text, textArea, label.getJustificationType(), lines, label.getMinimumHorizontalScale());

    g.setColour (label.findColour (Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

//==============================================================================
Rectangle<int> VandrellLookAndFeel::getTooltipSize (const String& tipText)
{
    return { roundToInt (getProductFont (tooltipFontHeight).getStringWidthFloat (tipText)) + 8, tooltipHeight };
}

Rectangle<int> VandrellLookAndFeel::getTooltipBounds (const String& tipText, Point<int> screenPos,
                                                      Rectangle<int> parentArea)
{
    // The tip goes to the side of the mouse that has more room. In an area from 0 to 1000, a tip
    // 100 wide for a mouse at x = 900 starts at 788 and ends 12 before it; for a mouse at 100 it
    // starts at 124. The last step pushes it back inside the area.
    const auto size = getTooltipSize (tipText);
    const int w = size.getWidth(), h = size.getHeight();
    return Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                           screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                           w, h)
        .constrainedWithin (parentArea);
}

void VandrellLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.fillAll (findColour (TooltipWindow::backgroundColourId));
    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (findColour (TooltipWindow::textColourId));
    g.setFont (getProductFont (tooltipFontHeight));
    g.drawText (text, 0, 0, width, height, Justification::centred, false);
}

//==============================================================================
void VandrellLookAndFeel::drawTabButtonText (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();
    auto& bar = button.getTabbedButtonBar();
    // On a vertical bar the text runs along the tab's height, so that becomes its length.
    if (bar.isVertical())
        std::swap (length, depth);

    auto font = getProductFont (0.6f * depth);
    font.setUnderline (button.hasKeyboardFocus (false));

    AffineTransform placement;
    switch (bar.getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:
            // A quarter turn anticlockwise about the origin sends the text upwards, so it is moved
            // to the bottom left corner. On the right side it runs downwards from the top right
            // corner.
            placement = placement.rotated (-MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case TabbedButtonBar::TabsAtRight:
            placement = placement.rotated (MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        case TabbedButtonBar::TabsAtTop:
        case TabbedButtonBar::TabsAtBottom:
            placement = placement.translated (area.getX(), area.getY());
            break;
    }

    Colour colour;
    if (button.isFrontTab() && (button.isColourSpecified (TabbedButtonBar::frontTextColourId)
                                || isColourSpecified (TabbedButtonBar::frontTextColourId)))
        colour = findColour (TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (TabbedButtonBar::tabTextColourId)
             || isColourSpecified (TabbedButtonBar::tabTextColourId))
        colour = findColour (TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    // A disabled tab stays at 0.3 even under the mouse.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (placement);
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, Justification::centred,
                      jmax (1, (int) depth / 12), 0.7f);
}

//==============================================================================
void VandrellLookAndFeel::drawGroupComponentOutline (Graphics& g, int width, int height, const String& text,
                                                     const Justification& position, GroupComponent& group)
{
    constexpr float captionHeight = 15.0f;
    constexpr float indent = 3.0f;
    constexpr float captionGap = 4.0f;

    const auto font = getProductFont (captionHeight);
    const float x = indent;
    // Lowers the top edge so that it meets the caption's letters instead of running above them.
    const float y = font.getAscent() - 3.0f;
    const float w = jmax (0.0f, (float) width - x * 2.0f);
    const float h = jmax (0.0f, (float) height - y - indent);
    // No more than half of either side, so the corner arcs of a tiny group do not overlap.
    const float cs = jmin (5.0f, w * 0.5f, h * 0.5f);
    const float cs2 = 2.0f * cs;

    // The width includes a gap on both sides and is cut to what fits between the corners; the
    // inner jmax keeps the upper limit from falling below zero. In a group 200 wide, w is 194, and
    // a text 60 wide gives 68. captionX is then 9 on the left, 63 centred and 117 on the right.
    const float captionW = text.isEmpty() ? 0.0f
                                          : jlimit (0.0f, jmax (0.0f, w - cs2 - captionGap * 2.0f),
                                                    font.getStringWidthFloat (text) + captionGap * 2.0f);
    float captionX = cs + captionGap;
    if (position.testFlags (Justification::horizontallyCentred))
        captionX = cs + (w - cs2 - captionW) * 0.5f;
    else if (position.testFlags (Justification::right))
        captionX = w - cs - captionW - captionGap;

    // Goes clockwise from the caption's right end to its left end and is not closed, which leaves
    // the gap. With no text the width is zero and both ends meet.
    Path outline;
    outline.startNewSubPath (x + captionX + captionW, y);
    outline.lineTo (x + w - cs, y);
    outline.addArc (x + w - cs2, y, cs2, cs2, 0, MathConstants<float>::halfPi);
    outline.lineTo (x + w, y + h - cs);
    outline.addArc (x + w - cs2, y + h - cs2, cs2, cs2, MathConstants<float>::halfPi, MathConstants<float>::pi);
    outline.lineTo (x + cs, y + h);
    outline.addArc (x, y + h - cs2, cs2, cs2, MathConstants<float>::pi, MathConstants<float>::pi * 1.5f);
    outline.lineTo (x, y + cs);
    outline.addArc (x, y, cs2, cs2, MathConstants<float>::pi * 1.5f, MathConstants<float>::twoPi);
    outline.lineTo (x + captionX, y);

    const float alpha = group.isEnabled() ? 1.0f : 0.5f;
    g.setColour (group.findColour (GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    g.strokePath (outline, PathStrokeType (2.0f));

    g.setColour (group.findColour (GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    g.drawText (text, roundToInt (x + captionX), 0, roundToInt (captionW), roundToInt (captionHeight),
                Justification::centred, true);
}

//==============================================================================
void VandrellLookAndFeel::drawStretchableLayoutResizerBar (Graphics& g, int w, int h, bool, bool, bool)
{
    // If the image is missing the bar stays unpainted.
    const auto& divider = resources.getImage ("PresetTreeDivider");
    if (divider.isValid())
        g.drawImageWithin (divider, 0, 0, w, h, RectanglePlacement::centred | RectanglePlacement::doNotResize);
}
