/*
 * Gives each test a small set of preset files, a manager made after they are written, and the
 * manager's browser, sized but not put on the desktop. Tests look items up by id, build rows
 * inside the browser and hand components made-up mouse events. A separate drawing object turns
 * paint requests into text lines for comparison. Teardown deletes the browser before the manager.
 */
#pragma once

#include "presets/browser/PresetNameQuestioner.h"
#include "presets/browser/PresetTreeRow.h"
#include "presets/browser/PresetContextMenu.h"
#include "tests/presets/PresetFixture.h"

using Browser = PresetManager::PresetTreeComponent;
using Row = Browser::ItemComponent;
using FileItem = PresetManager::FileItem;
using DirectoryItem = PresetManager::DirectoryItem;
namespace PresetContextMenu = Morvellan::Misc::PresetContextMenu;

// Records what the rows ask it to draw.
struct RecordingTreeLookAndFeel : Browser::LookAndFeel
{
    // Not owned: the array must outlive this object.
    juce::StringArray* calls;
    explicit RecordingTreeLookAndFeel (juce::StringArray& record) : calls (&record) {}

    void drawFolderButton (juce::Graphics&, juce::Rectangle<int> area, bool isOpen, bool hasNoSubItems, bool) override
    {
        // An open folder with sub-items at (0, 0), 20 by 20, gives "folder 0 0 20 20 open".
        calls->add ("folder " + area.toString() + (isOpen ? " open" : " closed") + (hasNoSubItems ? " empty" : ""));
    }
    void drawActiveFolderMark (juce::Graphics&, juce::Rectangle<int> area) override { calls->add ("mark " + area.toString()); }
    void drawFavoriteButton (juce::Graphics&, juce::Rectangle<int> area, bool isFavorite, bool) override
    {
        calls->add ("star " + area.toString() + (isFavorite ? " on" : " off"));
    }
};

// A user tree with a sub-folder, an empty folder and presets, a factory tree, and a browser.
class BrowserFixture : public PresetFixture
{
public:
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<Browser> browser;

    void SetUp() override
    {
        write (factoryFolder(), { "Bass/Deep.prs", "Organ.prs" });
        write (userFolder(), { "Leads/Saw.prs", "Leads/Square.prs", "Empty/", "Pad.prs" });
        manager = makeManager();
        browser.reset (manager->getPresetTreeComponent());
        browser->setSize (200, 400);
    }

    void TearDown() override
    {
        // The manager deletes a browser that still exists when it goes, so the reverse order would
        // leave this pointer to delete it a second time.
        browser.reset();
        manager.reset();
    }

    template <typename Type = PresetManager::PresetTreeItemBase>
    Type& item (const juce::String& id) { return itemAs<Type> (*manager, id); }

    // A row for an item, placed inside the browser so it finds its drawing object.
    std::unique_ptr<Row> rowFor (PresetManager::PresetTreeItemBase& treeItem, int height = 20)
    {
        // The release leaves the returned pointer as sole owner; the browser only shows the row.
        std::unique_ptr<Row> row (dynamic_cast<Row*> (treeItem.createItemComponent().release()));
        browser->addAndMakeVisible (*row);
        row->setBounds (0, 0, 180, height);
        return row;
    }

    static juce::MouseEvent mouse (juce::Component& target, juce::ModifierKeys mods, juce::Point<float> position = { 5.0f, 5.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        // The press stays at (5, 5), so a different position counts as a drag: y = -95 means 100
        // pixels upwards.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, { 5.0f, 5.0f }, now, 1, position != juce::Point<float> (5.0f, 5.0f));
    }

    static juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
};
