/*
 * Runs the settings class on a real file below a temporary home directory. Values go from setValue
 * into memory, to disk when the instance is destroyed, and back in through the next instance's
 * constructor, so a test closes the writer's scope before it opens a reader. Other tests put a
 * file in place by hand first, to see what the class accepts, what it sets aside under another
 * name and which defaults then apply. The helpers that turn stored numbers into MIDI channels and
 * controllers are checked against the same keys.
 */
#include "presets/ApplicationPropertiesUser.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <vector>

using Morvellan::Misc::ApplicationPropertiesUser;
namespace Keys = Morvellan::Misc::SettingsKeys;

namespace
{
    // GoogleTest builds a new fixture for each test, so a test starts with a home of its own and
    // no settings file from the one before.
    class Settings : public ::testing::Test
    {
    protected:
        // Spelled out here instead of being taken from getFile, so that the place itself can be
        // tested.
        juce::File expectedFile() const { return home.home().getChildFile (".config/Morvellan/Vandrell.prop"); }

        // Declared before the JUCE initialiser, so the home is in place before JUCE starts and
        // goes only after JUCE has shut down.
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce; // the save timer needs a message manager
    };
}

TEST_F (Settings, OptionsAndPlace)
{
    const auto options = ApplicationPropertiesUser::makeOptions ("Vandrell");
    EXPECT_EQ (options.applicationName, "Vandrell");
    EXPECT_EQ (options.filenameSuffix, "prop");
    EXPECT_EQ (options.folderName, "Morvellan");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    // Ten seconds, far longer than a test holds an instance, so a file that appears sooner was not
    // written by the timer.
    EXPECT_EQ (options.millisecondsBeforeSaving, 10000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);

    // Constructed without a name, yet it must land on the same file as the name Vandrell.
    ApplicationPropertiesUser settings;
    EXPECT_EQ (settings.getFile(), expectedFile());
}

TEST_F (Settings, FirstStartGivesEveryDefault)
{
    ApplicationPropertiesUser settings;
    EXPECT_EQ (settings.getIntValue (Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), -1);
    EXPECT_TRUE (settings.getBoolValue (Keys::enableCpuWarning, Keys::defaultEnableCpuWarning));
    EXPECT_TRUE (settings.getBoolValue (Keys::enableLockIndication, Keys::defaultEnableLockIndication));
    // A missing XML value is a null pointer, while a missing string below is just empty; callers
    // have to test for null.
    EXPECT_EQ (settings.getXmlValue (Keys::audioSettings), nullptr);
    EXPECT_EQ (settings.getValue (Keys::lastState), juce::String());
    EXPECT_FALSE (expectedFile().exists()); // reading writes nothing
}

TEST_F (Settings, ControllerDefaultsAreOneToFourteenWithoutRepeats)
{
    std::set<int> numbers;
    std::set<juce::String> keys;
    for (const auto& controller : Keys::midiControllers)
    {
        numbers.insert (controller.defaultController);
        keys.insert (controller.key);
    }
    // A repeated number would shrink the set. Fourteen different integers with 1 as the smallest
    // and 14 as the largest can only be 1 to 14.
    EXPECT_EQ (numbers.size(), 14u);
    EXPECT_EQ (*numbers.begin(), 1);
    EXPECT_EQ (*numbers.rbegin(), 14);
    EXPECT_EQ (keys.size(), 14u);
}

TEST_F (Settings, ChangeIsOnDiskWhenTheInstanceGoesAndSeenByTheNext)
{
    {
        ApplicationPropertiesUser settings;
        settings.setValue (Keys::midiReceiveChannel, 16);
        // Stored as a plain number, -2, which the next instance must return instead of the
        // default.
        settings.setValue ("MIDICCAttack", Keys::controllerOff);
        settings.setValue (Keys::enableCpuWarning, false);
        settings.setValue (Keys::lastState, "00ff10");
        EXPECT_FALSE (expectedFile().exists()); // still inside the save delay
    }
    // Leaving the scope destroyed the instance, which saved the pending change without waiting for
    // the timer.
    ASSERT_TRUE (expectedFile().existsAsFile());

    ApplicationPropertiesUser next;
    // The defaults passed in these reads differ from what was written, such as -1 against 16, so a
    // lost value cannot pass for a stored one.
    EXPECT_EQ (next.getIntValue (Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), 16);
    EXPECT_EQ (next.getIntValue ("MIDICCAttack", 3), -2);
    EXPECT_FALSE (next.getBoolValue (Keys::enableCpuWarning, Keys::defaultEnableCpuWarning));
    EXPECT_EQ (next.getValue (Keys::lastState), "00ff10");
}

TEST_F (Settings, KeyNamesAreCaseSensitive)
{
    {
        ApplicationPropertiesUser settings;
        settings.setValue ("midireceivechannel", 5);
    }
    ApplicationPropertiesUser next;
    EXPECT_EQ (next.getIntValue (Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), -1);
    // The value is kept under its own spelling, not dropped or merged with the known key.
    EXPECT_EQ (next.getIntValue ("midireceivechannel", 0), 5);
}

TEST_F (Settings, UnreadableFileGivesDefaultsAndIsKeptAside)
{
    using namespace Morvellan::Testing;
    // Cut short; a processing instruction inside an element (on which JUCE's parser never
    // returns); invalid or overlong UTF-8; nested too deep for JUCE's parser, in the file itself
    // or in a value, which JUCE parses again when it saves the file and when it is asked for XML.
    std::vector<std::string> damaged = { "<PROPERTIES><VALUE name=\"MIDIReceiveChannel\" val",
                                         "<PROPERTIES><?p?>x<VALUE name=\"MIDIReceiveChannel\" val=\"5\"/></PROPERTIES>",
                                         // JUCE would hang on this value when it saves the file.
                                         "<PROPERTIES><VALUE name=\"AudioSettings\" val=\"&lt;a&gt;&lt;?p?&gt;x&lt;/a&gt;\"/></PROPERTIES>",
                                         "<PROPERTIES><VALUE name=\"\xc3\x28\" val=\"5\"/></PROPERTIES>",
                                         // Overlong forms, which JUCE's own UTF-8 check passes.
                                         "<PROPERTIES><VALUE name=\"MIDIReceiveChannel\" val=\"5\"/>"
                                         "<VALUE name=\"x\" val=\"\xc1\x81\xc1\x81\xc1\x81\xc1\x81\xc1\x81\xc1\x81\xc1\x81\xc1\x81\"/></PROPERTIES>\n          " };
    // A form adds two files: one nested too deep itself, and a shallow one whose AudioSettings
    // value holds the deep document as text.
    for (const auto& form : nestingForms)
    {
        damaged.push_back (nestedDocument ("PROPERTIES", form, hostileNestingDepth).toStdString());
        juce::XmlElement value ("VALUE");
        value.setAttribute ("name", Keys::audioSettings);
        value.setAttribute ("val", nestedDocument ("DEVICESETUP", form, hostileNestingDepth));
        // Writing the element through JUCE escapes the inner markup, so the outer file stays well
        // formed and only parsing the value again meets the depth. The header is left out because
        // the element goes inside another.
        damaged.push_back ("<PROPERTIES>" + value.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString()
                           + "</PROPERTIES>");
    }
    const auto keptAside = expectedFile().getSiblingFile ("Vandrell.unreadable.prop");
    for (const auto& bytes : damaged)
    {
        ASSERT_TRUE (expectedFile().getParentDirectory().createDirectory());
        // Written as raw bytes, since some of these are not valid UTF-8 and a text write could
        // alter them.
        ASSERT_TRUE (expectedFile().replaceWithData (bytes.data(), bytes.size()));
        {
            ApplicationPropertiesUser settings;
            // Nothing is salvaged from a damaged file: some of these hold a channel of 5, yet the
            // default of -1 must come back. The message shows only 80 bytes because the nested
            // documents are long.
            EXPECT_EQ (settings.getIntValue (Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), -1) << bytes.substr (0, 80);
            EXPECT_EQ (settings.getXmlValue (Keys::audioSettings), nullptr) << bytes.substr (0, 80);
            // The instance must stay usable after setting a file aside; this change is saved at
            // the end of the scope.
            settings.setValue (Keys::midiReceiveChannel, 3);
        }
        juce::MemoryBlock kept;
        ASSERT_TRUE (keptAside.loadFileAsData (kept)) << bytes.substr (0, 80);
        // The copy must match byte for byte, so that the user's data can still be recovered from
        // it.
        EXPECT_TRUE (std::string (static_cast<const char*> (kept.getData()), kept.getSize()) == bytes) << bytes.substr (0, 80);
        // The temporary instance reads the newly saved file, so the 3 shows that a good file has
        // taken the damaged one's place.
        EXPECT_EQ (ApplicationPropertiesUser().getIntValue (Keys::midiReceiveChannel, 0), 3) << "a readable file is not set aside";
        // Without this the next round could find the previous round's copy. The assertion also
        // fails if reading the good file removed it.
        ASSERT_TRUE (keptAside.deleteFile());
    }
}

TEST_F (Settings, XmlValuesThatPassTheScreenAreKept)
{
    ASSERT_TRUE (expectedFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (expectedFile().replaceWithText ("<PROPERTIES>"
                                                 "<VALUE name=\"AudioSettings\" val=\"&lt;DEVICESETUP rate=&quot;48000&quot;/&gt;\"/>"
                                                 "<VALUE name=\"Other\"><DEVICESETUP rate=\"44100\"/></VALUE>"
                                                 "<VALUE name=\"LastState\" val=\"0a1b &amp; 2c\"/>"
                                                 "</PROPERTIES>"));
    ApplicationPropertiesUser settings;
    // This value is XML escaped inside an attribute: it is unescaped to a DEVICESETUP element and
    // then parsed a second time, which gives the rate of 48000.
    const auto audio = settings.getXmlValue (Keys::audioSettings);
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (audio->getIntAttribute ("rate"), 48000);
    // Here the XML is a child element instead of an attribute, the other form a value may take.
    ASSERT_NE (settings.getXmlValue ("Other"), nullptr);
    // Text that is not XML passes too, with its entity decoded to a plain ampersand.
    EXPECT_EQ (settings.getValue (Keys::lastState), "0a1b & 2c");
    EXPECT_FALSE (expectedFile().getSiblingFile ("Vandrell.unreadable.prop").exists());
}

TEST_F (Settings, NumbersBeyondIntAreNoChannelAndNoController)
{
    ASSERT_TRUE (expectedFile().getParentDirectory().createDirectory());
    // JUCE's getIntValue wraps these round to 1 and 3.
    ASSERT_TRUE (expectedFile().replaceWithText ("<PROPERTIES>"
                                                 "<VALUE name=\"MIDIReceiveChannel\" val=\"4294967297\"/>"
                                                 "<VALUE name=\"MIDICCAttack\" val=\"4294967299\"/>"
                                                 "<VALUE name=\"MIDICCRelease\" val=\"12\"/>"
                                                 "<VALUE name=\"MIDICCRate\" val=\"x\"/>"
                                                 "</PROPERTIES>"));
    ApplicationPropertiesUser settings;
    // 4294967297 is 2 to the power of 32 plus 1, so wrapping would turn it into channel 1. Out of
    // range gives controllerOff, not the default.
    EXPECT_EQ (Keys::storedNumber (settings, Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), Keys::controllerOff);
    // The default is 3, and so is the wrapped number; neither may come back.
    EXPECT_EQ (Keys::storedNumber (settings, "MIDICCAttack", 3), Keys::controllerOff);
    EXPECT_EQ (Keys::storedNumber (settings, "MIDICCRelease", 4), 12);
    EXPECT_EQ (Keys::storedNumber (settings, "MIDICCRate", 6), 0);   // as JUCE reads it
    // This key is not in the file, the case in which the caller's default applies.
    EXPECT_EQ (Keys::storedNumber (settings, "MIDICCPortamento", 8), 8);
    EXPECT_EQ (Keys::storedNumber (settings, "midiccrelease", 4), 4);   // keys are case-sensitive
}

TEST (SettingsValues, ChannelsAndControllers)
{
    struct Case { int stored; bool singleChannel; bool validController; };
    // The cases sit on both sides of the limits: single channels run from 1 to 16 and controllers
    // from 0 to 127. So 0 is a controller but no channel, and -1 and -2 are neither.
    for (const auto& c : { Case { -2, false, false }, Case { -1, false, false }, Case { 0, false, true },
                           Case { 1, true, true }, Case { 16, true, true }, Case { 17, false, true },
                           Case { 127, false, true }, Case { 128, false, false } })
    {
        EXPECT_EQ (Keys::isSingleChannel (c.stored), c.singleChannel) << c.stored;
        EXPECT_EQ (Keys::isValidController (c.stored), c.validController) << c.stored;
    }
}

TEST_F (Settings, AFifoInPlaceOfTheFileIsNeverOpened)
{
    // JUCE's parser would open it and wait for a writer for ever, on every start.
    ASSERT_TRUE (expectedFile().getParentDirectory().createDirectory());
    // The directory has to exist first, as mkfifo does not create it.
    ASSERT_EQ (mkfifo (expectedFile().getFullPathName().toRawUTF8(), 0600), 0);
    {
        // If the constructor opened the FIFO it would block here, and the test would hang instead
        // of failing.
        ApplicationPropertiesUser settings;
        EXPECT_EQ (settings.getIntValue (Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel), -1);
        settings.setValue (Keys::midiReceiveChannel, 3);
    }
    // Getting 3 back shows that the save put a readable file where the FIFO was.
    EXPECT_EQ (ApplicationPropertiesUser().getIntValue (Keys::midiReceiveChannel, 0), 3);
}
