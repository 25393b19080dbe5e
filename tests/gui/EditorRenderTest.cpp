// The window rendered to an image: layout, palette, status line, overlays and banner.
#include "EditorFixture.h"

namespace quellora::testing
{
namespace
{

// These are opaque ARGB values, compared bit for bit with rendered pixels. Where a colour is
// blended, the tests use nearlyEqual or only check that the pixel changed.
constexpr juce::uint32 backgroundColour = 0xff1a1a1a;
constexpr juce::uint32 separatorColour = 0xff3a3a3a;
constexpr juce::uint32 dimColour = 0xff4a4a4a;
constexpr juce::uint32 accentColour = 0xff7fb5b5;
constexpr juce::uint32 orangeColour = 0xffc07060;
// The test pictures are filled with this one colour, so anything drawn over them shows up as a
// pixel of another value.
constexpr juce::uint32 pictureColour = 0xff204060;

// The editor shown with an analyser that reports what the test says.
class ScriptedAnalyserEditor : public QuelloraEditor
{
public:
    using QuelloraEditor::QuelloraEditor;
    // Only stores the values; the tests call timerCallback afterwards to bring them into the
    // window.
    void setActivity(bool running, float progress) { activity = {running, progress}; }

private:
    // Takes the place of the editor's reading of the real analyser, so progress can be set exactly
    // and no analysis has to be caught midway.
    AnalyserActivity readAnalyserActivity() const override { return activity; }
    AnalyserActivity activity;
};

using EditorRender = EditorFixture;

TEST_F(EditorRender, HasTheFixedWindowSize)
{
    EXPECT_EQ(editor->getWidth(), 1100);
    EXPECT_EQ(editor->getHeight(), 720);
    EXPECT_FALSE(editor->isResizable());
}

TEST_F(EditorRender, DrawsBackgroundSeparatorsAndAccentDot)
{
    const auto image = renderEditor();
    EXPECT_EQ(pixelAt(image, 500, 20), backgroundColour);
    // The picture display starts at x 16 and is 1068 wide, so it ends at 1084 and this point lies
    // in the margin to its right.
    EXPECT_EQ(pixelAt(image, 1095, 300), backgroundColour);
    // The first two lines enclose the display, which covers y 45 to 426. The x values include both
    // edge columns, 0 and 1099, so a line that stops short of the window's edge fails.
    for (const int y : {44, 427, 464, 575, 686})
        for (const int x : {0, 600, 1099})
            EXPECT_EQ(pixelAt(image, x, y), separatorColour) << "separator at y " << y << ", x " << x;
    EXPECT_EQ(pixelAt(image, 20, 22), accentColour);
}

TEST_F(EditorRender, StatusFollowsARealAnalysis)
{
    editor->timerCallback();
    EXPECT_EQ(statusText(), "No image loaded");
    EXPECT_EQ(modeText(), "Chromatic");
    // This point lies in the status dot, which is dim without a picture, accent coloured with one
    // and orange during an analysis.
    EXPECT_EQ(pixelAt(renderEditor(), 19, 702), dimColour);

    const auto picture = flatPictureFile(64, 48, juce::Colour(pictureColour));
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    editor->timerCallback();
    EXPECT_EQ(statusText(), "Image loaded");
    EXPECT_EQ(pixelAt(renderEditor(), 19, 702), accentColour);
}

TEST_F(EditorRender, ShowsProgressWhileTheAnalyserRuns)
{
    // Closes the fixture's editor first, so that the scripted one is the only editor on this
    // processor.
    editor.reset();
    // The picture has exactly the display's size, so it is drawn without scaling and its pixels
    // can be compared exactly.
    processor.showPicture(makeFlatPicture(1068, 382, juce::Colour(pictureColour)));
    ScriptedAnalyserEditor scripted(processor, checker, settings());
    scripted.setVisible(true);

    struct Case
    {
        float progress;
        const char* status;
    };
    for (const auto& c :
         {Case{0.0f, "Analysing  0%"}, Case{0.05f, "Analysing  5%"}, Case{1.0f, "Analysing  100%"}})
    {
        scripted.setActivity(true, c.progress);
        scripted.timerCallback();
        EXPECT_EQ(componentAt<juce::Label>(scripted, 100, 700)->getText(), c.status);
        EXPECT_EQ(pixelAt(render(scripted), 19, 702), orangeColour);
    }

    // At 5 % the veil darkens the picture and the bar is filled to 5 % of its width.
    scripted.setActivity(true, 0.05f);
    scripted.timerCallback();
    const auto veiled = render(scripted);
    // The veil is black at alpha 0xb2, or 178 of 255, which leaves about 30 % of the picture: its
    // red 32, green 64 and blue 96 become about 10, 19 and 29.
    const auto darkened = juce::Colour(pictureColour).overlaidWith(juce::Colour(0xb2000000));
    EXPECT_TRUE(nearlyEqual(pixelAt(veiled, 16 + 500, 45 + 100), darkened.getARGB()));
    // Five percent of the display's 1068 pixels is about 53, so x 40 falls in the filled part of
    // the bar and x 500 in its empty track.
    EXPECT_EQ(pixelAt(veiled, 16 + 40, 45 + 190), accentColour);
    EXPECT_EQ(pixelAt(veiled, 16 + 500, 45 + 190), 0xff2d2d2du);

    // Once the analyser no longer runs, veil and percentage must both go and the picture must show
    // its own colour again.
    scripted.setActivity(false, 1.0f);
    scripted.timerCallback();
    EXPECT_EQ(componentAt<juce::Label>(scripted, 100, 700)->getText(), "Image loaded");
    EXPECT_EQ(pixelAt(render(scripted), 16 + 500, 45 + 100), pictureColour);
}

// One point inside each mode's overlay, in display coordinates.
struct OverlayProbe
{
    // The position is relative to the display. Tests that render the whole window add the
    // display's origin, 16 and 45; tests of the display alone use it as it is.
    int mode;
    int x;
    int y;
};
constexpr OverlayProbe overlayProbes[] = {
    {0, 517, 370}, // a bar of the bell curve near its peak
    {1, 550, 190}, // the spoke pointing right
    {2, 500, 354}, // the low-damping bar
    {3, 979, 15},  // the top-left cell of the grid
};

TEST_F(EditorRender, DrawsTheOverlayOfEachModeForAValidResult)
{
    processor.showPicture(makeFlatPicture(1068, 382, juce::Colour(pictureColour)));
    ImageAnalysisResult valid;
    valid.valid = true;
    // Hands the processor a result without running an analysis. Only the valid flag is set, so the
    // overlays are drawn from default data.
    processor.adoptResult(valid);
    for (const auto& probe : overlayProbes)
    {
        setFromHost("analysisMode", (float)probe.mode);
        editor->timerCallback();
        EXPECT_EQ(modeText(), analysisModeNames[(size_t)probe.mode]);
        const auto image = renderEditor();
        // The check asks only that the pixel changed, so it does not depend on an overlay's exact
        // colour or blending.
        EXPECT_NE(pixelAt(image, 16 + probe.x, 45 + probe.y), pictureColour) << "mode " << probe.mode;
        // Away from every overlay the picture shows untouched.
        EXPECT_EQ(pixelAt(image, 16 + 300, 45 + 100), pictureColour) << "mode " << probe.mode;
    }
}

// The processor has a picture but no result was adopted. Every probe is checked in every mode,
// sixteen combinations, so an overlay drawn in the wrong mode would be found as well.
TEST_F(EditorRender, DrawsNoOverlayForAnInvalidResult)
{
    processor.showPicture(makeFlatPicture(1068, 382, juce::Colour(pictureColour)));
    for (const auto& probe : overlayProbes)
    {
        setFromHost("analysisMode", (float)probe.mode);
        editor->timerCallback();
        const auto image = renderEditor();
        for (const auto& other : overlayProbes)
            EXPECT_EQ(pixelAt(image, 16 + other.x, 45 + other.y), pictureColour) << "mode " << probe.mode;
    }
}

TEST(ImageDisplay, FitsASquarePictureCentredAtFullHeight)
{
    // One side has to be enlarged and the other reduced, and both must end up 382 pixels high. The
    // square's left edge is then (1068 - 382) / 2 = 343 and its right edge 725. The probes leave
    // out the pixels right at the edges, where scaling may blend.
    for (const int side : {10, 2000})
    {
        ImageDisplayComponent display;
        display.setBounds(0, 0, 1068, 382);
        display.setImage(makeFlatPicture(side, side, juce::Colour(pictureColour)));
        const auto image = render(display);
        EXPECT_EQ(pixelAt(image, 342, 191), backgroundColour) << side;
        EXPECT_EQ(pixelAt(image, 344, 191), pictureColour) << side;
        EXPECT_EQ(pixelAt(image, 723, 191), pictureColour) << side;
        EXPECT_EQ(pixelAt(image, 726, 191), backgroundColour) << side;
    }
}

TEST(ImageDisplay, DrawsNoOverlayForAModeOutsideTheFour)
{
    ImageDisplayComponent display;
    display.setBounds(0, 0, 1068, 382);
    display.setImage(makeFlatPicture(1068, 382, juce::Colour(pictureColour)));
    ImageAnalysisResult result;
    result.valid = true;
    display.setResults(result);
    // The modes run from 0 to 3, so this is the first index past the end.
    display.setMode(4);
    const auto image = render(display);
    for (const auto& probe : overlayProbes)
        EXPECT_EQ(pixelAt(image, probe.x, probe.y), pictureColour);
}

// A valid result and a mode with an overlay are both set, so the missing picture is the only
// reason left for drawing none.
TEST(ImageDisplay, ShowsOnlyTheHintWithoutAPicture)
{
    ImageDisplayComponent display;
    display.setBounds(0, 0, 1068, 382);
    ImageAnalysisResult result;
    result.valid = true;
    display.setResults(result);
    display.setMode(3);
    const auto image = render(display);
    EXPECT_EQ(pixelAt(image, 979, 15), backgroundColour);
    // The two hint lines sit about the centre.
    bool hintDrawn = false;
    // Searches a block of 200 x 40 pixels around the centre at 534, 191. One pixel that differs
    // from the background is enough, since the exact glyph shapes depend on the font.
    for (int x = 434; x < 634 && !hintDrawn; ++x)
        for (int y = 171; y < 211 && !hintDrawn; ++y)
            hintDrawn = pixelAt(image, x, y) != backgroundColour;
    EXPECT_TRUE(hintDrawn);
}

TEST(ImageDisplay, ShowsTheVeilOnlyForProgressFromZeroBelowOne)
{
    struct Case
    {
        float progress;
        bool veiled;
    };
    // Zero already counts as running and one as finished: the veil covers the range from 0 up to
    // but not including 1, and -1 stands for no progress.
    for (const auto& c : {Case{-1.0f, false}, Case{0.0f, true}, Case{0.5f, true}, Case{1.0f, false}})
    {
        ImageDisplayComponent display;
        display.setBounds(0, 0, 1068, 382);
        display.setImage(makeFlatPicture(1068, 382, juce::Colour(pictureColour)));
        display.setProgress(c.progress);
        const bool veiled = pixelAt(render(display), 500, 100) != pictureColour;
        EXPECT_EQ(veiled, c.veiled) << c.progress;
    }
}

TEST_F(EditorRender, BannerCoversTheTitleStripAndGoesAgain)
{
    auto* banner = findChildOfType<VersionBanner>(*editor);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getHeight(), 0);

    // The checker tells the banner first and the editor after it.
    banner->versionStatusChanged(VersionChecker::Status::updateAvailable);
    editor->versionStatusChanged(VersionChecker::Status::updateAvailable);
    // The banner lies over the title strip instead of pushing the content down, which is why the
    // window keeps its size.
    EXPECT_EQ(banner->getBounds(), juce::Rectangle<int>(0, 0, 1100, 36));
    EXPECT_EQ(editor->getWidth(), 1100);
    EXPECT_EQ(editor->getHeight(), 720);

    auto image = renderEditor();
    EXPECT_EQ(pixelAt(image, 500, 1), accentColour);
    EXPECT_EQ(pixelAt(image, 500, 20), 0xff232323u);
    EXPECT_EQ(pixelAt(image, 500, 35), separatorColour);
    EXPECT_EQ(pixelAt(image, 500, 40), backgroundColour);
    // The mode selector lies under the banner and cannot be clicked; the button can.
    EXPECT_EQ(editor->getComponentAt(900, 20), banner);
    auto* download = componentAt<juce::TextButton>(*editor, 1000, 18);
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->getButtonText(), "Download Update");
    // The bounds are relative to the banner. The button ends at 952 + 136 = 1088, 12 pixels before
    // the right edge, and has 6 pixels above and below it in the height of 36.
    EXPECT_EQ(download->getBounds(), juce::Rectangle<int>(952, 6, 136, 24));

    banner->versionStatusChanged(VersionChecker::Status::upToDate);
    editor->versionStatusChanged(VersionChecker::Status::upToDate);
    EXPECT_EQ(banner->getHeight(), 0);
    EXPECT_FALSE(banner->isVisible());
    image = renderEditor();
    EXPECT_EQ(pixelAt(image, 500, 20), backgroundColour);
    auto* segment = componentAt<juce::TextButton>(*editor, 900, 20);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->getButtonText(), "Structural");
}

TEST_F(EditorRender, BannerTreatsBothNoticeStatesAlike)
{
    auto* banner = findChildOfType<VersionBanner>(*editor);
    ASSERT_NE(banner, nullptr);
    // The state is set on the banner directly and the editor is then told the matching status.
    // State 2 goes with updateRequired in the same way below.
    banner->setState(1);
    editor->versionStatusChanged(VersionChecker::Status::updateAvailable);
    const auto available = renderEditor();
    banner->setState(2);
    editor->versionStatusChanged(VersionChecker::Status::updateRequired);
    const auto required = renderEditor();
    for (const int x : {100, 500, 1000})
        EXPECT_EQ(pixelAt(available, x, 18), pixelAt(required, x, 18));
    EXPECT_EQ(banner->getHeight(), 36);
}

} // namespace
} // namespace quellora::testing

namespace quellora::testing
{
namespace
{

// In a gradient neighbouring areas differ, so a shifted or differently scaled copy shows up where
// a flat colour would hide it. With transparency the alpha falls from opaque at the top left to
// 0x40 at the bottom right.
juce::Image gradientPicture(int width, int height, bool withTransparency)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    juce::Graphics g(picture);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff203040), 0.0f, 0.0f,
                                           juce::Colour(withTransparency ? 0x40c09060 : 0xffc09060),
                                           (float)width, (float)height, false));
    g.fillAll();
    return picture;
}

// The display keeps the fitted picture between repaints; what it shows must be exactly what
// drawing the picture afresh would show.
TEST(ImageDisplay, TheKeptPictureMatchesDirectDrawingPixelForPixel)
{
    struct Case
    {
        int width;
        int height;
        bool transparency;
    };
    // The cases cover a picture that is reduced, one that is enlarged, a tall one with
    // transparency and one that needs no scaling.
    for (const auto& c :
         {Case{3000, 2000, false}, Case{10, 10, false}, Case{500, 900, true}, Case{1068, 382, false}})
    {
        ImageDisplayComponent display;
        display.setBounds(0, 0, 1068, 382);
        const auto picture = gradientPicture(c.width, c.height, c.transparency);
        display.setImage(picture);
        render(display); // the first repaint makes the fitted copy
        const auto kept = render(display);

        // The reference takes the snapshot's own pixel format, so that a difference in format
        // cannot pass for a difference in drawing.
        juce::Image direct(kept.getFormat(), 1068, 382, true);
        {
            juce::Graphics g(direct);
            FittedPicture::drawDirect(g, picture, 1068.0f, 382.0f);
            g.setColour(juce::Colour(0xff3a3a3a));
            // The display draws its border over the picture, so the reference needs the same one
            // or its edge pixels would differ.
            g.drawRect(juce::Rectangle<float>(0.5f, 0.5f, 1067.0f, 381.0f), 1.0f);
        }
        int differing = 0;
        // Counts the differences over all 407,976 pixels and checks the sum once, so a mismatch
        // gives one message instead of thousands.
        for (int y = 0; y < 382; ++y)
            for (int x = 0; x < 1068; ++x)
                differing += pixelAt(kept, x, y) != pixelAt(direct, x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace quellora::testing
