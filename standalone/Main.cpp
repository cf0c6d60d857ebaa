/*
 * Defines the program's entry point, which runs StandaloneApplication on JUCE's message loop.
 */
#include "standalone/StandaloneApplication.h"

START_JUCE_APPLICATION (StandaloneApplication)
