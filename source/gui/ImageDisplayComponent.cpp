/*
 * Paints the picture area in layers and answers file drags over it. paint() works from the bottom
 * up: the fitted picture with the current mode's overlay, or a prompt when there is no picture,
 * then the progress veil, the drag highlight and the border. The setters store state and request a
 * repaint, and the drawing reads that state later. A drop only passes a path to onImageDropped;
 * the picture itself changes through setImage().
 */
#include "gui/ImageDisplayComponent.h"

#include "analysis/AnalysisModes.h"
#include "gui/Palette.h"

#include <cmath>

namespace quellora
{

// Judges by name alone and never opens the file. A dot before the last separator belongs to a
// folder: in "/my.pics/cat" the dot is at 3 and the separator at 8, so the path is refused. Case
// does not matter, and of several extensions only the last counts.
bool hasAcceptedImageExtension(const juce::String& path)
{
    const int lastDot = path.lastIndexOfChar('.');
    const int lastSeparator = juce::jmax(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    if (lastDot < 0 || lastDot < lastSeparator)
        return false;

    const auto extension = path.substring(lastDot).toLowerCase();
    for (const char* accepted : {".png", ".jpg", ".jpeg", ".bmp", ".gif"})
        if (extension == accepted)
            return true;
    return false;
}

namespace
{
// One colour at two opacities; the leading byte is alpha, so 0x80 is about 50% and 0x59 about 35%.
const juce::Colour translucentAccent{0x807fb5b5};
const juce::Colour faintAccent{0x597fb5b5};

// Mode 0: a bell curve of 32 bars on the bottom edge, peaking at the result's centre.
void paintChromatic(juce::Graphics& g, const ImageAnalysisResult& r, float w, float h)
{
    const float pitch = w / 32.0f;
    const float maxHeight = 0.22f * h;
    g.setColour(translucentAccent);
    for (int i = 0; i < 32; ++i)
    {
        const float u = (float)i / 31.0f;
        // The factor 3 makes the area three standard deviations wide. With the centre at 0.5 the
        // outermost bars have d = 1.5 either way and reach exp(-1.125), about 32% of the peak
        // height.
        const float d = 3.0f * (u - r.overlayCentre);
        const float f = std::exp(-0.5f * d * d) * maxHeight;
        g.fillRect(juce::Rectangle<float>(pitch * (float)i + 1.0f, h - f, pitch - 2.0f, f));
    }
}

// Mode 1: a circle with eight spokes, clockwise from straight up, as long as the line decays.
void paintStructural(juce::Graphics& g, const ImageAnalysisResult& r, float w, float h)
{
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float radius = juce::jmin(w, h) * 0.35f * r.overlayScale;
    g.setColour(faintAccent);
    g.drawEllipse(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 1.0f);

    g.setColour(juce::Colour(0x8cc07060));
    for (size_t i = 0; i < 8; ++i)
    {
        // Steps of 45 degrees. Sine drives x and negated cosine drives y, because y grows
        // downwards: i = 2 gives 90 degrees and points right.
        const float angle = (float)i * 0.125f * juce::MathConstants<float>::twoPi;
        // A decay scale of 1 reaches halfway to the circle, and 2 touches it.
        const float length = 0.5f * radius * r.lineDecayScale[i];
        g.drawLine(cx, cy, cx + length * std::sin(angle), cy - length * std::cos(angle), 1.0f);
    }
}

// Mode 2: low and high damping as the opacity of two full bars, modulation depth as length.
void paintSpectral(juce::Graphics& g, const ImageAnalysisResult& r, float w, float h)
{
    const float width = juce::jmax(w - 24.0f, 0.0f);
    // More damping means a fainter bar: a damping of 0.25 draws at 0.75 opacity. The three bars
    // are 7 high and start 9 apart, which leaves gaps of 2.
    g.setColour(palette::withAlphaFraction(palette::orange, 1.0f - r.lfDamping));
    g.fillRect(juce::Rectangle<float>(12.0f, h - 31.0f, width, 7.0f));
    g.setColour(palette::withAlphaFraction(palette::accent, 1.0f - r.hfDamping));
    g.fillRect(juce::Rectangle<float>(12.0f, h - 22.0f, width, 7.0f));
    g.setColour(translucentAccent);
    g.fillRect(juce::Rectangle<float>(12.0f, h - 13.0f, juce::jmax(width * r.modDepth, 0.0f), 7.0f));
}

// Mode 3: an 8 x 8 grid in the top-right corner, brighter towards the bottom right.
void paintTextural(juce::Graphics& g, float w, float h)
{
    const float side = juce::jmin(w, h) * 0.22f;
    const float cell = side / 8.0f;
    const float x0 = w - side - 10.0f;
    const float y0 = 10.0f;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            // The sum i + j runs from 0 to 14, so opacity goes from 0.15 to 0.70. It depends on
            // the cell's place alone, not on the analysis results.
            g.setColour(palette::withAlphaFraction(palette::accent, (float)(i + j) / 14.0f * 0.55f + 0.15f));
            g.fillRect(juce::Rectangle<float>(x0 + (float)j * cell + 1.0f, y0 + (float)i * cell + 1.0f,
                                              cell - 2.0f, cell - 2.0f));
        }
    g.setColour(faintAccent);
    g.drawRect(juce::Rectangle<float>(x0, 10.0f, side, side), 1.0f);
}
} // namespace

ImageDisplayComponent::ImageDisplayComponent()
{
    // Every pixel is painted, so the editor need not paint what lies beneath.
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
}

// Leaves the results untouched, so an overlay already shown stays over the new picture until
// setResults() replaces it.
void ImageDisplayComponent::setImage(const juce::Image& newImage)
{
    if (image == newImage)
        return;
    image = newImage;
    repaint();
}

void ImageDisplayComponent::setResults(const ImageAnalysisResult& newResults)
{
    results = newResults;
    repaint();
}

// Values from 0 up to but not including 1 show the veil; a negative value or 1 hides it.
void ImageDisplayComponent::setProgress(float newProgress)
{
    if (progress == newProgress)
        return;
    progress = newProgress;
    repaint();
}

// A mode outside 0 to 3 is kept but draws no overlay.
void ImageDisplayComponent::setMode(int newMode)
{
    if (mode == newMode)
        return;
    mode = newMode;
    repaint();
}

void ImageDisplayComponent::paint(juce::Graphics& g)
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();

    // With a picture, the fitted picture covers the whole area, background included.
    if (image.isValid())
    {
        fittedPicture.draw(g, image, getWidth(), getHeight());
        if (results.valid)
            paintOverlay(g, w, h);
    }
    else
    {
        // This branch has no picture to cover the area, so the fill is what keeps the promise made
        // by setOpaque().
        g.fillAll(palette::background);
        g.setFont(palette::plainFont(12.0f));
        g.setColour(palette::dimText);
        g.drawFittedText("Drop an image here\nor use  Load Image", getLocalBounds(),
                         juce::Justification::centred, 2);
    }

    if (progress >= 0.0f && progress < 1.0f)
        paintVeil(g, w, h);
    if (dragHover)
        paintDragHighlight(g, w, h);

    // The border comes last, so neither the veil nor the highlight tints it.
    g.setColour(palette::line);
    g.drawRect(juce::Rectangle<float>(0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f)),
               1.0f);
}

void ImageDisplayComponent::paintOverlay(juce::Graphics& g, float w, float h) const
{
    static_assert(numAnalysisModes == 4, "each analysis mode draws its own overlay here");
    switch (mode)
    {
        case 0:
            paintChromatic(g, results, w, h);
            break;
        case 1:
            paintStructural(g, results, w, h);
            break;
        case 2:
            paintSpectral(g, results, w, h);
            break;
        case 3:
            paintTextural(g, w, h);
            break;
        default:
            break;
    }
}

void ImageDisplayComponent::paintVeil(juce::Graphics& g, float w, float h) const
{
    g.fillAll(juce::Colour(0xb2000000));

    // Starting at 0.44 and 0.12 high, the bar is centred vertically: at a height of 200 it spans
    // 88 to 112.
    const juce::Rectangle<float> bar(24.0f, 0.44f * h, juce::jmax(w - 48.0f, 0.0f),
                                     juce::jmax(0.12f * h, 0.0f));
    g.setColour(palette::raised);
    g.fillRoundedRectangle(bar, 3.0f);
    g.setColour(palette::accent);
    // paint() lets only progress below 1 through, so the fill stays inside the bar.
    g.fillRoundedRectangle(bar.withWidth(juce::jmax(bar.getWidth() * progress, 0.0f)), 3.0f);

    // The caption sits just over the top edge of the bar.
    const juce::Rectangle<int> caption(juce::roundToInt(bar.getX()), juce::roundToInt(bar.getY()),
                                       juce::roundToInt(bar.getWidth()), juce::roundToInt(bar.getHeight()));
    g.setFont(palette::plainFont(11.0f));
    g.setColour(palette::brightText);
    g.drawFittedText("Analysing...", caption.translated(0, -20), juce::Justification::centred, 1);
}

void ImageDisplayComponent::paintDragHighlight(juce::Graphics& g, float w, float h) const
{
    g.fillAll(juce::Colour(0x1f7fb5b5));
    g.setColour(palette::accent);
    g.drawRect(juce::Rectangle<float>(1.0f, 1.0f, juce::jmax(w - 2.0f, 0.0f), juce::jmax(h - 2.0f, 0.0f)),
               1.0f);
}

bool ImageDisplayComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // One acceptable file is enough, even among others that are not.
    for (const auto& path : files)
        if (hasAcceptedImageExtension(path))
            return true;
    return false;
}

void ImageDisplayComponent::fileDragEnter(const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void ImageDisplayComponent::fileDragExit(const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void ImageDisplayComponent::filesDropped(const juce::StringArray& files, int, int)
{
    // A drag ends in either an exit or a drop, so the highlight has to be cleared here too.
    dragHover = false;
    repaint();

    // The first acceptable path wins and the rest are ignored: of notes.txt, a.png and b.jpg only
    // a.png is passed on. With no callback set, the drop has no further effect.
    for (const auto& path : files)
        if (hasAcceptedImageExtension(path))
        {
            if (onImageDropped)
                onImageDropped(juce::File(path));
            return;
        }
}

} // namespace quellora
