#pragma once

#include "gui/QuelloraEditor.h"
#include "plugin/PluginProcessor.h"
#include "update/VersionChecker.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace quellora::test
{

inline void pumpMessages(int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A picture of one colour, written as PNG to a file that is deleted with this object.
struct PictureFile
{
    PictureFile(int width, int height, juce::Colour colour) : file(".png")
    {
        juce::Image picture(juce::Image::ARGB, width, height, false);
        picture.clear(picture.getBounds(), colour);
        juce::FileOutputStream out(file.getFile());
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    juce::File getFile() const { return file.getFile(); }
    juce::TemporaryFile file;
};

inline juce::Image solidPicture(int width, int height, juce::Colour colour)
{
    juce::Image picture(juce::Image::ARGB, width, height, false);
    picture.clear(picture.getBounds(), colour);
    return picture;
}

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
// the network.
struct EditorFixture : ::testing::Test
{
    void openEditor()
    {
        editor = std::make_unique<QuelloraEditor>(processor, checker);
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
    juce::String modeText() { return labelTextAt(1000, 700); }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        return *processor.parameterTree().getParameter(id);
    }
    void setFromHost(const char* id, float plainValue)
    {
        auto& p = parameter(id);
        p.setValueNotifyingHost(p.convertTo0to1(plainValue));
        pumpMessages();
    }

    // Loads a picture through the processor and waits for its analysis to be taken over.
    void loadAndWait(const juce::File& file)
    {
        processor.loadImageFile(file);
        for (int i = 0; i < 200 && (processor.activity().analysing || !processor.activeResult().valid); ++i)
            pumpMessages(10);
        ASSERT_TRUE(processor.activeResult().valid);
    }

    QuelloraProcessor processor;
    VersionChecker checker{"http://127.0.0.1:9", false};
    std::unique_ptr<QuelloraEditor> editor;
};

} // namespace quellora::test
