#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The start-up picture: the IMAGE resource "SplashScreen", centred and on top, shown at once.
// Holds one use of the shared resource manager while it exists.
class SplashScreenVandrell : public juce::SplashScreen
{
public:
    SplashScreenVandrell();
    ~SplashScreenVandrell() override;
};
