#pragma once

#include "PluginInstance.h"

#include <optional>
#include <string>
#include <vector>

namespace quellora::probe
{

StereoSignal makeImpulse(size_t length);
// 440 Hz left and 660 Hz right at 48 kHz, amplitude 0.25.
StereoSignal makeSine(size_t length);
// Deterministic white noise, amplitude 0.5, different in each channel.
StereoSignal makeNoise(size_t length);

// Raw little-endian 32-bit floats, left and right interleaved.
bool writeSignal(const std::string& path, const StereoSignal& signal);
std::optional<StereoSignal> readSignal(const std::string& path);

bool writeBytes(const std::string& path, const std::vector<char>& bytes);
std::optional<std::vector<char>> readBytes(const std::string& path);

// Largest absolute sample difference, or a negative number when the lengths differ.
double maxDifference(const StereoSignal& a, const StereoSignal& b);
float peakOf(const StereoSignal& signal);
bool allFinite(const StereoSignal& signal);

} // namespace quellora::probe
