#pragma once

#include "CommandLine.h"
#include "core/AtomicFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quellora
{

// Longer inputs are refused rather than filling a disk.
constexpr double maxInputHours = 12.0;

// The input of one render, delivered as stereo blocks at the render's sample rate: mono
// files play on both channels, other rates are resampled, and reading past the end gives
// silence.
class InputSignal
{
public:
    // Opens a WAV, AIFF or FLAC file of one or two channels. renderRate 0 keeps the file's rate.
    // The length is what the file holds, which a damaged header may overstate: that is found
    // out here (and told by getWarning()) unless knownLength, from an earlier open of the same
    // file, is given.
    static juce::Result open(const juce::File& file, double renderRate, std::unique_ptr<InputSignal>& result,
                             juce::int64 knownLength = -1);

    ~InputSignal();

    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return length; }
    // At the file's own rate.
    juce::int64 getFileLength() const noexcept { return fileLength; }
    const juce::String& getWarning() const noexcept { return warning; }

    // Fills the first numSamples of both channels with the next part of the input.
    bool readNext(juce::AudioBuffer<float>& block, int numSamples);

private:
    InputSignal() = default;

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    double sampleRate = 0.0;
    juce::int64 length = 0, fileLength = 0;
    juce::String warning;
    juce::int64 position = 0;
};

// A WAV file that appears under its own name only once it is complete (see AtomicFileWriter).
// After a failed write, commit() fails with the reason. Destroyed without a commit, it leaves
// nothing behind.
class AtomicWavWriter
{
public:
    AtomicWavWriter(const juce::File& target, double sampleRate, SampleFormat format);
    ~AtomicWavWriter();

    juce::Result open();
    bool write(const juce::AudioBuffer<float>& block, int numSamples);
    juce::Result commit();
    // Removes what was written; returns the failure of a write, if there was one.
    juce::Result abandon();

private:
    juce::File target;
    double sampleRate;
    SampleFormat format;
    AtomicFileWriter file;
    std::unique_ptr<juce::AudioFormatWriter> writer; // writes to file, so goes first
};

// Writes a whole buffer as a WAV through AtomicWavWriter.
juce::Result writeWavFile(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                          SampleFormat format);

// Writes bytes to a file through a temporary beside it, so that a failure leaves no partial file.
juce::Result writeFileAtomically(const juce::File& target, const void* data, size_t numBytes);

} // namespace quellora
