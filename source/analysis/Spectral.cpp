// Mode 2: the picture's six dominant colours in L*a*b*.
#include "analysis/Spectral.h"

#include "analysis/AnalysisModes.h"
#include "analysis/PixelReading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace quellora
{
namespace
{

// Undoes the sRGB transfer curve, because the matrix in labFromRgb works on linear light. Byte 10
// (0.0392) still takes the straight branch and byte 11 (0.0431) is the first to take the power
// branch.
float linearFromByte(std::uint8_t byte)
{
    const float c = channelFraction(byte);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The straight part near black meets the cube root at about 0.2069. Its offset is 16/116, so t = 0
// gives a lightness of 116 * 0.13793103 - 16 = 0.
float labCurve(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 0.13793103f;
}

// The root is left out: nearestCentre only compares distances, and drawNextCentre wants the
// squares themselves as weights.
float squaredDistance(const LabColour& p, const LabColour& q)
{
    const float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// A later centre wins only when strictly nearer.
int nearestCentre(const LabColour& sample, const LabColour* centres, int numCentres)
{
    int nearest = 0;
    // The first centre is read before the loop, so numCentres must be at least 1.
    float best = squaredDistance(sample, centres[0]);
    for (int i = 1; i < numCentres; ++i)
    {
        const float d = squaredDistance(sample, centres[i]);
        if (d < best)
        {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// k-means++: the next centre is drawn with probability proportional to D^2, each sample's
// squared distance to its nearest centre so far (kept up to date one new centre at a time).
size_t drawNextCentre(const std::vector<LabColour>& samples, const LabColour& newestCentre,
                      std::vector<float>& nearestSquared, std::mt19937& random)
{
    // Only the newest centre is measured here, as nearestSquared already holds the minimum over
    // the older ones. Calling this with any other centre would leave one out of the weights.
    float total = 0.0f;
    for (size_t s = 0; s < samples.size(); ++s)
    {
        nearestSquared[s] = std::min(nearestSquared[s], squaredDistance(samples[s], newestCentre));
        total += nearestSquared[s];
    }
    // Squared distances 1, 3 and 6 total 10; a draw of 0.35 gives a target of 3.5, and the running
    // sums 1, 4 pick index 1. If all samples coincide with a centre, total and target are 0 and
    // index 0 is returned at once, so centres may repeat.
    const float target = total * uniformFromOutput(random());
    float running = 0.0f;
    for (size_t s = 0; s < samples.size(); ++s)
    {
        running += nearestSquared[s];
        if (running >= target)
            return s;
    }
    // The second loop adds the same values in the same order as the first, so its last sum should
    // reach even a target equal to total. This is the fallback if no comparison succeeds.
    return 0;
}

// One k-means pass: samples are first assigned using the old centres, and only then do the centres
// move to the means of their samples. Moving them during the assignment would make the result
// depend on sample order.
void refineCentres(const std::vector<LabColour>& samples, ColourCentres& centres)
{
    std::array<double, numColourClusters> sumL{}, sumA{}, sumB{};
    std::array<std::int64_t, numColourClusters> count{};
    for (const auto& sample : samples)
    {
        const auto i = (size_t)nearestCentre(sample, centres.data(), numColourClusters);
        sumL[i] += sample.l;
        sumA[i] += sample.a;
        sumB[i] += sample.b;
        ++count[i];
    }
    // A centre that attracted no sample stays where it is, which avoids dividing by zero. This
    // happens with repeated centres, since ties go to the lower index.
    for (size_t i = 0; i < (size_t)numColourClusters; ++i)
        if (count[i] > 0)
        {
            const auto n = (double)count[i];
            centres[i] = {(float)(sumL[i] / n), (float)(sumA[i] / n), (float)(sumB[i] / n)};
        }
}

bool isWarm(const LabColour& c)
{
    return c.a > 10.0f && c.b > 10.0f;
}

// Green-leaning or blue-leaning colours. What is neither warm nor cool counts as neutral in
// analyseSpectral, even when vivid: a = 20, b = 0 fails both tests.
bool isCool(const LabColour& c)
{
    return !isWarm(c) && (c.a < -5.0f || c.b < -10.0f);
}

} // namespace

LabColour labFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const float r = linearFromByte(red), g = linearFromByte(green), b = linearFromByte(blue);
    // Each row is divided by its white value, so white gives x, y and z of about 1; the y row
    // already sums to 1. Greys therefore have nearly equal fx, fy and fz, and a and b close to 0.
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.072175f * b;
    const float z = (0.0193339f * r + 0.119192f * g + 0.9503041f * b) / 1.08883f;
    const float fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::vector<LabColour> sampleLabColours(const juce::Image& picture, const ExitCheck& shouldExit)
{
    std::vector<LabColour> samples;
    if (!picture.isValid())
        return samples;
    const int w = picture.getWidth(), h = picture.getHeight();
    const auto pixels = (std::int64_t)w * (std::int64_t)h;
    // The same step is used on both axes, hence the square root. 1000 x 1000 pixels give sqrt(250)
    // = 15.8, cut to 15, and 67 x 67 = 4489 samples. Cutting down can give well over 4000, so the
    // reserve below is only a starting capacity. Small pictures would give 0, which would never
    // advance the loops, so the step is at least 1.
    const int stride = std::max(1, (int)std::sqrt((double)pixels / 4000.0));
    samples.reserve(4000);

    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; y += stride)
    {
        // A partial sample is thrown away, so the caller sees the same empty result as for an
        // invalid picture.
        if (shouldExit())
            return {};
        for (int x = 0; x < w; x += stride)
        {
            const auto p = readPixel(bitmap, x, y);
            samples.push_back(labFromRgb(p.r, p.g, p.b));
        }
    }
    return samples;
}

std::optional<ColourCentres> clusterColours(const std::vector<LabColour>& samples,
                                            const ExitCheck& shouldExit)
{
    if (samples.size() < (size_t)numColourClusters)
        return std::nullopt;

    // The fixed seed makes the same samples give the same centres. Raw generator outputs are used
    // directly because the standard fixes their sequence, while the algorithms of its
    // distributions are left to each library.
    std::mt19937 random(42);
    std::vector<LabColour> chosen;
    chosen.reserve((size_t)numColourClusters);
    chosen.push_back(samples[random() % samples.size()]);

    // Infinity makes the first call of drawNextCentre store the distance to the first centre
    // unchanged.
    std::vector<float> nearestSquared(samples.size(), std::numeric_limits<float>::infinity());
    while (chosen.size() < (size_t)numColourClusters)
    {
        if (shouldExit())
            return std::nullopt;
        chosen.push_back(samples[drawNextCentre(samples, chosen.back(), nearestSquared, random)]);
    }

    ColourCentres centres;
    std::copy(chosen.begin(), chosen.end(), centres.begin());
    // There is no convergence test: the number of passes is part of the result, so changing it can
    // shift the centres.
    for (int pass = 0; pass < 20; ++pass)
    {
        if (shouldExit())
            return std::nullopt;
        refineCentres(samples, centres);
    }
    return centres;
}

// The shares sum to about 1, and a centre without samples gets 0. The samples must not be empty,
// or the division would be 0 / 0.
std::array<float, numColourClusters> clusterWeights(const std::vector<LabColour>& samples,
                                                    const ColourCentres& centres)
{
    std::array<std::int64_t, numColourClusters> count{};
    for (const auto& sample : samples)
        ++count[(size_t)nearestCentre(sample, centres.data(), numColourClusters)];
    std::array<float, numColourClusters> weights{};
    for (size_t i = 0; i < (size_t)numColourClusters; ++i)
        weights[i] = (float)count[i] / (float)samples.size();
    return weights;
}

ImageAnalysisResult analyseSpectral(const juce::Image& image, const ExitCheck& shouldExit)
{
    ImageAnalysisResult record;
    const auto samples = sampleLabColours(image, shouldExit);
    if (samples.empty())
        return record;
    const auto centres = clusterColours(samples, shouldExit);
    // The record has not been written to yet, so stopping here returns it with its default values.
    if (!centres || shouldExit())
        return record;

    const auto weights = clusterWeights(samples, *centres);
    std::array<float, numColourClusters> chroma{}, hue{};
    float warm = 0.0f, cool = 0.0f, neutral = 0.0f, colourful = 0.0f, light = 0.0f;
    for (size_t i = 0; i < (size_t)numColourClusters; ++i)
    {
        const auto& c = (*centres)[i];
        chroma[i] = std::sqrt(c.a * c.a + c.b * c.b);
        // Maps the angle from -pi..pi to 0..1. A pure grey with a = b = 0 has angle 0 and so reads
        // as 0.5.
        hue[i] = (std::atan2(c.b, c.a) + juce::MathConstants<float>::pi) / juce::MathConstants<float>::twoPi;
        (isWarm(c) ? warm : isCool(c) ? cool : neutral) += weights[i];
        colourful += chroma[i] * weights[i];
        light += c.l * weights[i];
    }
    const float g = warm, l = cool, n = neutral;
    // A weighted mean chroma of 40 gives 0.5, and 80 or more gives 1.
    const float v = std::clamp(colourful / 80.0f, 0.0f, 1.0f);
    const float w = std::clamp(light / 100.0f, 0.0f, 1.0f);

    // The factor 6 cancels an even share of 1/6, so such a cluster contributes its plain hue.
    // Clusters stand in the order they were seeded, not by size, so the first two need not be the
    // largest.
    record.features = {g,
                       l,
                       v,
                       1.0f - v,
                       w,
                       1.0f - w,
                       std::clamp(hue[0] * weights[0] * 6.0f, 0.0f, 1.0f),
                       std::clamp(hue[1] * weights[1] * 6.0f, 0.0f, 1.0f)};

    // Lines 6 and 7 repeat the first two clusters.
    for (size_t q = 0; q < 8; ++q)
    {
        const size_t c = q % (size_t)numColourClusters;
        // An even share of 1/6 adds 0.3, so a grey cluster of that size gives 1.0. The whole range
        // is 0.7 to 2.8.
        record.lineDecayScale[q] =
            weights[c] * 6.0f * 0.3f + 0.7f + std::clamp(chroma[c] / 100.0f, 0.0f, 0.3f);
    }

    record.lfDamping = std::clamp(0.4f - 0.35f * g, 0.05f, 0.6f);
    record.hfDamping = std::clamp(0.5f - 0.35f * l, 0.1f, 0.7f);
    // The inputs lie between 0 and about 1, which bounds these values without a clamp:
    // overlayCentre runs from 0.25 to 1, for example, and stereoWidth from 0.3 to 1.
    record.modDepth = 0.12f * v + 0.03f;
    record.overlayCentre = 0.5f * g + 0.25f + 0.25f * w;
    record.diffusion = 0.5f * l + 0.25f + 0.2f * v;
    record.overlayScale = 0.5f * n + 0.3f;
    record.stereoWidth = 0.5f * v + 0.3f + 0.2f * l;
    record.modRate = 0.15f * v + 0.03f;
    return record;
}

} // namespace quellora
