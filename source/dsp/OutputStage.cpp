#include "dsp/OutputStage.h"

namespace quellora
{

void OutputStage::prepare(float sampleRate) noexcept
{
    reset();
    dcBlockLeft.setTimeConstant(0.007957747f, sampleRate); // 20 Hz
    dcBlockRight.setTimeConstant(0.007957747f, sampleRate);
}

void OutputStage::reset() noexcept
{
    dcBlockLeft.reset();
    dcBlockRight.reset();
}

} // namespace quellora
