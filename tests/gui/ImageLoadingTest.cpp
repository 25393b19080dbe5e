// Pictures reach the processor by drag and drop or through the file chooser.
#include "EditorFixture.h"

#include <functional>

namespace quellora::testing
{
namespace
{

// None of these paths has to exist, since the decision rests on the text alone. Case is ignored,
// only the last extension counts, and a dot in a folder's name does not help, whether the path
// uses slashes or backslashes.
TEST(DropFilter, AcceptsPictureExtensionsByNameOnly)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"/home/u/PHOTO.JPG", true},
        {"/home/u/photo.jpeg", true},
        {"/home/u/a.png", true},
        {"/home/u/b.Bmp", true},
        {"/home/u/c.gif", true},
        {"/home/u/photo.jpeg.txt", false},
        {"/home/u/photo", false},
        {"/home/u/pics.png/readme", false},
        {"C:\\Users\\u\\pics.png\\readme", false},
        {"/home/u/archive.tiff", false},
        {"", false},
    };
    ImageDisplayComponent display;
    for (const auto& c : cases)
    {
        // The free function and the component's drag test are held to the same table, so the two
        // cannot drift apart.
        EXPECT_EQ(hasAcceptedImageExtension(c.path), c.accepted) << c.path;
        EXPECT_EQ(display.isInterestedInFileDrag(juce::StringArray(c.path)), c.accepted) << c.path;
    }
    EXPECT_FALSE(display.isInterestedInFileDrag({}));
    // One acceptable file among several is enough to take the drag; which of them is loaded is
    // settled at the drop.
    EXPECT_TRUE(display.isInterestedInFileDrag(juce::StringArray("/a/notes.txt", "/a/b.gif")));
}

TEST(DropFilter, TheFirstAcceptableFileWins)
{
    struct Case
    {
        juce::StringArray dropped;
        juce::String expected; // empty: nothing is passed on
    };
    const Case cases[] = {
        {juce::StringArray("/d/notes.txt", "/d/readme", "/d/third.gif"), "/d/third.gif"},
        {juce::StringArray("/d/one.png", "/d/two.jpg"), "/d/one.png"},
        {juce::StringArray("/d/pics.png/readme", "/d/x.JPEG"), "/d/x.JPEG"},
        {juce::StringArray("/d/notes.txt", "/d/photo.jpeg.txt"), ""},
    };
    for (const auto& c : cases)
    {
        ImageDisplayComponent display;
        juce::StringArray received;
        // The handler captures the local list by reference, which works because display and list
        // live equally long within one pass and the drop calls it at once.
        display.onImageDropped = [&](const juce::File& file) { received.add(file.getFullPathName()); };
        display.fileDragEnter(c.dropped, 10, 10);
        display.filesDropped(c.dropped, 10, 10);
        // Comparing the whole list also shows that the handler ran exactly once, even when two of
        // the dropped files were acceptable.
        if (c.expected.isEmpty())
            EXPECT_TRUE(received.isEmpty());
        else
            EXPECT_EQ(received, juce::StringArray(c.expected));
    }
}

TEST(DropFilter, ADropWithoutAHandlerOnlyClearsTheHighlight)
{
    // onImageDropped stays unset here, so the drop has to manage without a handler and still end
    // the hover state.
    ImageDisplayComponent display;
    display.setBounds(0, 0, 200, 100);
    const auto before = render(display);
    display.fileDragEnter(juce::StringArray("/d/a.png"), 5, 5);
    display.filesDropped(juce::StringArray("/d/a.png"), 5, 5);
    EXPECT_EQ(pixelAt(render(display), 100, 50), pixelAt(before, 100, 50));
}

TEST(DragHighlight, ComesAndGoesWithTheDrag)
{
    ImageDisplayComponent display;
    display.setBounds(0, 0, 200, 100);
    const auto before = render(display);
    display.fileDragEnter(juce::StringArray("/d/a.png"), 5, 5);
    const auto hovering = render(display);
    // The highlight is the accent colour at alpha 0x1f, about 12 %. Over the background's 26 in
    // each channel it gives about 38 for red and 45 for green and blue.
    const auto tinted = juce::Colour(0xff1a1a1a).overlaidWith(juce::Colour(0x1f7fb5b5));
    EXPECT_TRUE(nearlyEqual(pixelAt(hovering, 100, 50), tinted.getARGB()));
    EXPECT_NE(pixelAt(hovering, 1, 50), pixelAt(before, 1, 50));
    EXPECT_NE(pixelAt(hovering, 100, 20), pixelAt(before, 100, 20));
    display.fileDragExit(juce::StringArray("/d/a.png"));
    const auto after = render(display);
    // Besides the tint, points near the edge and in the corner are compared, so a leftover of the
    // highlight there would be noticed.
    for (const auto& [x, y] : {std::pair{1, 50}, std::pair{100, 20}, std::pair{0, 0}})
        EXPECT_EQ(pixelAt(after, x, y), pixelAt(before, x, y));
}

using ImageLoading = EditorFixture;

TEST_F(ImageLoading, ADroppedPictureIsLoadedAndShown)
{
    const auto picture = flatPictureFile(1068, 382, juce::Colour(0xff305070));
    auto* display = componentAt<ImageDisplayComponent>(*editor, 300, 200);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->isInterestedInFileDrag(juce::StringArray(picture.getFullPathName())));
    // The text file comes first and must be passed over. The coordinates are those of the drop and
    // have no bearing on the choice.
    display->filesDropped(juce::StringArray("/nowhere/notes.txt", picture.getFullPathName()), 10, 10);
    // The drop returns before the analysis is done, so the test has to wait for it before it looks
    // at the processor.
    ASSERT_TRUE(waitForAnalysis(processor));
    ASSERT_TRUE(processor.picture().isValid());
    editor->timerCallback();
    EXPECT_EQ(statusText(), "Image loaded");
    // The point is 300, 100 inside the display, moved by its origin 16, 45. No mode's overlay
    // reaches it, so the picture's own colour must appear although the result is now valid.
    EXPECT_EQ(pixelAt(renderEditor(), 316, 145), 0xff305070u);
}

// What a failed load must leave alone: the picture, its analysis and what the display draws.
struct KeptPicture
{
    // Copying a juce::Image shares its pixels rather than duplicating them, so this keeps hold of
    // the very image the processor had.
    juce::Image picture;
    ImageAnalysisResult result;
    juce::String path;
    juce::uint32 shownPixel;
};

struct FailedLoading : EditorFixture
{
    static constexpr juce::uint32 colour = 0xff305070;

    KeptPicture loadAPicture()
    {
        const auto picture = flatPictureFile(1068, 382, juce::Colour(colour));
        // EXPECT is used because the function returns a value; gtest's ASSERT macros need a
        // function returning void.
        EXPECT_TRUE(loadPictureAndWait(processor, picture));
        editor->timerCallback();
        return {processor.picture(), processor.activeResult(), processor.getImageFilePath(),
                pixelAt(renderEditor(), 316, 145)};
    }

    void drop(const juce::String& path)
    {
        auto* display = componentAt<ImageDisplayComponent>(*editor, 300, 200);
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_NE(display, nullptr);
        display->filesDropped(juce::StringArray(path), 10, 10);
        // Messages are pumped before the tick so that the outcome of the drop has arrived when the
        // editor refreshes its status line.
        pumpMessages();
        editor->timerCallback();
    }

    void expectKept(const KeptPicture& kept)
    {
        // Equality of juce::Image means the same shared pixel data, so an identical picture loaded
        // anew would fail here.
        EXPECT_TRUE(processor.picture() == kept.picture);
        const auto result = processor.activeResult();
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.features, kept.result.features);
        EXPECT_EQ(result.feedbackMatrix, kept.result.feedbackMatrix);
        EXPECT_EQ(processor.getImageFilePath(), kept.path);
        EXPECT_EQ(pixelAt(renderEditor(), 316, 145), kept.shownPixel);
        // Ties the remembered pixel to the known colour. Without this, two equal but wrong pixels
        // would pass the check above.
        EXPECT_EQ(kept.shownPixel, colour);
    }
};

// Each failure starts from the same loaded picture and must leave it in place. The three bad files
// with fixed wording are a text file named as a PNG, a folder named as one and a path that does
// not exist.
TEST_F(FailedLoading, ADropThatDoesNotDecodeKeepsThePictureAndSaysWhy)
{
    const auto kept = loadAPicture();

    const auto notAPicture = temp.file("notes.png");
    notAPicture.replaceWithText("not a picture");
    const auto folder = temp.file("pictures.png");
    ASSERT_TRUE(folder.createDirectory());
    folder.getChildFile("readme").replaceWithText("a file in a folder named like a picture");
    const auto truncated = temp.file("cut.png");
    const auto whole = temp.file("whole.png");
    writePng(makeFlatPicture(8, 8, juce::Colours::red), whole);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(whole.loadFileAsData(bytes));
    // Twenty bytes keep the 8 byte PNG signature and part of the first chunk, so the file is
    // recognisable as a PNG but cannot be decoded.
    ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), 20));

    auto* display = componentAt<ImageDisplayComponent>(*editor, 300, 200);
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(
        display->isInterestedInFileDrag(juce::StringArray(folder.getChildFile("readme").getFullPathName())));

    struct Case
    {
        juce::String path;
        juce::String status;
    };
    const Case cases[] = {
        {notAPicture.getFullPathName(), "Could not read notes.png: not a PNG, JPEG, BMP or GIF"},
        {folder.getFullPathName(), "Could not read pictures.png: a folder, not a file"},
        {"/nowhere/missing.jpg", "Could not read missing.jpg: not found"},
    };
    for (const auto& c : cases)
    {
        // The checks sit in helpers shared by all cases, so the trace is needed to tell which path
        // a failure belongs to.
        SCOPED_TRACE(c.path);
        drop(c.path);
        EXPECT_EQ(statusText(), c.status);
        expectKept(kept);
    }

    // A damaged picture gets the decoder's own words, whatever they are.
    drop(truncated.getFullPathName());
    EXPECT_TRUE(statusText().startsWith("Could not read cut.png: ")) << statusText();
    // The length check makes sure that some reason follows the colon, without fixing the decoder's
    // wording.
    EXPECT_GT(statusText().length(), juce::String("Could not read cut.png: ").length());
    expectKept(kept);
}

TEST_F(FailedLoading, ARestoredStateWhosePictureMovedSaysWhereItLooked)
{
    const auto kept = loadAPicture();
    const auto elsewhere = flatPictureFile(16, 16, juce::Colours::red);
    // The state is taken while the file is still in its place, and the file is moved only
    // afterwards, so the stored path points to nothing.
    const auto state = stateNaming(processor, elsewhere);
    const auto movedTo = temp.file("moved");
    ASSERT_TRUE(movedTo.createDirectory());
    ASSERT_TRUE(elsewhere.moveFileTo(movedTo.getChildFile(elsewhere.getFileName())));
    // The full path is expected here, while a failed drop names only the file.
    const auto words = "Picture not found: " + elsewhere.getFullPathName();

    processor.setStateInformation(state.getData(), (int)state.getSize());
    pumpMessages();
    editor->timerCallback();
    EXPECT_EQ(statusText(), words);
    expectKept(kept);

    // A host restores before it opens the window: the window opened afterwards says it too.
    editor.reset();
    processor.setStateInformation(state.getData(), (int)state.getSize());
    pumpMessages();
    openEditor();
    editor->timerCallback();
    EXPECT_EQ(statusText(), words);
    expectKept(kept);
}

TEST_F(FailedLoading, TheWordsLastUntilTheNextAction)
{
    const auto kept = loadAPicture();
    // It has the same size and colour as the first picture, so the pixel comparison at the end
    // still holds after this one has replaced it.
    const auto another = flatPictureFile(1068, 382, juce::Colour(colour));
    struct Case
    {
        const char* action;
        std::function<void()> take;
    };
    const Case cases[] = {
        {"a picture that loads", [&] { ASSERT_TRUE(loadPictureAndWait(processor, another)); }},
        {"another analysis",
         [&]
         {
             // The click is only posted here; the wait that follows lets it be delivered and the
             // analysis finish.
             componentAt<juce::TextButton>(*editor, 186, 446)->triggerClick();
             ASSERT_TRUE(waitForAnalysis(processor));
         }},
        {"a mode change",
         [&] {
             // Steps to the next mode and wraps from 3 to 0, so the parameter changes whatever
             // mode it starts from.
             setFromHost("analysisMode", (float)((processor.getAnalysisModeIndex() + 1) % numAnalysisModes));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Each case begins with a fresh failure, since the action of the case before has already
        // cleared the words.
        drop(temp.file("never.png").getFullPathName());
        ASSERT_EQ(statusText(), "Could not read never.png: not found");
        // Ticks on their own change nothing.
        pumpMessages(120);
        editor->timerCallback();
        EXPECT_EQ(statusText(), "Could not read never.png: not found");

        c.take();
        editor->timerCallback();
        EXPECT_EQ(statusText(), "Image loaded");
    }
    EXPECT_TRUE(processor.picture().isValid());
    EXPECT_EQ(pixelAt(renderEditor(), 316, 145), kept.shownPixel);
}

TEST_F(ImageLoading, ClosingTheEditorWhileTheChooserIsOpenIsSafe)
{
    auto* loadButton = componentAt<juce::TextButton>(*editor, 75, 446);
    ASSERT_NE(loadButton, nullptr);
    EXPECT_EQ(loadButton->getButtonText(), "LOAD IMAGE");
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counted beforehand so that the later checks measure only what the chooser adds.
    const int modalBefore = modal.getNumModalComponents();

    loadButton->triggerClick();
    pumpMessages(100);
    // Without a system dialog program the framework's own dialog opens inside this process.
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        // A system dialog runs outside this process and adds no modal component, so the count can
        // be checked only for the framework's own dialog.
        EXPECT_EQ(modal.getNumModalComponents(), modalBefore + 1);
    }

    // The chooser is still open at this point. Destroying the editor must close it too, and the
    // messages pumped afterwards would bring out a late callback into the deleted editor.
    editor.reset();
    pumpMessages(100);
    EXPECT_EQ(modal.getNumModalComponents(), modalBefore);
    EXPECT_FALSE(processor.picture().isValid());

    // The processor lives on: a new editor opens and works.
    openEditor();
    editor->timerCallback();
    EXPECT_EQ(statusText(), "No image loaded");
}

TEST_F(ImageLoading, AnalyseWithoutAPictureDoesNothing)
{
    auto* analyseButton = componentAt<juce::TextButton>(*editor, 186, 446);
    ASSERT_NE(analyseButton, nullptr);
    EXPECT_EQ(analyseButton->getButtonText(), "ANALYSE");
    analyseButton->triggerClick();
    // The click is delivered here; without the pump the checks below would pass before the button
    // had acted.
    pumpMessages();
    EXPECT_FALSE(processor.activity().analysing);
    EXPECT_FALSE(processor.activeResult().valid);
}

TEST_F(ImageLoading, AnalyseRunsTheLoadedPictureAgainInTheCurrentMode)
{
    const auto picture = flatPictureFile(32, 32, juce::Colour(0xff102030));
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    // Clears the result of the first analysis, so a valid one at the end can only come from the
    // run the button starts.
    processor.adoptResult({});
    setFromHost("analysisMode", 2.0f);
    componentAt<juce::TextButton>(*editor, 186, 446)->triggerClick();
    EXPECT_TRUE(waitForAnalysis(processor));
    EXPECT_TRUE(processor.activeResult().valid);
}

} // namespace
} // namespace quellora::testing
