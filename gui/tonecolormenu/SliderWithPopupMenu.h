#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SliderWithPopupMenu;

// Hears which tone colour was chosen from a slider's tone-colour menu.
class PopupListener
{
public:
    virtual ~PopupListener() = default;
    // itemId is the chosen catalogue index, or 0 when the menu was dismissed without a choice.
    virtual void popupMenuItemChosen (SliderWithPopupMenu& slider, int itemId) = 0;
};

// A slider that shows the tone-colour menu on a right-button click instead of changing its value,
// and hands the choice to its listeners once the menu closes. Any other click is the slider's.
// The catalogue is kept alive while the menu is open. Message thread only.
class SliderWithPopupMenu : public juce::Slider
{
public:
    explicit SliderWithPopupMenu (const juce::String& name);
    ~SliderWithPopupMenu() override;

    // Not owned; told from the last added to the first. Adding one twice has no effect.
    void addPopupListener (PopupListener* listener) { popupListeners.addIfNotAlreadyThere (listener); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // Tells the listeners of a menu's result; the menu's callback ends here.
    void menuItemChosen (int itemId);

    juce::Array<PopupListener*> popupListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithPopupMenu)
};
