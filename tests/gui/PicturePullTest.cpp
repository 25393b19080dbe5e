// The picture's pull made visible: ghost markers on the knobs the blend moves, at the values
// the engine really plays, and the status words naming the mode and the influence.
#include "EditorFixture.h"

#include "dsp/EngineSettings.h"
#include "support/PullingResult.h"

#include <cmath>

namespace quellora::testing
{
namespace
{

using PicturePullView = EditorFixture;

// Knobs by the centre of their slider.
struct KnobProbe
{
    juce::Point<int> centre;
    ParameterIndex index;
};
const KnobProbe pulledKnobs[] = {
    {{429, 520}, diffusion}, {{547, 520}, stereoWidth}, {{665, 520}, hfDamping},
    {{783, 520}, lfDamping}, {{817, 630}, modDepth},    {{995, 630}, modRate},
};
const KnobProbe unpulledKnobs[] = {
    {{75, 520}, decayTime},
    {{901, 520}, wetDryMix},
    {{283, 630}, shimmerAmount},
    {{105, 630}, imageInfluence},
};

// Where on the window a tick at this share of the sweep crosses the arc of the knob.
juce::Point<int> tickOnArc(QuelloraKnob& knob, double proportion)
{
    const auto sliderArea = knob.slider.getBounds() + knob.getPosition();
    const float cx = (float)sliderArea.getX() + (float)sliderArea.getWidth() * 0.5f;
    const float cy = (float)sliderArea.getY() + (float)sliderArea.getHeight() * 0.5f;
    const float radius = (float)juce::jmin(sliderArea.getWidth(), sliderArea.getHeight()) * 0.5f - 4.0f;
    const auto rotary = knob.slider.getRotaryParameters();
    const float angle =
        rotary.startAngleRadians + (float)proportion * (rotary.endAngleRadians - rotary.startAngleRadians);
    return juce::Point<float>(cx + radius * std::sin(angle), cy - radius * std::cos(angle)).roundToInt();
}

// The marker is the only thing drawn in the bright text colour on a knob: nothing else there
// is as red as it.
bool brightAround(const juce::Image& window, juce::Point<int> point)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (window.getPixelAt(point.x + dx, point.y + dy).getRed() > 0xa0)
                return true;
    return false;
}

bool anyBright(const juce::Image& window, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (window.getPixelAt(x, y).getRed() > 0xa0)
                return true;
    return false;
}

TEST_F(PicturePullView, GhostMarkersStandWhereTheEngineHasTheKnobs)
{
    processor.showPicture(makeFlatPicture(64, 48, juce::Colours::darkgrey));
    processor.adoptResult(pullingResult());

    for (const float influence : {50.0f, 100.0f})
    {
        setFromHost("imageInfluence", influence);
        editor->timerCallback();
        EngineSettings engine;
        processor.fillEngineSettings(engine);
        const auto window = renderEditor();

        for (const auto& probe : pulledKnobs)
        {
            auto* knob = knobAt(probe.centre.x, probe.centre.y);
            ASSERT_NE(knob, nullptr);
            const double played = engine.*knobFieldOf(probe.index);
            const double expected = knob->slider.valueToProportionOfLength(
                juce::jlimit(knob->slider.getMinimum(), knob->slider.getMaximum(), played));
            const auto shown = knob->ghost.shownProportion();
            ASSERT_TRUE(shown.has_value()) << parameterTable[probe.index].id << " at " << influence;
            EXPECT_NEAR(*shown, expected, 1e-6) << parameterTable[probe.index].id << " at " << influence;
            EXPECT_TRUE(brightAround(window, tickOnArc(*knob, expected)))
                << parameterTable[probe.index].id << " at " << influence;
        }
        for (const auto& probe : unpulledKnobs)
        {
            auto* knob = knobAt(probe.centre.x, probe.centre.y);
            EXPECT_FALSE(knob->ghost.shownProportion().has_value()) << parameterTable[probe.index].id;
            EXPECT_FALSE(anyBright(window, knob->getBounds())) << parameterTable[probe.index].id;
        }
    }

    // The engine's values themselves, worked by hand for two knobs: diffusion halfway from 50 %
    // to 80 %, and high damping asked to go to 90 % but raised by 15 points at most.
    setFromHost("imageInfluence", 50.0f);
    editor->timerCallback();
    EXPECT_NEAR(*knobAt(429, 520)->ghost.shownProportion(), 0.65, 1e-4);
    EXPECT_NEAR(*knobAt(665, 520)->ghost.shownProportion(), 0.55, 1e-4);
}

TEST_F(PicturePullView, NoMarkerAtNoInfluenceOrWithoutAValidResult)
{
    processor.showPicture(makeFlatPicture(64, 48, juce::Colours::darkgrey));
    editor->timerCallback();
    const auto plain = renderEditor();

    auto invalid = pullingResult();
    invalid.valid = false;
    struct Case
    {
        ImageAnalysisResult result;
        float influence;
    };
    // Markers shown first, so that each case must also take them away.
    for (const auto& c : {Case{pullingResult(), 0.0f}, Case{invalid, 100.0f}})
    {
        processor.adoptResult(pullingResult());
        setFromHost("imageInfluence", 80.0f);
        editor->timerCallback();
        ASSERT_TRUE(knobAt(429, 520)->ghost.shownProportion().has_value());

        processor.adoptResult(c.result);
        setFromHost("imageInfluence", c.influence);
        editor->timerCallback();
        for (const auto& probe : pulledKnobs)
            EXPECT_FALSE(knobAt(probe.centre.x, probe.centre.y)->ghost.shownProportion().has_value());
        const auto window = renderEditor();
        // The pulled knobs draw exactly as they did before any picture.
        for (const auto& probe : pulledKnobs)
        {
            const auto area = knobAt(probe.centre.x, probe.centre.y)->getBounds();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ASSERT_EQ(pixelAt(window, x, y), pixelAt(plain, x, y))
                        << parameterTable[probe.index].id << " at " << x << ", " << y;
        }
    }
}

TEST_F(PicturePullView, TheStatusLineNamesTheModeAndInfluenceWhileThePictureSteers)
{
    processor.showPicture(makeFlatPicture(64, 48, juce::Colours::darkgrey));
    setFromHost("analysisMode", 2.0f);
    const auto steering = juce::String(juce::CharPointer_UTF8("Spectral \xc2\xb7 influence 80 %"));

    auto invalid = pullingResult();
    invalid.valid = false;
    struct Case
    {
        ImageAnalysisResult result;
        float influence;
        juce::String status;
    };
    for (const auto& c : {Case{pullingResult(), 80.0f, steering}, Case{pullingResult(), 0.0f, "Image loaded"},
                          Case{invalid, 80.0f, "Image loaded"}})
    {
        processor.adoptResult(c.result);
        setFromHost("imageInfluence", c.influence);
        editor->timerCallback();
        EXPECT_EQ(statusText(), c.status) << c.influence;
    }

    // A file that does not load keeps the picture steering, and its words win.
    processor.adoptResult(pullingResult());
    setFromHost("imageInfluence", 80.0f);
    const auto broken = temp.folder().getChildFile("broken.png");
    ASSERT_TRUE(broken.replaceWithText("not a picture"));
    processor.loadImageFile(broken);
    editor->timerCallback();
    EXPECT_TRUE(statusText().startsWith("Could not read broken.png")) << statusText();
}

} // namespace
} // namespace quellora::testing
