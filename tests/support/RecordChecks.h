#pragma once

#include "analysis/AnalysisModes.h"
#include "analysis/ImageAnalysisResult.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace quellora::testing
{

// Bit-for-bit equality of two whole records: every field up to `valid`, the tail padding left
// out. A field added after `valid` grows the record and stops the build here.
inline bool sameBits(const ImageAnalysisResult& a, const ImageAnalysisResult& b)
{
    constexpr auto fieldBytes = offsetof(ImageAnalysisResult, valid) + sizeof(bool);
    static_assert(sizeof(ImageAnalysisResult) - fieldBytes < alignof(ImageAnalysisResult),
                  "valid must stay the record's last field");
    return std::memcmp(&a, &b, fieldBytes) == 0;
}

inline bool isDefaultRecord(const ImageAnalysisResult& record)
{
    return sameBits(record, ImageAnalysisResult{});
}

// What the analyser publishes for a picture in a mode: the same pure functions, run here.
inline ImageAnalysisResult expectedRecord(const juce::Image& picture, int mode)
{
    auto argb = picture.convertedToFormat(juce::Image::ARGB).createCopy();
    auto record = analyseMode(mode, argb, ExitCheck{});
    deriveLineData(argb, record);
    record.valid = true;
    return record;
}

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
