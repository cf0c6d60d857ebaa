/*
 * Lets the user rename a preset item in a text editor laid over its row, or over the manager's
 * name label when the row isn't showing. open waits for the tree's layout and then creates a
 * questioner that owns itself. Return, Escape or a loss of focus ends it through finish, which
 * hides the editor and leaves the deletion to handleAsyncUpdate; if the covered component goes
 * first, the questioner goes with it.
 */
#include "presets/browser/PresetNameQuestioner.h"
#include "presets/browser/PresetTreeRow.h"
#include "presets/browser/PresetContextMenu.h"

namespace Morvellan::Misc
{
namespace
{
    using Questioner = PresetManager::FileRepresentingItem::PresetNameQuestioner;

    struct InPlaceNameEditor final : PresetManager::NameEditorHost
    {
        void openNameEditor (PresetManager::FileRepresentingItem& item) override { Questioner::open (item); }
    };

    // Searches depth first below parent and doesn't test parent itself. wanted is only compared,
    // never dereferenced, so it may point to an item that no longer exists.
    bool containsItem (const juce::TreeViewItem& parent, const juce::TreeViewItem* wanted)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* child = parent.getSubItem (i);
            if (child == wanted || containsItem (*child, wanted))
                return true;
        }
        return false;
    }
}

PresetManager::NameEditorHost& PresetManager::inPlaceNameEditor()
{
    static InPlaceNameEditor editor;
    return editor;
}

//==============================================================================
void Questioner::open (FileRepresentingItem& item)
{
    if (findPresetManager (&item) == nullptr)
        return;

    // A new row, or one inside a folder that just opened, exists only once the tree has laid it out.
    item.reveal();
    item.whenLaidOut ([] (PresetTreeItemBase& revealed)
                      {
                          // Item and manager are looked up afresh here, because the layout can
                          // come later than the call to open.
                          auto* named = dynamic_cast<FileRepresentingItem*> (&revealed);
                          auto* manager = findPresetManager (&revealed);
                          if (named == nullptr || manager == nullptr)
                              return;
                          juce::Component* target = named->getRow();
                          if (target == nullptr || ! target->isShowing())
                              target = manager->getPresetNameLabel();
                          // Nothing keeps this pointer: the questioner deletes itself in
                          // handleAsyncUpdate or componentBeingDeleted.
                          if (target != nullptr)
                              new PresetNameQuestioner (*named, *target);
                      });
}

Questioner::PresetNameQuestioner (FileRepresentingItem& itemToName, juce::Component& targetToCover)
    : target (&targetToCover), item (&itemToName), manager (findPresetManager (&itemToName))
{
    // A length of 0 sets no limit; only the characters are restricted.
    editor.setInputRestrictions (0, allowedCharacters);
    editor.setSelectAllWhenFocused (true);
    editor.addListener (this);
    targetToCover.addComponentListener (this);

    const auto background = targetToCover.findColour (juce::TextEditor::backgroundColourId, true);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::highlightColourId, background.contrasting (0.5f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, background);

    if (auto* row = dynamic_cast<PresetTreeComponent::ItemComponent*> (&targetToCover))
        editor.setBounds (row->getTextArea());
    else
        editor.setBounds (targetToCover.getLocalBounds());

    editor.setText (itemToName.getUniqueName(), false);
    targetToCover.addAndMakeVisible (editor);
    editor.toFront (false);
    editor.grabKeyboardFocus();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

void Questioner::NameField::focusLost (FocusChangeType cause)
{
    // Noted first, so that globalFocusChanged doesn't pull the focus back while this loss is being
    // handled.
    toldOfFocusLoss = true;
    juce::TextEditor::focusLost (cause);
}

// A focus taken from the editor without telling it is taken back; a loss it was told of ends it.
void Questioner::globalFocusChanged (juce::Component* focused)
{
    // The focus is taken back only from a component in the same window; when another window or no
    // component has it, the editor leaves it there.
    if (! finished && ! editor.toldOfFocusLoss && ! editor.hasKeyboardFocus (false)
        && focused != nullptr && focused->getPeer() == editor.getPeer())
        editor.grabKeyboardFocus();
}

Questioner::~PresetNameQuestioner()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The covered component can be deleted between finish and the queued update, which would then
    // reach a deleted object.
    cancelPendingUpdate();
    editor.removeListener (this);
    if (target != nullptr)
        target->removeComponentListener (this);
}

void Questioner::finish()
{
    // Hiding moves the focus away, which reports a focus loss: only the first ending counts.
    if (finished)
        return;
    // Has to be set before the editor is hidden, or the focus loss that follows would run the
    // ending again. Deletion is deferred because this runs inside a callback of the editor, and
    // textEditorReturnKeyPressed still reads manager and item afterwards.
    finished = true;
    editor.setVisible (false);
    triggerAsyncUpdate();
}

void Questioner::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (finished)
        return;
    // The text is read before the editor closes, and rename comes last, so nothing of this object
    // is needed after it.
    const auto newName = editor.getText();
    finish();
    // The item may have been deleted from the tree while the editor was open.
    if (manager != nullptr && PresetContextMenu::isInTree (*manager, item))
        item->rename (newName);
}

// Escape and a focus loss both drop the typed text; only Return renames.
void Questioner::textEditorEscapeKeyPressed (juce::TextEditor&) { finish(); }
void Questioner::textEditorFocusLost (juce::TextEditor&)        { finish(); }

void Questioner::componentBeingDeleted (juce::Component&)
{
    // Deletes at once, not through finish, so that the editor is gone before the component it lies
    // on.
    delete this;
}

void Questioner::handleAsyncUpdate()
{
    delete this;
}

//==============================================================================
bool PresetContextMenu::isInTree (PresetManager& manager, const PresetManager::PresetTreeItemBase* item)
{
    // Both trees are searched, as an item may sit in either; the top items themselves don't count
    // as inside.
    return item != nullptr && (containsItem (manager.getRootItem(), item) || containsItem (manager.getFavoriteList(), item));
}
}
