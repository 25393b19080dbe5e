#include "dsp/OutputLimiter.h"

namespace quellora
{

void OutputLimiter::prepare(double) {}

void OutputLimiter::process(juce::AudioBuffer<float>&) noexcept {}

} // namespace quellora
