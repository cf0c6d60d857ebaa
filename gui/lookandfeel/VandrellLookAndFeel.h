#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::Resources { class ResourceManager; }

/** The product's look: one typeface (the BINARY resource "Futura") for every text, dark popup
    menus, tooltips and scroll bars, and the colours of the framework widgets that the bitmap skins
    do not cover. Everything not overridden here is LookAndFeel_V2's.

    One instance per process, shared by counted pointers: getSharedInstance() creates it when none
    exists and the release of the last pointer destroys it. Whoever makes it the Desktop's default
    should call juce::Typeface::clearTypefaceCache() afterwards, so that fonts made earlier pick up
    the typeface. Message thread only. */
class VandrellLookAndFeel : public juce::LookAndFeel_V2, public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VandrellLookAndFeel>;

    static Ptr getSharedInstance();

    /** Stops being the Desktop's default if it still is, so nothing is left pointing at it. */
    ~VandrellLookAndFeel() override;

    /** The product typeface at the given height (a default font if the typeface is missing). */
    juce::Font getProductFont (float height) const;

    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The text's width at the tooltip size plus 8, by 22, placed beside the mouse as usual. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification& position, juce::GroupComponent&) override;

    /** The "PresetTreeDivider" image, centred and unscaled. */
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

    static constexpr float popupMenuFontHeight = 18.0f;
    static constexpr float tooltipFontHeight = 18.0f;
    static constexpr float labelFontHeight = 18.0f;
    static constexpr int tooltipHeight = 22;

    /** The tooltip's size, without its placement. */
    juce::Rectangle<int> getTooltipSize (const juce::String& tipText);

private:
    VandrellLookAndFeel();

    Morvellan::Resources::ResourceManager& resources;
    juce::Typeface::Ptr productTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrellLookAndFeel)
};
