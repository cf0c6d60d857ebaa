// Feeds arbitrary text to the catalogue's XML readers (a tone pack's group description and the
// favourites document) and to identifier resolution.
#include "engine/catalogue/ToneColorManager.h"
#include "platform/AppFolders.h"
#include "platform/SafeXml.h"
#include "platform/Utf8Text.h"
#include "tests/catalogue/TestTones.h"
#include "tests/support/FuzzSeeds.h"

#include <cstdlib>

namespace
{
    // Holds everything the run writes, including the home folder, and is deleted at exit.
    juce::File root;
    ToneColorManager* catalogue = nullptr;

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        const char* seeds[] = {
            "<TONEPACK><TONEGROUP name=\"G\" isSection=\"1\" icon=\"i.png\"><TONECOLOR location=\"a.tone\" legacyID=\"3\"/>"
            "<TONEGROUP><TONECOLOR location=\"sub\\b.tone\"/></TONEGROUP></TONEGROUP></TONEPACK>",
            "<FAVORITES><FAVLIST name=\"Default\" type=\"ToneColors\"><TONECOLOR id=\"opt*a.tone\"/></FAVLIST>"
            "<FAVLIST name=\"Default\" type=\"Presets\"/></FAVORITES>",
            "opt*Morvellan*Pack*a.tone",
        };
        int n = 0;
        for (const auto* seed : seeds)
            folder.getChildFile ("seed" + juce::String (n++)).replaceWithText (seed);
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // Comes first, before anything is set up, since it needs only the arguments and writeSeeds.
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);

    root = juce::File::createTempFile ("vandrell-catalogue-fuzz");
    const auto pack = root.getChildFile ("opt/packs/Pack");
    TestTones::write (pack.getChildFile ("a.tone"), "A");
    TestTones::write (pack.getChildFile ("sub/b.tone"), "B");
    root.getChildFile ("opt/Morvellan").createDirectory();
    // The list of packs names the folder by its full path and must be complete before the
    // catalogue is constructed, which is when the packs are scanned.
    root.getChildFile ("opt/Morvellan/Tonepacks.xml")
        .replaceWithText ("<TONEPACKS><TONEPACK location=\"" + pack.getFullPathName() + "\"/></TONEPACKS>");
    // Both folders are redirected before the constructor runs, so that it reads from root and not
    // from the user's own settings.
    setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    Morvellan::Platform::setCommonApplicationDataFolder (root.getChildFile ("opt"));
    catalogue = new ToneColorManager();
    // The lambda captures nothing, as atexit takes a plain function pointer; it reaches the
    // globals directly. The catalogue is deleted before the folder it was reading from.
    std::atexit ([]
    {
        delete catalogue;
        root.deleteRecursively();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Identifiers and XML reach the catalogue only as text read by the checked readers.
    const auto read = Morvellan::Platform::utf8Text (reinterpret_cast<const char*> (data), size);
    if (! read.has_value())
        return 0;
    const auto& text = *read;
    catalogue->findToneColorById (text);
    catalogue->findToneColorByExactId (text);

    if (const auto xml = Morvellan::Platform::parseXmlText (text))
    {
        // A new group for every input, so nothing read from one input is carried into the next.
        ToneColorGroup scratch;
        // A folder without tone files, so that the catalogue does not grow from run to run.
        catalogue->readToneGroup (*xml, root.getChildFile ("opt/packs/Empty"), scratch);
        catalogue->readFavorites (*xml);
        // Writes into the document just read, so the writer also meets whatever odd structure the
        // input had.
        catalogue->writeFavorites (*xml);
        // Entries are numbered from 1 to getNumEntries() inclusive. Clearing every favourite
        // undoes what readFavorites set, which keeps one input's result from depending on those
        // before it.
        for (int i = 1; i <= catalogue->getNumEntries(); ++i)
            catalogue->setFavorite (i, false);
    }
    return 0;
}
