/*
 * Builds saved-state blocks that a state reader has to refuse, each with a phrase that tells a
 * failing test which one it was. The XML texts are put together from a few shared pieces, and
 * wrapStateText gives them all the same sound binary frame, so the fault lies in the text and not
 * around it. The well-formed text is available on its own too, both as the base of several cases
 * and as the block a reader must accept.
 */
#include "support/HostileStates.h"

namespace quellora::testing
{

// Writes a fixed number, the text's length in bytes, the text and a closing zero byte that the
// length leaves out. A text of 100 bytes makes a block of 109.
juce::MemoryBlock wrapStateText(const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt((int)text.size());
    out.write(text.data(), text.size());
    out.writeByte(0);
    return block;
}

std::string stateTextSettingWetDryMixTo5()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUELLORA_STATE>"
           "<PARAM id=\"wetDryMix\" value=\"5.0\"/><PARAM id=\"decayTime\" value=\"2.5\"/></QUELLORA_STATE>";
}

namespace
{

// Puts the bytes straight after the value, so it reads 5.0 followed by them. The first "5.0" in
// the text must be the one in wetDryMix, which holds as long as nothing before it contains those
// characters.
std::string withInValue(const std::string& bytes)
{
    auto text = stateTextSettingWetDryMixTo5();
    const auto at = text.find("5.0");
    return text.insert(at + 3, bytes);
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Many cases keep a good wetDryMix value beside the fault, so a reader that stepped over the fault
// would still find something to apply.
std::vector<HostileState> hostileStates()
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string param = "<PARAM id=\"wetDryMix\" value=\"5.0\"/>";
    const std::string root = "<QUELLORA_STATE>", rootEnd = "</QUELLORA_STATE>";

    // Entity a is ten letters and each later one is ten of the one before: b stands for 100, c for
    // 1000 and h for 10^8. The text itself stays under a kilobyte, so a size check cannot catch
    // it.
    std::string laughs = declaration + "<!DOCTYPE QUELLORA_STATE [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'h'; ++c)
        laughs += std::string("<!ENTITY ") + c + " \"" +
                  repeated(std::string("&") + (char)(c - 1) + ";", 10) + "\">";
    laughs += "]>" + root + "<PARAM id=\"wetDryMix\" value=\"5&h;\"/>" + rootEnd;

    // Spaces go in just before the end tag, which the text must end with. The XML stays
    // well-formed and only its size is at fault: 1100 * 1024 = 1126400 bytes of padding against
    // the 1048576 of 1 MiB.
    std::string padded = stateTextSettingWetDryMixTo5();
    padded.insert(padded.size() - rootEnd.size(), std::string(1100 * 1024, ' '));

    std::vector<HostileState> states{
        // Ill-formed UTF-8: JUCE sizes its string by one count and copies by another.
        {"a NUL written as two bytes", wrapStateText(withInValue("\xc0\x80"))},
        {"an overlong three-byte slash", wrapStateText(withInValue("\xe0\x80\xaf"))},
        {"an overlong four-byte letter", wrapStateText(withInValue("\xf0\x80\x81\x81"))},
        {"a surrogate", wrapStateText(withInValue("\xed\xa0\x80"))},
        {"a code point above U+10FFFF", wrapStateText(withInValue("\xf4\x90\x80\x80"))},
        {"a sequence cut short", wrapStateText(withInValue("\xe2\x82"))},
        {"overlong bytes in an element name",
         wrapStateText(declaration + root + "<PARAM\xc1\xbf id=\"wetDryMix\" value=\"5\"/>" + param +
                       rootEnd)},
        {"overlong bytes in an attribute name",
         wrapStateText(declaration + root + "<PARAM id=\"wetDryMix\" value=\"5\" n\xc0\xae=\"1\"/>" +
                       rootEnd)},
        // What a general XML parser recurses, expands or loops on.
        {"a self-referencing entity",
         wrapStateText(declaration + "<!DOCTYPE a [<!ENTITY e \"&e;\">]>" + root +
                       "<PARAM id=\"wetDryMix\" value=\"&e;5\"/>" + rootEnd)},
        {"an entity expanding to 10^8 characters", wrapStateText(laughs)},
        {"30,000 nested elements",
         wrapStateText(root + param + repeated("<x>", 30000) + repeated("</x>", 30000) + rootEnd)},
        {"a processing instruction before text", wrapStateText(root + param + "<?x?>b" + rootEnd)},
        {"a comment", wrapStateText(root + "<!-- note -->" + param + rootEnd)},
        {"a CDATA section", wrapStateText(root + param + "<![CDATA[x]]>" + rootEnd)},
        {"text inside the root", wrapStateText(root + param + "text" + rootEnd)},
        {"an unknown entity", wrapStateText(root + "<PARAM id=\"wetDryMix\" value=\"5&nbsp;\"/>" + rootEnd)},
        {"a character reference to NUL",
         wrapStateText(root + "<PARAM id=\"wetDryMix\" value=\"5&#0;\"/>" + rootEnd)},
        {"an attribute given twice",
         wrapStateText(root + "<PARAM id=\"wetDryMix\" value=\"5\" value=\"6\"/>" + rootEnd)},
        {"a preset name given twice",
         wrapStateText("<QUELLORA_STATE presetName=\"a\" presetName=\"b\">" + param + rootEnd)},
        {"an unknown entity in a preset name",
         wrapStateText("<QUELLORA_STATE presetName=\"&xxe;\">" + param + rootEnd)},
        {"markup in a preset name", wrapStateText("<QUELLORA_STATE presetName=\"<b>\">" + param + rootEnd)},
        {"unclosed root", wrapStateText(root + param)},
        {"mismatched end tag", wrapStateText(root + param + "</OTHER>")},
        {"larger than 1 MiB", wrapStateText(padded)},
        {"no parameter of ours",
         wrapStateText(declaration + "<OTHER_PLUGIN><PARAM id=\"mix\" value=\"5\"/></OTHER_PLUGIN>")},
    };
    return states;
}

} // namespace quellora::testing
