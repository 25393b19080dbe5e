// Mode 1: Sobel edges on the 256 x 256 luminance grid.
#include "analysis/AnalysisModes.h"
#include "analysis/LuminanceGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quellora
{
namespace
{

// gx is positive where the grid gets brighter to the right, gy where it gets brighter downwards.
struct Gradient
{
    float gx = 0.0f, gy = 0.0f;
};

// Each side's three terms are summed before the two sides are subtracted, so a flat
// neighbourhood gives exactly zero.
Gradient sobelAt(const LuminanceGrid& grid, int x, int y)
{
    // For cells on the rim this asks gridAt for coordinates one step outside the grid, so gridAt
    // has to accept them.
    const auto g = [&grid](int gridX, int gridY) { return gridAt(grid, gridX, gridY); };
    const float right = g(x + 1, y - 1) + 2.0f * g(x + 1, y) + g(x + 1, y + 1);
    const float left = g(x - 1, y - 1) + 2.0f * g(x - 1, y) + g(x - 1, y + 1);
    const float below = g(x - 1, y + 1) + 2.0f * g(x, y + 1) + g(x + 1, y + 1);
    const float above = g(x - 1, y - 1) + 2.0f * g(x, y - 1) + g(x + 1, y - 1);
    return {right - left, below - above};
}

// Sums of gradient magnitude. Centre and border split the total between them, and so do the
// quadrants, in the order top left, top right, bottom left, bottom right.
struct EdgeSums
{
    double total = 0.0, cosine = 0.0, sine = 0.0, centre = 0.0, border = 0.0;
    std::array<double, 4> quadrant{};
};

bool sumEdges(const LuminanceGrid& grid, const ExitCheck& shouldExit, EdgeSums& sums)
{
    constexpr int size = luminanceGridSize;
    for (int y = 0; y < size; ++y)
    {
        if (shouldExit())
            return false;
        for (int x = 0; x < size; ++x)
        {
            const auto [gx, gy] = sobelAt(grid, x, y);
            const float m = std::sqrt(gx * gx + gy * gy);
            // The absolute values fold the angle into 0..pi/2, so opposite gradients add up
            // instead of cancelling. An upright edge has angle 0 and feeds cosine; a level edge
            // feeds sine.
            const float theta = std::atan2(std::abs(gy), std::abs(gx));
            sums.total += m;
            sums.cosine += std::cos(theta) * m;
            sums.sine += std::sin(theta) * m;
            // The middle 128 x 128 cells are a quarter of the grid, so evenly spread edges give a
            // centre share of 0.25, not 0.5.
            const bool inCentre = x >= 64 && x <= 191 && y >= 64 && y <= 191;
            (inCentre ? sums.centre : sums.border) += m;
            sums.quadrant[(size_t)(2 * (y >= 128 ? 1 : 0) + (x >= 128 ? 1 : 0))] += m;
        }
    }
    return true;
}

// A picture practically without edges has no meaningful share, so it gets the neutral 0.5 instead
// of 0 / 0.
double shareOrHalf(double part, double rest)
{
    const double whole = part + rest;
    return whole > 0.000000001 ? part / whole : 0.5;
}

} // namespace

ImageAnalysisResult analyseStructural(const juce::Image& image, const ExitCheck& shouldExit)
{
    ImageAnalysisResult record;
    const auto grid = makeLuminanceGrid(image, shouldExit);
    if (grid.empty())
        return record;

    EdgeSums sums;
    if (!sumEdges(grid, shouldExit, sums))
        return {};

    // 65536 is the number of grid cells, so this is the mean magnitude over sqrt(8): a mean of
    // about 2.83 or more gives 1.
    const float d = std::clamp((float)(sums.total / (65536.0 * std::sqrt(8.0))), 0.0f, 1.0f);
    const float z = (float)shareOrHalf(sums.centre, sums.border);
    // Near 1 when level edges dominate, near 0 for upright ones, and 0.5 for edges at 45 degrees.
    const float v = (float)shareOrHalf(sums.sine, sums.cosine);

    std::array<float, 4> q{0.25f, 0.25f, 0.25f, 0.25f};
    const double quadrantSum = sums.quadrant[0] + sums.quadrant[1] + sums.quadrant[2] + sums.quadrant[3];
    if (quadrantSum > 0.000000001)
        for (size_t i = 0; i < 4; ++i)
            q[i] = (float)(sums.quadrant[i] / quadrantSum);
    float spread = 0.0f;
    for (const float share : q)
        spread += (share - 0.25f) * (share - 0.25f);
    // Measures how unevenly the edges fill the quadrants. Shares of 0.375, 0.375, 0.125 and 0.125
    // give a spread of 0.0625 and already reach 1; a flat picture keeps its equal shares and gives
    // 0.
    const float a = std::clamp(4.0f * std::sqrt(spread), 0.0f, 1.0f);

    record.features = {d, 1.0f - d, v, 1.0f - v, z, 1.0f - z, q[0] + q[3], q[1] + q[2]};

    record.overlayScale = d;
    record.diffusion = 0.7f * (1.0f - z) + 0.2f;
    record.overlayCentre = 0.6f * (1.0f - d) + 0.3f;
    // The edges' orientation decides which half of the lines decays longer.
    for (size_t i = 0; i < 4; ++i)
        record.lineDecayScale[i] = 0.2f * a + 0.6f * (1.0f - v) + 0.7f;
    for (size_t i = 4; i < 8; ++i)
        record.lineDecayScale[i] = 0.6f * v + 0.7f + 0.2f * (1.0f - a);
    record.hfDamping = std::clamp(0.4f - 0.3f * d, 0.1f, 0.7f);
    record.lfDamping = std::clamp(0.3f * z + 0.15f, 0.05f, 0.5f);
    record.modDepth = 0.12f * d + 0.03f;
    record.stereoWidth = 0.5f * v + 0.3f + 0.2f * a;
    record.modRate = 0.15f * d + 0.03f;
    return record;
}

} // namespace quellora
