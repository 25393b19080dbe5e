#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quellora
{

class QuelloraProcessor;

// Placeholder window of the final size until the editor lands.
class QuelloraEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuelloraEditor(QuelloraProcessor& processor);

    void paint(juce::Graphics& g) override;

private:
    QuelloraProcessor& processor;
};

} // namespace quellora
