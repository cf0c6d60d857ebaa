/*
 * Dresses the base message box with images and fonts: the constructor sets the background and both
 * fonts, and createButton builds each button for the index it is given. The images come from a
 * shared resource manager that the box holds from its constructor to its destructor.
 */
#include "gui/messagebox/VandrellMessageBox.h"

#include "gui/widgets/ImageTextButton.h"
#include "layouts/ResourceManager.h"

VandrellMessageBox::VandrellMessageBox()
    : resources (Morvellan::Resources::ResourceManager::acquireSharedInstance())
{
    if (const auto& background = resources.getImage ("MessageBackground"); background.isValid())
        setBackgroundImage (background);

    const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont();
    setTitleFont (font.withHeight (19.0f).withStyle (juce::Font::underlined));
    setMessageFont (font.withHeight (15.0f));
}

VandrellMessageBox::~VandrellMessageBox()
{
    // Pairs with the acquire in the constructor's initialiser list, one release for each box.
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}

std::unique_ptr<juce::Button> VandrellMessageBox::createButton (int index)
{
    auto button = std::make_unique<Morvellan::GUI::ImageTextButton>();
    button->setImages (resources.getImage ("MessageButton"), 1.0f, {},
                       resources.getImage ("MessageButtonHover"), 1.0f, {},
                       resources.getImage ("MessageButtonPressed"), 1.0f, {}, 0.0f);
    button->setSize (125, 41);
    button->setTextArea ({ 6, 3, 118, 28 });
    // Both toggle states get the same colour, so the text stays white in either.
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button->setTopLeftPosition (getButtonPosition (index));
    return button;
}
