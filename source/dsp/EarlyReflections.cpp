#include "dsp/EarlyReflections.h"

#include <algorithm>

namespace quellora
{

void EarlyReflections::prepare(float sampleRate, double rampRate)
{
    int longest = 0;
    for (size_t j = 0; j < tapsPerSide; ++j)
    {
        leftDelay[j] = (int)(leftTaps[j].milliseconds * 0.001f * sampleRate);
        rightDelay[j] = (int)(rightTaps[j].milliseconds * 0.001f * sampleRate);
        longest = std::max({longest, leftDelay[j], rightDelay[j]});
    }
    size = longest + 1;
    history.assign(2 * (size_t)size, 0.0f);
    writeIndex = 0;
    readBase = 0;
    // Starts silent, so at 0 % the stage never adds anything, not even while gliding.
    initialiseSmoother(smoothedLevel, rampRate, 0.01, 0.0f);
}

void EarlyReflections::reset() noexcept
{
    std::fill(history.begin(), history.end(), 0.0f);
    writeIndex = 0;
    readBase = 0;
}

} // namespace quellora
