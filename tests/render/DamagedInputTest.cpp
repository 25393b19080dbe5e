// An input whose header promises more than the file holds renders what is there, with a
// warning; sample rates no render can use are refused before anything is sized by them.
#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace quellora::testing
{
namespace
{

constexpr double rate = 44100.0;
constexpr int frames = 44100;
constexpr int maxTailSeconds = 20;

enum class Kind
{
    wav24,
    wavFloat,
    aiff,
    flac
};

juce::File writeInput(const TempFolder& folder, Kind kind, double sampleRate = rate, bool silentEnd = false)
{
    auto audio = makeTestSignal(2, frames, sampleRate, 5);
    if (silentEnd)
        audio.clear(frames * 3 / 4, frames / 4);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    switch (kind)
    {
        case Kind::wav24:
            writeAudioFile(folder.file("in.wav"), audio, sampleRate, wav, 24);
            return folder.file("in.wav");
        case Kind::wavFloat:
            writeAudioFile(folder.file("in.wav"), audio, sampleRate, wav, 32);
            return folder.file("in.wav");
        case Kind::aiff:
            writeAudioFile(folder.file("in.aiff"), audio, sampleRate, aiff, 24);
            return folder.file("in.aiff");
        case Kind::flac:
            writeAudioFile(folder.file("in.flac"), audio, sampleRate, flac, 24);
            return folder.file("in.flac");
    }
    return {};
}

// Offset of a chunk's size field in a RIFF (little-endian) or FORM (big-endian) file.
size_t findChunk(const juce::MemoryBlock& bytes, const char* id)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp(data + i, id, 4) == 0)
            return i + 4;
    ADD_FAILURE() << "no " << id << " chunk";
    return 0;
}

void patch(const juce::File& file, const std::function<void(juce::MemoryBlock&)>& change)
{
    auto bytes = loadFileBytes(file);
    change(bytes);
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

void cutToHalf(const juce::File& file)
{
    patch(file, [](auto& bytes) { bytes.setSize(bytes.getSize() / 2); });
}

// The length in the header: the data chunk for WAV, the stream information for FLAC.
void claimHugeLength(const juce::File& file, Kind kind)
{
    patch(file,
          [kind](auto& bytes)
          {
              auto* data = static_cast<unsigned char*>(bytes.getData());
              if (kind == Kind::flac)
              {
                  // 36 bits of total samples, from the low nibble of byte 21.
                  data[21] |= 0x0f;
                  std::memset(data + 22, 0xff, 4);
              }
              else
              {
                  const auto size = findChunk(bytes, "data");
                  const juce::uint32 huge = 0x7ffffff0;
                  std::memcpy(data + size, &huge, 4);
              }
          });
}

juce::int64 numberAfter(const juce::String& text, const juce::String& marker)
{
    return text.fromFirstOccurrenceOf(marker, false, false).trimStart().getLargeIntValue();
}

TEST(DamagedInput, RendersWhatTheFileHoldsAndSaysSo)
{
    struct Case
    {
        const char* name;
        Kind kind;
        bool huge; // else cut to half its bytes
    };
    const Case cases[] = {
        {"24-bit WAV cut", Kind::wav24, false},
        {"float WAV cut", Kind::wavFloat, false},
        {"AIFF cut", Kind::aiff, false},
        {"FLAC cut", Kind::flac, false},
        {"WAV claiming 2 G samples", Kind::wav24, true},
        {"FLAC claiming 2^36 samples", Kind::flac, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto input = writeInput(folder, c.kind);
        c.huge ? claimHugeLength(input, c.kind) : cutToHalf(input);

        const auto run = runCli({input.getFullPathName(), "-o", folder.path("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(run.output.contains("warning: " + input.getFullPathName() + ": header claims"))
            << run.output;
        const auto claimed = numberAfter(run.output, "header claims");
        const auto held = numberAfter(run.output, "file holds");
        if (c.huge)
            EXPECT_GT(claimed, 1000 * (juce::int64)frames);
        else
            EXPECT_EQ(claimed, frames);
        EXPECT_TRUE(run.output.contains("rendering " + juce::String(held))) << run.output;
        // Half the bytes hold about half the frames; a huge claim still holds all of them.
        const auto lowest = c.huge ? frames : frames / 3, highest = c.huge ? frames + 8192 : frames * 2 / 3;
        EXPECT_GE(held, lowest);
        EXPECT_LE(held, highest);

        const auto output = readAudioFile(folder.file("out.wav"));
        EXPECT_GE(output.audio.getNumSamples(), held);
        EXPECT_LE(output.audio.getNumSamples(), held + maxTailSeconds * (int)rate);
    }
}

TEST(DamagedInput, IntactFilesRenderInFullWithoutAWarning)
{
    for (const auto kind : {Kind::wav24, Kind::wavFloat, Kind::aiff, Kind::flac})
    {
        SCOPED_TRACE((int)kind);
        TempFolder folder;
        // Digital silence at the end, as a decoder that ran out of data gives.
        const auto input = writeInput(folder, kind, rate, true);
        const auto run = runCli({input.getFullPathName(), "-o", folder.path("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.contains("warning")) << run.output;
        EXPECT_GE(readAudioFile(folder.file("out.wav")).audio.getNumSamples(), frames);
    }
}

TEST(DamagedInput, SampleRatesOutsideWhatCanBeRenderedAreRefused)
{
    struct Case
    {
        const char* name;
        Kind kind;
        double fileRate;
        juce::StringArray extraArguments;
        int exitCode;
    };
    const Case cases[] = {
        {"WAV at 200 MHz", Kind::wav24, 200.0e6, {}, 1},
        {"AIFF at 1 GHz", Kind::aiff, 1.0e9, {}, 1},
        {"WAV at 4 kHz", Kind::wav24, 4000.0, {}, 1},
        {"--sample-rate above", Kind::wav24, rate, {"--sample-rate", "768001"}, 2},
        {"--sample-rate below", Kind::wav24, rate, {"--sample-rate", "7999"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto input = writeInput(folder, c.kind, c.fileRate);
        ASSERT_TRUE(input.existsAsFile());
        const auto before = folder.listFiles();

        juce::StringArray arguments{input.getFullPathName(), "-o", folder.path("out.wav")};
        arguments.addArray(c.extraArguments);
        const auto run = runCli(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(run.output.contains("8000") && run.output.contains("768000")) << run.output;
        EXPECT_EQ(folder.listFiles(), before);
    }
}

// Headers JUCE's readers mishandle are refused before a reader is made: samples smaller than
// a byte (no bytes per frame, which the reader divides by), thousands of channels (a channel
// mask beyond the speaker list), a metadata chunk claiming 4 GB (allocated whole) and a
// comment chunk counting 65535 comments in 18 bytes (each read from the stream). All came
// from the fuzzer.
TEST(DamagedInput, LayoutsNoReaderCanUseAreRefused)
{
    const unsigned char twoBitAiff[] = {'F',  'O',  'R', 'M', 0,    0,    0,    0x40, 'A', 'I', 'F', 'F',
                                        'C',  'O',  'M', 'M', 0,    0,    0,    18,   0,   2,   0,   0,
                                        0x58, 0x10, 0,   2,   0x40, 0x0e, 0xac, 0x44, 0,   0,   0,   0,
                                        0,    0,    'S', 'S', 'N',  'D',  0,    0,    0,   24};
    const unsigned char manyChannelWav[] = {'R',  'I',  'F', 'F', 0x40, 0, 0, 0, 'W',  'A',  'V',  'E',
                                            'f',  'm',  't', ' ', 40,   0, 0, 0, 0xfe, 0xff, 0xf7, 0x7a,
                                            0x44, 0xac, 0,   0,   0,    0, 0, 0, 4,    0,    16,   0};
    const unsigned char hugeMetadataWav[] = {'R', 'I', 'F', 'F', 0x40, 0,    0,    0,    'W', 'A', 'V', 'E',
                                             'b', 'e', 'x', 't', 0xff, 0xff, 0xff, 0xff, 0,   0,   0,   0};
    const unsigned char manyCommentsAiff[] = {'F', 'O', 'R', 'M', 0,   0, 0, 0x40, 'A', 'I',  'F',
                                              'F', 'C', 'O', 'M', 'T', 0, 0, 0,    18,  0xff, 0xff};
    struct Case
    {
        const char* name;
        const unsigned char* header;
        size_t size;
        const char* reason;
    };
    const Case cases[] = {{"two-bit.aiff", twoBitAiff, sizeof(twoBitAiff), "2-bit samples"},
                          {"many-channels.wav", manyChannelWav, sizeof(manyChannelWav), "31479 channels"},
                          {"huge-metadata.wav", hugeMetadataWav, sizeof(hugeMetadataWav),
                           "'bext' chunk claims 4294967295 bytes"},
                          {"many-comments.aiff", manyCommentsAiff, sizeof(manyCommentsAiff),
                           "counts more comments than it holds"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        juce::MemoryBlock bytes(c.header, c.size);
        bytes.setSize(bytes.getSize() + 64, true);
        folder.file(c.name).replaceWithData(bytes.getData(), bytes.getSize());
        const auto run = runCli({folder.path(c.name), "-o", folder.path("out.wav")});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains(c.reason)) << run.output;
        EXPECT_FALSE(folder.file("out.wav").exists());
    }
}

// Damaged FLACs from the fuzzer. One (751 bytes) has a decoder that keeps producing samples
// past its data while its header claims two billion; the other (1408 bytes) numbers its frames
// so that the decoder searches the file again for every block. Each rendered for minutes and
// gigabytes; now each stops at what so few bytes can encode, within a bounded amount of work.
TEST(DamagedInput, ACompressedFileRendersNoMoreThanItsBytesCanHold)
{
    for (const char* name : {"flac-decoding-past-its-data.flac", "flac-seeking-for-every-block.flac"})
    {
        SCOPED_TRACE(name);
        const juce::File flac(juce::String(QUELLORA_SOURCE_DIR) + "/fuzz/seeds/audio/" + name);
        ASSERT_TRUE(flac.existsAsFile());
        TempFolder folder;
        const auto run = runCli({flac.getFullPathName(), "-o", folder.path("out.wav")});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_LT(folder.file("out.wav").getSize(), (juce::int64)100 * 1024 * 1024);
    }
}

} // namespace
} // namespace quellora::testing
