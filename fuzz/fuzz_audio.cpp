// Arbitrary bytes as an input file, opened and read through the CLI's own reading code: a
// header may claim any length, rate or layout.
#include "AudioFileIO.h"
#include "FuzzSupport.h"

#include <unistd.h>

using namespace quellora;

namespace
{

// Beyond this the target only checks the opening; reading further finds nothing new.
constexpr int maxFramesRead = 1 << 16;

juce::File scratchFile()
{
    static const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("quellora-fuzz-audio-" + juce::String((int)::getpid()));
    return file;
}

void writeAudio(const juce::File& file, juce::AudioFormat& format, int numChannels, double rate, int bits,
                int frames)
{
    juce::AudioBuffer<float> audio(numChannels, frames);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample(ch, i,
                            std::sin(0.05f * (float)(i * (ch + 1))) * ((i / 64) % 2 == 0 ? 0.5f : 0.0f));
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, (unsigned)numChannels, bits, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();
    writer->writeFromAudioSampleBuffer(audio, 0, frames);
}

// Each format at the depths the CLI meets, mono and stereo, whole and cut short.
void writeAudioSeeds(const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    struct Seed
    {
        const char* name;
        juce::AudioFormat& format;
        int channels, bits;
    };
    const Seed seeds[] = {{"pcm16.wav", wav, 2, 16},   {"pcm24.wav", wav, 1, 24},
                          {"float.wav", wav, 2, 32},   {"pcm16.aiff", aiff, 2, 16},
                          {"pcm24.aiff", aiff, 1, 24}, {"pcm16.flac", flac, 2, 16},
                          {"pcm24.flac", flac, 1, 24}};
    for (const auto& seed : seeds)
    {
        const auto file = folder.getChildFile(seed.name);
        writeAudio(file, seed.format, seed.channels, 44100.0, seed.bits, 600);
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        fuzz::writeSeed(folder, juce::String("cut-") + seed.name, bytes.getData(), bytes.getSize() / 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::bringUpJuce();
    fuzz::writeSeedsIfAsked(writeAudioSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = scratchFile();
    if (!file.replaceWithData(data, size))
        return 0;

    // The file's own rate, or resampled as --sample-rate does.
    const double renderRates[] = {0.0, 48000.0, 8000.0};
    std::unique_ptr<InputSignal> signal;
    if (InputSignal::open(file, renderRates[size % 3], signal).failed())
        return 0;

    // What opened is something a render can use.
    const double rate = signal->getSampleRate();
    if (!(rate >= lowestSampleRate && rate <= highestSampleRate) || signal->getLengthInSamples() < 0 ||
        signal->getFileLength() < 0 || signal->getFileLength() > (juce::int64)(maxInputHours * 3600 * 768000))
        fuzz::fault();

    juce::AudioBuffer<float> block(2, 512);
    const auto frames = juce::jmin(signal->getLengthInSamples(), (juce::int64)maxFramesRead);
    for (juce::int64 done = 0; done < frames; done += 512)
        signal->readNext(block, (int)juce::jmin((juce::int64)512, frames - done));
    return 0;
}
