#pragma once

#include "gui/FixedWindowHints.h"
#include "gui/HarmonicLockToggle.h"
#include "gui/ImageDisplayComponent.h"
#include "gui/ModeSelector.h"
#include "gui/PicturePull.h"
#include "gui/PresetBar.h"
#include "gui/QuelloraKnob.h"
#include "gui/QuelloraLookAndFeel.h"
#include "gui/UndoKeys.h"
#include "gui/UserSettings.h"
#include "gui/VersionBanner.h"
#include "gui/WindowSizeButton.h"
#include "update/VersionChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace quellora
{

class QuelloraProcessor;

// The plug-in window, laid out at 1100 x 720 and shown at the user's size (75 to 200 %,
// remembered in the user's settings) times the host's display scale, as one transform over
// the whole window so that everything is drawn at the size it is seen. It holds no audio
// state: the controls are bound to the processor's parameters, and a 50 ms timer copies the
// analysis state into the display and the status line.
class QuelloraEditor : public juce::AudioProcessorEditor, public juce::Timer, public VersionChecker::Listener
{
public:
    explicit QuelloraEditor(QuelloraProcessor& processor);
    // The same window listening to a given checker instead of the process-wide one, and
    // keeping the user's choices in the given settings.
    QuelloraEditor(QuelloraProcessor& processor, VersionChecker& checker,
                   UserSettings settings = UserSettings::forThisUser());
    ~QuelloraEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void versionStatusChanged(VersionChecker::Status status) override;

    // The host's display scale (HiDPI); the window shows at it times the user's size.
    void setScaleFactor(float newScale) override;

protected:
    // What the editor shows of the analyser: whether its thread runs, and its progress.
    struct AnalyserActivity
    {
        bool running = false;
        float progress = 0.0f;
    };
    virtual AnalyserActivity readAnalyserActivity() const;

private:
    void wireKnob(QuelloraKnob& knob, const char* labelText, const char* parameterId);
    QuelloraKnob& knobAt(size_t index);
    void openFileChooser();
    bool hasPicture() const;
    bool isAnalysing() const { return readAnalyserActivity().running; }
    void chooseWindowSize(int percent);
    void applyScale();

    QuelloraLookAndFeel lookAndFeel;
    QuelloraProcessor& processor;
    VersionChecker& versionChecker;
    ImageDisplayComponent imageDisplay;
    ModeSelector modeSelector;
    PresetBar presetBar{processor};
    UndoKeys undoKeys;
    juce::String presetNotice; // the preset bar's last words for the status line
    juce::uint32 presetNoticeShownAt = 0;
    juce::TextButton loadButton{"LOAD IMAGE"};
    juce::TextButton analyseButton{"ANALYSE"};
    std::array<QuelloraKnob, 13> knobs;
    HarmonicLockToggle harmonicLockToggle;
    std::array<QuelloraKnob, 2> modulationKnobs;
    juce::Label statusLabel;
    juce::Label modeLabel;
    VersionBanner versionBanner;
    UserSettings userSettings;
    WindowSizeButton windowSizeButton;
    float hostScale = 1.0f;
    FixedWindowHints fixedWindowHints{*this};
    int bannerHeight = 0;
    int shownMode = 0;              // the analysis mode the last timer tick saw
    int shownResultGeneration = -1; // the processor's result last handed to the display
    int shownStatusDot = -1;        // the status dot's colour last drawn
    const juce::Rectangle<int> statusDotArea{15, 698, 10, 10};
    std::unique_ptr<juce::FileChooser> fileChooser;
    // The mode selector's and the harmonic lock's words on hover.
    juce::TooltipWindow tooltipWindow{this};
    PicturePull picturePull;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelloraEditor)
};

} // namespace quellora
