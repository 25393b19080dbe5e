/*
 * Owns the FFTW buffers and plans of one real transform and replaces them together when the size
 * changes, under a mutex shared by all instances.
 */
#include "dsp/RealFft.h"

#include <mutex>
#include <new>

namespace quellora
{

namespace
{

// The planner keeps process-wide tables: every plan is made and destroyed under one lock.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    release();
}

// Called with the planner's lock held.
void RealFft::release() noexcept
{
    if (forwardPlan != nullptr)
        fftwf_destroy_plan(forwardPlan);
    if (inversePlan != nullptr)
        fftwf_destroy_plan(inversePlan);
    fftwf_free(time);
    fftwf_free(bins);
    forwardPlan = inversePlan = nullptr;
    time = nullptr;
    bins = nullptr;
}

void RealFft::prepare(int newSize)
{
    // Size is set before allocation, so it can match after a failed prepare; a null plan forces
    // another attempt.
    if (newSize == size && forwardPlan != nullptr && inversePlan != nullptr)
        return;
    const std::lock_guard<std::mutex> lock(plannerMutex());
    release();

    size = newSize;
    time = fftwf_alloc_real((size_t)size);
    // A real signal's upper bins mirror the lower ones: size 1024 needs 513.
    bins = fftwf_alloc_complex((size_t)(size / 2 + 1));
    forwardPlan = fftwf_plan_dft_r2c_1d(size, time, bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d(size, bins, time, FFTW_ESTIMATE);
    // On a throw the members keep whatever was made, for the next release to free.
    if (time == nullptr || bins == nullptr || forwardPlan == nullptr || inversePlan == nullptr)
        throw std::bad_alloc();
    // FFTW's allocators leave memory uninitialised.
    for (int i = 0; i < size; ++i)
        time[i] = 0.0f;
    for (int k = 0; k <= size / 2; ++k)
        bins[k][0] = bins[k][1] = 0.0f;
}

} // namespace quellora
