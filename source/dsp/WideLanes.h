#pragma once

// The Windows build assembles every vector move as an unaligned one (see its toolchain file),
// since MinGW's GCC spills AVX vectors to a stack that is not 32-byte aligned.
#if defined(__x86_64__)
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
