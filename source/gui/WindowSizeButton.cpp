/*
 * Turns stored text into one of the offered window sizes, and lets the user pick a size from a
 * menu. A pick is only reported through onChoice; the button's label and the tick in the next menu
 * change when setPercent is called.
 */
#include "gui/WindowSizeButton.h"

#include <algorithm>

namespace quellora
{

int windowSize::percentFromText(const juce::String& text)
{
    // Three digits at most keep the number far from overflow. "075" reads as 75, while "0150" and
    // a label such as "150 %" give the default, so the stored text has to be the bare number.
    const auto digits = text.trim();
    if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly("0123456789"))
        return defaultPercent;
    const int percent = digits.getIntValue();
    const bool offered =
        std::find(percentChoices.begin(), percentChoices.end(), percent) != percentChoices.end();
    return offered ? percent : defaultPercent;
}

juce::String windowSize::percentText(int percent)
{
    return juce::String(percent) + " %";
}

WindowSizeButton::WindowSizeButton()
{
    setButtonText(windowSize::percentText(percent));
    setTooltip("Window size");
}

void WindowSizeButton::setPercent(int newPercent)
{
    // Not checked against the choices: another size is shown as given, and the menu then ticks no
    // item.
    percent = newPercent;
    setButtonText(windowSize::percentText(percent));
}

juce::PopupMenu WindowSizeButton::createMenu()
{
    juce::PopupMenu menu;
    for (const int choice : windowSize::percentChoices)
    {
        juce::PopupMenu::Item item(windowSize::percentText(choice));
        item.setTicked(choice == percent);
        // The menu may outlive the button when the window closes under it.
        item.setAction(
            [safeThis = juce::Component::SafePointer<WindowSizeButton>(this), choice]
            {
                // The pointer turns null once the button is destroyed, and without an onChoice a
                // pick does nothing.
                if (safeThis != nullptr && safeThis->onChoice)
                    safeThis->onChoice(choice);
            });
        menu.addItem(std::move(item));
    }
    return menu;
}

void WindowSizeButton::clicked()
{
    // Returns at once; the pick arrives later through the item's action.
    createMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
}

} // namespace quellora
