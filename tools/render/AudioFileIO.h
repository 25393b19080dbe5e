#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quellora
{

// The input of one render, delivered as stereo blocks at the render's sample rate: mono
// files play on both channels, other rates are resampled, and reading past the end gives
// silence.
class InputSignal
{
public:
    // Opens a WAV, AIFF or FLAC file of one or two channels. renderRate 0 keeps the file's rate.
    static juce::Result open(const juce::File& file, double renderRate, std::unique_ptr<InputSignal>& result);

    ~InputSignal();

    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return length; }

    // Fills the first numSamples of both channels with the next part of the input.
    bool readNext(juce::AudioBuffer<float>& block, int numSamples);

private:
    InputSignal() = default;

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    double sampleRate = 0.0;
    juce::int64 length = 0;
    juce::int64 position = 0;
};

// A WAV file that appears under its own name only once it is complete: the samples go to a
// hidden temporary file beside it, which commit() moves into place. Destroyed without a
// commit, it leaves nothing behind.
class AtomicWavWriter
{
public:
    AtomicWavWriter(const juce::File& target, double sampleRate, SampleFormat format);
    ~AtomicWavWriter();

    juce::Result open();
    bool write(const juce::AudioBuffer<float>& block, int numSamples);
    juce::Result commit();

private:
    juce::File target;
    double sampleRate;
    SampleFormat format;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// Writes a whole buffer as a WAV through AtomicWavWriter.
juce::Result writeWavFile(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                          SampleFormat format);

// Writes bytes to a file through a temporary beside it, so that a failure leaves no partial file.
juce::Result writeFileAtomically(const juce::File& target, const void* data, size_t numBytes);

} // namespace quellora
