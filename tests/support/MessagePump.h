#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace quellora::testing
{

// Runs the message loop for a while, as the host's message thread would.
inline void pumpMessages(int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Runs the message loop until the condition holds or the time is up; false if it never held.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages(2);
    }
    return true;
}

} // namespace quellora::testing
