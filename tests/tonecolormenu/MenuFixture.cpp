/*
 * Writes tone packs into a temporary home, lists them in the file the catalogue is built from, and
 * holds at most one reference to the shared catalogue per fixture. Packs go to disk first; the
 * first call to catalogue() or indexOf() then acquires the instance. A free function turns a
 * finished menu into indented text lines, so tests can compare whole menus at once.
 */
#include "tests/tonecolormenu/MenuFixture.h"

#include "engine/catalogue/ToneColorPopupItem.h"
#include "tests/catalogue/TestTones.h"

// Runs before the members are destroyed, so the fixture's reference is given back while the
// temporary home and the JUCE initialiser still exist.
MenuFixture::~MenuFixture()
{
    releaseCatalogue();
}

// May be called repeatedly: the null check keeps one acquire matched by one release, and a later
// catalogue() acquires again.
void MenuFixture::releaseCatalogue()
{
    if (shared != nullptr)
        ToneColorManager::releaseSharedInstance();
    shared = nullptr;
}

void MenuFixture::listPack (const juce::String& folder)
{
    // The file is rewritten whole from this growing array, so packs listed earlier stay in it.
    packs.add (folder);
    juce::String list = "<TONEPACKS>\n";
    for (const auto& pack : packs)
        list << "  <TONEPACK location=\"" << packsFolder().getChildFile (pack).getFullPathName() << "\"/>\n";
    list << "</TONEPACKS>\n";
    const auto file = home.common().getChildFile ("Morvellan/Tonepacks.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (list));
}

void MenuFixture::writeDescribedPack (const juce::String& folder, const juce::String& xml, const juce::StringArray& tones)
{
    const auto pack = packsFolder().getChildFile (folder);
    for (const auto& tone : tones)
        ASSERT_TRUE (TestTones::write (pack.getChildFile (tone), juce::File (tone).getFileNameWithoutExtension()));
    ASSERT_TRUE (pack.getChildFile ("TonePack.xml").replaceWithText (xml));
    listPack (folder);
}

void MenuFixture::writeFolderPack (const juce::String& folder, const juce::StringArray& tonePaths)
{
    const auto pack = packsFolder().getChildFile (folder);
    for (const auto& path : tonePaths)
        ASSERT_TRUE (TestTones::write (pack.getChildFile (path), pack.getChildFile (path).getFileNameWithoutExtension()));
    listPack (folder);
}

ToneColorManager& MenuFixture::catalogue()
{
    if (shared == nullptr)
        shared = &ToneColorManager::acquireSharedInstance();
    return *shared;
}

// Indices run from 1 to getNumEntries() inclusive, which leaves 0 free as the result for an
// unknown name. With duplicate names the first match wins.
int MenuFixture::indexOf (const juce::String& name)
{
    auto& c = catalogue();
    for (int i = 1; i <= c.getNumEntries(); ++i)
        if (c.getToneColorName (i) == name)
            return i;
    ADD_FAILURE() << "no tone colour " << name;
    return 0;
}

std::vector<std::string> describe (const juce::PopupMenu& menu, const std::string& indent)
{
    std::vector<std::string> lines;
    // The iterator stays on one level by default; the recursion below enters sub-menus itself so
    // that it can add two spaces of indent per level.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back (indent + "---");
        else if (item.isSectionHeader)
            lines.push_back (indent + "# " + item.text.toStdString());
        else if (item.subMenu != nullptr)
        {
            lines.push_back (indent + "> " + item.text.toStdString() + (item.image != nullptr ? " [icon]" : ""));
            for (auto& line : describe (*item.subMenu, indent + "  "))
                lines.push_back (line);
        }
        else if (auto* tone = dynamic_cast<ToneColorManager::ToneColorPopupItem*> (item.customComponent.get()))
        {
            EXPECT_EQ (item.itemID, tone->getToneColorIndex());
            // This free function has no fixture to ask, so it takes its own reference and releases
            // it at once. The name comes from the shared catalogue, so the menu's indices must fit
            // that instance.
            lines.push_back (indent + ToneColorManager::acquireSharedInstance().getToneColorName (item.itemID).toStdString());
            ToneColorManager::releaseSharedInstance();
        }
        else
            lines.push_back (indent + "? " + item.text.toStdString());
    }
    return lines;
}
