/*
 * Splits mouse handling by button: a right click opens the catalogue's menu asynchronously, and
 * other clicks go to the base slider. The menu's result, including 0 for a dismissal, is passed on
 * to the listeners.
 */
#include "gui/tonecolormenu/SliderWithPopupMenu.h"

#include "engine/catalogue/ToneColorManager.h"

SliderWithPopupMenu::SliderWithPopupMenu (const juce::String& name)
    : juce::Slider (name)
{
}

SliderWithPopupMenu::~SliderWithPopupMenu() = default;

void SliderWithPopupMenu::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // The menu's items point into the catalogue, so its use is held until the menu has closed.
    auto& catalogue = ToneColorManager::acquireSharedInstance();
    // The destructor pairs the acquire above with one release. Copies of the menu callback share
    // this object, so the release comes when the last copy is destroyed, whether or not the
    // callback ran.
    struct ReleaseCatalogue
    {
        ~ReleaseCatalogue() { ToneColorManager::releaseSharedInstance(); }
    };
    auto release = std::make_shared<ReleaseCatalogue>();

    catalogue.getPopupMenu().showMenuAsync (juce::PopupMenu::Options(),
                                            [safeThis = juce::Component::SafePointer<SliderWithPopupMenu> (this), release] (int result)
                                            {
                                                // The slider may be deleted while the menu is open;
                                                // the safe pointer is then null and the result is
                                                // dropped.
                                                if (safeThis != nullptr)
                                                    safeThis->menuItemChosen (result);
                                            });
}

void SliderWithPopupMenu::mouseUp (const juce::MouseEvent& e)
{
    // The base slider never saw the right-button press, so it must not get the matching release
    // either.
    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseUp (e);
}

void SliderWithPopupMenu::menuItemChosen (int itemId)
{
    for (int i = popupListeners.size(); --i >= 0;)
        popupListeners.getUnchecked (i)->popupMenuItemChosen (*this, itemId);
}
