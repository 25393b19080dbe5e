#pragma once

#include "analysis/ImageAnalysisResult.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace quellora::testing
{

// Bit-for-bit equality of two records' fields (the tail padding is left out).
inline bool sameBits(const ImageAnalysisResult& a, const ImageAnalysisResult& b)
{
    constexpr auto fieldBytes = offsetof(ImageAnalysisResult, valid) + sizeof(bool);
    return std::memcmp(&a, &b, fieldBytes) == 0;
}

inline bool isDefaultRecord(const ImageAnalysisResult& record)
{
    return sameBits(record, ImageAnalysisResult{});
}

// A thread that is never started but has been asked to exit: its ExitCheck fires at once.
class ExitRequested : public juce::Thread
{
public:
    ExitRequested() : juce::Thread("exit requested") { signalThreadShouldExit(); }
    void run() override {}
};

// M times its transpose is the identity, within single-precision rounding.
inline void expectOrthonormalRows(const ImageAnalysisResult& record, float tolerance = 2.0e-6f)
{
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
        {
            double dot = 0.0;
            for (int c = 0; c < 8; ++c)
                dot += (double)record.feedbackMatrix[(size_t)(8 * r + c)] *
                       record.feedbackMatrix[(size_t)(8 * s + c)];
            EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, tolerance) << "rows " << r << ", " << s;
        }
}

// What every record published after the post-step satisfies.
inline void expectCompleteLineData(const ImageAnalysisResult& record)
{
    EXPECT_TRUE(record.hasLineData);
    for (const float scale : record.lineDecayScale)
    {
        EXPECT_GE(scale, 0.5f);
        EXPECT_LE(scale, 1.5f);
    }
    for (const float length : record.lineLengthMs)
    {
        EXPECT_TRUE(std::isfinite(length));
        EXPECT_GT(length, 5.0f);
        EXPECT_LT(length, 250.0f);
    }
    for (const float feature : record.features)
        EXPECT_TRUE(std::isfinite(feature));
    expectOrthonormalRows(record);
}

} // namespace quellora::testing
