/*
 * Makes the test signals, stores them and measures them. The generators use fixed constants and no
 * random source, so that separate runs can be compared sample by sample. A signal file holds raw
 * left and right floats in turn, without a header, in the machine's own byte order, so the rate
 * and length are not recorded in it. Apart from maxDifference, the code relies on both channels
 * being equally long.
 */
#include "SignalFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace quellora::probe
{

// Only the left channel gets the pulse, so anything heard on the right has crossed over inside the
// plug-in. A length of 0 gives an empty signal.
StereoSignal makeImpulse(size_t length)
{
    StereoSignal signal{std::vector<float>(length, 0.0f), std::vector<float>(length, 0.0f)};
    if (length > 0)
        signal.left[0] = 0.5f;
    return signal;
}

namespace
{

// A phasor turned by a fixed rotation: only additions and multiplications, so that both
// builds feed the plug-in bit-identical input whatever their maths libraries.
struct Phasor
{
    // The start at (1, 0) is angle zero, so the first value of y, and with it the sine, is 0.
    double cosStep, sinStep, x = 1.0, y = 0.0;

    double next() noexcept
    {
        const auto value = y;
        // Held back in nextX because the new y still needs the old x.
        const auto nextX = x * cosStep - y * sinStep;
        y = x * sinStep + y * cosStep;
        x = nextX;
        return value;
    }
};

} // namespace

StereoSignal makeSine(size_t length)
{
    // cos and sin of 2 pi 440 / 48000 and of 2 pi 660 / 48000.
    Phasor left{0.9983418166140283, 0.057564026959567284}, right{0.9962703764929413, 0.08628636579792337};
    StereoSignal signal{std::vector<float>(length), std::vector<float>(length)};
    for (size_t i = 0; i < length; ++i)
    {
        // The second left sample is 0.25 * 0.057564, about 0.01439.
        signal.left[i] = (float)(0.25 * left.next());
        signal.right[i] = (float)(0.25 * right.next());
    }
    return signal;
}

StereoSignal makeNoise(size_t length)
{
    uint32_t state = 1;
    const auto next = [&state]
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Scaled by 2 to the power of -23 and shifted, they
        // cover -1 up to just below 1: the first state, 1015568748, gives 3967065 and then about
        // -0.527.
        return (float)(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    };
    StereoSignal signal{std::vector<float>(length), std::vector<float>(length)};
    for (size_t i = 0; i < length; ++i)
    {
        // Both channels draw from one sequence, so the order of these two lines decides which
        // value goes where.
        signal.left[i] = 0.5f * next();
        signal.right[i] = 0.5f * next();
    }
    return signal;
}

bool writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)file;
}

std::optional<std::vector<char>> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Only a file that can't be opened gives nullopt. An empty file gives an empty vector.
    if (!file)
        return std::nullopt;
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool writeSignal(const std::string& path, const StereoSignal& signal)
{
    // Eight bytes per frame, so 48000 frames make 384000 bytes and frame i starts at byte 8 * i.
    std::vector<char> bytes(signal.left.size() * 2 * sizeof(float));
    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        const float frame[2] = {signal.left[i], signal.right[i]};
        std::copy_n(reinterpret_cast<const char*>(frame), sizeof(frame),
                    bytes.begin() + (long)(i * sizeof(frame)));
    }
    return writeBytes(path, bytes);
}

std::optional<StereoSignal> readSignal(const std::string& path)
{
    const auto bytes = readBytes(path);
    // A size that is no multiple of 8 means a broken last frame, and the whole file is refused.
    if (!bytes || bytes->size() % (2 * sizeof(float)) != 0)
        return std::nullopt;
    const auto frames = bytes->size() / (2 * sizeof(float));
    StereoSignal signal{std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t i = 0; i < frames; ++i)
    {
        float frame[2];
        std::copy_n(bytes->begin() + (long)(i * sizeof(frame)), sizeof(frame),
                    reinterpret_cast<char*>(frame));
        signal.left[i] = frame[0];
        signal.right[i] = frame[1];
    }
    return signal;
}

// -1 can't be a real difference, so callers test for at least 0 as well as for the tolerance. Two
// empty signals differ by 0.
double maxDifference(const StereoSignal& a, const StereoSignal& b)
{
    if (a.left.size() != b.left.size() || a.right.size() != b.right.size())
        return -1.0;
    double largest = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        largest = std::max(
            {largest, std::fabs((double)a.left[i] - b.left[i]), std::fabs((double)a.right[i] - b.right[i])});
    return largest;
}

float peakOf(const StereoSignal& signal)
{
    float peak = 0.0f;
    for (const auto* channel : {&signal.left, &signal.right})
        for (auto x : *channel)
            peak = std::max(peak, std::fabs(x));
    return peak;
}

bool allFinite(const StereoSignal& signal)
{
    for (const auto* channel : {&signal.left, &signal.right})
        for (auto x : *channel)
            if (!std::isfinite(x))
                return false;
    return true;
}

} // namespace quellora::probe
