#pragma once

#include <juce_core/juce_core.h>

namespace quellora::testing
{

// A thread that is never started but has been asked to exit: its ExitCheck fires at once.
class ExitRequested : public juce::Thread
{
public:
    ExitRequested() : juce::Thread("exit requested") { signalThreadShouldExit(); }
    void run() override {}
};

} // namespace quellora::testing
