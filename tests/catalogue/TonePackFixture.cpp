/*
 * Lays out two tone packs and the list naming them under the temporary home. All of it is on disk
 * before a test builds its ToneColorManager, because the manager scans on construction. Eight tone
 * colours end up in the catalogue, and the fixture's Index values depend on their order; the other
 * tone files and list entries are there to be left out.
 */
#include "tests/catalogue/TonePackFixture.h"

#include <unistd.h>

using TestTones::Fault;

void TonePackFixture::SetUp()
{
    ASSERT_TRUE (TestTones::write (described().getChildFile ("Violin.tone"), "Violin"));
    ASSERT_TRUE (TestTones::write (described().getChildFile ("sub/Cello.tone"), "Cello"));
    ASSERT_TRUE (TestTones::write (described().getChildFile ("Viola.tone"), "Viola"));
    ASSERT_TRUE (TestTones::write (described().getChildFile ("Unlisted.tone"), "Unlisted"));
    ASSERT_TRUE (TestTones::write (described().getChildFile ("Source.tonesrc"), "Source", Fault::none, true));
    ASSERT_TRUE (TestTones::writeIcon (described().getChildFile ("strings.png")));
    // Tags and attributes vary in case and one location uses a backslash. Legacy id 11 is given
    // twice and stays with Violin; 13 has no file, 14 no location, and 15 names a ".tonesrc",
    // which is not catalogued from a description.
    ASSERT_TRUE (described().getChildFile ("TONEPACK.XML").replaceWithText (R"(
        <TONEPACK>
          <TONEGROUP name="Strings" icon="strings.png">
            <TONECOLOR location="Violin.tone" legacyID="11"/>
            <ToneGroup Name="Solo" IsSection="yes">
              <TONECOLOR Location="sub\Cello.tone" LegacyId="12"/>
            </ToneGroup>
            <TONECOLOR location="Missing.tone" legacyID="13"/>
            <TONECOLOR legacyID="14"/>
          </TONEGROUP>
          <TONEGROUP>
            <TONECOLOR location="Viola.tone" legacyID="11"/>
            <TONECOLOR location="Source.tonesrc" legacyID="15"/>
          </TONEGROUP>
          <TONEGROUP name="Empty"><TONEGROUP name="AlsoEmpty"/></TONEGROUP>
          <OTHER/>
        </TONEPACK>)"));

    ASSERT_TRUE (TestTones::writeIcon (plain().getChildFile ("icon.PNG")));
    // The resulting index order is A.TONE, Zones.tone, b.tone: capitals sort before small letters,
    // and the ".tonesrc" comes after the ".tone" files.
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("b.tone"), "Bee"));
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("A.TONE"), "Ay"));
    // BadMagic and OldHeader never get an index, while Zones.tone passes the scan and fails only
    // when loaded.
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("BadMagic.tone"), "BadMagic", Fault::badMagic));
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("OldHeader.tone"), "OldHeader", Fault::wrongHeaderVersion));
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("Zones.tone"), "Zones", Fault::zoneOutOfRange));
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("Rec.tonesrc"), "Recording", Fault::none, true));
    ASSERT_TRUE (plain().getChildFile ("readme.txt").replaceWithText ("not a tone"));
    ASSERT_TRUE (TestTones::write (plain().getChildFile ("Sub/Deep/c.tone"), "Sea"));
    ASSERT_TRUE (plain().getChildFile ("EmptySub/Deeper").createDirectory());
    // Resolved from Sub, ".." is Plain itself, so following this link would never end.
    ASSERT_EQ (symlink ("..", plain().getChildFile ("Sub/loop").getFullPathName().toRawUTF8()), 0);

    const auto packsPath = packs().getFullPathName();
    const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
    ASSERT_TRUE (list.getParentDirectory().createDirectory());
    // Only the first two entries add anything. The rest repeat a pack, name a folder already
    // scanned, or have a relative, empty, absent or non-existing location; OTHER is not a pack
    // tag.
    ASSERT_TRUE (list.replaceWithText ("<TONEPACKS>\n"
        "  <TONEPACK location=\"" + packsPath + "/Described\"/>\n"
        "  <TonePack Location=\"" + packsPath.replaceCharacter ('/', '\\') + "\\Plain\"/>\n"
        "  <TONEPACK location=\"" + packsPath + "/Described\"/>\n"
        "  <TONEPACK location=\"" + packsPath + "/Plain/Sub\"/>\n"
        "  <TONEPACK location=\"relative/Plain\"/>\n"
        "  <TONEPACK location=\"\"/>\n"
        "  <TONEPACK/>\n"
        "  <TONEPACK location=\"" + packsPath + "/Nowhere\"/>\n"
        "  <OTHER location=\"" + packsPath + "/Plain\"/>\n"
        "</TONEPACKS>\n"));
}
