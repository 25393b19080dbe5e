#pragma once

#include "dsp/OutputLimiter.h"
#include "dsp/ReverbEngine.h"
#include "plugin/PluginProcessor.h"

#include <atomic>

namespace quellora
{

// The one look inside the processor, for tests and benchmarks only: what no host or editor
// may touch but a test needs to hold or set directly.
struct ProcessorInternals
{
    // The parameter's value as the audio thread reads it, set without the host's rounding.
    static std::atomic<float>& rawValue(QuelloraProcessor& processor, ParameterIndex index)
    {
        return *processor.cachedValue[(size_t)index];
    }

    static juce::SpinLock& resultLock(QuelloraProcessor& processor) { return processor.resultLock; }

    static OutputLimiter& outputLimiter(QuelloraProcessor& processor) { return *processor.outputLimiter; }

    static ReverbEngine& engine(QuelloraProcessor& processor) { return *processor.engine; }
};

} // namespace quellora
