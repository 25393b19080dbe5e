// The window's sizes: the menu, the memory across sessions, a settings file that cannot be
// trusted, the host's display scale, and the window drawn at a size as the 100 % picture
// scaled.
#include "EditorFixture.h"
#include "support/HostWindow.h"
#include "support/WindowManagerHints.h"

#include <functional>

namespace quellora::testing
{
namespace
{

WindowSizeButton& sizeButton(QuelloraEditor& editor)
{
    auto* button = findChildOfType<WindowSizeButton>(editor);
    EXPECT_NE(button, nullptr);
    return *button;
}

// Picks an item of the button's menu by its text, as a click on it would.
void chooseFromMenu(QuelloraEditor& editor, const juce::String& itemText)
{
    auto menu = sizeButton(editor).createMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    while (items.next())
        if (items.getItem().text == itemText)
        {
            items.getItem().action();
            return;
        }
    ADD_FAILURE() << "no menu item " << itemText;
}

juce::String tickedItem(QuelloraEditor& editor)
{
    auto menu = sizeButton(editor).createMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    juce::String ticked;
    while (items.next())
        if (items.getItem().isTicked)
            ticked += items.getItem().text;
    return ticked;
}

void expectFixedAt(QuelloraEditor& editor, const HostWindow& host, int width, int height)
{
    EXPECT_EQ(host.getWidth(), width);
    EXPECT_EQ(host.getHeight(), height);
    // The layout keeps its size: only the transform grows, and hosts may not resize it.
    EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(1100, 720));
    EXPECT_FALSE(editor.isResizable());
    ASSERT_NE(editor.getConstrainer(), nullptr);
    EXPECT_EQ(editor.getConstrainer()->getMinimumWidth(), editor.getConstrainer()->getMaximumWidth());
    EXPECT_EQ(editor.getConstrainer()->getMinimumHeight(), editor.getConstrainer()->getMaximumHeight());
}

// The mean of each channel over every block of side pixels.
juce::Image blockMeans(const juce::Image& image, int side)
{
    const auto source = image.convertedToFormat(juce::Image::ARGB);
    juce::Image means(juce::Image::ARGB, source.getWidth() / side, source.getHeight() / side, false);
    for (int by = 0; by < means.getHeight(); ++by)
        for (int bx = 0; bx < means.getWidth(); ++bx)
        {
            int sum[4] = {};
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    const auto argb = source.getPixelAt(bx * side + x, by * side + y).getARGB();
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (int)((argb >> (8 * c)) & 0xff);
                }
            juce::uint32 mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= (juce::uint32)juce::roundToInt((float)sum[c] / (float)(side * side)) << (8 * c);
            means.setPixelAt(bx, by, juce::Colour(mean));
        }
    return means;
}

int largestChannelDifference(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()));
}

using WindowSize = EditorFixture;

TEST_F(WindowSize, TheMenuSetsTheSizeAndTheNextWindowOpensAtIt)
{
    HostWindow host(*editor);
    expectFixedAt(*editor, host, 1100, 720);
    EXPECT_EQ(tickedItem(*editor), "100 %");

    for (const int percent : {150, 75, 200, 125, 100})
    {
        const auto text = juce::String(percent) + " %";
        chooseFromMenu(*editor, text);
        expectFixedAt(*editor, host, 11 * percent, 72 * percent / 10);
        EXPECT_EQ(sizeButton(*editor).getButtonText(), text);
        EXPECT_EQ(tickedItem(*editor), text);

        QuelloraEditor nextSession(processor, checker, settings());
        HostWindow nextHost(nextSession);
        expectFixedAt(nextSession, nextHost, 11 * percent, 72 * percent / 10);
        EXPECT_EQ(tickedItem(nextSession), text);
    }
}

TEST_F(WindowSize, TheHostsDisplayScaleMultipliesTheUsersSize)
{
    struct Case
    {
        float hostScale;
        const char* choice;
        int width, height;
    };
    for (const auto& c : {Case{1.0f, "100 %", 1100, 720}, Case{2.0f, "75 %", 1650, 1080},
                          Case{1.5f, "200 %", 3300, 2160}, Case{1.25f, "100 %", 1375, 900}})
    {
        HostWindow host(*editor);
        editor->setScaleFactor(c.hostScale);
        chooseFromMenu(*editor, c.choice);
        expectFixedAt(*editor, host, c.width, c.height);
        // A host that changes its scale again keeps the user's choice on top of it.
        editor->setScaleFactor(1.0f);
        editor->setScaleFactor(c.hostScale);
        expectFixedAt(*editor, host, c.width, c.height);
    }
}

TEST_F(WindowSize, ASettingsFileThatCannotBeTrustedOpensAt100Percent)
{
    const auto stored = [](const juce::String& value)
    { return "<PROPERTIES><VALUE name=\"windowSize\" val=\"" + value + "\"/></PROPERTIES>"; };
    const auto writeText = [](const juce::String& text)
    { return [text](const juce::File& file) { file.replaceWithText(text); }; };

    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> write;
    };
    const std::vector<Case> cases{
        {"a size not offered", writeText(stored("333"))},
        {"a negative size", writeText(stored("-150"))},
        {"a size with a fraction", writeText(stored("150.5"))},
        {"words", writeText(stored("huge"))},
        {"an empty file", writeText("")},
        {"not XML", writeText("windowSize=150")},
        {"another root", writeText("<SETTINGS><VALUE name=\"windowSize\" val=\"150\"/></SETTINGS>")},
        {"an entity a DOCTYPE defines",
         writeText("<!DOCTYPE PROPERTIES [<!ENTITY s \"150\">]>" + stored("&s;"))},
        {"more than 64 KiB", writeText("<PROPERTIES>" + juce::String::repeatedString(" ", 70000) +
                                       stored("150").fromFirstOccurrenceOf("<PROPERTIES>", false, false))},
        {"20,000 nested elements",
         writeText("<PROPERTIES>" + juce::String::repeatedString("<a>", 20000) +
                   stored("150").fromFirstOccurrenceOf("<PROPERTIES>", false, false))},
        {"ill-formed UTF-8",
         [&](const juce::File& file)
         {
             const auto text = stored("150").replace("windowSize\"", "windowSize\" x=\"\xc0\xaf\"");
             file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8());
         }},
        {"a folder", [](const juce::File& file) { file.createDirectory(); }},
    };

    // The one shape that does name a size, so that the fallbacks above mean something.
    editor.reset();
    settings().getFile().replaceWithText(stored("150"));
    {
        QuelloraEditor trusted(processor, checker, settings());
        HostWindow host(trusted);
        expectFixedAt(trusted, host, 1650, 1080);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings().getFile().deleteRecursively();
        c.write(settings().getFile());
        QuelloraEditor opened(processor, checker, settings());
        HostWindow host(opened);
        expectFixedAt(opened, host, 1100, 720);
        EXPECT_EQ(tickedItem(opened), "100 %");
    }
}

TEST_F(WindowSize, AChoiceReplacesAnUnreadableFileAndKeepsOtherValues)
{
    editor.reset();
    settings().getFile().replaceWithText("\x01 not a settings file");
    {
        QuelloraEditor opened(processor, checker, settings());
        chooseFromMenu(opened, "125 %");
    }
    EXPECT_EQ(settings().get("windowSize"), "125");

    ASSERT_TRUE(settings().set("somethingElse", "kept").wasOk());
    {
        QuelloraEditor opened(processor, checker, settings());
        chooseFromMenu(opened, "200 %");
    }
    EXPECT_EQ(settings().get("windowSize"), "200");
    EXPECT_EQ(settings().get("somethingElse"), "kept");
    // Written whole, through a temporary that is gone afterwards.
    EXPECT_EQ(temp.listFiles(), juce::StringArray("Quellora.settings"));
}

TEST_F(WindowSize, At150PercentTheWindowIsThe100PercentPictureScaled)
{
    const auto picture = flatPictureFile(64, 48, juce::Colour(0xff204060));
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    editor->timerCallback();
    HostWindow host(*editor);
    const auto at100 = render(host);
    chooseFromMenu(*editor, "150 %");
    const auto at150 = render(host);
    ASSERT_EQ(at150.getBounds(), juce::Rectangle<int>(1650, 1080));

    // Three pixels at 150 % cover what two cover at 100 %: the means over those blocks see
    // the same part of the window.
    const auto expected = blockMeans(at100, 2);
    const auto actual = blockMeans(at150, 3);
    // Glyphs and arcs are drawn anew at the larger size, not stretched, so their antialiased
    // edges fall differently: here the worst block differs by 40 levels and one block in 250
    // by more than 8. Anything laid out or drawn in another place moves a whole edge.
    int worst = 0;
    int beyondEdgeNoise = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const int difference =
                largestChannelDifference(actual.getPixelAt(x, y), expected.getPixelAt(x, y));
            worst = juce::jmax(worst, difference);
            beyondEdgeNoise += difference > 8 ? 1 : 0;
        }
    EXPECT_LE(worst, 48);
    EXPECT_LE(beyondEdgeNoise, expected.getWidth() * expected.getHeight() / 100);
}

TEST_F(WindowSize, At200PercentThePictureKeepsEveryPixelOfItsOwn)
{
    // A picture of single-pixel squares, twice the display's size: at 200 % every one of its
    // pixels has a pixel of the screen, so a picture cached at 100 % and stretched would blur
    // the squares to grey.
    constexpr int width = 2 * 1068;
    constexpr int height = 2 * 382;
    juce::Image checker(juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            checker.setPixelAt(x, y, (x + y) % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    processor.showPicture(checker);
    editor->timerCallback();

    HostWindow host(*editor);
    chooseFromMenu(*editor, "200 %");
    const auto shown = render(host);

    // The display's top left corner at 200 %, inside its outline.
    constexpr int left = 2 * 16;
    constexpr int top = 2 * 45;
    int wrong = 0;
    for (int y = 4; y < height - 4; ++y)
        for (int x = 4; x < width - 4; ++x)
            wrong += shown.getPixelAt(left + x, top + y) != checker.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

TEST_F(WindowSize, AWindowOfItsOwnTellsTheWindowManagerItsOneSize)
{
    // As the standalone app holds the editor: a window that may not be resized, fitted round it.
    HostWindow content(*editor);
    juce::DocumentWindow window("Quellora", juce::Colours::black, 0);
    window.setResizable(false, false);
    window.setContentNonOwned(&content, true);
    window.addToDesktop();
    window.setVisible(true);
    // A new native window writes its size once more before its first paint.
    ASSERT_TRUE(pumpUntil([&] { return content.painted; }));

    for (const char* choice : {"100 %", "150 %", "75 %"})
    {
        SCOPED_TRACE(choice);
        chooseFromMenu(*editor, choice);
        pumpMessages();
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto limits = readSizeLimits(*peer);
        const auto size = peer->getBounds();
        EXPECT_TRUE(limits.declared);
        EXPECT_EQ(limits.minWidth, size.getWidth());
        EXPECT_EQ(limits.maxWidth, size.getWidth());
        EXPECT_EQ(limits.minHeight, size.getHeight());
        EXPECT_EQ(limits.maxHeight, size.getHeight());
    }
    window.clearContentComponent();
}

} // namespace
} // namespace quellora::testing
