#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// State blocks that attacked the state reader (memory corruption, endless recursion, entity
// expansion, quadratic parsing) or that the plug-in must refuse, each built around a state
// that would set "wetDryMix" to 5 if it were applied.
namespace quellora::testing
{

struct HostileState
{
    const char* what;
    juce::MemoryBlock block;
};

// The text wrapped as a host would store it: magic, length, the text and a closing zero.
juce::MemoryBlock wrapStateText(const std::string& text);

std::vector<HostileState> hostileStates();

// A state the plug-in could have written that sets "wetDryMix" to 5: the reference the
// hostile blocks are built from.
std::string stateTextSettingWetDryMixTo5();

} // namespace quellora::testing
