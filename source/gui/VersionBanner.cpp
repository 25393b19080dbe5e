/*
 * Shows a notice strip with a download button whenever the checker's status is anything but 0. The
 * constructor and the listener callback both pass the status to setState, which sets the
 * visibility, lays out the strip and has the parent lay itself out again. Painting, hit testing
 * and layout read that same state, while the version text is asked of the checker at each paint.
 */
#include "gui/VersionBanner.h"

#include "gui/Palette.h"

namespace quellora
{

VersionBanner::VersionBanner(VersionChecker& versionChecker) : checker(versionChecker)
{
    checker.addListener(this);
    // The address is read at the moment of the click; a failed launch is not reported.
    downloadButton.onClick = [this] { juce::URL(checker.getUpdateUrl()).launchInDefaultBrowser(); };
    addChildComponent(downloadButton);
    // Takes over the status the checker already has, so that a banner made after the check has
    // finished shows at once.
    setState((int)checker.getStatus());
}

VersionBanner::~VersionBanner()
{
    // The checker is held by reference and must outlive the banner.
    checker.removeListener(this);
}

void VersionBanner::versionStatusChanged(VersionChecker::Status status)
{
    setState((int)status);
}

void VersionBanner::setState(int newState)
{
    state = newState;
    setVisible(state != 0);
    downloadButton.setVisible(state != 0);
    repaint();
    // Called directly because JUCE calls it only when the size changes, and a new state alone does
    // not change the size.
    resized();

    // Showing or hiding the strip can change the room left for its siblings. The constructor's
    // call finds no parent yet and skips this. The parent's resized() must not call setState, or
    // the two would call each other without end.
    if (auto* parent = getParentComponent())
    {
        parent->resized();
        parent->repaint();
    }
}

bool VersionBanner::hitTest(int, int)
{
    return state != 0;
}

juce::String VersionBanner::noticeText() const
{
    juce::String text = "UPDATE AVAILABLE";
    const auto latest = checker.getLatestVersion();
    if (latest.isNotEmpty())
        text << " - v" << latest;
    return text + ": download the latest version of Quellora.";
}

void VersionBanner::paint(juce::Graphics& g)
{
    if (state == 0)
        return;

    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(palette::bannerBackground);
    g.setColour(palette::accent);
    g.fillRect(0, 0, w, 2);
    if (w > 0)
    {
        g.setColour(palette::line);
        g.fillRect(0, h - 1, w, 1);
    }

    g.setColour(palette::accent);
    g.setFont(palette::boldFont(11.0f));
    // The text ends 12 pixels before the button and is cut with an ellipsis, never under it.
    g.drawText(noticeText(), juce::Rectangle<int>(12, 0, juce::jmax(w - 172, 0), h),
               juce::Justification::centredLeft, true);
}

void VersionBanner::resized()
{
    downloadButton.setVisible(state != 0);
    if (state != 0)
    {
        // The 148 is the button's 136 pixels plus a margin of 12. In a strip 1100 wide the button
        // starts at 952 and the notice ends at 940, so the 172 in paint() has to change along with
        // it.
        downloadButton.setBounds(getWidth() - 148, (getHeight() - 24) / 2, 136, 24);
        downloadButton.setButtonText("Download Update");
    }
}

} // namespace quellora
