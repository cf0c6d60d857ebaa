// A tone pack made to break the scan: corrupt, truncated, oversized and non-regular icons at
// every place an icon can be named, FIFOs among the tone files, files whose claims exceed what
// their bytes could hold, and a link loop. The scan and the loading of every entry run in a
// child process, so that a hang, a crash or the memory it took is seen by the test.
#include "tests/catalogue/RecordingCallback.h"
#include "tests/catalogue/TestTones.h"
#include "tests/support/TemporaryHome.h"

#include "engine/datafile/ToneFileFormat.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace W = ToneFileWriter;
namespace F = MorvellanDataFile;

namespace
{
    juce::MemoryBlock pngOf (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // The first bytes of a 2048 x 2048 PNG: a valid header claiming 16 MB of pixels.
    juce::MemoryBlock truncatedPng()
    {
        const auto whole = pngOf (2048);
        // The limit guards the copy in case the whole image is ever shorter than 200 bytes.
        return juce::MemoryBlock (whole.getData(), juce::jmin ((size_t) 200, whole.getSize()));
    }

    // A PNG whose pixel data is damaged past its header.
    juce::MemoryBlock corruptPng()
    {
        auto bytes = pngOf (64);
        auto* p = static_cast<uint8_t*> (bytes.getData());
        // The signature and header chunk take the first 33 bytes and the end chunk the last 12, so
        // both stay intact. XOR with a non-zero value changes every seventh byte between them,
        // which also breaks the chunk checksums.
        for (size_t i = 40; i < bytes.getSize() - 12; i += 7)
            p[i] ^= 0xa5;
        return bytes;
    }

    // Opening a FIFO for reading blocks until something opens it for writing, and nothing does
    // here. A scan that opens one like an ordinary file would hang.
    void makeFifo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
    }

    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
    }

    // Writes a sound tone apart from what the callback alters. It receives both the tone and the
    // writer's options just before writing, so it can damage either. The extension decides the
    // form: ".tonesrc" gives the source form, all else the normal one.
    void writeTone (const juce::File& file, const juce::String& name, const std::function<void (ToneColor&, W::Options&)>& change)
    {
        auto tone = TestTones::makeToneColor (name);
        W::Options options;
        options.sourceForm = file.hasFileExtension ("tonesrc");
        change (*tone, options);
        writeBytes (file, W::writeToneColor (*tone, options));
    }

    // A ".tone" file whose header holds an icon chunk that inflates to far more than an icon may.
    juce::MemoryBlock iconBomb()
    {
        // A real small image followed by 32 MiB of zeros. The zeros compress to very little, so
        // the file stays small while its inflated icon does not.
        auto content = pngOf (4);
        content.append (juce::MemoryBlock (32u << 20, true).getData(), 32u << 20);
        const auto header = W::Chunk (F::headerChunk).int32 (2).text ("Bomb").int32 (0)
                                .child (W::iconChunk (content, { false, true, std::nullopt }));
        // The zone tree is present and ordinary, so the icon is what this file is refused for.
        return W::file (W::rootChunk (false, { header, W::zoneTreeChunk (ToneColor(), {}) }, {}));
    }

    // A header of which the name never ends within the cap.
    juce::MemoryBlock endlessName()
    {
        const juce::MemoryBlock name (1u << 20, false);
        const auto header = W::Chunk (F::headerChunk, { false, true, std::nullopt }).int32 (2).bytes (name.getData(), name.getSize())
                                .int32 (0).child (W::iconChunk (pngOf (4), {}));
        return W::file (W::rootChunk (false, { header }, {}));
    }

    // Partial sets of 2^18 empty frames each, compressed: a few kilobytes that once took
    // tens of megabytes a set.
    juce::MemoryBlock emptyFrames (const ToneColor& tone, int sets)
    {
        // Every set is written from the tone's first partial set, so the tone must have one. With
        // 4 sets this claims 4 x 262144, or 1048576 frames.
        std::vector<W::Chunk> children { W::headerChunk (tone, {}) };
        for (int s = 0; s < sets; ++s)
            children.push_back (W::emptyFramesPartialSetChunk (*tone.partialSets[0], 1u << 18, { false, true, std::nullopt }));
        children.push_back (W::zoneTreeChunk (ToneColor(), {}));
        return W::file (W::rootChunk (false, children, {}));
    }

    // The recording's stream info claiming 2^25 samples instead of its 256.
    juce::MemoryBlock longFlacClaim (juce::MemoryBlock file)
    {
        // The block was passed by value, so the claim is changed in this copy and returned. 2^25
        // is 33554432 samples. EXPECT is used because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (W::claimFlacLength (file, uint64_t { 1 } << 25));
        return file;
    }

    // Reads one figure from Linux's process status. Searching backwards from position 0 tests
    // whether the line starts with the field, and stol skips the padding and stops at the unit:
    // "VmRSS:   5120 kB" gives 5120. A field that is not found gives -1.
    long kilobytesOf (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind (field, 0) == 0)
                return std::stol (line.substr (std::strlen (field)));
        return -1;
    }

    // The defaults describe a failed run: finished stays false unless the child exits with 0, and
    // the peak stays -1 unless its line arrives.
    struct ScanReport
    {
        bool finished = false;
        juce::StringArray names, loaded;
        juce::StringArray groupsWithIcons;
        long peakKilobytes = -1;
    };

    // Visits a group before its subgroups, so the names come out in tree order, starting with the
    // root.
    void collectGroups (const ToneColorGroup& group, juce::StringArray& withIcons)
    {
        if (group.icon.isValid())
            withIcons.add (group.name);
        for (const auto& sub : group.subGroups)
            collectGroups (*sub, withIcons);
    }

    // Scans and loads every entry in a child process and reports what it found.
    ScanReport scanInChild()
    {
        int pipeEnds[2];
        // Without a pipe the default report is returned, which the test sees as an unfinished
        // scan.
        if (pipe (pipeEnds) != 0)
            return {};

        const auto child = fork();
        if (child == 0)
        {
            close (pipeEnds[0]);
            // Resets the peak to what the process holds now.
            std::ofstream ("/proc/self/clear_refs") << "5";
            // The forked child starts with its parent's memory, so this amount is subtracted from
            // the peak later.
            const auto before = kilobytesOf ("VmRSS:");
            juce::String report;
            {
                // Scoped so that the catalogue is destroyed before the child leaves, as _exit
                // would not run its destructor. A crash in that destructor is thus seen too.
                ToneColorManager catalogue;
                for (int i = 1; i <= catalogue.getNumEntries(); ++i)
                {
                    report << "name " << catalogue.getToneColorName (i) << "\n";
                    DeliveryRecord record;
                    catalogue.requestToneColor (i, std::make_unique<RecordingCallback> (record));
                    // The callback signals done from its destructor, so the wait also ends for a
                    // refused tone. Exactly one call is what tells a delivery from a request that
                    // was dropped.
                    if (record.done.wait (20000) && record.calls == 1)
                    {
                        report << "loaded " << catalogue.getToneColorName (i) << "\n";
                        // Given back before the next request, so the peak does not add up over all
                        // the loaded tones.
                        catalogue.releaseToneColor (i);
                    }
                }
                juce::StringArray withIcons;
                collectGroups (catalogue.getRootGroup(), withIcons);
                for (const auto& name : withIcons)
                    report << "icon " << name << "\n";
            }
            report << "peak " << (kilobytesOf ("VmHWM:") - before) << "\n";
            const auto text = report.toStdString();
            [[maybe_unused]] const auto written = write (pipeEnds[1], text.data(), text.size());
            // Leaves without running exit handlers or static destructors, which belong to the test
            // process the child was copied from.
            _exit (0);
        }

        // The parent must drop its own write end, or read would never report the end of the data
        // once the child is gone.
        close (pipeEnds[1]);
        std::string text;
        pollfd wait { pipeEnds[0], POLLIN, 0 };
        char buffer[4096];
        for (;;)
        {
            // The child writes its report only once, at the very end, so these 60 seconds have to
            // cover the whole scan and all the loads. A child that takes longer is killed, and its
            // status then counts as not finished.
            if (poll (&wait, 1, 60000) <= 0)
            {
                kill (child, SIGKILL);
                break;
            }
            const auto got = read (pipeEnds[0], buffer, sizeof (buffer));
            // Zero means the child has closed its end, which is the normal way out of the loop.
            if (got <= 0)
                break;
            text.append (buffer, (size_t) got);
        }
        close (pipeEnds[0]);
        int status = 0;
        // Collects the child in every case, so none is left behind as a zombie, and supplies the
        // status checked below.
        waitpid (child, &status, 0);

        ScanReport result;
        result.finished = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
        {
            // Everything after the first space is the value, so names containing spaces stay
            // whole.
            const auto value = line.fromFirstOccurrenceOf (" ", false, false);
            if (line.startsWith ("name "))
                result.names.add (value);
            else if (line.startsWith ("loaded "))
                result.loaded.add (value);
            else if (line.startsWith ("icon "))
                result.groupsWithIcons.add (value);
            else if (line.startsWith ("peak "))
                result.peakKilobytes = value.getLargeIntValue();
        }
        return result;
    }

    // Sets up three folders in a temporary home. Plain has no description and is scanned by its
    // files, Described names its groups, icons and tones in a TonePack.xml, and Benign holds sound
    // tones for comparison. Only packs passed to listPacks are seen by a scan.
    class HostilePack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto plain = home.common().getChildFile ("Plain");
            writeBytes (plain.getChildFile ("Icon.png"), truncatedPng());
            writeTone (plain.getChildFile ("good.tone"), "Good", [] (auto&, auto&) {});
            makeFifo (plain.getChildFile ("fifo.tone"));
            makeFifo (plain.getChildFile ("fifo.tonesrc"));
            writeTone (plain.getChildFile ("corrupt-icon.tone"), "CorruptIcon", [] (auto&, auto& o) { o.iconPng = corruptPng(); });
            writeTone (plain.getChildFile ("truncated-icon.tone"), "TruncatedIcon", [] (auto&, auto& o) { o.iconPng = truncatedPng(); });
            writeBytes (plain.getChildFile ("icon-bomb.tone"), iconBomb());
            writeBytes (plain.getChildFile ("endless-name.tone"), endlessName());
            // Headers that read well over sound data that claims too much: listed, never loaded.
            writeBytes (plain.getChildFile ("frames.tone"), emptyFrames (*TestTones::makeToneColor ("Frames"), 4));
            writeTone (plain.getChildFile ("loud.tone"), "Loud", [] (auto& tone, auto&) { tone.partialSets[0]->levelDb = 1000.0f; });
            {
                auto tone = TestTones::makeToneColor ("LongRecording");
                W::Options options;
                // Set by hand, because this file does not go through writeTone, which would take
                // the form from the extension.
                options.sourceForm = true;
                writeBytes (plain.getChildFile ("long.tonesrc"), longFlacClaim (W::writeToneColor (*tone, options)));
            }
            makeFifo (plain.getChildFile ("Sub/Icon.png"));
            writeTone (plain.getChildFile ("Sub/ok.tone"), "Ok", [] (auto&, auto&) {});
            writeBytes (plain.getChildFile ("Sub/Deeper/ICON.PNG"), corruptPng());
            writeTone (plain.getChildFile ("Sub/Deeper/deep.tone"), "Deep", [] (auto&, auto&) {});
            // The link leads from Sub back to Plain, so following it would go round without end or
            // list the same tones again. Good and Ok are each expected just once.
            ASSERT_EQ (symlink ("..", plain.getChildFile ("Sub/loop").getFullPathName().toRawUTF8()), 0);

            const auto described = home.common().getChildFile ("Described");
            writeBytes (described.getChildFile ("truncated.png"), truncatedPng());
            writeBytes (described.getChildFile ("corrupt.png"), corruptPng());
            // One byte over the limit, so this checks the boundary itself.
            writeBytes (described.getChildFile ("oversized.png"), juce::MemoryBlock ((size_t) F::Limits::maxIconBytes + 1, true));
            makeFifo (described.getChildFile ("fifo.png"));
            // The one sound icon, which shows that the others are refused for their content and
            // not because icons are ignored.
            writeBytes (described.getChildFile ("fine.png"), pngOf (8));
            makeFifo (described.getChildFile ("listed-fifo.tone"));
            writeTone (described.getChildFile ("listed.tone"), "Listed", [] (auto&, auto&) {});
            // Every group lists the same sound tone, so a bad icon must cost the group only its
            // icon. This gives five entries named Listed; the FIFO in the fourth group adds none.
            ASSERT_TRUE (described.getChildFile ("TonePack.xml").replaceWithText (R"(<TONEPACK>
                  <TONEGROUP name="Truncated" icon="truncated.png"><TONECOLOR location="listed.tone"/></TONEGROUP>
                  <TONEGROUP name="Corrupt" icon="corrupt.png"><TONECOLOR location="listed.tone"/></TONEGROUP>
                  <TONEGROUP name="Oversized" icon="oversized.png"><TONECOLOR location="listed.tone"/></TONEGROUP>
                  <TONEGROUP name="Pipe" icon="fifo.png"><TONECOLOR location="listed-fifo.tone"/><TONECOLOR location="listed.tone"/></TONEGROUP>
                  <TONEGROUP name="Fine" icon="fine.png"><TONECOLOR location="listed.tone"/></TONEGROUP>
                </TONEPACK>)"));

            // As many entries, all of them sound: what the scan and loading take anyway.
            for (int i = 0; i < 11; ++i)
                writeTone (benign().getChildFile ("t" + juce::String (i) + ".tone"), "Benign", [] (auto&, auto&) {});

            // Benign is left out here, and the test lists it later for its second scan.
            listPacks ({ plain, described });
        }

        // Replaces the whole list, so the next scan sees these packs and no others.
        void listPacks (std::initializer_list<juce::File> packs)
        {
            juce::String text ("<TONEPACKS>");
            for (const auto& pack : packs)
                text << "<TONEPACK location=\"" << pack.getFullPathName() << "\"/>";
            const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
            ASSERT_TRUE (list.getParentDirectory().createDirectory());
            ASSERT_TRUE (list.replaceWithText (text + "</TONEPACKS>"));
        }

        juce::File benign() const { return home.common().getChildFile ("Benign"); }

        // Declared before the JUCE initialiser, so the home is set up first and removed only after
        // JUCE has shut down.
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce;
    };
}

TEST_F (HostilePack, ScanFinishesListsOnlyReadableHeadersAndAllocatesLittle)
{
    const auto report = scanInChild();
    ASSERT_TRUE (report.finished) << "the scan or a load crashed or hung";

    // Eleven entries: four from Plain itself, one each from Sub and Deeper, and five from
    // Described. Tones with a damaged or oversized icon inside the file, the endless name and the
    // FIFOs are missing, as their headers cannot be read.
    EXPECT_EQ (report.names.joinIntoString (", "), "Frames, Good, Loud, LongRecording, Ok, Deep, Listed, Listed, Listed, Listed, Listed");
    // Frames, Loud and LongRecording are listed but refused on loading, which leaves eight.
    EXPECT_EQ (report.loaded.joinIntoString (", "), "Good, Ok, Deep, Listed, Listed, Listed, Listed, Listed");
    EXPECT_EQ (report.groupsWithIcons.joinIntoString (", "), "Fine");

    // Each refused claim once took tens or hundreds of megabytes; now the pack costs about what
    // a pack of as many sound files does.
    listPacks ({ benign() });
    const auto baseline = scanInChild();
    ASSERT_TRUE (baseline.finished);
    EXPECT_EQ (baseline.loaded.size(), 11);
    // A missing peak is reported as -1, so both figures are checked before their difference is
    // trusted to mean anything.
    ASSERT_GT (report.peakKilobytes, 0);
    ASSERT_GT (baseline.peakKilobytes, 0);
    // The margin is 16384 kB, exactly what one 2048 x 2048 image takes at 4 bytes a pixel.
    // Decoding even a single truncated icon in full would use it up.
    EXPECT_LT (report.peakKilobytes - baseline.peakKilobytes, 16 * 1024)
        << report.peakKilobytes << " kB for the hostile pack, " << baseline.peakKilobytes << " kB for a sound one";
}
