/*
 * Lists one folder level through POSIX calls, passing each raw name through utf8Text() before a
 * path is built from it, then using the entry's status to tell folders from files.
 */
#include "platform/FolderListing.h"

#include "platform/Utf8Text.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Morvellan::Platform
{
juce::Array<juce::File> listFolder (const juce::File& folder, int whatToLookFor)
{
    juce::Array<juce::File> entries;
    std::unique_ptr<DIR, decltype (&closedir)> listing (opendir (folder.getFullPathName().toRawUTF8()), &closedir);
    if (listing == nullptr)
        return entries;

    const auto prefix = juce::File::addTrailingSeparator (folder.getFullPathName());
    const auto wantFiles = (whatToLookFor & juce::File::findFiles) != 0;
    const auto wantFolders = (whatToLookFor & juce::File::findDirectories) != 0;
    while (const auto* entry = readdir (listing.get()))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;
        const auto name = utf8Text (entry->d_name);
        struct stat info {};
        // The zero flag makes fstatat follow symbolic links, so a broken link fails here and is
        // skipped.
        if (! name.has_value() || fstatat (dirfd (listing.get()), entry->d_name, &info, 0) != 0)
            continue;
        // Whatever is not a folder counts as a file, sockets and pipes included.
        if (S_ISDIR (info.st_mode) ? wantFolders : wantFiles)
            entries.add (juce::File (prefix + *name));   // not getChildFile, which reads "~x" as a home folder
    }
    return entries;
}
}
