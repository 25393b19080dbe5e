#include "analysis/AreaRescale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quellora
{
namespace
{

constexpr int channels = 4;

// How one output cell covers the source along one axis, in units of 1/outputSize of a source
// pixel: source pixels first..last, the first and last only partly (firstWeight, lastWeight),
// those between fully (innerWeight each). The weights of one cell sum to sourceSize.
struct Coverage
{
    int first = 0, last = 0;
    std::uint64_t firstWeight = 0, lastWeight = 0, innerWeight = 0;
};

Coverage coverageOf(int cell, int sourceSize, int outputSize)
{
    const auto lo = (std::int64_t)cell * sourceSize;
    const auto hi = lo + sourceSize;
    Coverage c;
    c.first = (int)(lo / outputSize);
    c.last = (int)((hi - 1) / outputSize);
    c.innerWeight = (std::uint64_t)outputSize;
    if (c.first == c.last)
    {
        c.firstWeight = (std::uint64_t)sourceSize;
        c.lastWeight = 0;
    }
    else
    {
        c.firstWeight = (std::uint64_t)(((std::int64_t)c.first + 1) * outputSize - lo);
        c.lastWeight = (std::uint64_t)(hi - (std::int64_t)c.last * outputSize);
    }
    return c;
}

// One source row as premultiplied ARGB bytes, whatever the picture's own format.
class SourceRows
{
public:
    explicit SourceRows(const juce::Image& picture)
        : bitmap(picture, juce::Image::BitmapData::readOnly),
          converted(bitmap.pixelFormat == juce::Image::ARGB ? 0 : (size_t)bitmap.width * channels)
    {
    }

    const std::uint8_t* row(int y)
    {
        if (converted.empty())
            return bitmap.getLinePointer(y);
        for (int x = 0; x < bitmap.width; ++x)
        {
            const auto argb = bitmap.getPixelColour(x, y).getPixelARGB();
            std::memcpy(converted.data() + (size_t)x * channels, &argb, channels);
        }
        return converted.data();
    }

private:
    const juce::Image::BitmapData bitmap;
    std::vector<std::uint8_t> converted;
};

// Sums of one source row per output column, each weighted by its horizontal coverage.
void sumRowIntoColumns(const std::uint8_t* row, const std::vector<Coverage>& columns,
                       std::vector<std::uint64_t>& sums)
{
    for (size_t column = 0; column < columns.size(); ++column)
    {
        const auto& c = columns[column];
        const auto* firstPixel = row + (size_t)c.first * channels;
        const auto* lastPixel = row + (size_t)c.last * channels;
        std::uint32_t inner[channels] = {0, 0, 0, 0};
        for (const auto* p = firstPixel + channels; p < lastPixel; p += channels)
            for (int k = 0; k < channels; ++k)
                inner[k] += p[k];
        auto* out = sums.data() + column * channels;
        for (int k = 0; k < channels; ++k)
            out[k] = c.firstWeight * firstPixel[k] + c.lastWeight * lastPixel[k] + c.innerWeight * inner[k];
    }
}

} // namespace

juce::Image rescaleByAreaAverage(const juce::Image& picture, int width, int height,
                                 const ExitCheck& shouldExit)
{
    if (!picture.isValid() || width <= 0 || height <= 0)
        return {};
    if (picture.getWidth() == width && picture.getHeight() == height)
        return picture;

    const int sourceWidth = picture.getWidth();
    const int sourceHeight = picture.getHeight();

    std::vector<Coverage> columns((size_t)width);
    for (int x = 0; x < width; ++x)
        columns[(size_t)x] = coverageOf(x, sourceWidth, width);

    SourceRows source(picture);
    std::vector<std::uint64_t> rowSums((size_t)width * channels);
    std::vector<std::uint64_t> cellSums((size_t)width * channels);
    int summedRow = -1;

    juce::Image result(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData output(result, juce::Image::BitmapData::writeOnly);
    const auto total = (std::uint64_t)sourceWidth * (std::uint64_t)sourceHeight;

    for (int y = 0; y < height; ++y)
    {
        const auto rows = coverageOf(y, sourceHeight, height);
        std::fill(cellSums.begin(), cellSums.end(), 0);
        for (int sourceY = rows.first; sourceY <= rows.last; ++sourceY)
        {
            // A source row shared by two output rows is summed once.
            if (sourceY != summedRow)
            {
                if (shouldExit())
                    return {};
                sumRowIntoColumns(source.row(sourceY), columns, rowSums);
                summedRow = sourceY;
            }
            const auto weight = sourceY == rows.first  ? rows.firstWeight
                                : sourceY == rows.last ? rows.lastWeight
                                                       : rows.innerWeight;
            for (size_t i = 0; i < cellSums.size(); ++i)
                cellSums[i] += weight * rowSums[i];
        }

        auto* line = output.getLinePointer(y);
        for (size_t i = 0; i < cellSums.size(); ++i)
            line[i] = (std::uint8_t)((cellSums[i] + total / 2) / total);
    }
    return result;
}

} // namespace quellora
