/*
 * Produces the same render along two paths so that tests can compare them sample for sample. One
 * path starts the built command-line renderer as a child process and collects its text and exit
 * code; the other drives a QuelloraProcessor inside the test, with settings applied first, then
 * preparation, pre-roll, input and tail. Around them are helpers that generate repeatable signals
 * and pictures, write and read audio files, and reduce two buffers to their largest difference.
 * The functions keep no state between calls.
 */
#include "RenderFixtures.h"

#include "support/ProcessorHelpers.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace quellora::testing
{

juce::StringArray inFolder(const juce::StringArray& arguments, const TempFolder& folder)
{
    juce::StringArray resolved;
    // Only a leading "@" counts: "@in.wav" becomes the path of in.wav in the folder, while "-o"
    // and "decayTime=61" pass through unchanged.
    for (const auto& argument : arguments)
        resolved.add(argument.startsWith("@") ? folder.path(argument.substring(1)) : argument);
    return resolved;
}

CliRun runCli(const juce::StringArray& arguments, bool withStandardError)
{
    // env drops DISPLAY for the child alone and then becomes the renderer, so the exit code read
    // below is the renderer's own.
    juce::StringArray command{"/usr/bin/env", "-u", "DISPLAY", QUELLORA_RENDER_EXE};
    command.addArray(arguments);
    juce::ChildProcess process;
    CliRun run;
    const int streams =
        juce::ChildProcess::wantStdOut | (withStandardError ? juce::ChildProcess::wantStdErr : 0);
    // A failed start returns exit code -1 and empty output, which a test expecting 0 reports as a
    // failure.
    if (!process.start(command, streams))
        return run;
    // The output is drained before waiting: a child with more to say than the pipe holds would
    // block on writing and never finish. The 60 second limit therefore starts only once the output
    // has ended.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = (int)process.getExitCode();
    return run;
}

juce::AudioBuffer<float> makeTestSignal(int numChannels, int numSamples, double sampleRate, int seed)
{
    juce::AudioBuffer<float> audio(numChannels, numSamples);
    std::mt19937 random((unsigned)seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int burst = (int)(0.15 * sampleRate);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            // Each burst starts at full level and falls to exp(-8), about 0.0003, before the next.
            // At 44.1 kHz a burst lasts 6615 samples.
            const float envelope = std::exp(-8.0f * (float)(i % burst) / (float)burst);
            // 440 Hz in the first channel and 880 Hz in the second, so swapped or merged channels
            // show up as a difference.
            const float tone = std::sin(2.0f * juce::MathConstants<float>::pi * 440.0f * (float)(ch + 1) *
                                        (float)i / (float)sampleRate);
            // The peak stays within 0.4 + 0.2 = 0.6 of full scale.
            audio.setSample(ch, i, 0.4f * envelope * noise(random) + 0.2f * tone);
        }
    return audio;
}

void writeAudioFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                    juce::AudioFormat& format, int bitsPerSample)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        stream.get(), sampleRate, (unsigned)audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return;
    // The writer owns the stream only once it has been created. Releasing earlier would leak the
    // stream on the failure path above; not releasing would delete it twice.
    stream.release();
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

void writeFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    // JUCE writes 32-bit WAV as floating point, so samples come back without rounding.
    writeAudioFile(file, audio, sampleRate, wav, 32);
}

AudioFile readAudioFile(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    AudioFile result;
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // An unreadable or missing file gives an empty buffer and a sample rate of 0.
    if (reader == nullptr)
        return result;
    result.audio.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&result.audio, 0, (int)reader->lengthInSamples, 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int)reader->bitsPerSample;
    return result;
}

juce::MemoryBlock loadFileBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    // A missing file yields an empty block, and two empty blocks compare equal, so check that the
    // file exists before relying on a comparison.
    file.loadFileAsData(block);
    return block;
}

void writeTestPicture(const juce::File& file)
{
    juce::Image image(juce::Image::ARGB, 96, 64, true);
    {
        // The inner scope ends the drawing context before the image is written.
        juce::Graphics g(image);
        g.setGradientFill(
            juce::ColourGradient(juce::Colours::darkblue, 0, 0, juce::Colours::orange, 96, 64, false));
        g.fillAll();
        g.setColour(juce::Colours::white);
        // Eight white bars, 4 pixels wide, from x = 4 to x = 88.
        for (int x = 4; x < 96; x += 12)
            g.fillRect(x, 8, 4, 48);
        g.setColour(juce::Colours::red);
        g.fillEllipse(50, 20, 30, 30);
    }
    writePng(image, file);
}

void applyDirectSettings(QuelloraProcessor& processor, const DirectSettings& settings)
{
    // The order decides what wins: single values override those in the state, and a named picture
    // is loaded after the state's own.
    if (settings.state.getSize() > 0)
        processor.setStateInformation(settings.state.getData(), (int)settings.state.getSize());
    for (const auto& [index, value] : settings.values)
        setParameter(processor, index, value);
    if (settings.picture != juce::File())
        processor.loadImageFile(settings.picture);

    // A picture, named here or by the state, is analysed before the first block.
    if (processor.picture().isValid())
    {
        EXPECT_TRUE(waitForAnalysis(processor));
    }
}

juce::AudioBuffer<float> renderDirectly(const DirectSettings& settings, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize, int outputLength)
{
    QuelloraProcessor processor;
    applyDirectSettings(processor, settings);
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    // Processing happens in place, so the buffer must hold the whole input even when a shorter
    // output is asked for; the end trims it.
    juce::AudioBuffer<float> output(2, juce::jmax(outputLength, input.getNumSamples()));
    output.clear();
    // A mono input feeds both channels, as the channel index is capped at the last one present.
    for (int ch = 0; ch < 2; ++ch)
        output.copyFrom(ch, 0, input, juce::jmin(ch, input.getNumChannels() - 1), 0, input.getNumSamples());

    juce::MidiBuffer midi;
    const auto processRange = [&](juce::AudioBuffer<float>& audio, int start, int end)
    {
        for (int position = start; position < end; position += blockSize)
        {
            // The block refers to the buffer's own memory, so processBlock writes its result
            // straight back. The last block may be short: a pre-roll of 0.37 s at 48 kHz is 17760
            // samples, which in blocks of 100 makes 177 full ones and one of 60.
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, position,
                                           juce::jmin(blockSize, end - position));
            processor.processBlock(block, midi);
        }
    };
    juce::AudioBuffer<float> preRoll(2, (int)std::llround(settings.preRollSeconds * sampleRate));
    preRoll.clear();
    processRange(preRoll, 0, preRoll.getNumSamples());
    // Input and tail are separate ranges, so no block mixes the two. With 1000 input samples and
    // blocks of 256, the fourth block has 232 samples and the tail starts a new block at 1000.
    processRange(output, 0, input.getNumSamples());
    processRange(output, input.getNumSamples(), output.getNumSamples());
    output.setSize(2, outputLength, true);
    return output;
}

float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Infinity fails any upper limit a test sets, so a wrong length or channel count cannot pass
    // as a match.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax(largest, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return largest;
}

} // namespace quellora::testing
