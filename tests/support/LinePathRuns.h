#pragma once

#include <string>
#include <vector>

namespace quellora::testing
{

// A run of the engine that compares its three line paths (the default lanes, the SSE2 lanes
// and the one-line-at-a-time reference) bit for bit: shimmer, a picture matrix that changes
// every few blocks, automated damping and modulation, past a whole turn of the lines' buffer.
struct LinePathRun
{
    const char* name;
    int prepared;
    std::vector<int> blocks; // played in turn
    float shortLinesMs;      // 0: the picture's lengths around the defaults
    float modDepth;
};

// The lanes run the lines in chunks of samples, so these cover blocks shorter and longer than
// a chunk, odd ones, blocks beyond the prepared size, every prepared size a host commonly
// uses, and lines shorter than a chunk (where the chunks must shrink).
const std::vector<LinePathRun>& linePathRuns();

// Empty when all three paths gave the same bits throughout, else where they first differed.
std::string firstLinePathDifference(const LinePathRun& run);

} // namespace quellora::testing
