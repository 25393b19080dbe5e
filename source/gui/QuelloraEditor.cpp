/*
 * Lays out the plug-in window at fixed design coordinates, binds its controls to the processor,
 * and keeps the display current by polling. The constructor wires buttons, drops and notices to
 * processor calls, while knobs and selectors are attached to parameters. From then on
 * timerCallback reads the analyser's activity, the picture, the result and the mode, and passes
 * them to the display, picturePull and the status line. It also decides when the status dot that
 * paint draws needs a redraw. Version changes arrive by callback instead and move only the banner.
 */
#include "gui/QuelloraEditor.h"

#include "gui/Palette.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

namespace quellora
{

namespace
{
// The position in the table matters: entries 0 to 12 go to knobs, 13 and 14 to modulationKnobs,
// and resized places them by the same index, so reordering entries moves knobs on screen.
struct KnobBinding
{
    const char* label;
    const char* parameterId;
};

// Declaration order of the knobs: nine reverb knobs, influence, shimmer, modulation.
constexpr std::array<KnobBinding, 15> knobBindings{{
    {"decay", "decayTime"},
    {"pre-dly", "preDelay"},
    {"e.refl", "earlyReflMix"},
    {"diffusion", "diffusion"},
    {"width", "stereoWidth"},
    {"hf damp", "hfDamping"},
    {"lf damp", "lfDamping"},
    {"wet", "wetDryMix"},
    {"out gain", "outputGain"},
    {"influence", "imageInfluence"},
    {"shimmer", "shimmerAmount"},
    {"shm pitch", "shimmerPitch"},
    {"shm decay", "shimmerDecay"},
    {"mod depth", "modDepth"},
    {"mod rate", "modRate"},
}};

// The second row; "shm pitch" is 16 pixels shorter to leave room for the toggle below it.
const std::array<juce::Rectangle<int>, 6> secondRowBounds{{
    {16, 594, 178, 92},
    {194, 594, 178, 92},
    {372, 594, 178, 76},
    {550, 594, 178, 92},
    {728, 594, 178, 92},
    {906, 594, 178, 92},
}};

constexpr int bannerShownHeight = 36;
// Compared with the difference of two unsigned 32-bit millisecond counts, which stays right when
// the counter wraps: shown at 4294967000 and read at 1000, the age is 1296 ms.
constexpr juce::uint32 presetNoticeMilliseconds = 8000;
constexpr int windowWidth = 1100;
constexpr int windowHeight = 720;
const char* const windowSizeKey = "windowSize";

// Draws in whatever colour and font the caller last set on g.
void drawHeading(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawText(text, area, juce::Justification::left, true);
}
} // namespace

QuelloraEditor::QuelloraEditor(QuelloraProcessor& p) : QuelloraEditor(p, VersionChecker::getInstance()) {}

QuelloraEditor::QuelloraEditor(QuelloraProcessor& p, VersionChecker& checker, UserSettings settings)
    : juce::AudioProcessorEditor(p), processor(p), versionChecker(checker), undoKeys(p.editHistory()),
      versionBanner(checker), userSettings(std::move(settings))
{
    // The look and feel is a member, so the destructor has to detach it before the members are
    // destroyed.
    setLookAndFeel(&lookAndFeel);

    // Needed before setSize, which calls resized at once, and resized reads bannerHeight.
    bannerHeight = versionBanner.getState() != 0 ? bannerShownHeight : 0;
    setSize(windowWidth, windowHeight);
    // The layout never changes size; the chosen size is a transform. Equal limits tell hosts
    // and window managers that the window cannot be resized.
    setResizable(false, false);
    setResizeLimits(windowWidth, windowHeight, windowWidth, windowHeight);

    versionChecker.addListener(this);

    modeSelector.attachToParameter(processor.parameterTree(), "analysisMode");
    addAndMakeVisible(modeSelector);

    imageDisplay.onImageDropped = [this](const juce::File& file) { processor.loadImageFile(file); };
    imageDisplay.setInterceptsMouseClicks(true, true);
    addAndMakeVisible(imageDisplay);

    loadButton.onClick = [this] { openFileChooser(); };
    analyseButton.onClick = [this] { processor.reanalyse(); };
    addAndMakeVisible(loadButton);
    addAndMakeVisible(analyseButton);

    for (size_t i = 0; i < knobs.size(); ++i)
        wireKnob(knobs[i], knobBindings[i].label, knobBindings[i].parameterId);

    harmonicLockToggle.attachToParameter(processor.parameterTree(), "shimmerHarmonicLock");
    addAndMakeVisible(harmonicLockToggle);

    for (size_t i = 0; i < modulationKnobs.size(); ++i)
    {
        // Carries on where the first loop stopped: i = 1 gives entry 13 + 1 = 14, "mod rate".
        const auto& binding = knobBindings[knobs.size() + i];
        wireKnob(modulationKnobs[i], binding.label, binding.parameterId);
    }

    for (auto* label : {&statusLabel, &modeLabel})
    {
        label->setFont(palette::plainFont(10.0f));
        label->setColour(juce::Label::textColourId, palette::secondaryText);
        addAndMakeVisible(*label);
    }
    statusLabel.setJustificationType(juce::Justification::centredLeft);
    modeLabel.setJustificationType(juce::Justification::centredRight);
    // These two texts stand only until the first timer tick writes the real state.
    statusLabel.setText("No image loaded", juce::dontSendNotification);
    modeLabel.setText(analysisModeNames[0], juce::dontSendNotification);
    // Starting from the current mode keeps the first tick from taking it for a change, which would
    // dismiss a failed load's message before it was shown.
    shownMode =
        juce::jlimit(0, numAnalysisModes - 1, (int)processor.getParameterValue(ParameterIndex::analysisMode));

    // The processor may already hold a picture when a window is opened on it.
    if (hasPicture())
        imageDisplay.setImage(processor.picture());

    presetBar.onNotice = [this](const juce::String& text)
    {
        presetNotice = text;
        presetNoticeShownAt = juce::Time::getMillisecondCounter();
        // A failed load's message outranks a preset notice on the status line, so it is dismissed
        // first; the direct timerCallback then shows the notice without waiting for the next tick.
        processor.dismissPictureLoadOutcome();
        timerCallback();
    };
    addAndMakeVisible(presetBar);
    // The window takes the keyboard focus when clicked, and hears the undo keys from any part.
    setWantsKeyboardFocus(true);
    // Key presses that a focused child does not use travel up to its parents, so listening on the
    // editor is enough.
    addKeyListener(&undoKeys);

    // The button holds the chosen percentage, and applyScale reads it from there, so it is set
    // first.
    windowSizeButton.setPercent(windowSize::percentFromText(userSettings.get(windowSizeKey)));
    windowSizeButton.onChoice = [this](int percent) { chooseWindowSize(percent); };
    addAndMakeVisible(windowSizeButton);
    applyScale();

    // The banner overlaps the title strip's controls, so it has to be in front of them.
    addAndMakeVisible(versionBanner);
    versionBanner.toFront(false);

    resized();
    startTimer(50);
}

QuelloraEditor::~QuelloraEditor()
{
    // The checker can outlive this window, so it must drop its pointer to it before anything is
    // taken down.
    versionChecker.removeListener(this);
    removeKeyListener(&undoKeys);
    stopTimer();
    setLookAndFeel(nullptr);
    // An open chooser goes with the editor; its result never arrives.
    fileChooser.reset();
}

// Caption and attachment come before showValuesOf, which relies on both. Passing the undo manager
// to the attachment makes knob moves undoable. An id the parameter tree does not know leaves the
// knob unbound.
void QuelloraEditor::wireKnob(QuelloraKnob& knob, const char* labelText, const char* parameterId)
{
    addAndMakeVisible(knob);
    knob.label.setText(labelText, juce::dontSendNotification);
    if (auto* parameter = processor.parameterTree().getParameter(parameterId))
        knob.attachment = std::make_unique<juce::SliderParameterAttachment>(
            *parameter, knob.slider, processor.parameterTree().undoManager);
    else
        knob.attachment.reset();

    if (const int index = findParameterIndex(parameterId); index >= 0)
    {
        knob.showValuesOf((ParameterIndex)index);
        picturePull.addKnob(knob, (ParameterIndex)index);
    }
}

// Treats both arrays as one row of 15: index 12 is the last of knobs, 13 is modulationKnobs[0].
// The index must be below 15.
QuelloraKnob& QuelloraEditor::knobAt(size_t index)
{
    return index < knobs.size() ? knobs[index] : modulationKnobs[index - knobs.size()];
}

void QuelloraEditor::openFileChooser()
{
    // No start location when the system cannot name a pictures folder.
    const auto start = juce::File::getSpecialLocation(juce::File::userPicturesDirectory);
    // launchAsync returns at once, so the chooser is kept in a member to stay alive until its
    // callback.
    fileChooser =
        std::make_unique<juce::FileChooser>("Load Image", start, "*.png,*.jpg,*.jpeg,*.bmp,*.gif", true);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 // A cancelled dialog gives an empty path, and existsAsFile also
                                 // turns away folders.
                                 if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
                                     processor.loadImageFile(file);
                             });
}

// The host's scale is kept apart from the user's percentage, so that either can change later
// without losing the other.
void QuelloraEditor::setScaleFactor(float newScale)
{
    hostScale = newScale;
    applyScale();
}

void QuelloraEditor::chooseWindowSize(int percent)
{
    windowSizeButton.setPercent(percent);
    // A settings folder that cannot be written only costs the memory of the choice.
    userSettings.set(windowSizeKey, juce::String(percent));
    applyScale();
}

// Calls the base class by name: this class's own setScaleFactor would overwrite hostScale and call
// back here without end. A host scale of 1.5 at 75 % gives 1.125.
void QuelloraEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor(hostScale * (float)windowSizeButton.getPercent() / 100.0f);
}

bool QuelloraEditor::hasPicture() const
{
    return processor.picture().isValid();
}

// Running state and progress come from one call, so they belong to the same moment. Being virtual,
// it lets a subclass supply other activity.
QuelloraEditor::AnalyserActivity QuelloraEditor::readAnalyserActivity() const
{
    const auto activity = processor.activity();
    return {activity.analysing, activity.progress};
}

// The coordinates here must agree with resized: the image ends at 45 + 382 = 427, the first knob
// row at 483 + 92 = 575 and the second at 594 + 92 = 686, each on one of the lines.
void QuelloraEditor::paint(juce::Graphics& g)
{
    fixedWindowHints.painted();
    g.fillAll(palette::background);

    g.setColour(palette::line);
    for (const int y : {44, 427, 464, 575, 686})
        g.fillRect(0, y, windowWidth, 1);

    g.setColour(palette::accent);
    g.fillEllipse(16.0f, 18.0f, 8.0f, 8.0f);

    g.setColour(palette::brightText);
    g.setFont(palette::boldFont(13.0f));
    g.drawText("QUELLORA", juce::Rectangle<int>(30, 4, 160, 20), juce::Justification::centredLeft, true);

    g.setColour(palette::dimText);
    g.setFont(palette::plainFont(10.0f));
    g.drawText("image-driven reverb", juce::Rectangle<int>(30, 26, 200, 13), juce::Justification::centredLeft,
               true);

    g.setFont(palette::boldFont(9.0f));
    // The headings still use the dim colour set for the subtitle.
    drawHeading(g, "REVERB", {16, 469, 1068, 11});
    drawHeading(g, "IMAGE", {16, 580, 178, 11});
    drawHeading(g, "SHIMMER  /  MODULATION", {200, 580, 884, 11});

    g.setColour(palette::line);
    // Stands at the right edge of the influence knob, 16 + 178 = 194, between the image group and
    // the shimmer group.
    g.drawLine(194.0f, 584.0f, 194.0f, 678.0f, 1.0f);

    // The status dot: orange while analysing, accent with a picture, dim without one.
    if (isAnalysing())
        g.setColour(palette::orange);
    else if (hasPicture())
        g.setColour(palette::accent);
    else
        g.setColour(palette::dimText);
    // The dot must stay inside statusDotArea, the only part timerCallback repaints, and its colour
    // must follow the same order of cases as there.
    g.fillEllipse(16.0f, 699.5f, 7.0f, 7.0f);
}

// Only the banner depends on state: at height 0 it takes no room, and at 36 it covers the title
// strip without moving anything.
void QuelloraEditor::resized()
{
    versionBanner.setBounds(0, 0, windowWidth, bannerHeight);
    modeSelector.setBounds(788, 8, 296, 28);
    presetBar.setBounds(presetBarBounds);
    imageDisplay.setBounds(16, 45, 1068, 382);
    loadButton.setBounds(16, 433, 118, 26);
    analyseButton.setBounds(142, 433, 88, 26);

    for (size_t n = 0; n < 9; ++n)
        knobAt(n).setBounds(16 + 118 * (int)n, 483, 118, 92);
    for (size_t n = 0; n < secondRowBounds.size(); ++n)
        knobAt(9 + n).setBounds(secondRowBounds[n]);

    // Centred under "shm pitch": 421 + 40 and 372 + 89 both give 461.
    harmonicLockToggle.setBounds(421, 668, 80, 18);
    statusLabel.setBounds(30, 687, 500, 33);
    modeLabel.setBounds(884, 687, 200, 33);
    windowSizeButton.setBounds(834, 696, 42, 15);
}

void QuelloraEditor::timerCallback()
{
    const auto activity = readAnalyserActivity();
    if (activity.running)
    {
        // Progress takes over the status line, and a cleared notice does not come back when the
        // analysis ends.
        presetNotice.clear();
        imageDisplay.setProgress(activity.progress);
        statusLabel.setText("Analysing  " + juce::String((int)(activity.progress * 100.0f)) + "%",
                            juce::dontSendNotification);
    }
    else
    {
        // A negative progress is passed whenever no analysis is running.
        imageDisplay.setProgress(-1.0f);
        if (hasPicture())
            imageDisplay.setImage(processor.picture());
        if (processor.activeResultGeneration() != shownResultGeneration)
        {
            // The number is stored before the result is fetched. If a newer result lands in
            // between, the numbers differ on the next tick and it is fetched again, rather than
            // being missed.
            shownResultGeneration = processor.activeResultGeneration();
            const auto result = processor.activeResult();
            picturePull.setResult(result);
            // An invalid result still reaches picturePull, while the display keeps its last valid
            // one.
            if (result.valid)
                imageDisplay.setResults(result);
        }
    }
    // Runs after setResult and before statusWords, so a new result takes effect and is described
    // within the same tick.
    picturePull.update(processor);

    // Clamped because the mode indexes analysisModeNames below.
    const int mode =
        juce::jlimit(0, numAnalysisModes - 1, (int)processor.getParameterValue(ParameterIndex::analysisMode));
    // Choosing another mode is the user moving on: a failed load's words make way, and the
    // preset bar's after a while.
    if (juce::Time::getMillisecondCounter() - presetNoticeShownAt > presetNoticeMilliseconds)
        presetNotice.clear();
    // Comes before the outcome is read, so the dismissed message is gone from the status line in
    // this same tick.
    if (mode != shownMode)
    {
        processor.dismissPictureLoadOutcome();
        presetNotice.clear();
    }
    shownMode = mode;

    if (!activity.running)
    {
        const auto outcome = processor.lastPictureLoad();
        const auto steering = picturePull.statusWords(mode);
        // The first case that holds wins: failed load, preset notice, steering words, then whether
        // there is a picture. A label ignores a text it already shows, so setting it on each tick
        // causes no redraw.
        statusLabel.setText(outcome.failed              ? outcome.message
                            : presetNotice.isNotEmpty() ? presetNotice
                            : steering.isNotEmpty()     ? steering
                            : hasPicture()              ? juce::String("Image loaded")
                                                        : juce::String("No image loaded"),
                            juce::dontSendNotification);
    }

    imageDisplay.setMode(mode);
    modeLabel.setText(analysisModeNames[(size_t)mode], juce::dontSendNotification);

    // At idle nothing is drawn: each part redraws itself when what it shows changes, and the
    // status dot here only when its colour does.
    const int dot = activity.running ? 2 : hasPicture() ? 1 : 0;
    // shownStatusDot starts at -1, which no state gives, so the first tick always repaints.
    if (dot != shownStatusDot)
    {
        shownStatusDot = dot;
        repaint(statusDotArea);
    }
}

// The status passed in is not used; the height follows the banner's own state, by the same rule as
// in the constructor.
void QuelloraEditor::versionStatusChanged(VersionChecker::Status)
{
    const int height = versionBanner.getState() != 0 ? bannerShownHeight : 0;
    if (height != bannerHeight)
    {
        bannerHeight = height;
        resized();
    }
    repaint();
}

} // namespace quellora
