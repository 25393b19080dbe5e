// Inputs the fuzzers found, kept as tests. Under the sanitizer build they also prove that no
// byte outside a buffer is read.
#include "FuzzFindingInputs.h"
#include "ReliabilityFixtures.h"
#include "analysis/ImageDecoding.h"
#include "core/NumberText.h"
#include "core/Utf8Text.h"
#include "update/VersionChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace quellora;
using namespace quellora::testing;

namespace
{

// The smallest GIF, one transparent pixel: JUCE's own GIF decoder read before its code buffer.
const unsigned char onePixelGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                     0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                     0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                     0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// A state block whose text is cut by bytes that are not UTF-8: the framework's parser ran
// past the end of its string on such a block.
juce::MemoryBlock stateWithBrokenUtf8(QuelloraProcessor& processor)
{
    auto block = saveState(processor);
    auto* bytes = static_cast<unsigned char*>(block.getData());
    for (size_t i = block.getSize() / 2; i < block.getSize() / 2 + 24; ++i)
        bytes[i] = 0xff;
    return block;
}

} // namespace

TEST(FuzzFindings, OnePixelGifDecodesToItsPixel)
{
    const auto picture = decodeImageData(onePixelGif, sizeof(onePixelGif));
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 1);
    EXPECT_EQ(picture.getHeight(), 1);
    EXPECT_EQ(picture.getPixelAt(0, 0).getAlpha(), 0); // the transparent index
    // Cut short at every length, it never decodes into something larger than it claims.
    for (size_t n = 0; n < sizeof(onePixelGif); ++n)
    {
        const auto cut = decodeImageData(onePixelGif, n);
        EXPECT_TRUE(!cut.isValid() || (cut.getWidth() == 1 && cut.getHeight() == 1)) << n;
    }
}

// Every damaged variant of a real PNG and JPEG (each byte changed, each length cut) decodes to
// a picture of the claimed size or to nothing; the fuzzer's PNG crashed the decoder outright.
TEST(FuzzFindings, DamagedPngAndJpegFilesNeverCrashTheDecoder)
{
    const auto found = decodeImageData(pngWithDamagedChunk, sizeof(pngWithDamagedChunk));
    EXPECT_TRUE(!found.isValid() || (found.getWidth() == 33 && found.getHeight() == 17));

    const auto picture = makePicture(3, 33, 17);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    for (auto* format : {(juce::ImageFileFormat*)&png, (juce::ImageFileFormat*)&jpeg})
    {
        juce::MemoryOutputStream out;
        ASSERT_TRUE(format->writeImageToStream(picture, out));
        const auto original = out.getMemoryBlock();
        SCOPED_TRACE(format->getFormatName());
        for (size_t i = 0; i < original.getSize(); ++i)
        {
            auto damaged = original;
            static_cast<unsigned char*>(damaged.getData())[i] ^= 0x5a;
            const auto image = decodeImageData(damaged.getData(), damaged.getSize());
            EXPECT_TRUE(!image.isValid() || (image.getWidth() == 33 && image.getHeight() == 17))
                << "byte " << i;
            const auto cut = decodeImageData(original.getData(), i);
            EXPECT_TRUE(!cut.isValid() || (cut.getWidth() == 33 && cut.getHeight() == 17)) << "length " << i;
        }
    }
}

TEST(FuzzFindings, JpegWhoseHuffmanTableOverflowsIsRefused)
{
    EXPECT_FALSE(
        decodeImageData(jpegWithOverfullHuffmanTable, sizeof(jpegWithOverfullHuffmanTable)).isValid());
    EXPECT_FALSE(
        decodeImageData(jpegHeaderWithOverfullHuffmanTable, sizeof(jpegHeaderWithOverfullHuffmanTable))
            .isValid());
    EXPECT_FALSE(decodeImageData(jpegAfterFillBytesWithOverfullHuffmanTable,
                                 sizeof(jpegAfterFillBytesWithOverfullHuffmanTable))
                     .isValid());

    // The same damage made by hand in a real JPEG: the first table's counts claim 16 * 255.
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(makePicture(4, 24, 24), out);
    auto jpeg = out.getMemoryBlock();
    ASSERT_TRUE(decodeImageData(jpeg.getData(), jpeg.getSize()).isValid());
    auto* bytes = static_cast<unsigned char*>(jpeg.getData());
    size_t table = 0;
    while (table + 1 < jpeg.getSize() && !(bytes[table] == 0xff && bytes[table + 1] == 0xc4))
        ++table;
    ASSERT_LT(table + 21, jpeg.getSize());
    for (size_t i = table + 5; i < table + 21; ++i)
        bytes[i] = 0xff;
    EXPECT_FALSE(decodeImageData(jpeg.getData(), jpeg.getSize()).isValid());
}

// JUCE's XML parser never returns on these: a processing instruction followed by text inside
// an element. Such blocks are refused; without that, this test hangs.
TEST(FuzzFindings, StatesThatHungTheXmlParserAreRefused)
{
    QuelloraProcessor processor;
    setParameter(processor, wetDryMix, 61.0f);
    processor.setStateInformation(stateThatHungTheXmlParser, (int)sizeof(stateThatHungTheXmlParser));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("QUELLORA_STATE"), block);
    block.removeSection(block.getSize() - 1, 1);
    const juce::String tail = "<PARAM id=\"wetDryMix\" value=\"5\"/><?x?>b</QUELLORA_STATE>";
    block.append(tail.toRawUTF8(), tail.getNumBytesAsUTF8());
    static_cast<juce::uint32*>(block.getData())[1] = (juce::uint32)(block.getSize() - 8);
    processor.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_NEAR(processor.getParameterValue(wetDryMix), 61.0f, 1e-3f);

    // The declaration a saved state starts with is still read.
    const auto saved = saveState(processor);
    setParameter(processor, wetDryMix, 10.0f);
    processor.setStateInformation(saved.getData(), (int)saved.getSize());
    EXPECT_NEAR(processor.getParameterValue(wetDryMix), 61.0f, 1e-3f);
}

TEST(FuzzFindings, StateWithBrokenUtf8IsIgnored)
{
    QuelloraProcessor processor;
    setParameter(processor, decayTime, 9.0f);
    const auto damaged = stateWithBrokenUtf8(processor);
    setParameter(processor, decayTime, 4.0f);
    processor.setStateInformation(damaged.getData(), (int)damaged.getSize());
    EXPECT_NEAR(processor.getParameterValue(decayTime), 4.0f, 1e-4f);
}

TEST(FuzzFindings, NumbersTooLongForJuceToReadAreRecognised)
{
    struct Case
    {
        const char* text;
        bool unreadable;
    };
    const Case cases[] = {
        {"0.3499999940395355", false}, {"1e308", false},          {"2.5e-123456789", false},
        {"555E5555555555", true},      {"1e+1234567890", true},   {"1234567890123456789", true},
        {"123456789012345678", false}, {"[1.0.0, 12345]", false}, {"e1234567890", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasUnreadableNumber(c.text), c.unreadable) << c.text;
}

TEST(FuzzFindings, StateWithAnExponentTooLongToReadKeepsTheValue)
{
    QuelloraProcessor processor;
    setParameter(processor, preDelay, 33.0f);
    auto state = processor.parameterTree().copyState();
    for (auto child : state)
        if (child.getProperty("id").toString() == "preDelay")
            child.setProperty("value", "1e-5555555555", nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*state.createXml(), block);
    processor.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_NEAR(processor.getParameterValue(preDelay), 33.0f, 1e-3f);
}

TEST(FuzzFindings, Utf8TextRefusesDamagedSequencesAndEndsAtZero)
{
    struct Case
    {
        const char* bytes;
        size_t size;
        const char* text; // null: refused
    };
    const Case cases[] = {
        {"plain", 5, "plain"},
        {"caf\xc3\xa9", 5, "caf\xc3\xa9"},
        {"ab\0\xff\xff", 5, "ab"},        // the text ends at the zero byte
        {"\xff\xff\xff\xff", 4, nullptr}, // no valid lead byte
        {"ok\xe2\x82", 4, nullptr},       // a sequence cut off by the end
        {"\xf4\x90\x80\x80", 4, nullptr}, // beyond the last code point
        {"x\xc3(", 3, nullptr},           // a lead byte without its continuation
        {"\xc0\x80", 2, nullptr},         // NUL in two bytes: overlong
        {"\xe0\x80\xaf", 3, nullptr},     // '/' in three bytes: overlong
        {"\xf0\x80\x80\xaf", 4, nullptr}, // '/' in four bytes: overlong
        {"\xed\xa0\x80", 3, nullptr},     // a surrogate
        {"\xf0\x9f\x8e\xb5", 4, "\xf0\x9f\x8e\xb5"},
    };
    for (const auto& c : cases)
    {
        const auto text = decodeUtf8Text(c.bytes, c.size);
        if (c.text == nullptr)
            EXPECT_FALSE(text.has_value()) << juce::String::toHexString(c.bytes, (int)c.size);
        else
        {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, juce::String::fromUTF8(c.text));
        }
    }
}

namespace
{

// Answers every request on 127.0.0.1 with the same body until stopped.
class OneAnswerServer
{
public:
    explicit OneAnswerServer(juce::MemoryBlock responseBody) : body(std::move(responseBody))
    {
        if (listener.createListener(0, "127.0.0.1"))
            worker = std::thread([this] { serve(); });
    }
    ~OneAnswerServer()
    {
        running.store(false);
        if (worker.joinable())
            worker.join();
        listener.close();
    }
    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String(listener.getBoundPort()); }
    std::atomic<int> answered{0};

private:
    void serve()
    {
        while (running.load())
        {
            if (listener.waitUntilReady(true, 50) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                continue;
            char request[4096];
            client->waitUntilReady(true, 2000);
            client->read(request, sizeof(request), false);
            const juce::String head =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                juce::String((int)body.getSize()) + "\r\nConnection: close\r\n\r\n";
            client->write(head.toRawUTF8(), (int)head.getNumBytesAsUTF8());
            client->write(body.getData(), (int)body.getSize());
            answered.fetch_add(1);
        }
    }

    juce::MemoryBlock body;
    juce::StreamingSocket listener;
    std::atomic<bool> running{true};
    std::thread worker;
};

} // namespace

// Damaged replies from the web site: the check must end without reading outside the reply,
// without undefined arithmetic (JUCE's JSON parser overflows its accumulators on numbers of
// nineteen digits and on exponents of ten) and without announcing anything.
TEST(FuzzFindings, DamagedVersionDocumentsChangeNothing)
{
    const std::string longNumber(40, '8');
    const std::string replies[] = {
        "{\"latest_version\": \"9.\xff\xff\xff\xff\", \"min_version\": \"\xf4\x90\x80\x80\"}",
        "{\"l\":" + longNumber + ", \"latest_version\": \"2.0\", \"min_version\": " + longNumber + "}",
        "[21, 555E5555555555, {\"min_version\": 9e-9999999999}]",
    };
    for (const auto& reply : replies)
    {
        OneAnswerServer server(juce::MemoryBlock(reply.data(), reply.size()));
        VersionChecker checker(server.baseUrl(), true);
        EXPECT_TRUE(pumpUntil([&] { return !checker.isCheckRunning(); }, 15000));
        EXPECT_NE(checker.getStatus(), VersionChecker::Status::updateRequired);
    }
}
