/*
 * Turns a decay time and the line lengths into one feedback gain per line, and an input gain that
 * offsets the energy a longer decay builds up.
 */
#include "dsp/LoopGains.h"

#include <algorithm>
#include <cmath>

namespace quellora
{

namespace
{

float gainForDecay(float lengthMs, float decaySeconds) noexcept
{
    // A 100 ms line with a 2 s decay gets 10^-0.15, about 0.708 or -3 dB, and 20 passes make -60
    // dB.
    return std::clamp(std::pow(10.0f, -3.0f * lengthMs / (decaySeconds * 1000.0f)), 0.0f, 0.9905f);
}

} // namespace

LoopGains computeLoopGains(float decayTime, const LineArray& lineLengthSamples,
                           const LineArray& lineDecayScale, float sampleRate) noexcept
{
    constexpr float referenceDecay = 4.0f;
    LoopGains gains;
    float sum = 0.0f;
    float referenceSum = 0.0f;
    for (size_t k = 0; k < 8; ++k)
    {
        const float lengthMs = lineLengthSamples[k] / sampleRate * 1000.0f;
        const float decay = std::clamp(decayTime * lineDecayScale[k], 0.05f, 60.0f);
        const float referenceDecaySeconds = std::clamp(referenceDecay * lineDecayScale[k], 0.05f, 60.0f);
        gains.feedbackGain[k] = gainForDecay(lengthMs, decay);
        sum += gains.feedbackGain[k];
        referenceSum += gainForDecay(lengthMs, referenceDecaySeconds);
    }

    const float mean = sum * 0.125f;
    const float referenceMean = referenceSum * 0.125f;
    const float ratio =
        std::max(1.0f - mean * mean, 0.0001f) / std::max(1.0f - referenceMean * referenceMean, 0.0001f);
    // A decay longer than the reference gives a ratio below 1 and a quieter input; shorter ones
    // are capped, not boosted.
    gains.inputGain = std::min(1.0f, std::sqrt(ratio)) / std::sqrt(8.0f);
    return gains;
}

} // namespace quellora
