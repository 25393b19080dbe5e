#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace quellora
{

namespace windowSize
{
// The window's sizes, in percent of 1100 x 720.
inline constexpr std::array<int, 5> percentChoices{75, 100, 125, 150, 200};
inline constexpr int defaultPercent = 100;

// The size a stored text names ("150"), or the default for anything that is not one of the
// choices.
int percentFromText(const juce::String& text);

// "150 %"
juce::String percentText(int percent);
} // namespace windowSize

// The small button in the status strip that shows the window's size and offers the others in
// a menu, the current one ticked.
class WindowSizeButton : public juce::TextButton
{
public:
    WindowSizeButton();

    void setPercent(int newPercent);
    int getPercent() const noexcept { return percent; }

    // The menu a click opens; choosing an item calls onChoice with its size.
    juce::PopupMenu createMenu();

    std::function<void(int percent)> onChoice;

private:
    void clicked() override;

    int percent = windowSize::defaultPercent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WindowSizeButton)
};

} // namespace quellora
