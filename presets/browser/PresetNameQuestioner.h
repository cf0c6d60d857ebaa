#pragma once

#include "presets/manager/PresetTreeItems.h"

namespace Morvellan::Misc
{
    // The in-place name editor over a row or the preset name label. Return renames; Escape or a
    // click elsewhere keeps the name. It owns itself: it goes when done or when its target goes.
    class PresetManager::FileRepresentingItem::PresetNameQuestioner : public juce::TextEditor::Listener,
                                                                      public juce::ComponentListener,
                                                                      private juce::FocusChangeListener,
                                                                      private juce::AsyncUpdater
    {
    public:
        static constexpr const char* allowedCharacters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 _().";

        // Reveals the item and, once its tree has laid the row out, opens over the row when it
        // shows, else over the manager's name label, else nowhere.
        static void open (FileRepresentingItem& item);

        PresetNameQuestioner (FileRepresentingItem& item, juce::Component& target);
        ~PresetNameQuestioner() override;

        juce::TextEditor& getEditor() noexcept { return editor; }

        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;
        void componentBeingDeleted (juce::Component&) override;

    private:
        void finish();
        void globalFocusChanged (juce::Component* focused) override;
        void handleAsyncUpdate() override;

        // Knows whether it was told of losing the focus: a window that gets the focus back (after
        // a menu closed) hands it to the child that had it before, without telling the editor.
        struct NameField : juce::TextEditor
        {
            using juce::TextEditor::TextEditor;
            void focusLost (FocusChangeType cause) override;
            bool toldOfFocusLoss = false;
        };

        NameField editor { "NameQuestioner" };
        juce::Component::SafePointer<juce::Component> target;
        FileRepresentingItem* item;
        PresetManager* manager;
        bool finished = false;

        JUCE_DECLARE_NON_COPYABLE (PresetNameQuestioner)
    };
}
