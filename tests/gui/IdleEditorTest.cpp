// An editor with nothing changing draws nothing, also while a picture steers the knobs: its
// timer runs, but each part redraws only when what it shows changes. Counted in a real window under the
// virtual display.
#include "EditorFixture.h"

using namespace quellora;
using namespace quellora::testing;

namespace
{

// Every redraw of any part of the window paints the editor's background under it.
class CountingEditor : public QuelloraEditor
{
public:
    using QuelloraEditor::QuelloraEditor;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        QuelloraEditor::paint(g);
    }
    int paints = 0;
};

struct IdleEditor : ::testing::Test
{
    TempFolder temp;
    QuelloraProcessor processor;
    VersionChecker checker{"http://127.0.0.1:9", false};
};

} // namespace

TEST_F(IdleEditor, DrawsNothingInASecondOfIdleAndRedrawsWhatChanges)
{
    const auto picture =
        writePng(makeFlatPicture(64, 48, juce::Colour(0xff406080)), temp.folder().getChildFile("p.png"));
    ASSERT_TRUE(loadPictureAndWait(processor, picture));

    CountingEditor editor(processor, checker, UserSettings(temp.file("Quellora.settings")));
    editor.addToDesktop(0);
    editor.setVisible(true);
    pumpMessages(500); // the first paints, the first ticks

    editor.paints = 0;
    pumpMessages(1000);
    EXPECT_EQ(editor.paints, 0) << "the idle editor redrew";

    // With the picture steering, its ghost markers and status words stand still as well.
    setParameter(processor, imageInfluence, 80.0f);
    pumpMessages(300);
    int markers = 0;
    for (auto* child : editor.getChildren())
        if (auto* knob = dynamic_cast<QuelloraKnob*>(child))
            markers += knob->ghost.shownProportion().has_value() ? 1 : 0;
    EXPECT_GT(markers, 0);
    editor.paints = 0;
    pumpMessages(1000);
    EXPECT_EQ(editor.paints, 0) << "the steered editor redrew at idle";

    // A knob the host moves is redrawn.
    setParameter(processor, decayTime, 12.0f);
    pumpMessages(300);
    EXPECT_GT(editor.paints, 0);
    editor.removeFromDesktop();
}
