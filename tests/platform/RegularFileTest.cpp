/*
 * Checks that files are opened, read and parsed as XML when they are regular files within a size
 * limit, reached directly or through a link, and that other things found under a file's name are
 * refused without waiting on them. A test builds its own folder of specimens and runs the readers
 * over it; the folder goes when the specimens do. A stream is also checked to keep the length its
 * file had at opening.
 */
#include "platform/RegularFile.h"
#include "platform/SafeXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Morvellan::Platform;

namespace
{
    // A folder holding one file of each kind that a reader may meet under a file's name.
    struct Specimens
    {
        // The folder has to exist before anything is made in it. The result of mkfifo is not
        // looked at here, so a test that relies on the FIFO asserts that it exists: a missing one
        // would be refused too, for the wrong reason.
        Specimens()
        {
            folder.createDirectory();
            small.replaceWithText ("<Doc/>");
            empty.create();
            // 4096 bytes lie above the limit of 1024 used in the table and exactly on the limit of
            // 4096 checked after it.
            large.replaceWithData (juce::MemoryBlock (4096, true).getData(), 4096);
            mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
            small.createSymbolicLink (linkToSmall, true);
            fifo.createSymbolicLink (linkToFifo, true);
            folder.getChildFile ("missing").createSymbolicLink (dangling, true);
        }

        ~Specimens() { folder.deleteRecursively(); }

        // Declared first because the other paths are built from it and members are initialised in
        // order of declaration. This only picks an unused name; the constructor creates the
        // folder.
        juce::File folder = juce::File::createTempFile ("regularfile");
        juce::File small = folder.getChildFile ("small.xml");
        juce::File empty = folder.getChildFile ("empty");
        juce::File large = folder.getChildFile ("large");
        juce::File fifo = folder.getChildFile ("fifo.xml");
        juce::File linkToSmall = folder.getChildFile ("link.xml");
        juce::File linkToFifo = folder.getChildFile ("linkToFifo.xml");
        juce::File dangling = folder.getChildFile ("dangling");
        juce::File sub = folder.getChildFile ("sub");
    };
}

TEST (RegularFile, OpensOnlyRegularFilesWithinTheLimit)
{
    Specimens s;
    ASSERT_TRUE (s.fifo.exists());
    s.sub.createDirectory();

    struct Case { const char* what; juce::File file; bool regular; };
    const Case cases[] = {
        { "regular file",                 s.small,                  true },
        { "empty regular file",           s.empty,                  true },
        { "link to a regular file",       s.linkToSmall,            true },
        { "file above the limit",         s.large,                  false },
        { "FIFO",                         s.fifo,                   false },
        { "link to a FIFO",               s.linkToFifo,             false },
        { "dangling link",                s.dangling,               false },
        { "folder",                       s.sub,                    false },
        { "missing file",                 s.folder.getChildFile ("none"), false },
        { "character device",             juce::File ("/dev/zero"), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isRegularFileWithin (c.file, 1024), c.regular) << c.what;
        EXPECT_EQ (openRegularFile (c.file, 1024) != nullptr, c.regular) << c.what;
        // Starts with one byte in it, so that a refusal is seen to empty the block rather than to
        // leave old contents to the caller.
        juce::MemoryBlock bytes ("x", 1);
        EXPECT_EQ (readRegularFile (c.file, 1024, bytes), c.regular) << c.what;
        if (! c.regular)
        {
            EXPECT_TRUE (bytes.isEmpty()) << c.what;
        }
    }

    // The limit is inclusive.
    EXPECT_TRUE (isRegularFileWithin (s.large, 4096));
}

TEST (RegularFile, StreamReadsWhatTheFileHadWhenOpened)
{
    Specimens s;
    const auto stream = openRegularFile (s.small, 1024);
    ASSERT_NE (stream, nullptr);
    s.small.appendText ("grown later");

    EXPECT_EQ (stream->getTotalLength(), 6);
    EXPECT_EQ (stream->readEntireStreamAsString(), "<Doc/>");
    EXPECT_TRUE (stream->isExhausted());
    // Two bytes read from position 1 leave the stream at 3. Position 7 lies past the six bytes of
    // the opened file, although the file on disk is longer by now; the refused seek leaves the
    // position alone.
    ASSERT_TRUE (stream->setPosition (1));
    char two[2] {};
    EXPECT_EQ (stream->read (two, 2), 2);
    EXPECT_EQ (juce::String (two, 2), "Do");
    EXPECT_FALSE (stream->setPosition (7));
    EXPECT_EQ (stream->getPosition(), 3);
}

TEST (RegularFile, XmlFilesAreReadOnlyFromRegularFiles)
{
    Specimens s;
    EXPECT_NE (parseXmlFile (s.small), nullptr);
    EXPECT_NE (parseXmlFile (s.linkToSmall), nullptr);
    EXPECT_EQ (parseXmlFile (s.fifo), nullptr);       // would block in open() for ever
    EXPECT_EQ (parseXmlFile (s.linkToFifo), nullptr);
}
