#include "gui/QuelloraEditor.h"

#include "plugin/PluginProcessor.h"

namespace quellora
{

QuelloraEditor::QuelloraEditor(QuelloraProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    setSize(1100, 720);
}

void QuelloraEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1a1a1a));
}

} // namespace quellora
