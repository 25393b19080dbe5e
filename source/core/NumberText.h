#pragma once

#include <juce_core/juce_core.h>

namespace quellora
{

// JUCE reads decimal text with fixed-size accumulators that overflow, which is undefined
// behaviour: an exponent of ten digits or more, and a JSON integer of nineteen digits or more.
// Text from outside (saved states, the version document) is refused when it holds either.
inline bool hasUnreadableNumber(const juce::String& text)
{
    int run = 0;
    bool inExponent = false, exponentNext = false, afterE = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isDigit(c))
        {
            if (run++ == 0)
                inExponent = exponentNext;
            if (run > 18 || (inExponent && run > 9))
                return true;
            exponentNext = afterE = false;
            continue;
        }
        run = 0;
        exponentNext = c == 'e' || c == 'E' || ((c == '+' || c == '-') && afterE);
        afterE = c == 'e' || c == 'E';
    }
    return false;
}

} // namespace quellora
