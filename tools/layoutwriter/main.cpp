// layoutwriter SOURCE_FOLDER OUTPUT_FOLDER: writes every layout source of the folder as a binary layout.
#include "tools/layoutwriter/LayoutWriter.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: layoutwriter SOURCE_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto result = Morvellan::Tools::LayoutWriter::writeFolder (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]));

    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    return 0;
}
