// Mode 0: the luminance histogram and red-blue balance of every pixel.
#include "analysis/AnalysisModes.h"
#include "analysis/PixelReading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quellora
{
namespace
{

constexpr int numBins = 256;

// Per-byte values of the pixel loop, computed once so the loop only looks them up; each entry
// is exactly what the arithmetic gives per pixel.
struct ChannelTables
{
    std::array<float, 256> redLuma{}, greenLuma{}, blueLuma{};
    std::array<double, 256> fraction{};

    ChannelTables()
    {
        for (int byte = 0; byte < 256; ++byte)
        {
            const float f = channelFraction((std::uint8_t)byte);
            redLuma[(size_t)byte] = 0.2126f * f;
            greenLuma[(size_t)byte] = 0.7152f * f;
            blueLuma[(size_t)byte] = 0.0722f * f;
            fraction[(size_t)byte] = (double)byte / 255.0;
        }
    }
};

const ChannelTables& channelTables()
{
    static const ChannelTables tables;
    return tables;
}

struct Histogram
{
    std::array<std::int64_t, numBins> counts{};
    double redSum = 0.0, blueSum = 0.0;
    std::int64_t numPixels = 0;
};

bool fillHistogram(const juce::Image& picture, const ExitCheck& shouldExit, Histogram& histogram)
{
    const auto& t = channelTables();
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < bitmap.height; ++y)
    {
        if (shouldExit())
            return false;
        for (int x = 0; x < bitmap.width; ++x)
        {
            const auto p = readPixel(bitmap, x, y);
            const float l = t.redLuma[p.r] + t.greenLuma[p.g] + t.blueLuma[p.b];
            const int bin = std::clamp((int)(255.0f * l), 0, numBins - 1);
            ++histogram.counts[(size_t)bin];
            histogram.redSum += t.fraction[p.r];
            histogram.blueSum += t.fraction[p.b];
        }
        histogram.numPixels += bitmap.width;
    }
    return true;
}

struct ToneStatistics
{
    double mean = 0.0, deviation = 0.0, entropy = 0.0, skewness = 0.0;
    std::array<double, 8> bandShares{};
};

ToneStatistics toneStatistics(const std::array<double, numBins>& p)
{
    ToneStatistics s;
    for (int i = 0; i < numBins; ++i)
        s.mean += i * p[(size_t)i];
    double variance = 0.0;
    for (int i = 0; i < numBins; ++i)
    {
        const double d = i - s.mean;
        variance += d * d * p[(size_t)i];
    }
    s.deviation = std::sqrt(variance);
    for (int i = 0; i < numBins; ++i)
        if (p[(size_t)i] > 0.000000000001)
            s.entropy -= p[(size_t)i] * std::log2(p[(size_t)i]);
    if (s.deviation > 0.000001)
    {
        double third = 0.0;
        for (int i = 0; i < numBins; ++i)
        {
            const double d = i - s.mean;
            third += d * d * d * p[(size_t)i];
        }
        s.skewness = third / (s.deviation * s.deviation * s.deviation);
    }
    for (int i = 0; i < numBins; ++i)
        s.bandShares[(size_t)(i / 32)] += p[(size_t)i];
    return s;
}

} // namespace

ImageAnalysisResult analyseChromatic(const juce::Image& image, const ExitCheck& shouldExit)
{
    ImageAnalysisResult record;
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return record;

    Histogram histogram;
    if (!fillHistogram(image, shouldExit, histogram))
        return {};
    if (histogram.numPixels == 0)
        return record;

    const auto n = (double)histogram.numPixels;
    std::array<double, numBins> p{};
    for (int i = 0; i < numBins; ++i)
        p[(size_t)i] = (double)histogram.counts[(size_t)i] / n;
    const auto s = toneStatistics(p);

    const float b = (float)(s.mean / 255.0);
    const float e = (float)(s.entropy * 0.125);
    const float c = std::clamp((float)(s.deviation / 128.0), 0.0f, 1.0f);
    const float w = (float)((histogram.redSum / n - histogram.blueSum / n + 1.0) * 0.5);
    const float k = std::clamp((float)((s.skewness + 2.0) * 0.25), 0.0f, 1.0f);

    record.features = {b, 1.0f - b, e, 1.0f - e, c, w, k, std::clamp(1.0f - c, 0.0f, 1.0f)};

    record.overlayCentre = 0.7f * b + 0.2f;
    record.diffusion = 0.7f * e + 0.2f;
    record.hfDamping = std::clamp(0.4f - 0.3f * w + 0.3f * (1.0f - b), 0.0f, 0.8f);
    record.lfDamping = std::clamp(0.2f * (1.0f - w) + 0.15f, 0.0f, 0.6f);
    record.modDepth = 0.12f * e + 0.03f;
    record.modRate = 0.15f * c + 0.03f;
    record.stereoWidth = 0.6f * e + 0.4f;
    record.overlayScale = c;

    // Each eighth of the tonal range, darkest first, sets one line's decay.
    for (size_t q = 0; q < 8; ++q)
        record.lineDecayScale[q] = 0.7f + 0.6f * 8.0f * (float)s.bandShares[q];
    return record;
}

} // namespace quellora
