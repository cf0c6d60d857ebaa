#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Morvellan::GUI
{

/** A modal box with an image background, a title, a message and up to three buttons, shown centred
    over a parent whose area it darkens. It closes with the number of the clicked button (1 to 3)
    or, while no button is visible, with 0 on a click anywhere on it.

    Create it with new and hand it to showModal: from then on the modal manager owns it and deletes
    it when the modal state ends, after the callback has run. It never blocks. Children, its buttons
    and any a user adds, belong to the box. Message thread only. */
class MessageBox : public juce::Component, public juce::Button::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 1000,   ///< fills the box when it has no background image
        textColourId = 1001          ///< title and message
    };

    /** Darkens the parent's whole area behind the box. */
    class Shadower : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    MessageBox();
    ~MessageBox() override;

    void setTitle (const juce::String& title);
    void setMessage (const juce::String& message);
    /** Takes the image and the image's size (an empty image gives 0 x 0). */
    void setBackgroundImage (const juce::Image& image);

    /** Gives the box its button number index (1, 2 or 3) with that text, creating it on first use
        as "Button <index>"; the button is visible exactly when the text is not empty. */
    void setButton (int index, const juce::String& text);

    /** Shows the box centred over the parent (over a window's content component) and makes it
        modal; returns at once. The callback, which may be null, is owned from here on and gets the
        result. Without a parent the callback gets -1 and the box is deleted at once. */
    void showModal (juce::Component* parent, juce::ModalComponentManager::Callback* callback);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr const char* buttonNamePrefix = "Button ";

protected:
    /** Makes the button for index, placed in the box; the box owns it. */
    virtual std::unique_ptr<juce::Button> createButton (int index);

    /** Where the buttons 1, 2 and 3 start; (0, 0) for any other index. */
    static juce::Point<int> getButtonPosition (int index);

    void setTitleFont (const juce::Font& font) { titleFont = font; }
    void setMessageFont (const juce::Font& font) { messageFont = font; }

    void buttonClicked (juce::Button*) override;

private:
    // The modal manager leaves a box to its parent when the parent goes; a box is nobody's child
    // to own, so it ends its modal state with 0 and deletes itself then.
    class ParentWatcher : public juce::ComponentListener
    {
    public:
        explicit ParentWatcher (MessageBox& box) : owner (box) {}
        ~ParentWatcher() override;
        void watch (juce::Component& parent);
        void componentBeingDeleted (juce::Component&) override;

    private:
        MessageBox& owner;
        juce::Component::SafePointer<juce::Component> watched;
    };

    bool hasVisibleButton() const;

    juce::Rectangle<int> titleArea { 231, 63, 240, 30 };
    int messageX = 231;
    int messageBaselineY = 110;
    int messageMaximumLineWidth = 280;
    juce::Font titleFont { "__", 19.0f, juce::Font::underlined };
    juce::Font messageFont { "__", 15.0f, juce::Font::plain };
    juce::Image backgroundImage;
    juce::String title;
    juce::String message;
    std::unique_ptr<Shadower> shadower;
    ParentWatcher parentWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBox)
};

} // namespace Morvellan::GUI
