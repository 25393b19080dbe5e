#pragma once

#include <juce_core/juce_core.h>

namespace quellora
{

// Polled by every loop of an analysis: true once the job has been superseded. A default
// check never asks to exit, so the analyses run to completion outside the thread (tests,
// the CLI).
class ExitCheck
{
public:
    ExitCheck() = default;
    explicit ExitCheck(const juce::Thread& thread) : thread(&thread) {}

    bool operator()() const { return thread != nullptr && thread->threadShouldExit(); }

private:
    const juce::Thread* thread = nullptr;
};

} // namespace quellora
