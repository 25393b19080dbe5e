/*
 * Sizes and clears a stereo ring buffer and sets its read distance; setDelay clamps to the length
 * prepare allocated, so it must follow prepare.
 */
#include "dsp/PreDelay.h"

#include <algorithm>

namespace quellora
{

void PreDelay::prepare(float sampleRate)
{
    // The extra slot keeps the longest delay readable after the write: 44100 Hz gives 8865 slots,
    // delays up to 8864.
    const auto size = (size_t)(1 + (int)(0.201f * sampleRate));
    left.assign(size, 0.0f);
    right.assign(size, 0.0f);
    writeIndex = 0;
}

void PreDelay::reset() noexcept
{
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    writeIndex = 0;
}

void PreDelay::setDelay(float milliseconds, float sampleRate) noexcept
{
    const float samples = milliseconds * 0.001f * sampleRate;
    const int longest = (int)left.size() - 1;
    // Compared before truncating, so that no value (NaN included) overflows the conversion.
    if (!(samples >= 0.0f))
        delaySamples = 0;
    else if (samples >= (float)longest)
        delaySamples = longest;
    else
        delaySamples = (int)samples;
}

} // namespace quellora
