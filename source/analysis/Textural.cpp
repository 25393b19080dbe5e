// Mode 3: mean 8 x 8 DCT magnitudes over the blocks of the 256 x 256 luminance grid.
#include "analysis/AnalysisModes.h"
#include "analysis/LuminanceGrid.h"
#include "analysis/TexturalBands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quellora
{
namespace
{

constexpr int blockSize = 8;
// 256 / 8 gives 32 blocks per side and 1024 in all. The grid size must stay a multiple of
// blockSize, or the cells left over at the right and bottom would be ignored.
constexpr int blocksPerSide = luminanceGridSize / blockSize;
constexpr int numBlocks = blocksPerSide * blocksPerSide;

using Block = std::array<std::array<float, blockSize>, blockSize>;

// Orthonormal DCT-II of length 8: basis cos((2j + 1) q pi / 16), scaled after summing.
struct DctBasis
{
    // Indexed by frequency first, then by sample position.
    std::array<std::array<float, blockSize>, blockSize> cosine{};
    std::array<float, blockSize> scale{};

    DctBasis()
    {
        for (int q = 0; q < blockSize; ++q)
        {
            // The constant term needs the smaller factor to keep the basis orthonormal: eight ones
            // sum to 8 and come out as 8 * 0.3536 = 2.83, which is sqrt(8).
            scale[(size_t)q] = q == 0 ? std::sqrt(1.0f / 8.0f) : 0.5f;
            for (int j = 0; j < blockSize; ++j)
                cosine[(size_t)q][(size_t)j] =
                    (float)std::cos((2 * j + 1) * q * juce::MathConstants<double>::pi / 16.0);
        }
    }

    std::array<float, blockSize> transform(const std::array<float, blockSize>& x) const
    {
        std::array<float, blockSize> result{};
        for (size_t q = 0; q < (size_t)blockSize; ++q)
        {
            float sum = 0.0f;
            for (size_t j = 0; j < (size_t)blockSize; ++j)
                sum += x[j] * cosine[q][j];
            result[q] = scale[q] * sum;
        }
        return result;
    }
};

// Rows first (horizontal frequency v), then columns (vertical frequency u); result[u][v].
Block transformBlock(const DctBasis& dct, const Block& block)
{
    // The two-dimensional transform splits into one-dimensional ones, so the same basis serves
    // both directions. A flat block of value c ends up as 8c at [0][0] and about 0 elsewhere.
    Block rows;
    for (size_t r = 0; r < (size_t)blockSize; ++r)
        rows[r] = dct.transform(block[r]);
    Block result;
    for (size_t v = 0; v < (size_t)blockSize; ++v)
    {
        std::array<float, blockSize> column{};
        for (size_t r = 0; r < (size_t)blockSize; ++r)
            column[r] = rows[r][v];
        const auto transformed = dct.transform(column);
        for (size_t u = 0; u < (size_t)blockSize; ++u)
            result[u][v] = transformed[u];
    }
    return result;
}

// Totals over all blocks for each coefficient position, from which analyseTextural derives the
// mean and variance of the magnitudes.
struct CoefficientSums
{
    Block magnitude{}, square{};
};

bool sumCoefficients(const LuminanceGrid& grid, const ExitCheck& shouldExit, CoefficientSums& sums)
{
    // Built on the first call and only read afterwards, so later analyses share one table.
    static const DctBasis dct;
    for (int k = 0; k < blocksPerSide; ++k)
    {
        if (shouldExit())
            return false;
        for (int b = 0; b < blocksPerSide; ++b)
        {
            // k counts blocks downwards and b across, in a grid stored row by row. Block k = 1, b
            // = 2 at r = 3, c = 4 reads index 11 * 256 + 20 = 2836.
            Block block;
            for (int r = 0; r < blockSize; ++r)
                for (int c = 0; c < blockSize; ++c)
                    block[(size_t)r][(size_t)c] =
                        grid[(size_t)((blockSize * k + r) * luminanceGridSize + blockSize * b + c)];
            const auto x = transformBlock(dct, block);
            for (size_t u = 0; u < (size_t)blockSize; ++u)
                for (size_t v = 0; v < (size_t)blockSize; ++v)
                {
                    // Signs depend on where a pattern sits within its block, so plain sums would
                    // cancel between blocks.
                    sums.magnitude[u][v] += std::abs(x[u][v]);
                    sums.square[u][v] += x[u][v] * x[u][v];
                }
        }
    }
    return true;
}

} // namespace

ImageAnalysisResult analyseTextural(const juce::Image& image, const ExitCheck& shouldExit)
{
    ImageAnalysisResult record;
    // The grid has a fixed size whatever the picture's, so a picture narrower or lower than one
    // block has to be turned away here, with the default record.
    if (!image.isValid() || image.getWidth() < blockSize || image.getHeight() < blockSize)
        return record;
    const auto grid = makeLuminanceGrid(image, shouldExit);
    if (grid.empty())
        return record;

    CoefficientSums sums;
    if (!sumCoefficients(grid, shouldExit, sums))
        return {};

    Block mean{};
    float total = 0.0f, low = 0.0f, high = 0.0f, variation = 0.0f, peak = 0.0f;
    float horizontal = 0.0f, vertical = 0.0f, diagonal = 0.0f;
    std::array<float, 8> bandSum{};
    std::array<int, 8> bandSize{};
    for (int u = 0; u < blockSize; ++u)
        for (int v = 0; v < blockSize; ++v)
        {
            const float m = sums.magnitude[(size_t)u][(size_t)v] / (float)numBlocks;
            mean[(size_t)u][(size_t)v] = m;
            // The [0][0] coefficient carries the block's average brightness, not texture, and
            // would outweigh the others in the totals and the peak.
            if (u == 0 && v == 0)
                continue;
            // Mean of the squares minus the square of the mean: how much this magnitude differs
            // from block to block. Rounding can take it slightly below 0, which the clamp on d
            // absorbs.
            const float variance = sums.square[(size_t)u][(size_t)v] / (float)numBlocks - m * m;
            total += m;
            // Coefficients with u + v = 4 count as neither low nor high; their share is what
            // remains for the last feature, 1 - t - o.
            if (u + v <= 3)
                low += m;
            if (u + v >= 5)
                high += m;
            variation += variance;
            peak = std::max(peak, m);
            // The first row varies only across the block and the first column only down it; the
            // other coefficients vary both ways and count as diagonal.
            if (u == 0)
                horizontal += m;
            else if (v == 0)
                vertical += m;
            else
                diagonal += m;
            // The band indexes arrays of eight, so texturalBand must return 0 to 7 for each pair
            // that gets here.
            const auto band = (size_t)texturalBand(u, v);
            bandSum[band] += m;
            ++bandSize[band];
        }

    // Without texture both shares become 0.5, which leaves 0 for the last feature.
    const float t = total > 0.000001f ? low / total : 0.5f;
    const float o = total > 0.000001f ? high / total : 0.5f;
    const float d = std::clamp(10.0f * variation, 0.0f, 1.0f);
    // A flat picture's peak is replaced by 1, so its decays come out at about 0.7. Otherwise a
    // band's mean cannot exceed the peak, which keeps the decays between 0.7 and about 1.3.
    if (peak < 0.000000001f)
        peak = 1.0f;
    // The small addend prevents 0 / 0: a flat picture gets about 0 for all three directions, while
    // otherwise they sum to almost 1.
    const float directions = horizontal + vertical + diagonal + 0.000001f;

    record.features = {t,
                       o,
                       d,
                       1.0f - d,
                       horizontal / directions,
                       vertical / directions,
                       diagonal / directions,
                       std::clamp(1.0f - t - o, 0.0f, 1.0f)};

    // Each line takes its decay from one band of spatial frequencies, coarse to fine.
    for (size_t k = 0; k < 8; ++k)
        record.lineDecayScale[k] = bandSum[k] / ((float)bandSize[k] * peak + 0.000001f) * 0.6f + 0.7f;

    // t and o are shares that together make up at most about 1, so overlayCentre runs from 0.3 to
    // 0.8 and hfDamping from 0.35 down to 0.1 as fine detail takes over.
    record.overlayCentre = 0.5f * t + 0.3f;
    record.diffusion = 0.6f * o + 0.2f;
    record.hfDamping = std::clamp(0.35f - 0.25f * o, 0.1f, 0.6f);
    record.lfDamping = std::clamp(0.15f * t + 0.15f, 0.05f, 0.4f);
    record.modDepth = 0.1f * d + 0.03f;
    record.overlayScale = 0.5f * o + 0.3f;
    record.stereoWidth = 0.4f * d + 0.4f;
    record.modRate = 0.12f * o + 0.03f;
    return record;
}

} // namespace quellora
