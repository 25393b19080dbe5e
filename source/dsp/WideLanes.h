#pragma once

// MinGW's GCC does not keep the stack 32-byte aligned for spilled AVX vectors, so Windows
// builds stay with the SSE2 lanes.
#if defined(__x86_64__) && !defined(_WIN32)
#define QUELLORA_WIDE_LANES 1
#else
#define QUELLORA_WIDE_LANES 0
#endif

namespace quellora
{

// Whether functions built for AVX2 (without FMA) may run on this processor.
inline bool wideLanesAvailable() noexcept
{
#if QUELLORA_WIDE_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace quellora
