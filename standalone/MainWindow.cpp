#include "standalone/MainWindow.h"

#include "ProgramIcon.h"

namespace
{
    // The editor's size while the preset browser is hidden; the window keeps it when the engine
    // gives no editor.
    constexpr int defaultWidth = 740, defaultHeight = 433;
}

MainWindow::MainWindow (juce::AudioProcessor& engineToShow, juce::ApplicationCommandManager& commands)
    : juce::DocumentWindow ({}, juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      engine (engineToShow),
      commandManager (commands)
{
    setUsingNativeTitleBar (true);
    setApplicationCommandManagerToWatch (&commandManager);
    addKeyListener (commandManager.getKeyMappings());
    setWantsKeyboardFocus (false);

    if (auto* editor = engine.createEditorIfNeeded())
        setContentOwned (editor, true);
    else
        setSize (defaultWidth, defaultHeight);

    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    updateTitle();

    // What the desktop shows for the window (taskbar, switcher); the native title bar has no
    // icon of JUCE's to draw.
    if (auto* peer = getPeer())
        peer->setIcon (juce::ImageCache::getFromMemory (ProgramIcon::vandrell_png, ProgramIcon::vandrell_pngSize));
}

MainWindow::~MainWindow()
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
        if (engine.getActiveEditor() == editor)
            engine.editorBeingDeleted (editor);

    removeKeyListener (commandManager.getKeyMappings());
    setApplicationCommandManagerToWatch (nullptr);
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

void MainWindow::applicationCommandListChanged()
{
    menuItemsChanged();
    updateTitle();
}

void MainWindow::updateTitle()
{
    setName ("Vandrell");
}
