/*
 * Turns a parameter state into a binary block and back, and picks the usable parameter values out
 * of a state that was read. On reading, the block's header, size and UTF-8 are checked first, then
 * a single reader walks the text with one shared position and builds the tree, and last the tree
 * must name a known parameter. The reader's steps return false or an invalid tree on failure, and
 * the first reason recorded travels out through whyNot. readFlatXml enters at the text stage,
 * without the header or the parameter check.
 */
#include "plugin/StateCodec.h"

#include "core/NumberText.h"
#include "core/Utf8Text.h"
#include "plugin/Parameters.h"

#include <cmath>
#include <cstring>
#include <string>

namespace quellora
{
namespace
{

// The framework's binary XML wrapping: magic number, text length, the text.
constexpr juce::uint32 magicXmlNumber = 0x21324356;

// A state has one element per parameter and a few attributes on each; these leave ample room
// while keeping the work for any block small and linear in its size.
constexpr int maxElements = 4096;
constexpr int maxAttributesPerElement = 64;
constexpr size_t maxNameLength = 256;
constexpr size_t maxDeclarationLength = 256;

bool isXmlSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) noexcept
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The leading byte tells the length and each following byte carries six bits: U+20AC takes the
// three-byte branch and gives e2 82 ac. Surrogates and values above 0x10ffff must be refused
// before the call, as readReference does.
void appendUtf8(std::string& out, juce::uint32 codePoint)
{
    if (codePoint < 0x80)
        out += (char)codePoint;
    else if (codePoint < 0x800)
    {
        out += (char)(0xc0 | (codePoint >> 6));
        out += (char)(0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        out += (char)(0xe0 | (codePoint >> 12));
        out += (char)(0x80 | ((codePoint >> 6) & 0x3f));
        out += (char)(0x80 | (codePoint & 0x3f));
    }
    else
    {
        out += (char)(0xf0 | (codePoint >> 18));
        out += (char)(0x80 | ((codePoint >> 12) & 0x3f));
        out += (char)(0x80 | ((codePoint >> 6) & 0x3f));
        out += (char)(0x80 | (codePoint & 0x3f));
    }
}

// Reads the flat XML a state is written as: an optional declaration, one root element with
// attributes, and inside it only attribute-only elements. Every step moves forward through
// the text, so the work is linear in its length and nothing recurses.
class FlatXmlReader
{
public:
    // Keeps pointers into the caller's text, which must outlive the reader and need not end in a
    // zero. Both callers check the UTF-8 first, because the reader itself does not.
    FlatXmlReader(const char* text, size_t length) : p(text), end(text + length) {}

    juce::ValueTree read(juce::String& whyNot)
    {
        auto root = readDocument();
        if (!root.isValid())
            whyNot = error;
        return root;
    }

private:
    const char* p;
    const char* end;
    juce::String error;

    // Keeps the first reason, so when a nested step has failed already, a caller's broader message
    // does not replace the precise one.
    juce::ValueTree fail(const char* reason)
    {
        if (error.isEmpty())
            error = reason;
        return {};
    }

    bool failed(const char* reason)
    {
        fail(reason);
        return false;
    }

    bool startsWith(const char* prefix) const noexcept
    {
        const auto n = std::strlen(prefix);
        return (size_t)(end - p) >= n && std::memcmp(p, prefix, n) == 0;
    }

    void skipSpace() noexcept
    {
        while (p < end && isXmlSpace(*p))
            ++p;
    }

    juce::ValueTree readDocument()
    {
        skipSpace();
        // The white space required after xml tells a declaration from an instruction such as
        // xml-stylesheet, which readMarkupStart then refuses. Without a declaration, reading goes
        // straight on to the root.
        if (startsWith("<?xml") && end - p > 5 && isXmlSpace(p[5]) && !skipDeclaration())
            return {};

        skipSpace();
        juce::ValueTree root;
        bool selfClosing = false;
        if (!readMarkupStart() || !readStartTag(root, selfClosing))
            return fail("no root element");

        // The root counts too, so at most 4095 children fit under maxElements; a self-closing root
        // skips the loop and has none.
        int elements = 1;
        while (!selfClosing)
        {
            skipSpace();
            if (startsWith("</"))
            {
                if (!readEndTag(root.getType().toString()))
                    return {};
                break;
            }
            juce::ValueTree child;
            bool childSelfClosing = false;
            if (!readMarkupStart() || !readStartTag(child, childSelfClosing))
                return {};
            if (++elements > maxElements)
                return fail("more elements than a state holds");
            if (!childSelfClosing)
            {
                // A child that is not self-closing may hold white space only, so its end tag is
                // the one thing accepted here. This keeps the tree two levels deep.
                skipSpace();
                if (!startsWith("</"))
                    return fail("an element holds text or other elements");
                if (!readEndTag(child.getType().toString()))
                    return {};
            }
            root.appendChild(child, nullptr);
        }

        skipSpace();
        if (p != end)
            return fail("text after the root element");
        return root;
    }

    bool skipDeclaration()
    {
        const auto* start = p;
        while (p < end && (size_t)(p - start) < maxDeclarationLength)
        {
            // The declaration's own '<' is at start, so a later one means that another tag began
            // before this one was closed.
            if (*p == '<' && p != start)
                break;
            if (startsWith("?>"))
            {
                p += 2;
                return true;
            }
            ++p;
        }
        return failed("damaged XML declaration");
    }

    // Expects '<' and a name start; anything else markup may hold is not part of a state.
    bool readMarkupStart()
    {
        if (p >= end)
            return failed("text ends inside the state");
        if (*p != '<')
            return failed("text between elements");
        if (startsWith("<!"))
            return failed("comment, CDATA or DOCTYPE");
        if (startsWith("<?"))
            return failed("processing instruction");
        ++p;
        return true;
    }

    bool readName(juce::String& name)
    {
        const auto* start = p;
        if (p >= end || !isNameStart(*p))
            return failed("damaged element or attribute name");
        while (p < end && isNameChar(*p))
            ++p;
        if ((size_t)(p - start) > maxNameLength)
            return failed("name too long");
        name = juce::String(start, (size_t)(p - start));
        return true;
    }

    // Starts after the '<' that readMarkupStart consumed and ends after the tag's '>'. selfClosing
    // tells the caller whether an end tag must follow. On failure the element may be partly
    // filled, and readDocument discards it.
    bool readStartTag(juce::ValueTree& element, bool& selfClosing)
    {
        juce::String name;
        if (!readName(name))
            return false;
        element = juce::ValueTree(juce::Identifier(name));

        int attributes = 0;
        for (;;)
        {
            if (p >= end)
                return failed("text ends inside a tag");
            if (*p == '>' || startsWith("/>"))
            {
                selfClosing = *p == '/';
                p += selfClosing ? 2 : 1;
                return true;
            }
            // White space must come before each attribute, so a="1"b="2" is refused.
            if (!isXmlSpace(*p))
                return failed("damaged tag");
            skipSpace();
            // The space came before the tag's end, so the top of the loop handles it; a '/'
            // without a '>' after it fails there as a damaged tag.
            if (p < end && (*p == '>' || *p == '/'))
                continue;

            juce::String attribute, value;
            if (!readName(attribute))
                return false;
            skipSpace();
            if (p >= end || *p != '=')
                return failed("attribute without a value");
            ++p;
            skipSpace();
            if (!readAttributeValue(value))
                return false;
            const juce::Identifier id(attribute);
            if (element.hasProperty(id))
                return failed("attribute given twice");
            if (++attributes > maxAttributesPerElement)
                return failed("more attributes than a state holds");
            element.setProperty(id, value, nullptr);
        }
    }

    bool readEndTag(const juce::String& name)
    {
        p += 2;
        juce::String closing;
        if (!readName(closing))
            return false;
        if (closing != name)
            return failed("end tag does not match");
        skipSpace();
        if (p >= end || *p != '>')
            return failed("damaged end tag");
        ++p;
        return true;
    }

    bool readAttributeValue(juce::String& value)
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return failed("attribute value without quotes");
        const char quote = *p++;
        std::string bytes;
        while (p < end && *p != quote)
        {
            const auto c = (unsigned char)*p;
            if (c == '<')
                return failed("'<' inside an attribute value");
            if (c == '&')
            {
                // readReference moves p past the semicolon itself, so the loop must not step
                // again.
                if (!readReference(bytes))
                    return false;
                continue;
            }
            if (c < 0x20 && !isXmlSpace((char)c))
                return failed("control character inside an attribute value");
            bytes += (char)c;
            ++p;
        }
        if (p >= end)
            return failed("text ends inside an attribute value");
        ++p;
        value = juce::String::fromUTF8(bytes.data(), (int)bytes.size());
        return true;
    }

    // The five predefined entities and character references: the only ones a state holds.
    bool readReference(std::string& out)
    {
        // Twelve bytes, the ampersand included, just fit the longest reference accepted,
        // &#x0010ffff; with its eight hex digits. A semicolon further off counts as none.
        const auto* semicolon =
            static_cast<const char*>(std::memchr(p, ';', (size_t)juce::jmin(end - p, (std::ptrdiff_t)12)));
        if (semicolon == nullptr)
            return failed("damaged entity reference");
        const std::string name(p + 1, semicolon);
        p = semicolon + 1;

        static constexpr struct
        {
            const char* name;
            char character;
        } predefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& entity : predefined)
        {
            if (name == entity.name)
            {
                out += entity.character;
                return true;
            }
        }

        if (name.size() < 2 || name[0] != '#')
            return failed("entity other than the predefined ones");
        const bool hex = name[1] == 'x';
        const auto digits = name.substr(hex ? 2 : 1);
        // Eight digits fit in 32 bits, at most 0xffffffff in hex or 99999999 in decimal, so the
        // sum below cannot wrap.
        if (digits.empty() || digits.size() > 8)
            return failed("damaged character reference");
        juce::uint32 codePoint = 0;
        for (const char c : digits)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)c);
            if (digit < 0 || (!hex && digit > 9))
                return failed("damaged character reference");
            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32)digit;
        }
        // A zero would end the juce::String early, and a surrogate has no well-formed UTF-8 form.
        if (codePoint == 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return failed("character reference outside Unicode");
        appendUtf8(out, codePoint);
        return true;
    }
};

// One known id among the root's PARAM children is enough; unknown ones beside it do not matter
// here, as parameterValuesIn drops them.
bool namesAParameter(const juce::ValueTree& tree)
{
    for (const auto& child : tree)
    {
        if (!child.hasType("PARAM"))
            continue;
        const auto id = child.getProperty("id").toString();
        for (const auto& spec : parameterTable)
            if (id == spec.id)
                return true;
    }
    return false;
}

} // namespace

juce::ValueTree readFlatXml(const char* text, size_t length, juce::String& whyNot)
{
    if (!isWellFormedUtf8(text, length))
    {
        whyNot = "not well-formed UTF-8";
        return {};
    }
    return FlatXmlReader(text, length).read(whyNot);
}

void writeStateBlock(const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

juce::ValueTree readStateBlock(const void* data, size_t numBytes, juce::String& whyNot)
{
    // The header takes eight bytes, so a block must hold at least one more; this also lets both
    // integers below be read without a further size test.
    if (data == nullptr || numBytes <= 8)
    {
        whyNot = "too short to be a saved state";
        return {};
    }
    if (numBytes > maxStateBytes)
    {
        whyNot = "larger than a saved state can be (1 MiB)";
        return {};
    }
    if (juce::ByteOrder::littleEndianInt(data) != magicXmlNumber)
    {
        whyNot = "not a saved state";
        return {};
    }
    // Read as signed, so a length of 0x80000000 or more turns negative and is refused along with
    // zero.
    const auto declaredLength =
        (juce::int32)juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (declaredLength <= 0)
    {
        whyNot = "the state is empty";
        return {};
    }

    // The text ends where the block or the declared length ends, or at the first zero byte.
    const auto* text = static_cast<const char*>(data) + 8;
    // The smaller of the two wins: a block of 100 bytes declaring 500 gives 92, so the text never
    // runs past the block, while a declared 50 leaves the rest unread.
    auto length = juce::jmin(numBytes - 8, (size_t)declaredLength);
    if (const auto* zero = static_cast<const char*>(std::memchr(text, 0, length)))
        length = (size_t)(zero - text);
    if (!isWellFormedUtf8(text, length))
    {
        whyNot = "the state is not well-formed UTF-8";
        return {};
    }

    auto tree = FlatXmlReader(text, length).read(whyNot);
    if (tree.isValid() && !namesAParameter(tree))
    {
        whyNot = "the state names none of Quellora's parameters";
        return {};
    }
    return tree;
}

// The cast to float comes before isfinite, so a number such as 1e60, which a double holds but a
// float does not, is refused too.
bool readsAsFiniteNumber(const juce::var& value)
{
    return !hasUnreadableNumber(value.toString()) && std::isfinite((float)value);
}

// Returns the values in the state's order and as stored, with no check against a parameter's
// range. A child of another type, with an unknown id or without a readable value is left out, so
// the result may be empty, and an id given twice appears twice.
std::vector<ParameterValue> parameterValuesIn(const juce::ValueTree& state)
{
    std::vector<ParameterValue> values;
    for (const auto& child : state)
    {
        const int index =
            child.hasType("PARAM") ? findParameterIndex(child.getProperty("id").toString()) : -1;
        if (index >= 0 && child.hasProperty("value") && readsAsFiniteNumber(child.getProperty("value")))
            values.push_back({(ParameterIndex)index, (float)child.getProperty("value")});
    }
    return values;
}

} // namespace quellora
