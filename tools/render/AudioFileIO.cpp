#include "AudioFileIO.h"

namespace quellora
{

// Read-only once filled, so the parallel renders may share it.
class InputFormats : public juce::AudioFormatManager
{
public:
    InputFormats()
    {
        registerFormat(new juce::WavAudioFormat(), true);
        registerFormat(new juce::AiffAudioFormat(), false);
        registerFormat(new juce::FlacAudioFormat(), false);
    }
};

static juce::AudioFormatManager& inputFormats()
{
    static InputFormats manager;
    return manager;
}

juce::Result InputSignal::open(const juce::File& file, double renderRate,
                               std::unique_ptr<InputSignal>& result)
{
    const auto path = file.getFullPathName();
    if (!file.exists())
        return juce::Result::fail("input " + path + " does not exist");
    if (file.isDirectory())
        return juce::Result::fail("input " + path + " is a folder, not an audio file");

    std::unique_ptr<juce::AudioFormatReader> reader(inputFormats().createReaderFor(file));
    if (reader == nullptr)
        return juce::Result::fail("cannot read input " + path + ": not a readable WAV, AIFF or FLAC file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail("input " + path + " has " + juce::String(reader->numChannels) +
                                  " channels; mono and stereo files can be rendered");
    if (reader->sampleRate < 1000.0 || reader->lengthInSamples < 0)
        return juce::Result::fail("input " + path + " has an unusable sample rate or length");

    std::unique_ptr<InputSignal> signal(new InputSignal());
    const double fileRate = reader->sampleRate;
    signal->sampleRate = renderRate > 0.0 ? renderRate : fileRate;
    signal->length = reader->lengthInSamples;
    if (signal->sampleRate != fileRate)
    {
        signal->length =
            (juce::int64)std::ceil((double)reader->lengthInSamples * signal->sampleRate / fileRate);
        signal->readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
        signal->resampler =
            std::make_unique<juce::ResamplingAudioSource>(signal->readerSource.get(), false, 2);
        signal->resampler->setResamplingRatio(fileRate / signal->sampleRate);
        signal->resampler->prepareToPlay(4096, signal->sampleRate);
    }
    else
        signal->reader = std::move(reader);

    result = std::move(signal);
    return juce::Result::ok();
}

InputSignal::~InputSignal()
{
    if (resampler != nullptr)
        resampler->releaseResources();
}

bool InputSignal::readNext(juce::AudioBuffer<float>& block, int numSamples)
{
    jassert(block.getNumChannels() == 2 && numSamples <= block.getNumSamples());
    const auto start = position;
    position += numSamples;
    if (resampler != nullptr)
    {
        resampler->getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, numSamples));
        return true;
    }
    return reader->read(&block, 0, numSamples, start, true, true);
}

AtomicWavWriter::AtomicWavWriter(const juce::File& targetFile, double rate, SampleFormat sampleFormat)
    : target(targetFile), sampleRate(rate), format(sampleFormat),
      temporary(targetFile, juce::TemporaryFile::useHiddenFile)
{
}

AtomicWavWriter::~AtomicWavWriter()
{
    writer.reset();
}

juce::Result AtomicWavWriter::open()
{
    const auto folder = target.getParentDirectory();
    // Parallel renders find their folder made beforehand; see planRenderJobs.
    if (!folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail("cannot create the folder " + folder.getFullPathName());

    auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
    if (!stream->openedOk())
        return juce::Result::fail("cannot write " + target.getFullPathName() + ": " +
                                  stream->getStatus().getErrorMessage());

    const int bits = format == SampleFormat::float32 ? 32 : 24;
    juce::WavAudioFormat wav;
    writer.reset(wav.createWriterFor(stream.get(), sampleRate, 2, bits, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("cannot write a WAV at " + juce::String(sampleRate) + " Hz to " +
                                  target.getFullPathName());
    stream.release(); // the writer owns it now
    return juce::Result::ok();
}

bool AtomicWavWriter::write(const juce::AudioBuffer<float>& block, int numSamples)
{
    return writer != nullptr && writer->writeFromAudioSampleBuffer(block, 0, numSamples);
}

juce::Result AtomicWavWriter::commit()
{
    if (writer == nullptr)
        return juce::Result::fail("cannot write " + target.getFullPathName());
    const bool flushed = writer->flush();
    writer.reset(); // closes the file and completes the header
    if (!flushed || !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result writeWavFile(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                          SampleFormat format)
{
    AtomicWavWriter writer(target, sampleRate, format);
    auto result = writer.open();
    if (result.failed())
        return result;
    if (!writer.write(audio, audio.getNumSamples()))
        return juce::Result::fail("cannot write " + target.getFullPathName());
    return writer.commit();
}

juce::Result writeFileAtomically(const juce::File& target, const void* data, size_t numBytes)
{
    const juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    if (!temporary.getFile().replaceWithData(data, numBytes) || !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}

} // namespace quellora
