/*
 * Shows one tree item per row and turns mouse input into activation, a context menu or a move
 * between folders. Painting borrows the browser's drawing object, found by walking up the parent
 * components. A press runs through mouseDown, mouseDrag and mouseUp, with dragStarted telling the
 * last of them that the press became a drag. Activating, opening or dropping can delete the row
 * itself, so handlers touch members afterwards only behind a SafePointer.
 */
#include "presets/browser/PresetTreeRow.h"

namespace Morvellan::Misc
{
namespace
{
    using Browser = PresetManager::PresetTreeComponent;
    using Row = Browser::ItemComponent;

    // Walks up from the candidate and counts the ancestor itself as inside.
    bool isSameOrInside (const juce::TreeViewItem* candidate, const juce::TreeViewItem* ancestor)
    {
        for (auto* p = candidate; p != nullptr; p = p->getParentItem())
            if (p == ancestor)
                return true;
        return false;
    }

    // Looked up at each paint, so a newly set drawing object takes effect at once. Null means that
    // the buttons and the folder mark stay undrawn.
    Browser::LookAndFeel* drawingObjectFor (juce::Component& component)
    {
        auto* owner = component.findParentComponentOfClass<Browser>();
        return owner != nullptr ? owner->getTreeLookAndFeel() : nullptr;
    }
}

std::unique_ptr<juce::Component> PresetManager::PresetTreeItemBase::createItemComponent()
{
    auto component = std::make_unique<PresetTreeComponent::ItemComponent> (*this);
    // Ownership leaves with the return value; row only refers to the component.
    row = component.get();
    return component;
}

//==============================================================================
Row::ItemButton::ItemButton (int buttonKind)
    : juce::Button ("FavoriteButton"), kind (buttonKind)
{
}

void Row::ItemButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    auto* drawing = drawingObjectFor (*this);
    if (drawing == nullptr)
        return;

    if (kind == favoriteStar)
    {
        drawing->drawFavoriteButton (g, getLocalBounds(), getToggleState(), isMouseOver);
    }
    else if (auto* row = findParentComponentOfClass<ItemComponent>())
    {
        auto& rowItem = row->getItem();
        drawing->drawFolderButton (g, getLocalBounds(), rowItem.isOpen(), rowItem.getNumSubItems() == 0, isMouseOver);
    }
}

//==============================================================================
Row::ItemComponent (PresetTreeItemBase& itemToShow)
    : item (itemToShow)
{
    // Folders get a button that reports to this row. Items with a favourite value get a star, and
    // other items get no button.
    if (item.mightContainSubItems())
    {
        button = std::make_unique<ItemButton> (ItemButton::folderButton);
        button->addListener (this);
    }
    else if (auto* favorite = item.getFavoriteValue())
    {
        button = std::make_unique<ItemButton> (ItemButton::favoriteStar);
        button->setClickingTogglesState (true);
        // The star shares the item's own Value, so a click changes the mark directly and outside
        // changes show on the star. It needs no listener here, which leaves buttonClicked to
        // folder buttons.
        button->getToggleStateValue().referTo (*favorite);
    }

    if (button != nullptr)
        addAndMakeVisible (*button);
}

Row::~ItemComponent()
{
    if (button != nullptr)
        button->removeListener (this);
}

// Relies on resized() having sized the button. A row 200 wide and 20 high has a 20 pixel square
// button, so the text area is 180 wide.
juce::Rectangle<int> Row::getTextArea() const
{
    return getLocalBounds().withTrimmedLeft (button != nullptr ? button->getWidth() : 0);
}

void Row::resized()
{
    if (button != nullptr)
        button->setBounds (0, 0, getHeight(), getHeight());
}

void Row::paint (juce::Graphics& g)
{
    // A folder under a drag is lit like a selected row.
    const bool highlighted = item.isSelected() || dragOver;
    if (highlighted)
        g.fillAll (findColour (juce::TreeView::selectedItemBackgroundColourId, true));

    g.setColour (findColour (highlighted ? PresetTreeComponent::highlightedTextColourId : PresetTreeComponent::textColourId, true));
    g.setFont (juce::Font (getLookAndFeel().getTypefaceForFont (g.getCurrentFont())).withHeight ((float) getHeight() * 0.9f));
    const int textLeft = button != nullptr ? button->getWidth() + 2 : 0;
    g.drawText (item.getUniqueName(), getLocalBounds().withTrimmedLeft (textLeft), juce::Justification::centredLeft, true);

    auto* drawing = drawingObjectFor (*this);
    // Only the folder that receives new presets gets the mark; both pointers are compared as the
    // same base type.
    auto* treeManager = findPresetManager (&item);
    if (drawing != nullptr && treeManager != nullptr && ! item.isFile()
        && static_cast<juce::TreeViewItem*> (&treeManager->getActiveUserFolder()) == &item)
        drawing->drawActiveFolderMark (g, getLocalBounds());
}

juce::String Row::getTooltip()
{
    return item.getUniqueName();
}

void Row::buttonClicked (juce::Button*)
{
    juce::Component::SafePointer<ItemComponent> self (this);
    item.setOpen (! item.isOpen());
    if (self != nullptr)
        repaint();
}

void Row::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        item.showContextMenu();
}

void Row::mouseDrag (const juce::MouseEvent&)
{
    if (! item.isEditable() || dragStarted)
        return;

    // Set once per press, so further movement starts no second drag. Items that can't be edited
    // return before this, so a click that slips a little still activates them.
    dragStarted = true;
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (dragDescription, this, juce::ScaledImage(), false);
}

void Row::mouseUp (const juce::MouseEvent& e)
{
    // A press that opened the context menu does not also activate the item.
    const bool activates = ! dragStarted && ! e.mods.isRightButtonDown() && ! e.mods.isCtrlDown();
    // Reset before activate(), after which this row may no longer exist.
    dragStarted = false;
    if (activates)
        item.activate(); // may rebuild the tree's rows, this one included
}

bool Row::isInterestedInDragSource (const SourceDetails& details)
{
    if (details.description.toString() != dragDescription || item.isFile())
        return false;

    auto* sourceRow = dynamic_cast<ItemComponent*> (details.sourceComponent.get());
    if (sourceRow == nullptr)
        return false;

    // Refuses a move into the folder that already holds the item, and a folder onto itself or its
    // own descendants: A can't be dropped on A/B.
    auto* source = &sourceRow->getItem();
    return source->getParentItem() != &item
        && ! isSameOrInside (&item, source)
        && item.canAcceptDrop (source);
}

void Row::setDragOver (bool isOver)
{
    dragOver = isOver;
    repaint();
}

void Row::itemDragEnter (const SourceDetails&) { setDragOver (true); }
void Row::itemDragExit (const SourceDetails&)  { setDragOver (false); }

void Row::itemDropped (const SourceDetails& details)
{
    // Moving rebuilds the tree's rows, which may take this one with them.
    juce::Component::SafePointer<ItemComponent> self (this);
    // If the source row has gone during the drag, nothing is moved.
    if (auto* sourceRow = dynamic_cast<ItemComponent*> (details.sourceComponent.get()))
        item.acceptDrop (&sourceRow->getItem());
    if (self != nullptr)
        setDragOver (false);
}
}
