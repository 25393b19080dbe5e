/*
 * Mixes the eight line outputs into eight feedback inputs, either by a fast Hadamard transform or
 * by a supplied matrix blended with it and made orthonormal again. For each block, beginBlock
 * builds the current and previous matrices and may start a cross-fade, mix handles one sample per
 * call and advances the fade, and endBlock records what the next block compares against. That
 * order matters, because beginBlock must still see the previous block's data.
 */
#include "dsp/FeedbackMatrix.h"

#include <cmath>

namespace quellora
{

namespace
{

// Replaces each pair of values span apart by its sum and difference, in place. Span 2 pairs 0 with
// 2, 1 with 3, 4 with 6 and 5 with 7.
void butterflies(LineArray& v, size_t span) noexcept
{
    for (size_t start = 0; start < numLines; start += 2 * span)
        for (size_t k = start; k < start + span; ++k)
        {
            const float a = v[k];
            const float b = v[k + span];
            v[k] = a + b;
            v[k + span] = a - b;
        }
}

} // namespace

void hadamard8(LineArray& v) noexcept
{
    butterflies(v, 1);
    butterflies(v, 2);
    butterflies(v, 4);
    for (auto& x : v)
        x *= inverseSqrt8;
}

void buildFeedbackMatrix(const Matrix& source, float x, Matrix& out) noexcept
{
    for (size_t c = 0; c < numLines; ++c)
    {
        // Transforming a unit vector yields column c of the Hadamard matrix.
        LineArray h{};
        h[c] = 1.0f;
        hadamard8(h);
        for (size_t r = 0; r < numLines; ++r)
            out[numLines * r + c] = x * source[numLines * r + c] + (1.0f - x) * h[r];
    }

    // A blend of two orthogonal matrices is generally not orthogonal, so Gram-Schmidt restores
    // unit rows at right angles, keeping the recirculating energy from growing in the mix.
    for (size_t r = 0; r < numLines; ++r)
    {
        float* row = out.data() + numLines * r;
        for (size_t q = 0; q < r; ++q)
        {
            const float* earlier = out.data() + numLines * q;
            // Earlier rows already have unit length, so this dot product is the projection itself
            // and needs no division.
            float d = 0.0f;
            for (size_t k = 0; k < numLines; ++k)
                d += row[k] * earlier[k];
            for (size_t k = 0; k < numLines; ++k)
                row[k] -= d * earlier[k];
        }

        float sumOfSquares = 0.0f;
        for (size_t k = 0; k < numLines; ++k)
            sumOfSquares += row[k] * row[k];
        const float norm = std::sqrt(sumOfSquares);
        if (norm > 0.000001f)
        {
            for (size_t k = 0; k < numLines; ++k)
                row[k] /= norm;
        }
        else
        {
            // A row reduced to nothing becomes a unit row: bounded, if no longer orthogonal.
            for (size_t k = 0; k < numLines; ++k)
                row[k] = k == r ? 1.0f : 0.0f;
        }
    }
}

void FeedbackMatrix::BlockMatrix::build(const Matrix& source, float x) noexcept
{
    present = true;
    buildFeedbackMatrix(source, x, rows);
    // The transpose, which keeps each column's eight entries contiguous.
    for (size_t r = 0; r < numLines; ++r)
        for (size_t c = 0; c < numLines; ++c)
            columns[8 * c + r] = rows[numLines * r + c];
}

void FeedbackMatrix::BlockMatrix::apply(const float* o, float* out) const noexcept
{
    // Without a built matrix the mix is the plain Hadamard transform.
    if (!present)
    {
        LineArray v;
        std::copy(o, o + 8, v.begin());
        hadamard8(v);
        std::copy(v.begin(), v.end(), out);
        return;
    }
    // out must not overlap o here, because every row reads all eight inputs.
    for (size_t r = 0; r < numLines; ++r)
    {
        float sum = 0.0f;
        for (size_t k = 0; k < numLines; ++k)
            sum += rows[numLines * r + k] * o[k];
        out[r] = sum;
    }
}

// A fade of 1 means none is running, so mix uses the new matrix alone.
void FeedbackMatrix::reset() noexcept
{
    previousMatrix.fill(0.0f);
    previousHasLineData = false;
    matrixFade = 1.0f;
    newMatrix.present = false;
    oldMatrix.present = false;
}

void FeedbackMatrix::beginBlock(const EngineSettings& settings, float blendAmount) noexcept
{
    newMatrix.present = false;
    oldMatrix.present = false;
    // At or below this blend neither matrix is built, so both sides of a fade are the same
    // Hadamard mix.
    if (blendAmount > 0.001f)
    {
        if (settings.hasLineData)
            newMatrix.build(settings.feedbackMatrix, blendAmount);
        // Rebuilt with the present blend amount, so both sides of a fade follow that knob and
        // differ only in their source.
        if (previousHasLineData)
            oldMatrix.build(previousMatrix, blendAmount);
    }

    bool changed = settings.hasLineData != previousHasLineData;
    if (!changed && settings.hasLineData)
        for (size_t i = 0; i < settings.feedbackMatrix.size(); ++i)
            if (std::abs(settings.feedbackMatrix[i] - previousMatrix[i]) > 0.000001f)
            {
                changed = true;
                break;
            }

    // A change while a cross-fade runs does not restart it.
    if (changed && matrixFade >= 1.0f)
        matrixFade = 0.0f;
}

void FeedbackMatrix::mix(const float* o, float* m) noexcept
{
    if (matrixFade < 1.0f)
    {
        float a[8], b[8];
        newMatrix.apply(o, a);
        oldMatrix.apply(o, b);
        // Taken before the step, so a fade's first sample has weight 0 and is wholly the old mix.
        const float f = matrixFade;
        for (size_t k = 0; k < numLines; ++k)
            m[k] = a[k] * f + b[k] * (1.0f - f);
        matrixFade += fadeStep;
        if (matrixFade >= 1.0f)
            matrixFade = 1.0f;
        return;
    }
    newMatrix.apply(o, m);
}

void FeedbackMatrix::endBlock(const EngineSettings& settings) noexcept
{
    // During a fade the previous matrix must stay as it is, since the next beginBlock rebuilds the
    // outgoing side from it.
    if (matrixFade < 1.0f)
        return;
    if (settings.hasLineData)
        previousMatrix = settings.feedbackMatrix;
    previousHasLineData = settings.hasLineData;
}

} // namespace quellora
