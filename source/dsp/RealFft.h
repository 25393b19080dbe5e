#pragma once

#include <fftw3.h>

namespace quellora
{

// A real forward and inverse transform of one fixed power-of-two size, planned once before
// playback. Executing a plan neither allocates, locks nor plans, so forward() and inverse()
// are safe on the audio thread; planning and destruction are not, and run serialised.
class RealFft
{
public:
    RealFft() = default;
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    // Allocates the buffers and makes both plans (once: later calls keep them). Planning
    // estimates instead of measuring, so every run picks the same algorithm and sounds the same.
    void prepare(int size);

    // time (size samples) -> bins (size / 2 + 1 complex values as interleaved re, im).
    void forward() noexcept { fftwf_execute(forwardPlan); }
    // bins -> time, unscaled (size times the signal); the bins are used up.
    void inverse() noexcept { fftwf_execute(inversePlan); }

    float* timeData() noexcept { return time; }
    float* binData() noexcept { return reinterpret_cast<float*>(bins); }
    int getSize() const noexcept { return size; }

private:
    void release() noexcept;

    int size = 0;
    float* time = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

} // namespace quellora
