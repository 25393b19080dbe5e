#pragma once

#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"
#include "support/ProcessorHelpers.h"
#include "support/RecordChecks.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <random>

namespace quellora::testing
{

// A picture with gradients, stripes and noise from a seed, so that every analysis mode has
// something to measure and different seeds give different records.
inline juce::Image makePicture(unsigned seed, int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    std::mt19937 random(seed);
    const int stripe = 2 + (int)(random() % 9);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto noise = (juce::uint8)(random() & 0x3f);
            const auto red = (juce::uint8)((255 * x) / juce::jmax(1, width - 1));
            const auto green = (juce::uint8)(((x / stripe) % 2) * 180 + noise);
            const auto blue = (juce::uint8)((255 * y) / juce::jmax(1, height - 1) ^ (seed & 0xff));
            bitmap.setPixelColour(x, y, juce::Colour(red, green, blue));
        }
    return picture;
}

} // namespace quellora::testing
