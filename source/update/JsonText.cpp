/*
 * Decides whether a byte range is exactly one JSON value, building nothing from it. A single
 * cursor moves forward through the text: the main loop handles containers and commas, and small
 * readers consume names, strings, words and numbers. The first mismatch ends the whole check, so a
 * reader that fails may leave the cursor anywhere. Each check needs a fresh grammar object,
 * because the cursor is not rewound.
 */
#include "update/JsonText.h"

namespace quellora
{
namespace
{

class JsonGrammar
{
public:
    JsonGrammar(const char* text, size_t numBytes) : p(text), end(text + numBytes) {}

    // One value, read with an explicit stack of the containers open around it.
    bool isOneValue() noexcept
    {
        char open[maxJsonDepth];
        int depth = 0;
        skipSpace();
        for (;;)
        {
            if (p >= end)
                return false;
            if (*p == '[' || *p == '{')
            {
                // Tested before the push, so 32 open containers fit and a 33rd is refused, keeping
                // the index within the array.
                if (depth == maxJsonDepth)
                    return false;
                open[depth++] = *p++;
                skipSpace();
                // An empty container is already a finished value, so it falls through to the loop
                // below. Otherwise the next pass reads the first element, or the value after the
                // first member name.
                if (p < end && *p == (open[depth - 1] == '[' ? ']' : '}'))
                {
                    ++p;
                    --depth;
                }
                else if (open[depth - 1] == '{' && !readMemberName())
                    return false;
                else
                    continue;
            }
            else if (!readScalar())
                return false;

            // After a value: a comma and the next one, or the end of containers.
            for (;;)
            {
                skipSpace();
                // Outside all containers only trailing space may follow, so "1 2" fails here.
                if (depth == 0)
                    return p == end;
                if (p >= end)
                    return false;
                const char close = open[depth - 1] == '[' ? ']' : '}';
                if (*p == close)
                {
                    ++p;
                    --depth;
                    continue;
                }
                if (*p != ',')
                    return false;
                ++p;
                skipSpace();
                if (open[depth - 1] == '{' && !readMemberName())
                    return false;
                // Back to reading a value, which must exist: in "[1,]" the bracket reaches
                // readNumber and is refused.
                break;
            }
        }
    }

private:
    const char* p;
    const char* end;

    void skipSpace() noexcept
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    // "name" and the colon, leaving p on the value.
    bool readMemberName() noexcept
    {
        if (!readString())
            return false;
        skipSpace();
        if (p >= end || *p != ':')
            return false;
        ++p;
        skipSpace();
        return true;
    }

    bool readScalar() noexcept
    {
        // Reads without a bounds check, relying on the caller having found p before end.
        switch (*p)
        {
            case '"':
                return readString();
            case 't':
                return readWord("true");
            case 'f':
                return readWord("false");
            case 'n':
                return readWord("null");
            default:
                return readNumber();
        }
    }

    bool readWord(const char* word) noexcept
    {
        for (; *word != 0; ++word, ++p)
            if (p >= end || *p != *word)
                return false;
        return true;
    }

    static bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

    static bool isHexDigit(char c) noexcept
    {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool readDigits() noexcept
    {
        const auto* start = p;
        while (p < end && isDigit(*p))
            ++p;
        return p != start;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool readNumber() noexcept
    {
        if (p < end && *p == '-')
            ++p;
        // A leading zero stands alone: for "01" this takes the 0 and succeeds, then the caller
        // refuses the leftover 1.
        if (p < end && *p == '0')
            ++p;
        else if (p >= end || !isDigit(*p) || !readDigits())
            return false;
        if (p < end && *p == '.')
        {
            ++p;
            if (!readDigits())
                return false;
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (!readDigits())
                return false;
        }
        return true;
    }

    bool readString() noexcept
    {
        if (p >= end || *p != '"')
            return false;
        ++p;
        while (p < end && *p != '"')
        {
            // Unsigned, because bytes of 0x80 and up could be negative as plain char and be
            // mistaken for control characters.
            const auto c = (unsigned char)*p++;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (p >= end)
                return false;
            const char escape = *p++;
            if (escape == 'u')
            {
                // Checks only for four hex digits; surrogate halves need not pair up.
                for (int i = 0; i < 4; ++i, ++p)
                    if (p >= end || !isHexDigit(*p))
                        return false;
            }
            else if (escape != '"' && escape != '\\' && escape != '/' && escape != 'b' && escape != 'f' &&
                     escape != 'n' && escape != 'r' && escape != 't')
                return false;
        }
        // The loop also stops when the text runs out, which means the closing quote is missing.
        if (p >= end)
            return false;
        ++p;
        return true;
    }
};

} // namespace

bool isStrictJson(const char* text, size_t numBytes) noexcept
{
    // Null is refused before any pointer arithmetic; an empty text fails in isOneValue, since no
    // value starts.
    return text != nullptr && JsonGrammar(text, numBytes).isOneValue();
}

} // namespace quellora
