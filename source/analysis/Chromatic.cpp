// Mode 0: the luminance histogram and red-blue balance of every pixel.
#include "analysis/AnalysisModes.h"
#include "analysis/PixelReading.h"
#include "analysis/VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quellora
{
namespace
{

constexpr int numBins = 256;

int binOf(float l)
{
    return std::clamp((int)(255.0f * l), 0, numBins - 1);
}

// The red and blue channels are summed as integers, which is exact: the sum of R/255 over the
// picture is then one division, with no rounding that builds up over millions of pixels.
struct Histogram
{
    // Four partial counts, filled in turn, so that a run of one tone does not make each count
    // wait for the one before.
    std::array<std::array<std::uint32_t, numBins>, 4> partial{};
    std::uint64_t redSum = 0, blueSum = 0;
    std::int64_t numPixels = 0;

    std::int64_t count(int bin) const
    {
        std::int64_t n = 0;
        for (const auto& counts : partial)
            n += counts[(size_t)bin];
        return n;
    }
};

constexpr int chunkPixels = 1024;

// A chunk of ARGB pixels in two passes: the bins first, in a loop the compiler vectorises (the
// vector clones give the same results), then the counting. Returns false,
// counting nothing, when a pixel is not opaque and so needs unpremultiplying.
QUELLORA_VECTOR_CLONES bool addOpaqueChunk(const std::uint32_t* pixels, int count, Histogram& histogram)
{
    constexpr int redShift = 8 * juce::PixelARGB::indexR, greenShift = 8 * juce::PixelARGB::indexG,
                  blueShift = 8 * juce::PixelARGB::indexB, alphaShift = 8 * juce::PixelARGB::indexA;
    std::array<std::int32_t, chunkPixels> bins;
    std::uint32_t redSum = 0, blueSum = 0, allBits = 0xffffffffu;
    for (int i = 0; i < count; ++i)
    {
        const auto pixel = pixels[i];
        allBits &= pixel;
        const auto r = (std::uint8_t)(pixel >> redShift), g = (std::uint8_t)(pixel >> greenShift),
                   b = (std::uint8_t)(pixel >> blueShift);
        const auto bin =
            (std::int32_t)(255.0f * luminance(channelFraction(r), channelFraction(g), channelFraction(b)));
        bins[(size_t)i] = std::clamp(bin, 0, numBins - 1);
        redSum += r;
        blueSum += b;
    }
    if ((allBits >> alphaShift & 0xffu) != 0xffu)
        return false;

    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (size_t lane = 0; lane < 4; ++lane)
            ++histogram.partial[lane][(size_t)bins[(size_t)(i + (int)lane)]];
    for (; i < count; ++i)
        ++histogram.partial[0][(size_t)bins[(size_t)i]];
    histogram.redSum += redSum;
    histogram.blueSum += blueSum;
    return true;
}

void addPixel(PixelRgb p, Histogram& histogram)
{
    ++histogram.partial[0][(size_t)binOf(luminance(p))];
    histogram.redSum += p.r;
    histogram.blueSum += p.b;
}

void addArgbRow(const std::uint8_t* line, int width, Histogram& histogram)
{
    // Rows of JUCE's ARGB images are 32-bit aligned.
    const auto* words = reinterpret_cast<const std::uint32_t*>(line);
    for (int start = 0; start < width; start += chunkPixels)
    {
        const int count = std::min(chunkPixels, width - start);
        if (addOpaqueChunk(words + start, count, histogram))
            continue;
        for (int x = start; x < start + count; ++x)
        {
            auto pixel = reinterpret_cast<const juce::PixelARGB*>(line)[x];
            pixel.unpremultiply(); // a transparent pixel becomes black
            addPixel({pixel.getRed(), pixel.getGreen(), pixel.getBlue()}, histogram);
        }
    }
}

bool fillHistogram(const juce::Image& picture, const ExitCheck& shouldExit, Histogram& histogram)
{
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < bitmap.height; ++y)
    {
        if (shouldExit())
            return false;
        if (bitmap.pixelFormat == juce::Image::ARGB)
            addArgbRow(bitmap.getLinePointer(y), bitmap.width, histogram);
        else
            for (int x = 0; x < bitmap.width; ++x)
                addPixel(readPixel(bitmap, x, y), histogram);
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
        p[(size_t)i] = (double)histogram.count(i) / n;
    const auto s = toneStatistics(p);

    const float b = (float)(s.mean / 255.0);
    const float e = (float)(s.entropy * 0.125);
    const float c = std::clamp((float)(s.deviation / 128.0), 0.0f, 1.0f);
    const double redFractionSum = (double)histogram.redSum / 255.0;
    const double blueFractionSum = (double)histogram.blueSum / 255.0;
    const float w = (float)((redFractionSum / n - blueFractionSum / n + 1.0) * 0.5);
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
