#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora::testing
{

// The mouse as the window system hands it to a window on the desktop: each event goes in
// through the window's peer, so JUCE's own machinery finds the component under the pointer
// and sends it enter, exit, down, drag, up and double-click as it would for a real mouse.
class PointerInput
{
public:
    // The system's pointer is parked in the far corner of the screens first, so that no
    // real motion over the window mixes with these events.
    explicit PointerInput(juce::Component& windowOnDesktop) : window(windowOnDesktop)
    {
        const auto screens = juce::Desktop::getInstance().getDisplays().getTotalBounds(false);
        juce::Desktop::setMousePosition(screens.getBottomRight() - juce::Point<int>(1, 1));
        pumpMessages();
    }

    void moveTo(juce::Point<int> position) { send(position, juce::ModifierKeys()); }
    // Leaves the window altogether.
    void leave() { moveTo({-100, -100}); }

    void press(juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        moveTo(position);
        held = buttons;
        send(position, held);
    }
    void dragTo(juce::Point<int> position) { send(position, held); }
    void release(juce::Point<int> position)
    {
        held = juce::ModifierKeys();
        send(position, held);
    }
    void click(juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        press(position, buttons);
        release(position);
    }

private:
    void send(juce::Point<int> position, juce::ModifierKeys buttons)
    {
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                   buttons, juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
        pumpMessages(5);
    }

    juce::Component& window;
    juce::ModifierKeys held;
};

} // namespace quellora::testing
