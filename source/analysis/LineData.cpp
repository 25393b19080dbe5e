// The post-step after every mode: line lengths, decay scales and the feedback matrix.
#include "analysis/LineData.h"

#include "analysis/AnalysisModes.h"
#include "analysis/PictureRescale.h"
#include "analysis/PixelReading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace quellora
{
namespace
{

// The limits and divisors in thumbnailStatistics and the pixel blocks of rawMatrixRows are written
// out for 16, so this cannot change alone.
constexpr int thumbSize = 16;
// The picture scales each line from this table rather than from the default lengths: its
// fourth entry is 43 where the defaults have 41. Every analysis record depends on it.
constexpr LineArray lengthScaleMs{23.0f, 29.0f, 37.0f, 43.0f, 53.0f, 61.0f, 71.0f, 79.0f};

using Plane = std::array<std::array<float, thumbSize>, thumbSize>;
using Vector = LineArray;

struct Thumbnail
{
    Plane l{}, r{}, g{}, b{};
};

Thumbnail makeThumbnail(const juce::Image& picture)
{
    Thumbnail thumb;
    const auto scaled = rescalePicture(picture, thumbSize, thumbSize);
    // The planes are still zero here, so a picture that cannot be scaled is analysed as a black
    // one.
    if (!scaled.isValid())
        return thumb;
    const juce::Image::BitmapData bitmap(scaled, juce::Image::BitmapData::readOnly);
    for (size_t y = 0; y < (size_t)thumbSize; ++y)
        for (size_t x = 0; x < (size_t)thumbSize; ++x)
        {
            const auto p = readPixel(bitmap, (int)x, (int)y);
            thumb.r[y][x] = channelFraction(p.r);
            thumb.g[y][x] = channelFraction(p.g);
            thumb.b[y][x] = channelFraction(p.b);
            thumb.l[y][x] = luminance(thumb.r[y][x], thumb.g[y][x], thumb.b[y][x]);
        }
    return thumb;
}

float sumOver(const Plane& plane, int rowFrom, int rowTo, int columnFrom, int columnTo)
{
    float sum = 0.0f;
    for (int y = rowFrom; y <= rowTo; ++y)
        for (int x = columnFrom; x <= columnTo; ++x)
            sum += plane[(size_t)y][(size_t)x];
    return sum;
}

// Eight statistics of the thumbnail, normalised together to 0..1.
Vector thumbnailStatistics(const Thumbnail& t)
{
    constexpr int last = thumbSize - 1;
    Vector s{};
    // Sums and means share one scale: each half adds 128 cells, each diagonal 16, and the last two
    // are means. A uniform grey of luminance 0.5 gives 64 four times, 8 twice, 0.5 and 0,
    // normalised to about 1, 0.125, 0.008 and 0.
    s[0] = sumOver(t.l, 0, last, 0, 7);
    s[1] = sumOver(t.l, 0, last, 8, last);
    s[2] = sumOver(t.l, 0, 7, 0, last);
    s[3] = sumOver(t.l, 8, last, 0, last);
    for (size_t k = 0; k < (size_t)thumbSize; ++k)
    {
        s[4] += t.l[k][k];
        s[5] += t.l[k][(size_t)last - k];
    }
    s[6] = sumOver(t.l, 4, 11, 4, 11) / 64.0f;
    float spread = 0.0f;
    for (size_t y = 0; y < (size_t)thumbSize; ++y)
        for (size_t x = 0; x < (size_t)thumbSize; ++x)
        {
            const float r = t.r[y][x], g = t.g[y][x], b = t.b[y][x];
            const float m = (r + g + b) / 3.0f;
            spread += (r - m) * (r - m) + (g - m) * (g - m) + (b - m) * (b - m);
        }
    s[7] = (1.0f / 256.0f) * spread;

    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    // Copied out before the loop, which overwrites the elements lo and hi point to. The small
    // addend avoids a division by zero when all eight are equal; they then become 0.
    const float low = *lo, range = *hi - *lo + 0.000001f;
    for (auto& value : s)
        value = (value - low) / range;
    return s;
}

float dot(const Vector& a, const Vector& b)
{
    float sum = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

// Modified Gram-Schmidt step: removes from v, one accepted vector after another, its component
// along that vector.
void removeAcceptedComponents(Vector& v, const std::vector<Vector>& accepted)
{
    for (const auto& b : accepted)
    {
        // Taken from v as reduced so far, not from the original row. No division by b's squared
        // length is needed, since accepted vectors have length 1.
        const float projection = dot(v, b);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] -= projection * b[i];
    }
}

// Accepts what is left of a row when its length exceeds 0.001. A row that shrank a lot keeps
// the rounding of its reduction as a tilt towards the earlier vectors, which would spread to
// every later row; a second reduction removes it before the row is normalised.
bool acceptIfLongEnough(Vector v, std::vector<Vector>& accepted)
{
    // The negated comparison refuses a NaN length too.
    if (!(std::sqrt(dot(v, v)) > 0.001f))
        return false;
    removeAcceptedComponents(v, accepted);
    const float length = std::sqrt(dot(v, v));
    for (auto& element : v)
        element /= length;
    accepted.push_back(v);
    return true;
}

std::array<Vector, numLines> rawMatrixRows(const Thumbnail& t, const LineArray& features)
{
    std::array<Vector, numLines> rows{};
    for (int k = 0; k < numLines; ++k)
    {
        auto& row = rows[(size_t)k];
        for (int j = 0; j < 4; ++j)
        {
            // Row k covers two thumbnail rows in four blocks of eight pixels: k = 3, j = 2
            // averages rows 6..7, columns 8..11, into elements 2 (luminance) and 6 (red minus
            // blue).
            const int r0 = 2 * k, r1 = 2 * k + 1, c0 = 4 * j, c1 = 4 * j + 3;
            const float meanL = sumOver(t.l, r0, r1, c0, c1) / 8.0f;
            const float meanR = sumOver(t.r, r0, r1, c0, c1) / 8.0f;
            const float meanB = sumOver(t.b, r0, r1, c0, c1) / 8.0f;
            row[(size_t)j] = meanL;
            row[(size_t)(4 + j)] = meanR - meanB;
        }
        // The features shift by one place per row, so they do not add the same vector to each. A
        // feature of 1 adds 0.15, one of 0.5 nothing.
        for (int l = 0; l < numLines; ++l)
            row[(size_t)l] += (features[(size_t)((k + l) % 8)] - 0.5f) * 0.3f;
        // Without its mean a row is orthogonal to the all-ones vector, so at most seven rows can
        // be independent and, rounding aside, orthonormalRows has to complete at least one.
        float sum = 0.0f;
        for (const float element : row)
            sum += element;
        const float mean = sum / (float)numLines;
        for (auto& element : row)
            element -= mean;
    }
    return rows;
}

// Modified Gram-Schmidt over the rows, then completion from the unit vectors e0..e7.
std::vector<Vector> orthonormalRows(const std::array<Vector, numLines>& rows)
{
    std::vector<Vector> accepted;
    accepted.reserve((size_t)numLines);
    // A dependent row is skipped and later ones move up, so accepted row r need not come from raw
    // row r.
    for (auto v : rows)
    {
        removeAcceptedComponents(v, accepted);
        acceptIfLongEnough(v, accepted);
    }
    // The unit vectors span the whole space, so they can fill any gap up to eight. A black picture
    // with every feature at 0.5 leaves no raw row, and the result is the identity matrix.
    for (size_t unit = 0; unit < (size_t)numLines && accepted.size() < (size_t)numLines; ++unit)
    {
        Vector v{};
        v[unit] = 1.0f;
        for (const auto& b : accepted)
        {
            const float component = b[unit];
            for (size_t i = 0; i < v.size(); ++i)
                v[i] -= b[i] * component;
        }
        acceptIfLongEnough(v, accepted);
    }
    return accepted;
}

} // namespace

void spaceLineLengths(LineArray& lengths)
{
    std::array<std::pair<float, int>, numLines> sorted{};
    for (int i = 0; i < numLines; ++i)
        sorted[(size_t)i] = {lengths[(size_t)i], i};
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Compares with the previous line after its own raise, so one push carries on: 20, 21, 22
    // becomes 20, 23, 26.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].first < sorted[i - 1].first + 3.0f)
            sorted[i].first = std::clamp(sorted[i - 1].first + 3.0f, 15.0f, 200.0f);
    for (const auto& [length, line] : sorted)
        lengths[(size_t)line] = length;
}

void normaliseDecayScales(LineArray& scales)
{
    float sum = 0.0f;
    for (auto& value : scales)
    {
        value = std::clamp(value, 0.5f, 1.5f);
        sum += value;
    }
    // One scale of 1.5 and seven of 0.5 average 0.625, giving 2.4, cut back to 1.5, and 0.8. After
    // such a cut the mean is no longer exactly 1.
    const float mean = sum / (float)numLines;
    if (mean > 0.01f)
        for (auto& value : scales)
            value = std::clamp(value / mean, 0.5f, 1.5f);
}

float avoidNotePeriods(float x)
{
    for (int note = 36; note <= 84; ++note)
    {
        const float period = 1000.0f / (440.0f * std::pow(2.0f, (float)(note - 69) / 12.0f));
        for (int divisor = 1; divisor <= 3; ++divisor)
        {
            const float b = period / (float)divisor;
            // From 1 ms on, a move to 0.35 from one multiple stays at least 0.65 from the next,
            // outside the 0.3 limit; shorter periods have their multiples too close together.
            if (b < 1.0f)
                continue;
            // The range of multiples is fixed before the loop; moves inside it do not widen it.
            const int kmax = (int)((x + 0.5f) / b) + 1;
            // Starting at 1 keeps zero from counting as a multiple. For x = 45.5 and b = 2.273, k
            // runs from 19 to 21, and the multiple 45.45 at k = 20 moves x to 45.80.
            const int kmin = std::max(1, (int)((x - 0.5f) / b));
            for (int k = kmin; k <= kmax; ++k)
            {
                const float h = (float)k * b;
                if (std::abs(x - h) < 0.3f)
                    x = x >= h ? h + 0.35f : h - 0.35f;
            }
        }
    }
    return x;
}

// Needs features and lineDecayScale filled in beforehand; replaces the lengths and the matrix, and
// leaves valid as it was.
void deriveLineData(const juce::Image& image, ImageAnalysisResult& record)
{
    const auto thumb = makeThumbnail(image);
    const auto s = thumbnailStatistics(thumb);

    LineArray lengths{};
    for (size_t i = 0; i < (size_t)numLines; ++i)
    {
        // With t in 0..1 the factor runs from 0.5 to 3: t = 0.5 gives 1.75, or 40.25 ms on the
        // first line. Only that line can reach the lower clamp, 11.5 becoming 12. The note step
        // follows the clamp and may leave its range slightly.
        const float t = 0.5f * record.features[i] + 0.5f * s[i];
        lengths[i] = avoidNotePeriods(std::clamp((t * 2.5f + 0.5f) * lengthScaleMs[i], 12.0f, 240.0f));
    }
    spaceLineLengths(lengths);
    record.lineLengthMs = lengths;

    normaliseDecayScales(record.lineDecayScale);

    const auto rows = orthonormalRows(rawMatrixRows(thumb, record.features));
    record.feedbackMatrix.fill(0.0f);
    for (size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(),
                  record.feedbackMatrix.begin() + (std::ptrdiff_t)(numLines * r));
    record.hasLineData = true;
}

} // namespace quellora
