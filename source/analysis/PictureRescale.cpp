#include "analysis/PictureRescale.h"

#include "analysis/AreaRescale.h"

#include <cstdint>
#include <vector>

namespace quellora
{
namespace
{

constexpr int channels = 4;

// Interpolation weights are in 1/256 of a source pixel, as a renderer's bilinear filter has them.
constexpr int fractionBits = 8;
constexpr std::uint64_t interpolationTotal = 1u << fractionBits;

// The source pixels one output pixel takes along one axis, with their integer weights.
struct Taps
{
    int first = 0;
    std::vector<std::uint64_t> weights;
};

// One axis of the rescale: the taps of every output pixel, whose weights all sum to total.
struct AxisTaps
{
    std::vector<Taps> cells;
    std::uint64_t total = 1;
};

AxisTaps areaTaps(int sourceSize, int outputSize)
{
    AxisTaps axis;
    axis.total = (std::uint64_t)sourceSize;
    axis.cells.resize((size_t)outputSize);
    for (int cell = 0; cell < outputSize; ++cell)
    {
        const auto c = coverageOf(cell, sourceSize, outputSize);
        auto& taps = axis.cells[(size_t)cell];
        taps.first = c.first;
        taps.weights.assign((size_t)(c.last - c.first + 1), c.innerWeight);
        taps.weights.front() = c.firstWeight;
        if (c.last != c.first)
            taps.weights.back() = c.lastWeight;
    }
    return axis;
}

// Output pixel centres mapped onto the source, (x + 1/2) * source / output - 1/2, rounded to
// 1/256 of a pixel; before the first centre and after the last the edge pixel is repeated.
AxisTaps interpolationTaps(int sourceSize, int outputSize)
{
    AxisTaps axis;
    axis.total = interpolationTotal;
    axis.cells.resize((size_t)outputSize);
    const auto denominator = 2 * (std::int64_t)outputSize;
    for (int cell = 0; cell < outputSize; ++cell)
    {
        const auto numerator =
            ((2 * (std::int64_t)cell + 1) * sourceSize - outputSize) * (std::int64_t)interpolationTotal +
            outputSize;
        const auto position = numerator < 0 ? 0 : numerator / denominator;
        auto& taps = axis.cells[(size_t)cell];
        taps.first = (int)(position >> fractionBits);
        const auto fraction = (std::uint64_t)(position & (std::int64_t)(interpolationTotal - 1));
        if (taps.first >= sourceSize - 1)
            taps = {sourceSize - 1, {interpolationTotal}};
        else if (fraction == 0)
            taps.weights = {interpolationTotal};
        else
            taps.weights = {interpolationTotal - fraction, fraction};
    }
    return axis;
}

AxisTaps tapsFor(int sourceSize, int outputSize)
{
    return outputSize > sourceSize ? interpolationTaps(sourceSize, outputSize)
                                   : areaTaps(sourceSize, outputSize);
}

// One source row resampled across, its sums kept exact; the last two rows are kept, since
// consecutive output rows share their source rows.
class ResampledRows
{
public:
    ResampledRows(const juce::Image::BitmapData& source, const AxisTaps& columns)
        : source(source), columns(columns)
    {
        for (auto& slot : slots)
            slot.sums.resize(columns.cells.size() * channels);
    }

    const std::vector<std::uint64_t>& row(int y)
    {
        for (auto& slot : slots)
            if (slot.y == y)
                return slot.sums;
        auto& slot = slots[next];
        next = 1 - next;
        slot.y = y;
        const auto* pixels = source.getLinePointer(y);
        for (size_t x = 0; x < columns.cells.size(); ++x)
        {
            const auto& taps = columns.cells[x];
            std::uint64_t sums[channels] = {0, 0, 0, 0};
            for (size_t i = 0; i < taps.weights.size(); ++i)
            {
                const auto* p = pixels + ((size_t)taps.first + i) * channels;
                for (int k = 0; k < channels; ++k)
                    sums[k] += taps.weights[i] * p[k];
            }
            for (int k = 0; k < channels; ++k)
                slot.sums[x * channels + (size_t)k] = sums[k];
        }
        return slot.sums;
    }

private:
    struct Slot
    {
        int y = -1;
        std::vector<std::uint64_t> sums;
    };
    const juce::Image::BitmapData& source;
    const AxisTaps& columns;
    Slot slots[2];
    int next = 0;
};

// Each axis by its own taps: across each source row first, then down the rows an output row takes.
juce::Image resampleByAxes(const juce::Image& argb, int width, int height, const ExitCheck& shouldExit)
{
    const auto columns = tapsFor(argb.getWidth(), width);
    const auto rows = tapsFor(argb.getHeight(), height);
    const auto total = columns.total * rows.total;

    const juce::Image::BitmapData input(argb, juce::Image::BitmapData::readOnly);
    ResampledRows resampled(input, columns);
    juce::Image result(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData output(result, juce::Image::BitmapData::writeOnly);
    std::vector<std::uint64_t> sums((size_t)width * channels);
    for (int y = 0; y < height; ++y)
    {
        if (shouldExit())
            return {};
        std::fill(sums.begin(), sums.end(), 0);
        const auto& taps = rows.cells[(size_t)y];
        for (size_t j = 0; j < taps.weights.size(); ++j)
        {
            const auto& across = resampled.row(taps.first + (int)j);
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += taps.weights[j] * across[i];
        }
        auto* line = output.getLinePointer(y);
        for (size_t i = 0; i < sums.size(); ++i)
            line[i] = (std::uint8_t)((sums[i] + total / 2) / total);
    }
    return result;
}

} // namespace

juce::Image rescalePicture(const juce::Image& picture, int width, int height, const ExitCheck& shouldExit)
{
    if (!picture.isValid() || width <= 0 || height <= 0)
        return {};
    if (picture.getWidth() == width && picture.getHeight() == height)
        return picture;
    if (width <= picture.getWidth() && height <= picture.getHeight())
        return rescaleByAreaAverage(picture, width, height, shouldExit);

    const auto argb =
        picture.getFormat() == juce::Image::ARGB ? picture : picture.convertedToFormat(juce::Image::ARGB);
    return resampleByAxes(argb, width, height, shouldExit);
}

} // namespace quellora
