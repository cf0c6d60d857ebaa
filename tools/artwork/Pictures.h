#pragma once

#include "tools/artwork/Art.h"

#include <functional>

/** Every IMAGE resource of the product: its name, pixel size and drawing. */
struct Picture
{
    juce::String name;
    int width, height;
    std::function<void (juce::Graphics&)> draw;
};

/** Component bounds by name, read from the layout sources, so that the panels paint their knob
    bodies and captions exactly where the layouts place the components. */
class LayoutPlaces
{
public:
    explicit LayoutPlaces (const juce::File& layoutSourceFile);
    juce::Rectangle<float> operator() (const juce::String& name) const;
    bool isValid() const { return ! places.empty(); }

private:
    std::map<juce::String, juce::Rectangle<float>> places;
};

std::vector<Picture> productPictures (const LayoutPlaces& mainEditor);
