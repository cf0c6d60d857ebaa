#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The standalone program's window: the engine's editor on a black background, not resizable,
// with the command manager's keys for whatever the editor does not use itself, and the program
// icon. No menus.
class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel
{
public:
    MainWindow (juce::AudioProcessor& engine, juce::ApplicationCommandManager& commandManager);
    // Detaches the editor from the engine (under its callback lock) before deleting it.
    ~MainWindow() override;

    void closeButtonPressed() override;

    juce::StringArray getMenuBarNames() override { return {}; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}

    void updateTitle();
    void applicationCommandListChanged() override;

private:

    juce::AudioProcessor& engine;
    juce::ApplicationCommandManager& commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
