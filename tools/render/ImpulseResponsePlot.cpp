/*
 * Draws a measured impulse response as one image with two panels over the same time span, and
 * writes images as PNG. The upper panel shows the energy envelope, the decay curve and the fitted
 * line from a DecayMeasurement; the lower one is a spectrogram computed here from the audio. Both
 * take their frame from plotArea and their time marks from drawTimeAxis, which keeps them aligned.
 */
#include "ImpulseResponsePlot.h"

#include "AudioFileIO.h"

#include <juce_dsp/juce_dsp.h>

namespace quellora
{

namespace
{

constexpr int plotWidth = 1000;
constexpr int panelHeight = 300;
// Bottom of the level scale in both panels. It is negative, and the mappings below divide by it to
// get a fraction from 0 to 1.
constexpr float floorDb = -100.0f;
const juce::Colour background(0xff14161a), gridColour(0xff2e323a), textColour(0xffc8ccd4);
const juce::Colour envelopeColour(0xff4fc3f7), decayColour(0xffffb74d), fitColour(0xffef5350);

// Where the data of a panel goes inside its frame, leaving room for the axis labels.
juce::Rectangle<float> plotArea(juce::Rectangle<int> panel)
{
    // A panel of 1000 by 300 leaves 920 by 240 for the data.
    return panel.toFloat().withTrimmedLeft(60).withTrimmedRight(20).withTrimmedTop(30).withTrimmedBottom(30);
}

// Picks the smallest step that gives at most ten intervals: for 2.4 s, 0.2 would need twelve, so
// it is 0.5. Anything longer than 50 s gets steps of 10.
double niceTimeStep(double seconds)
{
    for (double step : {0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0})
        if (seconds / step <= 10.0)
            return step;
    return 10.0;
}

void drawTimeAxis(juce::Graphics& g, juce::Rectangle<float> area, double seconds)
{
    const double step = niceTimeStep(seconds);
    g.setFont(13.0f);
    // The small allowance keeps the last mark when repeated adding has left t slightly above
    // seconds.
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        const float x = area.getX() + (float)(t / seconds) * area.getWidth();
        g.setColour(gridColour);
        g.drawVerticalLine((int)x, area.getY(), area.getBottom());
        g.setColour(textColour);
        g.drawText(juce::String(t, step < 0.1 ? 2 : 1) + " s",
                   juce::Rectangle<float>(x - 30, area.getBottom() + 4, 60, 16),
                   juce::Justification::centred);
    }
}

void drawEnvelopePanel(juce::Graphics& g, juce::Rectangle<int> panel, const DecayMeasurement& decay,
                       double seconds)
{
    const auto area = plotArea(panel);
    // Level 0 is at the top and floorDb at the bottom; -25 dB lies a quarter of the way down.
    // Levels outside are held at the edge, so curves do not leave the frame.
    const auto yForDb = [&](double db)
    { return area.getY() + (float)(juce::jlimit((double)floorDb, 0.0, db) / floorDb) * area.getHeight(); };
    const auto xForTime = [&](double t) { return area.getX() + (float)(t / seconds) * area.getWidth(); };

    g.setFont(13.0f);
    for (int db = 0; db >= (int)floorDb; db -= 20)
    {
        g.setColour(gridColour);
        g.drawHorizontalLine((int)yForDb(db), area.getX(), area.getRight());
        g.setColour(textColour);
        g.drawText(juce::String(db) + " dB",
                   juce::Rectangle<float>(panel.getX() + 2.0f, yForDb(db) - 8, 54, 16),
                   juce::Justification::centredRight);
    }
    drawTimeAxis(g, area, seconds);

    const auto curvePath = [&](const std::vector<float>& values)
    {
        juce::Path path;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Each value is drawn at the middle of its window, the same time fitDecay uses, so
            // that curve and fit line up.
            const juce::Point<float> p(xForTime(((double)i + 0.5) * decay.windowSeconds), yForDb(values[i]));
            i == 0 ? path.startNewSubPath(p) : path.lineTo(p);
        }
        return path;
    };
    g.setColour(envelopeColour);
    g.strokePath(curvePath(decay.envelopeDb), juce::PathStrokeType(1.2f));
    g.setColour(decayColour);
    g.strokePath(curvePath(decay.decayCurveDb), juce::PathStrokeType(2.0f));

    const auto title =
        "Energy envelope (blue), decay curve (orange) and fit (red)   RT60 " + describeRt60(decay);
    if (decay.rt60Seconds > 0.0)
    {
        // The time at which the line reaches floorDb. Starting at -5 dB with -25 dB per second,
        // that is 95 / 25 = 3.8 s after the fit's start. The slope cannot be 0 here, because
        // fitDecay sets rt60Seconds only for a falling line.
        const double endTime =
            decay.fitStartSeconds + (decay.fitStartDb - floorDb) / -decay.fitSlopeDbPerSecond;
        // The line stops at the right edge, and its end level is worked out for this shortened
        // time.
        const double shownEnd = juce::jmin(endTime, seconds);
        g.setColour(fitColour);
        g.drawLine(xForTime(decay.fitStartSeconds), yForDb(decay.fitStartDb), xForTime(shownEnd),
                   yForDb(decay.fitStartDb + decay.fitSlopeDbPerSecond * (shownEnd - decay.fitStartSeconds)),
                   1.5f);
    }

    g.setColour(textColour);
    g.setFont(15.0f);
    g.drawText(title, panel.withTrimmedLeft(60).withHeight(26), juce::Justification::centredLeft);
}

// Maps a level in dB (floorDb..0) to a dark-to-bright heat colour.
juce::Colour heatColour(float db)
{
    // For -50 dB, v is 0.5 and scaled is 2.5, which is halfway between the third and fourth stop.
    const float v = juce::jlimit(0.0f, 1.0f, 1.0f - db / floorDb);
    const juce::Colour stops[] = {juce::Colour(0xff000004), juce::Colour(0xff3b0f70),
                                  juce::Colour(0xff8c2981), juce::Colour(0xffde4968),
                                  juce::Colour(0xfffe9f6d), juce::Colour(0xfffcfdbf)};
    const float scaled = v * (float)(std::size(stops) - 1);
    // At 0 dB scaled is 5, the last stop. Holding the index at 4 keeps index + 1 inside the array,
    // and the blend of 1 still yields the last colour.
    const int index = juce::jmin((int)scaled, (int)std::size(stops) - 2);
    return stops[index].interpolatedWith(stops[index + 1], scaled - (float)index);
}

// Short-time spectrum of the mid signal: one column of levels per time step, in dB below the
// loudest bin.
struct Spectrogram
{
    // 2048 samples per frame: at 48000 Hz about 43 ms, with bins about 23.4 Hz apart.
    static constexpr int order = 11;
    static constexpr int size = 1 << order;
    std::vector<std::vector<float>> columns;

    Spectrogram(const ImpulseResponse& response, int numColumns)
    {
        const int length = response.audio.getNumSamples();
        juce::dsp::FFT fft(order);
        juce::dsp::WindowingFunction<float> window(size, juce::dsp::WindowingFunction<float>::hann, false);
        // The transform works in place and needs twice its size as room.
        std::vector<float> frame(2 * size);
        // Starts just above zero so that a silent response does not divide by zero below.
        float loudest = 1.0e-30f;
        for (int c = 0; c < numColumns; ++c)
        {
            const int centre = (int)((double)c / numColumns * length);
            std::fill(frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < size; ++i)
            {
                const int n = centre - size / 2 + i;
                // Frames near either end reach beyond the response; those samples stay zero.
                if (n >= 0 && n < length)
                    frame[(size_t)i] =
                        0.5f * (response.audio.getSample(0, n) + response.audio.getSample(1, n));
            }
            window.multiplyWithWindowingTable(frame.data(), size);
            fft.performFrequencyOnlyForwardTransform(frame.data(), true);
            // Keeps the 1025 bins from 0 Hz up to half the sample rate.
            std::vector<float> column(frame.begin(), frame.begin() + size / 2 + 1);
            for (float m : column)
                loudest = juce::jmax(loudest, m);
            columns.push_back(std::move(column));
        }
        // A second pass, since the loudest bin is known only after all columns are computed.
        for (auto& column : columns)
            for (auto& m : column)
                m = juce::Decibels::gainToDecibels(m / loudest, floorDb);
    }
};

void drawSpectrogramPanel(juce::Graphics& g, juce::Image& image, juce::Rectangle<int> panel,
                          const ImpulseResponse& response, double seconds)
{
    const auto area = plotArea(panel).toNearestInt();
    // One spectrum per pixel column, so the pixel loop can index columns directly by x.
    const Spectrogram spectrogram(response, area.getWidth());
    const double nyquist = response.sampleRate / 2.0;
    const double lowest = 20.0;
    const auto frequencyForRow = [&](int row)
    {
        // The top row is half the sample rate and the bottom row 20 Hz, spaced logarithmically; a
        // lowest frequency of 0 would not work on this scale.
        const double position = 1.0 - (double)row / (area.getHeight() - 1);
        return lowest * std::pow(nyquist / lowest, position);
    };
    {
        // The inner scope ends the direct pixel access before g draws the labels onto the same
        // image.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int x = 0; x < area.getWidth(); ++x)
            for (int y = 0; y < area.getHeight(); ++y)
            {
                const auto& column = spectrogram.columns[(size_t)x];
                // At 48000 Hz, 1000 Hz falls at 1000 / 24000 * 1024 = 42.7 and so takes bin 43.
                const double bin = frequencyForRow(y) / nyquist * (double)(column.size() - 1);
                const size_t index = juce::jmin(column.size() - 1, (size_t)std::lround(bin));
                pixels.setPixelColour(area.getX() + x, area.getY() + y, heatColour(column[index]));
            }
    }

    g.setFont(13.0f);
    for (double f : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
    {
        // The marks ascend, so the first one beyond the scale ends the list.
        if (f >= nyquist)
            break;
        const float y =
            area.getY() + (float)(1.0 - std::log(f / lowest) / std::log(nyquist / lowest)) * area.getHeight();
        g.setColour(textColour);
        g.drawText(
            f >= 1000.0 ? juce::String(juce::roundToInt(f / 1000.0)) + " kHz" : juce::String((int)f) + " Hz",
            juce::Rectangle<float>(panel.getX() + 2.0f, y - 8, 54, 16), juce::Justification::centredRight);
    }
    drawTimeAxis(g, area.toFloat(), seconds);
    g.setColour(textColour);
    g.setFont(15.0f);
    g.drawText("Spectrogram (mid signal, 0 to -100 dB)", panel.withTrimmedLeft(60).withHeight(26),
               juce::Justification::centredLeft);
}

} // namespace

juce::Image drawImpulseResponsePlot(const ImpulseResponse& response, const DecayMeasurement& decay)
{
    juce::Image image(juce::Image::RGB, plotWidth, 2 * panelHeight, true);
    juce::Graphics g(image);
    // Has to come before the panels: the spectrogram writes its pixels straight into the image,
    // and a later fill would cover them.
    g.fillAll(background);
    // At least 0.05 s, which keeps the divisions by seconds meaningful for a very short response.
    const double seconds = juce::jmax(0.05, response.audio.getNumSamples() / response.sampleRate);
    drawEnvelopePanel(g, {0, 0, plotWidth, panelHeight}, decay, seconds);
    drawSpectrogramPanel(g, image, {0, panelHeight, plotWidth, panelHeight}, response, seconds);
    return image;
}

// The picture is encoded in memory first, so a failed encoding returns before anything is written
// to target.
juce::Result writePngFile(const juce::File& target, const juce::Image& image)
{
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(image, png))
        return juce::Result::fail("cannot encode the plot " + target.getFullPathName());
    return writeFileAtomically(target, png.getData(), png.getDataSize());
}

} // namespace quellora
