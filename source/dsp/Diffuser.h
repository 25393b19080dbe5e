#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace quellora
{

// A Schroeder allpass: unit gain at every frequency, a dense smear of echoes at its delay.
class AllpassStage
{
public:
    void prepare(float delaySeconds, float sampleRate);
    void reset() noexcept;
    int getDelaySamples() const noexcept { return delaySamples; }
    int getBufferSize() const noexcept { return (int)buffer.size(); }

    // In place over a block, with one gain per sample: sample by sample y = v - g x and
    // v g + x stored, v being the value delaySamples back.
    void process(float* x, const float* gain, int n) noexcept;

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int delaySamples = 0;
};

// Four allpasses in series (5, 11, 19 and 28 ms) that smear the mono input before the lines.
class Diffuser
{
public:
    static constexpr std::array<float, 4> stageSeconds{0.005f, 0.011f, 0.019f, 0.028f};

    void prepare(float sampleRate);
    void reset() noexcept;
    const AllpassStage& getStage(size_t j) const noexcept { return stages[j]; }

    // Allpass gain for a diffusion fraction: 0.35 at 0, 0.6 at 1, never unstable.
    static float gainFor(float diffusion) noexcept
    {
        return std::clamp(0.35f + 0.25f * diffusion, -0.999f, 0.999f);
    }

    // The four stages in turn over a block, in place; gain holds each sample's allpass gain.
    // Each stage only reads what it wrote at least its delay earlier, so running them one
    // after the other over the block gives the same values as sample by sample.
    void process(float* x, const float* gain, int n) noexcept
    {
        for (auto& stage : stages)
            stage.process(x, gain, n);
    }

private:
    std::array<AllpassStage, 4> stages;
};

} // namespace quellora
