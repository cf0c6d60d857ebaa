/*
 * Checks the text field in which a preset is renamed: where it opens, which characters it accepts,
 * and what closing it does to the file on disk. One path goes through openNameEditor, which opens
 * the field later, so those tests run the pending messages before looking for it. The other
 * constructs the questioner directly over a label or row and calls its listener methods by hand.
 * These tests go on using a questioner after it has closed, and run no messages in between.
 */
#include "BrowserFixture.h"
#include "MessagePump.h"

using Questioner = PresetManager::FileRepresentingItem::PresetNameQuestioner;

namespace
{
    // The editor's buttons and name label, as the main editor hands them over.
    struct Controls : PresetManager::ControlButtonSet
    {
        juce::TextButton buttons[4];
        juce::Label label;
        // The index goes straight into the array, so it must be 0 to 3.
        juce::Button* getControlButton (int index) override { return &buttons[index]; }
        juce::Label* getPresetNameLabel() override { return &label; }
    };
}

class NameQuestionerFixture : public BrowserFixture
{
public:
    // As a member it is destroyed after TearDown has deleted the manager, which is given its
    // address in SetUp.
    Controls controls;

    void SetUp() override
    {
        BrowserFixture::SetUp();
        controls.label.setSize (150, 24);
        // A colour set on the label itself, so that the first test can tell that the editor took
        // its colours from there.
        controls.label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::darkblue);
        manager->setControlButtonSet (&controls);
        manager->setNameEditorHost (&PresetManager::inPlaceNameEditor());
    }

    juce::TextEditor* editorOver (juce::Component& target)
    {
        // Looks at direct children and ignores visibility, so a closed editor that is still a
        // child is found too.
        for (auto* child : target.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->getName() == "NameQuestioner")
                return editor;
        return nullptr;
    }

    // Types as a user would, through the editor's input filter.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // With everything selected the new text replaces the old name: "Other" over "Pad" gives
        // "Other", not a mix of both.
        editor.selectAll();
        editor.insertTextAtCaret (text);
    }

    // Looks the item up afresh on each call. The id contains the name, so a test that renames or
    // deletes the item must not count on finding it here afterwards.
    PresetManager::FileRepresentingItem& pad() { return item<PresetManager::FileRepresentingItem> (userRoot + "/Pad"); }

    // Where openNameEditor puts it while the browser is not on screen.
    Questioner* overLabel() { return new Questioner (pad(), controls.label); }
};

TEST_F (NameQuestionerFixture, WithoutAShowingRowTheEditorCoversTheNameLabel)
{
    pad().openNameEditor();
    EXPECT_EQ (editorOver (controls.label), nullptr) << "opens once the tree has laid out the row";
    MessagePump::pending();
    auto* editor = editorOver (controls.label);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), controls.label.getLocalBounds());
    EXPECT_EQ (editor->getText(), "Pad");
    // Background and selected text share the label's colour, and the highlight contrasts with it,
    // so the selected name stays readable.
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colours::darkblue);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::darkblue);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colours::darkblue.contrasting (0.5f));
}

TEST_F (NameQuestionerFixture, OverARowTheEditorTakesTheTextArea)
{
    auto row = rowFor (pad());
    // The pointer is not kept, because the editor becomes a child of the row and its life ends
    // with the row.
    new Questioner (pad(), *row);
    auto* editor = editorOver (*row);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), row->getTextArea());

    // Deleting the row takes the editor with it at once.
    row.reset();
    // With the row gone the label is used again, and the editor that went with it does not keep a
    // new one from opening.
    pad().openNameEditor();
    MessagePump::pending();
    EXPECT_NE (editorOver (controls.label), nullptr);
}

TEST_F (NameQuestionerFixture, OnlyTheAllowedCharactersAreTyped)
{
    // Slash, hyphen and exclamation mark are dropped one by one while the text around them stays.
    // The last case is a "t" between two accented letters, written as UTF-8 bytes; both letters
    // are dropped.
    const struct { const char* typed; const char* shown; } cases[] = {
        { "a/b-c!d", "abcd" },
        { "Warm Pad_(2).v", "Warm Pad_(2).v" },
        { "Zz09", "Zz09" },
        { "\xc3\xa9t\xc3\xa9", "t" },
    };
    for (const auto& c : cases)
    {
        auto* questioner = overLabel();
        type (questioner->getEditor(), juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (questioner->getEditor().getText(), c.shown) << c.typed;
        // Closes this editor before the next case opens another over the same label.
        questioner->textEditorEscapeKeyPressed (questioner->getEditor());
    }

    // Any length goes.
    auto* questioner = overLabel();
    type (questioner->getEditor(), juce::String::repeatedString ("x", 300));
    EXPECT_EQ (questioner->getEditor().getText().length(), 300);
}

// The text editor reports Return, Escape and focus loss later through the message loop; the
// questioner's answers to those reports are called here directly.
TEST_F (NameQuestionerFixture, ReturnRenamesEscapeAndFocusLossKeepTheName)
{
    auto* questioner = overLabel();
    type (questioner->getEditor(), "Other");
    questioner->textEditorEscapeKeyPressed (questioner->getEditor());
    // Closing hides the editor at once, without waiting for the message loop.
    EXPECT_FALSE (questioner->getEditor().isVisible());
    EXPECT_TRUE (userFolder().getChildFile ("Pad.prs").existsAsFile());

    questioner = overLabel();
    type (questioner->getEditor(), "Other");
    questioner->textEditorFocusLost (questioner->getEditor());
    // A Return reported after the editor closed changes nothing.
    questioner->textEditorReturnKeyPressed (questioner->getEditor());
    EXPECT_TRUE (userFolder().getChildFile ("Pad.prs").existsAsFile());

    // Taken before the rename, to show that the same item object carries on under its new name.
    auto* padItem = &pad();
    questioner = overLabel();
    type (questioner->getEditor(), "Warm Pad");
    questioner->textEditorReturnKeyPressed (questioner->getEditor());
    EXPECT_FALSE (questioner->getEditor().isVisible());
    EXPECT_TRUE (userFolder().getChildFile ("Warm Pad.prs").existsAsFile());
    EXPECT_EQ (padItem->getUniqueName(), "Warm Pad");
}

TEST_F (NameQuestionerFixture, AnItemDeletedWhileBeingNamedIsLeftAlone)
{
    auto* questioner = overLabel();
    type (questioner->getEditor(), "Renamed");
    // The questioner is still open and refers to an item that no longer exists; Return has to
    // notice this and leave the disk alone.
    ASSERT_TRUE (pad().deleteItem());
    questioner->textEditorReturnKeyPressed (questioner->getEditor());
    EXPECT_FALSE (userFolder().getChildFile ("Renamed.prs").exists());
}

TEST_F (NameQuestionerFixture, WithNeitherRowNorLabelNothingOpens)
{
    // On the heap, so that it can be deleted while the manager is still set to use it. It also
    // replaces the fixture's own controls, whose label would otherwise take the editor.
    auto gone = std::make_unique<Controls>();
    manager->setControlButtonSet (gone.get());
    gone.reset();
    pad().openNameEditor();
    MessagePump::pending(); // must not reach the deleted label
    // The browser is not on screen, so the item may have no row; if it has one, no editor may have
    // opened there.
    if (auto* row = pad().getRow())
    {
        EXPECT_EQ (editorOver (*row), nullptr);
    }
}
