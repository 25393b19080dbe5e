#pragma once

#include "gui/QuelloraEditor.h"
#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"
#include "support/PointerInput.h"
#include "support/ProcessorHelpers.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "update/VersionChecker.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace quellora::testing
{

inline juce::Image render(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

inline juce::uint32 pixelAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

// Blending rounds differently from Colour arithmetic by one step at most.
inline bool nearlyEqual(juce::uint32 a, juce::uint32 b, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

template <typename Type> Type* findChildOfType(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Type*>(child))
            return found;
    return nullptr;
}

template <typename Type> Type* componentAt(juce::Component& parent, int x, int y)
{
    return dynamic_cast<Type*>(parent.getComponentAt(x, y));
}

// The editor of a real processor, listening to a checker of its own that never goes on
// the network, with the user's settings in the test's own folder.
struct EditorFixture : ::testing::Test
{
    UserSettings settings() const { return UserSettings(temp.file("Quellora.settings")); }
    void openEditor()
    {
        editor = std::make_unique<QuelloraEditor>(processor, checker, settings());
        // Hit tests, as a click would make them, need a visible window.
        editor->setVisible(true);
    }
    void SetUp() override { openEditor(); }
    void TearDown() override { editor.reset(); }

    juce::Image renderEditor() { return render(*editor); }
    juce::String labelTextAt(int x, int y)
    {
        auto* label = componentAt<juce::Label>(*editor, x, y);
        return label != nullptr ? label->getText() : juce::String("<no label>");
    }
    juce::String statusText() { return labelTextAt(100, 700); }
    // The knob whose slider lies under a point of the window.
    QuelloraKnob* knobAt(int x, int y)
    {
        auto* slider = componentAt<juce::Slider>(*editor, x, y);
        return slider != nullptr ? dynamic_cast<QuelloraKnob*>(slider->getParentComponent()) : nullptr;
    }
    juce::String modeText() { return labelTextAt(1000, 700); }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        return *processor.parameterTree().getParameter(id);
    }
    void setFromHost(const char* id, float plainValue)
    {
        setParameter(processor, id, plainValue);
        pumpMessages();
    }

    // A picture of one colour, written as PNG into the test's own folder.
    juce::File flatPictureFile(int width, int height, juce::Colour colour)
    {
        return writePng(makeFlatPicture(width, height, colour),
                        temp.folder().getNonexistentChildFile("picture", ".png"));
    }

    TempFolder temp;
    QuelloraProcessor processor;
    VersionChecker checker{"http://127.0.0.1:9", false};
    std::unique_ptr<QuelloraEditor> editor;
};

// The editor in a window of its own on the virtual display, for tests that move the pointer.
struct OnScreenEditorFixture : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->addToDesktop(0);
        pointer = std::make_unique<PointerInput>(*editor);
    }
    void TearDown() override
    {
        pointer.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        editor->removeFromDesktop();
        EditorFixture::TearDown();
    }

    std::unique_ptr<PointerInput> pointer;
};

} // namespace quellora::testing
