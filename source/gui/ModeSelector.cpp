/*
 * Keeps a row of buttons, one of them lit, in step with one parameter in both directions. A click
 * lights its button and writes the parameter; a change from elsewhere comes back through the
 * attachment's callback and lights the matching button. Both ways meet in showSelected, which
 * sends no notification, so neither sets off the other. Until attachToParameter has found its
 * parameter, a click moves only the highlight.
 */
#include "gui/ModeSelector.h"

#include "plugin/Parameters.h"

namespace quellora
{

ModeSelector::ModeSelector()
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button.setButtonText(analysisModeNames[i]);
        button.setTooltip(juce::String(analysisModes[i].name) + " mode listens to " +
                          analysisModes[i].listensFor +
                          ". A new mode takes effect with the next analysis (ANALYSE).");
        button.setToggleable(true);
        // A button must not flip itself: showSelected sets the states, so clicking the lit one
        // leaves it lit.
        button.setClickingTogglesState(false);
        button.addListener(this);
        addAndMakeVisible(button);
    }
    buttons[0].setToggleState(true, juce::dontSendNotification);
}

ModeSelector::~ModeSelector()
{
    attachment.reset();
}

void ModeSelector::attachToParameter(juce::AudioProcessorValueTreeState& tree,
                                     const juce::String& parameterId)
{
    parameter = tree.getParameter(parameterId);
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter, [this](float value) { showSelected(juce::roundToInt(value)); }, nullptr);
    // The attachment reports changes only, so the value already held is fetched here.
    refreshFromParameter();
}

void ModeSelector::refreshFromParameter()
{
    if (parameter != nullptr)
        showSelected(juce::roundToInt(parameter->convertFrom0to1(parameter->getValue())));
}

void ModeSelector::showSelected(int index)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].setToggleState((int)i == index, juce::dontSendNotification);
}

void ModeSelector::buttonClicked(juce::Button* clicked)
{
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (&buttons[i] == clicked)
            index = (int)i;
    showSelected(index);

    if (parameter == nullptr || index < 0)
        return;

    // The attachment takes the value in the parameter's own units, setValueNotifyingHost the 0 to
    // 1 form.
    const float normalised = parameter->convertTo0to1((float)index);
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture(parameter->convertFrom0to1(normalised));
    else
        parameter->setValueNotifyingHost(normalised);
}

void ModeSelector::resized()
{
    const int column = getWidth() / numAnalysisModes;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].setBounds((int)i * column + 2, 1, juce::jmax(column - 4, 0),
                             juce::jmax(getHeight() - 2, 0));
}

} // namespace quellora
