#pragma once

#include "analysis/ImageAnalysisResult.h"
#include "gui/FittedPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quellora
{

// True when a path names one of the picture formats by its extension (case-insensitive):
// the part from the last dot on, if that dot lies after the last path separator.
bool hasAcceptedImageExtension(const juce::String& path);

// The large panel: the picture scaled to fit, the overlay of the current mode for a valid
// result, the progress veil and the drag highlight. It knows nothing of the processor: the
// editor pushes everything into it, and dropped files go out through onImageDropped.
class ImageDisplayComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    ImageDisplayComponent();

    void setImage(const juce::Image& newImage);
    void setResults(const ImageAnalysisResult& newResults);
    void setProgress(float newProgress);
    void setMode(int newMode);

    void paint(juce::Graphics& g) override;
    void resized() override {}

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    std::function<void(const juce::File&)> onImageDropped;

private:
    void paintOverlay(juce::Graphics& g, float w, float h) const;
    void paintVeil(juce::Graphics& g, float w, float h) const;
    void paintDragHighlight(juce::Graphics& g, float w, float h) const;

    juce::Image image;
    ImageAnalysisResult results;
    float progress = -1.0f;
    int mode = 0;
    bool dragHover = false;
    FittedPicture fittedPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageDisplayComponent)
};

} // namespace quellora
