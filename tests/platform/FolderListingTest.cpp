/*
 * Fills a temporary folder with ordinary, hidden and undecodable names and with symbolic links,
 * then checks which entries the listing returns as files and which as directories. Names are
 * compared sorted, since a directory has no fixed order.
 */
#include "platform/FolderListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

using namespace Morvellan::Platform;

namespace
{
    struct Folder
    {
        // Runs even when a failed ASSERT leaves the test early.
        ~Folder() { root.deleteRecursively(); }

        // Named by raw bytes, which need not be text.
        void file (const std::string& name) const
        {
            // Opened through the standard library so that the bytes reach the file system
            // unchanged.
            std::ofstream (root.getFullPathName().toStdString() + "/" + name) << "x";
        }

        juce::StringArray names (int whatToLookFor) const
        {
            juce::StringArray result;
            for (const auto& entry : listFolder (root, whatToLookFor))
            {
                EXPECT_EQ (entry.getParentDirectory(), root);
                result.add (entry.getFileName());
            }
            result.sort (false);
            return result;
        }

        juce::File root = juce::File::createTempFile ("listing");
    };
}

TEST (FolderListing, SkipsNamesThatAreNotTextAndSortsEntriesByKind)
{
    Folder folder;
    // Creating the subfolder also creates the root, which is just an unused name until then; the
    // files need it to exist.
    ASSERT_TRUE (folder.root.getChildFile ("sub").createDirectory());
    folder.file ("a.tone");
    folder.file (".hidden");
    folder.file ("~home");   // a name, not the home folder
    // Found by fuzzing: JUCE's own listing overflowed the heap on these.
    folder.file ("x\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc.tone");
    folder.file ("broken\xe2\x82");
    // Link targets are relative and resolve inside the root.
    ASSERT_EQ (symlink ("a.tone", folder.root.getChildFile ("link.tone").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("sub", folder.root.getChildFile ("linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("missing", folder.root.getChildFile ("dangling").getFullPathName().toRawUTF8()), 0);

    // A link counts as what it points to, and the dangling one as neither kind.
    EXPECT_EQ (folder.names (juce::File::findFiles), juce::StringArray (".hidden", "a.tone", "link.tone", "~home"));
    EXPECT_EQ (folder.names (juce::File::findDirectories), juce::StringArray ("linked", "sub"));
    EXPECT_EQ (folder.names (juce::File::findFilesAndDirectories).size(), 6);
    EXPECT_TRUE (listFolder (folder.root.getChildFile ("~home"), juce::File::findFiles).isEmpty());
    EXPECT_TRUE (listFolder (folder.root.getChildFile ("absent"), juce::File::findFiles).isEmpty());
}
