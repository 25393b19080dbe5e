// The whole window at 100 % with nothing hovered, pixel for pixel against pictures kept in the
// tree: additions to the editor must leave what it already drew exactly where it was.
// QUELLORA_WRITE_REFERENCE=1 rewrites the pictures from the running build.
#include "EditorFixture.h"

#include "gui/PresetBar.h"

#include <algorithm>
#include <vector>

namespace quellora::testing
{
namespace
{

juce::File referencePicture(const char* name)
{
    return juce::File(juce::String(QUELLORA_SOURCE_DIR) + "/tests/gui/reference/" + name);
}

// Where the two pictures differ, as a count and the box around them.
struct PixelDifference
{
    int count = 0;
    juce::Rectangle<int> box;
};

PixelDifference compare(const juce::Image& actual, const juce::Image& expected,
                        const std::vector<juce::Rectangle<int>>& mayChange)
{
    PixelDifference difference;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const bool excused = std::any_of(mayChange.begin(), mayChange.end(),
                                             [&](const auto& area) { return area.contains(x, y); });
            if (excused || actual.getPixelAt(x, y) == expected.getPixelAt(x, y))
                continue;
            ++difference.count;
            const juce::Rectangle<int> pixel(x, y, 1, 1);
            difference.box = difference.box.isEmpty() ? pixel : difference.box.getUnion(pixel);
        }
    return difference;
}

void expectMatchesReference(const juce::Image& actual, const char* name)
{
    const auto file = referencePicture(name);
    if (juce::SystemStats::getEnvironmentVariable("QUELLORA_WRITE_REFERENCE", {}) == "1")
    {
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(actual, out));
        return;
    }
    const auto expected = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(expected.isValid()) << "missing reference " << file.getFullPathName();
    ASSERT_EQ(actual.getBounds(), expected.getBounds());
    // Drawn where the window drew nothing before: the window size button and the preset bar.
    const std::vector<juce::Rectangle<int>> additions{{834, 696, 42, 15}, presetBarBounds};
    const auto difference = compare(actual.convertedToFormat(juce::Image::ARGB),
                                    expected.convertedToFormat(juce::Image::ARGB), additions);
    EXPECT_EQ(difference.count, 0) << name << " differs inside " << difference.box.toString();
}

using ReferenceLayout = EditorFixture;

TEST_F(ReferenceLayout, AFreshWindowDrawsAsBefore)
{
    editor->timerCallback();
    expectMatchesReference(renderEditor(), "fresh-window.png");
}

TEST_F(ReferenceLayout, AWindowWithAnAnalysedPictureDrawsAsBefore)
{
    const auto picture = flatPictureFile(64, 48, juce::Colour(0xff204060));
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    editor->timerCallback();
    expectMatchesReference(renderEditor(), "analysed-picture.png");
}

} // namespace
} // namespace quellora::testing
