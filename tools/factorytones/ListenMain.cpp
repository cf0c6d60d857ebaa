// vandrell-listen: renders one note of up to three tone files (morphed by weights) to a WAV file
// and prints measures of it.
//   vandrell-listen OUT.wav KEY WEIGHT_A WEIGHT_B WEIGHT_C A.tone [B.tone [C.tone]]
#include "engine/catalogue/ToneFileAccess.h"
#include "tools/factorytones/ToneRender.h"

#include <iostream>

int main (int argc, char** argv)
{
    // Six arguments after the program name are the minimum, so at least one tone file is given.
    if (argc < 7)
    {
        std::cerr << "usage: vandrell-listen OUT.wav KEY WEIGHT_A WEIGHT_B WEIGHT_C A.tone [B.tone [C.tone]]\n";
        return 2;
    }
    std::array<std::unique_ptr<ToneColor>, 3> tones;
    // tones owns the objects and slots only points at them, so tones must outlive the render call.
    // Slots without a file stay null.
    std::array<ToneColor*, 3> slots {};
    // Tone files start at argv[6]. With two of them argc is 8, so i takes 0 and 1 and the third
    // slot is left null.
    for (int i = 0; i < 3 && 6 + i < argc; ++i)
    {
        tones[(size_t) i] = std::make_unique<ToneColor>();
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[6 + i]));
        if (! ToneFileAccess::readToneColor (file, *tones[(size_t) i], [] { return false; }))
        {
            std::cerr << "cannot read " << argv[6 + i] << "\n";
            return 1;
        }
        slots[(size_t) i] = tones[(size_t) i].get();
    }

    ToneRender::Note note;
    // Text that is not a number becomes 0 here and in the weights, without an error.
    note.key = juce::String (argv[2]).getIntValue();
    note.weights = { juce::String (argv[3]).getFloatValue(), juce::String (argv[4]).getFloatValue(),
                     juce::String (argv[5]).getFloatValue() };
    const auto audio = ToneRender::render (slots, note);
    const auto f = ToneRender::measure (audio, note);
    // Printed before the WAV is written, so the measures appear even when writing fails and the
    // exit code is 1.
    std::cout << "peak " << f.peak << " rms " << f.rmsHeld << " attack " << f.attackSeconds << " s"
              << " decay " << f.heldDecayDb << " dB centroid " << f.centroidHz << " Hz flatness " << f.flatness
              << (f.finite ? "" : " NOT FINITE") << "\n";
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    return ToneRender::writeWav (audio, out) ? 0 : 1;
}
