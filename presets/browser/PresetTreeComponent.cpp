/*
 * Stacks two tree views in one resizable column and keeps them in step with the manager's current
 * preset. Arrow keys go from a tree to the browser and on to the current item, which steps to its
 * neighbour. News of a changed preset comes back as posted command 0, which moves the selection.
 * The tree items belong to the manager, so the views must let go of them before the manager
 * deletes them.
 */
#include "presets/browser/PresetTreeComponent.h"

namespace Morvellan::Misc
{
namespace
{
    constexpr int dividerHeight = 7;
    enum LayoutItem { favoritesTitleItem, favoritesTreeItem, dividerItem, presetsTitleItem, presetsTreeItem, numLayoutItems };

    // The rows bring their own folder buttons, so the tree's built-in ones are off. Hiding the
    // root leaves its children as the top rows.
    void setUpTree (juce::TreeView& tree, juce::TreeViewItem& root)
    {
        tree.setRootItemVisible (false);
        tree.setOpenCloseButtonsVisible (false);
        tree.setRootItem (&root);
    }

    // A press with Shift, Ctrl or Alt is left for other handlers.
    bool isPlainArrow (const juce::KeyPress& key, int code1, int code2)
    {
        const auto mods = key.getModifiers();
        return (key.getKeyCode() == code1 || key.getKeyCode() == code2)
            && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }
}

PresetManager::PresetTreeComponent* PresetManager::getPresetTreeComponent()
{
    if (auto* existing = dynamic_cast<PresetTreeComponent*> (browser.getComponent()))
        return existing;

    // The manager deletes this component in its destructor if nobody has done so before. Command 0
    // is posted, not called, so the selection happens after this call has returned.
    auto* component = new PresetTreeComponent (this);
    browser = component;
    if (currentItem != nullptr)
        component->postCommandMessage (0);
    return component;
}

//==============================================================================
bool PresetManager::PresetTreeComponent::PresetTreeView::keyPressed (const juce::KeyPress& key)
{
    if (auto* parent = getParentComponent())
        return parent->keyPressed (key);
    return juce::TreeView::keyPressed (key);
}

PresetManager::PresetTreeComponent::ResizerBar::ResizerBar (juce::StretchableLayoutManager* layoutToUse, int layoutItem)
    : juce::StretchableLayoutResizerBar (layoutToUse, layoutItem, false)
{
}

// Replaces the JUCE version, which calls the parent's resized(). That would scroll to the current
// preset on each step of the drag.
void PresetManager::PresetTreeComponent::ResizerBar::hasBeenMoved()
{
    if (auto* owner = findParentComponentOfClass<PresetTreeComponent>())
        owner->layOut (false);
}

//==============================================================================
PresetManager::PresetTreeComponent::PresetTreeComponent (PresetManager* managerToShow)
    : manager (managerToShow)
{
    jassert (manager != nullptr);
    setUpTree (favoriteTree, manager->getFavoriteList());
    setUpTree (presetTree, manager->getRootItem());

    // Negative sizes are shares of the total height: each tree prefers half and may shrink to one
    // pixel. With no titles and a height of 407, the divider takes 7 and each tree gets about 200.
    // Titles stay at zero height until their images are set.
    layout.setItemLayout (favoritesTitleItem, 0, 0, 0);
    layout.setItemLayout (favoritesTreeItem, 1, -1.0, -0.5);
    layout.setItemLayout (dividerItem, dividerHeight, dividerHeight, dividerHeight);
    layout.setItemLayout (presetsTitleItem, 0, 0, 0);
    layout.setItemLayout (presetsTreeItem, 1, -1.0, -0.5);

    for (auto* child : std::initializer_list<juce::Component*> { &favoritesTitle, &favoriteTree, &divider, &presetsTitle, &presetTree })
        addAndMakeVisible (child);
}

PresetManager::PresetTreeComponent::~PresetTreeComponent()
{
    // The trees belong to the manager; only detach them.
    favoriteTree.setRootItem (nullptr);
    presetTree.setRootItem (nullptr);
}

void PresetManager::PresetTreeComponent::setTreeLookAndFeel (LookAndFeel* newLookAndFeel)
{
    treeLookAndFeel.reset (newLookAndFeel);
    repaint();
}

void PresetManager::PresetTreeComponent::setPaneTitleImages (const juce::Image& favoritesImage, const juce::Image& presetsImage)
{
    favoritesTitle.setImage (favoritesImage);
    presetsTitle.setImage (presetsImage);
    const auto favoritesHeight = favoritesImage.isValid() ? favoritesImage.getHeight() : 0;
    const auto presetsHeight = presetsImage.isValid() ? presetsImage.getHeight() : 0;
    layout.setItemLayout (favoritesTitleItem, favoritesHeight, favoritesHeight, favoritesHeight);
    layout.setItemLayout (presetsTitleItem, presetsHeight, presetsHeight, presetsHeight);
    layOut (false);
}

void PresetManager::PresetTreeComponent::layOut (bool revealCurrent)
{
    // The order must match LayoutItem, and the divider is built with index 2 in the header.
    juce::Component* components[] = { &favoritesTitle, &favoriteTree, &divider, &presetsTitle, &presetTree };
    layout.layOutComponents (components, numLayoutItems, 0, 0, getWidth(), getHeight(), true, true);

    if (revealCurrent)
        if (auto* current = manager->getCurrentPreset())
            current->reveal();
}

void PresetManager::PresetTreeComponent::resized()
{
    layOut (true);
}

bool PresetManager::PresetTreeComponent::keyPressed (const juce::KeyPress& key)
{
    const bool previous = isPlainArrow (key, juce::KeyPress::upKey, juce::KeyPress::leftKey);
    const bool next = isPlainArrow (key, juce::KeyPress::downKey, juce::KeyPress::rightKey);
    if (! previous && ! next)
        return false;

    // Without a current preset the key still counts as used, so it doesn't travel further up.
    if (auto* current = manager->getCurrentPreset())
        current->activateNextPreset (previous);
    return true;
}

void PresetManager::PresetTreeComponent::handleCommandMessage (int command)
{
    if (command != 0)
        return;

    // The current item may sit in either tree, and selecting it deselects nothing elsewhere, so
    // both are cleared first.
    favoriteTree.clearSelectedItems();
    presetTree.clearSelectedItems();
    if (auto* current = manager->getCurrentPreset())
    {
        current->setSelected (true, false);
        current->reveal();
    }
}
}
