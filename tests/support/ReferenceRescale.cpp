/*
 * Rescales a picture with exact integer weights, working out each output pixel on its own from the
 * source pixels it touches. Each axis supplies a range of source pixels and their weights; a
 * pixel's weight is the product of its two axis weights. The sums are divided only once, at the
 * end.
 */
#include "support/ReferenceRescale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quellora::testing
{
namespace
{

struct ReferenceAxis
{
    int source = 1, output = 1;

    bool grows() const { return output > source; }
    // What the weights of one output pixel add up to along this axis.
    std::uint64_t total() const { return grows() ? 256u : (std::uint64_t)source; }

    // Where output pixel o's centre falls on the source, in 1/256 of a pixel.
    long position(int o) const
    {
        // From 2 pixels to 4, output 1 lies at 1.5 * 2 / 4 - 0.5 = 0.25, which gives 64; output 0
        // would lie at -0.25 and is clamped to 0.
        const double centre = std::clamp((o + 0.5) * source / output - 0.5, 0.0, source - 1.0);
        return std::lround(centre * 256.0);
    }

    std::uint64_t weight(int o, int i) const
    {
        if (grows())
        {
            // Position 64 gives pixel 0 a weight of 192 and pixel 1 a weight of 64.
            const long p = position(o), left = p / 256, fraction = p % 256;
            return i == left ? (std::uint64_t)(256 - fraction) : i == left + 1 ? (std::uint64_t)fraction : 0u;
        }
        // Output pixel o spans [o * source, (o + 1) * source) and source pixel i spans
        // [i * output, (i + 1) * output), both in units of 1/output of a source pixel.
        const auto from = std::max((std::int64_t)o * source, (std::int64_t)i * output);
        // From 3 pixels to 2, output 0 spans [0, 3): source 0 weighs 2, source 1 weighs 1,
        // together the total of 3.
        const auto to = std::min(((std::int64_t)o + 1) * source, ((std::int64_t)i + 1) * output);
        return to > from ? (std::uint64_t)(to - from) : 0u;
    }

    // The source pixels that may weigh in output pixel o.
    int firstTap(int o) const
    {
        return grows() ? (int)(position(o) / 256) : (int)((std::int64_t)o * source / output);
    }
    int lastTap(int o) const
    {
        // On the last source pixel there is no right neighbour to read; its weight would be 0.
        return grows() ? std::min(source - 1, firstTap(o) + 1)
                       : (int)((((std::int64_t)o + 1) * source - 1) / output);
    }
};

} // namespace

juce::Image referenceRescale(const juce::Image& picture, int width, int height)
{
    const auto source = picture.convertedToFormat(juce::Image::ARGB);
    const ReferenceAxis across{source.getWidth(), width}, down{source.getHeight(), height};
    const auto total = across.total() * down.total();
    juce::Image result(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint64_t sums[4] = {0, 0, 0, 0};
            for (int sy = down.firstTap(y); sy <= down.lastTap(y); ++sy)
                for (int sx = across.firstTap(x); sx <= across.lastTap(x); ++sx)
                {
                    const auto w = across.weight(x, sx) * down.weight(y, sy);
                    const auto* p = in.getPixelPointer(sx, sy);
                    for (int k = 0; k < 4; ++k)
                        sums[k] += w * p[k];
                }
            auto* q = out.getPixelPointer(x, y);
            // Adding half the total rounds to the nearest value, and the result cannot pass 255.
            for (int k = 0; k < 4; ++k)
                q[k] = (std::uint8_t)((sums[k] + total / 2) / total);
        }
    return result;
}

} // namespace quellora::testing
