#include "analysis/AreaRescale.h"

#include "analysis/VectorClones.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <array>
#include <memory>
#include <vector>

namespace quellora
{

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

namespace
{

constexpr int channels = 4;

// Rows of the ARGB picture, four premultiplied channel bytes per pixel.
class SourceRows
{
public:
    explicit SourceRows(const juce::Image& argbPicture)
        : bitmap(argbPicture, juce::Image::BitmapData::readOnly)
    {
    }
    const std::uint8_t* row(int y) const { return bitmap.getLinePointer(y); }

private:
    const juce::Image::BitmapData bitmap;
};

// Rounded n / d, exactly: a floating-point estimate corrected to the integer quotient.
std::uint8_t roundedQuotient(std::uint64_t n, std::uint64_t d, double reciprocal)
{
    const auto target = n + d / 2;
    auto q = (std::uint64_t)((double)target * reciprocal);
    while (q > 0 && q * d > target)
        --q;
    while ((q + 1) * d <= target)
        ++q;
    return (std::uint8_t)q;
}

std::vector<Coverage> columnCoverage(int sourceWidth, int width)
{
    std::vector<Coverage> columns((size_t)width);
    for (int x = 0; x < width; ++x)
        columns[(size_t)x] = coverageOf(x, sourceWidth, width);
    return columns;
}

// Source rows summed down each column first, then the columns across, one block of columns at a
// time so that the block's counters stay in the first-level cache while the output row's source
// rows stream past. The inner loops run over whole rows of bytes.
constexpr size_t blockPixels = 512;
constexpr size_t blockBytes = blockPixels * channels;

// Sums of one column block over the source rows of one output row: rows wholly inside it as
// plain sums (their common weight is applied later), the partly covered first and last rows
// with their own weights.
class ColumnBlockSums
{
public:
    void clear(size_t count)
    {
        std::fill_n(recent.begin(), count, (std::uint16_t)0);
        std::fill_n(inner.begin(), count, 0u);
        std::fill_n(edge.begin(), count, 0u);
        recentRows = 0;
    }

    // Up to four rows at once into 16-bit counters, which hold 257 rows of 255 before they spill.
    void addInnerRows(const std::uint8_t* const* rows, int numRows, size_t begin, size_t count)
    {
        auto* r = recent.data();
        if (numRows == 4)
            for (size_t i = 0; i < count; ++i)
                r[i] = (std::uint16_t)(r[i] + rows[0][begin + i] + rows[1][begin + i] + rows[2][begin + i] +
                                       rows[3][begin + i]);
        else if (numRows == 2)
            for (size_t i = 0; i < count; ++i)
                r[i] = (std::uint16_t)(r[i] + rows[0][begin + i] + rows[1][begin + i]);
        else
            for (size_t i = 0; i < count; ++i)
                r[i] = (std::uint16_t)(r[i] + rows[0][begin + i]);
        recentRows += numRows;
        if (recentRows > 252)
            spill(count);
    }

    void addEdgeRow(const std::uint8_t* row, std::uint32_t weight, size_t begin, size_t count)
    {
        if (weight <= 257) // the product fits 16 bits, which vectorises far better
        {
            const auto narrowWeight = (std::uint16_t)weight;
            for (size_t i = 0; i < count; ++i)
                edge[i] += (std::uint16_t)(narrowWeight * row[begin + i]);
            return;
        }
        for (size_t i = 0; i < count; ++i)
            edge[i] += weight * row[begin + i];
    }

    void finish(size_t count) { spill(count); }

    // Column byte i: the plain sum of the inner rows and the weighted sum of the edge rows.
    std::uint32_t innerSum(size_t i) const { return inner[i]; }
    std::uint32_t edgeSum(size_t i) const { return edge[i]; }

private:
    void spill(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            inner[i] += recent[i];
        std::fill_n(recent.begin(), count, (std::uint16_t)0);
        recentRows = 0;
    }

    std::array<std::uint16_t, blockBytes> recent{};
    std::array<std::uint32_t, blockBytes> inner{};
    std::array<std::uint32_t, blockBytes> edge{};
    int recentRows = 0;
};

QUELLORA_VECTOR_CLONES void sumBlockRows(const SourceRows& source, const Coverage& rows, size_t begin,
                                         size_t count, ColumnBlockSums& block)
{
    const std::uint8_t* group[4];
    int grouped = 0;
    const auto flushGroup = [&]
    {
        while (grouped > 0)
        {
            const int n = grouped >= 4 ? 4 : grouped >= 2 ? 2 : 1;
            block.addInnerRows(group + (grouped - n), n, begin, count);
            grouped -= n;
        }
    };
    for (int sourceY = rows.first; sourceY <= rows.last; ++sourceY)
    {
        const auto* row = source.row(sourceY);
        if (sourceY != rows.first && sourceY != rows.last)
        {
            group[grouped++] = row;
            if (grouped == 4)
                flushGroup();
            continue;
        }
        block.addEdgeRow(row, (std::uint32_t)(sourceY == rows.first ? rows.firstWeight : rows.lastWeight),
                         begin, count);
    }
    flushGroup();
    block.finish(count);
}

// Adds the block's column sums, weighted by their horizontal coverage, to the output row's cells.
QUELLORA_VECTOR_CLONES void addBlockToCells(const ColumnBlockSums& block,
                                            const std::vector<Coverage>& columns, const Coverage& rows,
                                            int blockFirstPixel, int blockEndPixel,
                                            std::vector<std::uint64_t>& cells)
{
    const auto at = [blockFirstPixel](int x, int k)
    { return (size_t)(x - blockFirstPixel) * channels + (size_t)k; };
    const auto columnSum = [&](int x, int k)
    { return rows.innerWeight * block.innerSum(at(x, k)) + block.edgeSum(at(x, k)); };

    const auto sourceWidth = (std::int64_t)columns.back().last + 1;
    // The output column that holds the block's first pixel, and those after it that reach in.
    const auto firstColumn =
        (size_t)((std::int64_t)blockFirstPixel * (std::int64_t)columns.size() / sourceWidth);
    for (size_t column = firstColumn; column < columns.size(); ++column)
    {
        const auto& c = columns[column];
        if (c.last < blockFirstPixel)
            continue;
        if (c.first >= blockEndPixel)
            break;
        auto* cell = cells.data() + column * channels;
        int from = std::max(c.first, blockFirstPixel);
        int to = std::min(c.last, blockEndPixel - 1);
        if (from == c.first)
        {
            for (int k = 0; k < channels; ++k)
                cell[k] += c.firstWeight * columnSum(from, k);
            ++from;
        }
        if (to == c.last && c.last != c.first)
        {
            for (int k = 0; k < channels; ++k)
                cell[k] += c.lastWeight * columnSum(to, k);
            --to;
        }
        // Pixels wholly inside the cell: sum first, weigh once.
        std::uint64_t innerRows[channels] = {0, 0, 0, 0}, edgeRows[channels] = {0, 0, 0, 0};
        for (int x = from; x <= to; ++x)
            for (int k = 0; k < channels; ++k)
            {
                innerRows[k] += block.innerSum(at(x, k));
                edgeRows[k] += block.edgeSum(at(x, k));
            }
        for (int k = 0; k < channels; ++k)
            cell[k] += c.innerWeight * (rows.innerWeight * innerRows[k] + edgeRows[k]);
    }
}

juce::Image averageArea(const SourceRows& source, int sourceWidth, int sourceHeight, int width, int height,
                        const ExitCheck& shouldExit)
{
    const auto columns = columnCoverage(sourceWidth, width);
    std::vector<std::uint64_t> cells((size_t)width * channels);
    auto block = std::make_unique<ColumnBlockSums>();

    juce::Image result(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData output(result, juce::Image::BitmapData::writeOnly);
    const auto total = (std::uint64_t)sourceWidth * (std::uint64_t)sourceHeight;
    const double reciprocal = 1.0 / (double)total;

    for (int y = 0; y < height; ++y)
    {
        if (shouldExit())
            return {};
        const auto rows = coverageOf(y, sourceHeight, height);
        std::fill(cells.begin(), cells.end(), 0);
        for (int firstPixel = 0; firstPixel < sourceWidth; firstPixel += (int)blockPixels)
        {
            const int endPixel = std::min(sourceWidth, firstPixel + (int)blockPixels);
            block->clear((size_t)(endPixel - firstPixel) * channels);
            sumBlockRows(source, rows, (size_t)firstPixel * channels,
                         (size_t)(endPixel - firstPixel) * channels, *block);
            addBlockToCells(*block, columns, rows, firstPixel, endPixel, cells);
        }
        auto* line = output.getLinePointer(y);
        for (size_t i = 0; i < cells.size(); ++i)
            line[i] = roundedQuotient(cells[i], total, reciprocal);
    }
    return result;
}

} // namespace

juce::Image rescaleByAreaAverage(const juce::Image& picture, int width, int height,
                                 const ExitCheck& shouldExit)
{
    if (!picture.isValid() || width <= 0 || height <= 0)
        return {};
    if (picture.getWidth() == width && picture.getHeight() == height)
        return picture;

    // The analyser's pictures are ARGB already; anything else is converted first.
    const auto argb =
        picture.getFormat() == juce::Image::ARGB ? picture : picture.convertedToFormat(juce::Image::ARGB);
    const SourceRows source(argb);
    return averageArea(source, picture.getWidth(), picture.getHeight(), width, height, shouldExit);
}

} // namespace quellora
