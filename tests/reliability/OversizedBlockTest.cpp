#include "ReliabilityFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace quellora;
using namespace quellora::testing;

// Some hosts send a block longer than the maximum they prepared. Through VST3 that cannot
// reach the processor safely (JUCE 7.0.5's wrapper overruns its own scratch buffer first), but
// other wrappers and hosts call processBlock directly: the processor must neither write out of
// bounds (the sanitizer run checks) nor produce non-finite or unlimited output.
TEST(OversizedBlock, BlocksBeyondThePreparedMaximumStayFiniteAndLimited)
{
    constexpr float ceiling = 1.08f * 1.0001f; // see tools/soak for why input at most 1 keeps this
    std::mt19937 random(5);
    for (const bool top : {false, true})
    {
        SCOPED_TRACE(top ? "every parameter at its maximum" : "every parameter at its minimum");
        QuelloraProcessor processor;
        processor.prepareToPlay(44100.0, 256);
        setAllParameters(processor, [&](const ParameterSpec& p) { return top ? p.maximum : p.minimum; });
        juce::MidiBuffer midi;
        for (int n : {257, 512, 1000, 4096, 64, 3000})
        {
            juce::AudioBuffer<float> buffer(2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample(ch, i, (float)((int)(random() % 2001) - 1000) * 0.001f);
            processor.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float y = buffer.getSample(ch, i);
                    ASSERT_TRUE(std::isfinite(y) && std::abs(y) <= ceiling)
                        << "block " << n << " sample " << i << ": " << y;
                }
        }
    }
}
