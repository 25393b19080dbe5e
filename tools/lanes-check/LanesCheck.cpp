// quellora-lanes-check: the line paths' bit-for-bit runs as a plain program, so that a build
// without the test suite (the Windows cross-build, run under Wine) proves its vector lanes on
// the processor it runs on. Exits non-zero on a difference, or when the processor has AVX2
// but the engine does not use it.
#include "support/LinePathRuns.h"

#include "dsp/ReverbEngine.h"

#include <cstdio>

int main()
{
    using namespace quellora;
    ReverbEngine probe;
    probe.prepare(48000.0, 64);
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool processorHasAvx2 = __builtin_cpu_supports("avx2") != 0;
#else
    const bool processorHasAvx2 = false;
#endif
    std::printf("processor: %s; default lanes: %s\n", processorHasAvx2 ? "AVX2" : "no AVX2",
                probe.runsWideLanes() ? "AVX2" : "SSE2");
    int passed = 0, failed = 0;
    const auto report = [&](bool ok, const std::string& what)
    {
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
        (ok ? passed : failed)++;
    };
    report(probe.runsWideLanes() == processorHasAvx2,
           "the engine runs AVX2 lanes exactly where the processor has them");
    for (const auto& run : testing::linePathRuns())
    {
        const auto difference = testing::firstLinePathDifference(run);
        report(difference.empty(), std::string(run.name) + (difference.empty() ? "" : ": " + difference));
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
