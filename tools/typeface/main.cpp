// typeface FONT_FILE OUTPUT_FILE: serialises the printable Latin-1 glyphs of a font as a JUCE
// CustomTypeface stream, the form in which the interface's typeface is carried as a resource.
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{

struct GlyphRange
{
    // Both ends are inclusive, so a range holds last - first + 1 characters: 0x20 to 0x7e gives 94
    // + 1 = 95.
    juce::juce_wchar first, last;
};

// The gap from 0x7f to 0x9f leaves out the control codes, which have no printable glyph.
constexpr GlyphRange glyphRanges[] = { { 0x20, 0x7e }, { 0xa0, 0xff } };

bool writeTypeface (const juce::File& fontFile, const juce::File& output)
{
    juce::MemoryBlock fontData;
    if (! fontFile.loadFileAsData (fontData))
        return false;

    auto source = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (source == nullptr)
        return false;

    juce::CustomTypeface typeface;
    typeface.setCharacteristics (source->getName(), source->getStyle(), source->getAscent(), ' ');

    for (const auto& range : glyphRanges)
        typeface.addGlyphsFromOtherTypeface (*source, range.first, (int) (range.last - range.first) + 1);

    output.getParentDirectory().createDirectory();
    // The temporary file sits beside the target, so the folder has to exist first. An early return
    // leaves any previous output untouched.
    juce::TemporaryFile temp (output);
    {
        // The inner scope closes the stream, flushing its buffer and releasing the file before it
        // replaces the target.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! typeface.writeToStream (out))
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: typeface FONT_FILE OUTPUT_FILE\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // Relative arguments resolve against the working directory; absolute ones are used as given.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (! writeTypeface (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2])))
    {
        std::cerr << "cannot serialise " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
