/*
 * Builds a modal box and ends it with a number that says how it was closed. setButton puts that
 * number into the button's name, and buttonClicked reads it back as the result. showModal puts a
 * darkening component and then the box into the parent, and passes box and callback to the modal
 * manager. A listener on the parent covers the case where the parent is deleted first.
 */
#include "gui/messagebox/MessageBox.h"

#include "gui/widgets/FindChildButton.h"

namespace Morvellan::GUI
{

void MessageBox::Shadower::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));
}

// The pointer turns null by itself when the parent is gone, so only a living parent is asked to
// forget this listener.
MessageBox::ParentWatcher::~ParentWatcher()
{
    if (watched != nullptr)
        watched->removeComponentListener (this);
}

void MessageBox::ParentWatcher::watch (juce::Component& parent)
{
    // Leaves the previous parent first, so a box shown again is registered with one parent only.
    if (watched != nullptr)
        watched->removeComponentListener (this);
    watched = &parent;
    parent.addComponentListener (this);
}

void MessageBox::ParentWatcher::componentBeingDeleted (juce::Component& parent)
{
    parent.removeComponentListener (this);
    watched = nullptr;
    // The deletion is queued rather than done here, because this watcher is a member of the box
    // and is still running.
    owner.exitModalState (0);
    // Whichever comes first, this or the modal manager's own deletion, the other finds nothing.
    juce::MessageManager::callAsync ([box = juce::Component::SafePointer<juce::Component> (&owner)] {
        delete box.getComponent();
    });
}

MessageBox::MessageBox()
{
    setColour (backgroundColourId, juce::Colour (0xff5f6062));
    setColour (textColourId, juce::Colours::white);
    setSize (606, 330);
}

MessageBox::~MessageBox()
{
    // Buttons are held as raw children, so they are deleted here. The shadower is a child of the
    // parent instead and goes with its own pointer.
    deleteAllChildren();
}

void MessageBox::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void MessageBox::setMessage (const juce::String& newMessage)
{
    message = newMessage;
    repaint();
}

void MessageBox::setBackgroundImage (const juce::Image& image)
{
    backgroundImage = image;
    setSize (image.getWidth(), image.getHeight());
    repaint();
}

void MessageBox::setButton (int index, const juce::String& text)
{
    // The name is the key: a second call with the same index finds the button and only changes its
    // text and visibility.
    const auto name = buttonNamePrefix + juce::String (index);
    auto* button = findChildButton (this, name);
    if (button == nullptr)
    {
        button = createButton (index).release();
        button->setName (name);
        button->addListener (this);
        addChildComponent (button);
    }
    button->setVisible (text.isNotEmpty());
    button->setButtonText (text);
}

juce::Point<int> MessageBox::getButtonPosition (int index)
{
    switch (index)
    {
        case 1: return { 225, 272 };
        case 2: return { 346, 272 };
        case 3: return { 469, 272 };
        default: return {};
    }
}

std::unique_ptr<juce::Button> MessageBox::createButton (int index)
{
    auto button = std::make_unique<juce::TextButton>();
    // Built from two corners: button 2 spans (346, 272) to (421, 297).
    button->setBounds ({ getButtonPosition (index), getButtonPosition (index) + juce::Point<int> (75, 25) });
    return button;
}

void MessageBox::showModal (juce::Component* parent, juce::ModalComponentManager::Callback* callback)
{
    // Owned at once, so the early return below frees it too.
    std::unique_ptr<juce::ModalComponentManager::Callback> ownedCallback (callback);

    if (parent == nullptr)
    {
        if (ownedCallback != nullptr)
            ownedCallback->modalStateFinished (-1);
        delete this;
        return;
    }

    // A window's content component is used so that the shade and the centring leave out the title
    // bar.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (parent))
        if (auto* content = window->getContentComponent())
            parent = content;

    shadower = std::make_unique<Shadower>();
    shadower->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    // Added before the box, so that a box new to this parent lies in front of it.
    parent->addAndMakeVisible (*shadower);

    parent->addAndMakeVisible (this);
    // Needs the parent, so it comes after the box has been added.
    centreWithSize (getWidth(), getHeight());
    parentWatcher.watch (*parent);

    // Shown again while it is up: the box stays modal and the caller still hears the result.
    if (isCurrentlyModal (false))
    {
        juce::ModalComponentManager::getInstance()->attachCallback (this, ownedCallback.release());
        return;
    }

    // The last argument makes the manager delete the box when the modal state ends.
    enterModalState (true, ownedCallback.release(), true);
}

bool MessageBox::hasVisibleButton() const
{
    for (auto* child : getChildren())
        if (child->isVisible() && child->getName().startsWith (buttonNamePrefix)
            && dynamic_cast<juce::Button*> (child) != nullptr)
            return true;
    return false;
}

void MessageBox::mouseDown (const juce::MouseEvent&)
{
    // With a button showing, clicks on the box itself do nothing and a button must be used.
    if (! hasVisibleButton())
        exitModalState (0);
}

void MessageBox::buttonClicked (juce::Button* button)
{
    // "Button 2" gives 2.
    exitModalState (button->getName().getTrailingIntValue());
}

void MessageBox::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    else
        g.fillAll (findColour (backgroundColourId, true));

    g.setColour (findColour (textColourId));
    g.setFont (titleFont);
    g.drawText (title, titleArea, juce::Justification::topLeft, false);
    g.setFont (messageFont);
    g.drawMultiLineText (message, messageX, messageBaselineY, messageMaximumLineWidth);
}

} // namespace Morvellan::GUI
