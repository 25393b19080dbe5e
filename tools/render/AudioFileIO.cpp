#include "AudioFileIO.h"

#include "core/RegularFile.h"

#include <cstring>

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

namespace
{

// Notices when a reader asks for bytes that are not there: a decoder that has run out of data
// gives silence from then on, however many samples its header promised. It also bounds the
// decoder's work: reading a file front to back asks the stream a few times per frame, while a
// damaged FLAC whose frames number themselves out of order makes the decoder search the file
// again for every block read, which takes minutes; past a budget of calls proportional to the
// file's size the file counts as run dry.
class WatchedInputStream : public juce::InputStream
{
public:
    explicit WatchedInputStream(const juce::File& file)
        : in(file), callBudget(baseCallBudget + juce::jmax((juce::int64)0, in.getTotalLength()) / 64)
    {
    }

    bool openedOk() const { return in.openedOk(); }
    bool ranDry() const noexcept { return dry; }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    // A decoder asks this when it wants more bytes (libFLAC before each read).
    bool isExhausted() override
    {
        const bool exhausted = overBudget() || in.isExhausted();
        dry = dry || exhausted;
        return exhausted;
    }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition(juce::int64 newPosition) override
    {
        return !overBudget() && in.setPosition(newPosition);
    }
    int read(void* destination, int numBytes) override
    {
        const int got = overBudget() ? 0 : in.read(destination, numBytes);
        if (numBytes > 0 && got <= 0)
            dry = true;
        return got;
    }

private:
    static constexpr juce::int64 baseCallBudget = 1 << 20;

    bool overBudget() noexcept
    {
        if (++calls <= callBudget)
            return false;
        dry = true;
        return true;
    }

    juce::FileInputStream in;
    const juce::int64 callBudget;
    juce::int64 calls = 0;
    bool dry = false;
};

std::unique_ptr<juce::AudioFormatReader> createReader(const juce::File& file, WatchedInputStream*& stream)
{
    auto owned = std::make_unique<WatchedInputStream>(file);
    if (!owned->openedOk())
        return {};
    stream = owned.get();
    return std::unique_ptr<juce::AudioFormatReader>(inputFormats().createReaderFor(std::move(owned)));
}

// What a WAV or AIFF header says, read in one walk over its chunks before JUCE's reader sees
// the file: the reader sizes buffers, channel layouts and frames by these fields and misbehaves
// on absurd ones (a metadata chunk claiming gigabytes is allocated whole, a channel mask beyond
// its speaker list, samples smaller than a byte, comments counted beyond their chunk).
struct PcmHeader
{
    juce::String whyNot;              // empty when the renderer can read the file
    juce::int64 sampleDataStart = -1; // where the samples begin; -1 when no chunk leads there
};

PcmHeader readPcmHeader(const juce::File& file)
{
    PcmHeader header;
    juce::FileInputStream in(file);
    char magic[12] = {};
    if (!in.openedOk() || in.read(magic, 12) != 12)
        return header;
    const bool wav = (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0) &&
                     std::memcmp(magic + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(magic, "FORM", 4) == 0 &&
                      (std::memcmp(magic + 8, "AIFF", 4) == 0 || std::memcmp(magic + 8, "AIFC", 4) == 0);
    if (!wav && !aiff)
        return header;

    const auto fileSize = in.getTotalLength();
    const auto refuse = [&header](const juce::String& reason)
    {
        header.whyNot = reason;
        return header;
    };
    for (int chunk = 0; chunk < 10000 && in.getPosition() + 8 <= fileSize; ++chunk)
    {
        char id[4] = {};
        in.read(id, 4);
        const auto size = (juce::int64)(juce::uint32)(aiff ? in.readIntBigEndian() : in.readInt());
        const auto start = in.getPosition();
        if (std::memcmp(id, wav ? "data" : "SSND", 4) == 0)
        {
            if (header.sampleDataStart < 0)
                header.sampleDataStart =
                    wav ? start : start + 8 + (juce::int64)(juce::uint32)in.readIntBigEndian();
            // The sample data may be cut short: its length is then what the file holds.
            if (start + size > fileSize)
                return header;
        }
        else if (start + size > fileSize)
            return refuse("has a damaged header: its '" + juce::String(id, 4) + "' chunk claims " +
                          juce::String(size) + " bytes, more than the file holds");

        // JUCE's reader reads as many comments as the chunk counts, each from the stream.
        if (aiff && std::memcmp(id, "COMT", 4) == 0 && size >= 2 &&
            (juce::int64)(juce::uint16)in.readShortBigEndian() * 8 + 2 > size)
            return refuse("has a damaged header: its 'COMT' chunk counts more comments than it holds");
        int channels = -1, bits = -1;
        if (wav && std::memcmp(id, "fmt ", 4) == 0 && size >= 16)
        {
            in.readShort(); // format tag
            channels = (juce::uint16)in.readShort();
            in.setPosition(start + 14);
            bits = (juce::uint16)in.readShort();
        }
        else if (aiff && std::memcmp(id, "COMM", 4) == 0 && size >= 18)
        {
            channels = (juce::uint16)in.readShortBigEndian();
            in.readIntBigEndian(); // frames
            bits = (juce::uint16)in.readShortBigEndian();
        }
        if (channels >= 0 && (channels < 1 || channels > 2))
            return refuse("has " + juce::String(channels) +
                          " channels; mono and stereo files can be rendered");
        if (channels >= 0 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return refuse("has " + juce::String(bits) +
                          "-bit samples; 8, 16, 24 and 32-bit files can be rendered");
        in.setPosition(start + size + (size & 1));
    }
    return header;
}

// The most frames a compressed file can encode per byte of it (a FLAC frame of 65535 samples
// takes at least 8 bytes).
constexpr juce::int64 maxFramesPerByte = 8192;

// Any other format: decodes the file once, until the decoder runs out of data. The block in
// which that happens counts in full; its end is silence either way.
juce::int64 framesDecodable(const juce::File& file, juce::int64 limit)
{
    WatchedInputStream* stream = nullptr;
    auto reader = createReader(file, stream);
    if (reader == nullptr)
        return -1;
    constexpr int blockSize = 8192;
    juce::AudioBuffer<float> block((int)reader->numChannels, blockSize);
    juce::int64 done = 0;
    while (done < juce::jmin(limit, reader->lengthInSamples) && !stream->ranDry())
    {
        const int n = (int)juce::jmin((juce::int64)blockSize, limit - done);
        reader->read(&block, 0, n, done, true, true);
        done += n;
    }
    return done;
}

} // namespace

juce::Result InputSignal::open(const juce::File& file, double renderRate,
                               std::unique_ptr<InputSignal>& result, juce::int64 knownLength)
{
    const auto path = file.getFullPathName();
    if (!file.exists())
        return juce::Result::fail("input " + path + " does not exist");
    if (file.isDirectory())
        return juce::Result::fail("input " + path + " is a folder, not an audio file");
    if (!isRegularFile(file))
        return juce::Result::fail("input " + path + " is not a regular file");

    const auto pcmHeader = readPcmHeader(file);
    if (pcmHeader.whyNot.isNotEmpty())
        return juce::Result::fail("input " + path + " " + pcmHeader.whyNot);
    WatchedInputStream* stream = nullptr;
    auto reader = createReader(file, stream);
    if (reader == nullptr)
        return juce::Result::fail("cannot read input " + path + ": not a readable WAV, AIFF or FLAC file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail("input " + path + " has " + juce::String(reader->numChannels) +
                                  " channels; mono and stereo files can be rendered");
    // Checked before anything is sized by the rate.
    if (!(reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        return juce::Result::fail("input " + path + " has a sample rate of " +
                                  juce::String(reader->sampleRate) + " Hz; files of " +
                                  juce::String(lowestSampleRate) + " to " + juce::String(highestSampleRate) +
                                  " Hz can be rendered");
    if (reader->lengthInSamples < 0)
        return juce::Result::fail("input " + path + " has an unusable length");
    const auto format = reader->getFormatName();
    const bool isPcm =
        format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName();

    std::unique_ptr<InputSignal> signal(new InputSignal());
    const double fileRate = reader->sampleRate;
    const auto longest = (juce::int64)(maxInputHours * 3600.0 * fileRate);
    if (knownLength >= 0)
        reader->lengthInSamples = juce::jmin(reader->lengthInSamples, knownLength);
    else
    {
        // The header's length is a claim; the data present is what can be rendered.
        const auto claimed = reader->lengthInSamples;
        const int bytesPerFrame = (int)(reader->numChannels * reader->bitsPerSample / 8);
        const auto fileBytes = file.getSize();
        juce::int64 present = -1;
        if (isPcm && pcmHeader.sampleDataStart >= 0 && bytesPerFrame > 0)
            present = juce::jmax((juce::int64)0, fileBytes - pcmHeader.sampleDataStart) / bytesPerFrame;
        // No file holds more frames than its bytes can encode: raw frames for WAV and AIFF, and
        // for FLAC at most one 65535-sample frame per 8 bytes. A decoder that keeps producing
        // silence past its data is stopped there, not at the length bound.
        const auto mostFrames =
            isPcm ? fileBytes / juce::jmax(1, bytesPerFrame) : fileBytes * maxFramesPerByte;
        if (present < 0)
            present = framesDecodable(file, juce::jmin(longest + 1, mostFrames));
        present = juce::jmin(present, mostFrames);
        if (present >= 0 && present < claimed)
        {
            signal->warning = path + ": header claims " + juce::String(claimed) + " samples, file holds " +
                              juce::String(present) + "; rendering " + juce::String(present);
            reader->lengthInSamples = present;
        }
    }
    if (reader->lengthInSamples > longest)
        return juce::Result::fail("input " + path + " is longer than " + juce::String(maxInputHours) +
                                  " hours, more than can be rendered");

    signal->fileLength = reader->lengthInSamples;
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
    : target(targetFile), sampleRate(rate), format(sampleFormat), file(targetFile)
{
}

AtomicWavWriter::~AtomicWavWriter()
{
    writer.reset(); // before the file it writes to goes
}

juce::Result AtomicWavWriter::open()
{
    const auto folder = target.getParentDirectory();
    // Parallel renders find their folder made beforehand; see planRenderJobs.
    if (!folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail("cannot create the folder " + folder.getFullPathName());

    auto result = file.open();
    if (result.failed())
        return result;
    auto stream = file.createStream();
    const int bits = format == SampleFormat::float32 ? 32 : 24;
    juce::WavAudioFormat wav;
    writer.reset(wav.createWriterFor(stream.get(), sampleRate, 2, bits, {}, 0));
    if (writer == nullptr)
    {
        file.discard();
        return juce::Result::fail("cannot write a WAV at " + juce::String(sampleRate) + " Hz to " +
                                  target.getFullPathName());
    }
    stream.release(); // the writer owns it now
    return juce::Result::ok();
}

bool AtomicWavWriter::write(const juce::AudioBuffer<float>& block, int numSamples)
{
    if (writer != nullptr && writer->writeFromAudioSampleBuffer(block, 0, numSamples))
        return true;
    file.discard(); // commit() now fails, with the first reason
    return false;
}

juce::Result AtomicWavWriter::commit()
{
    if (writer == nullptr)
        file.discard();
    writer.reset(); // completes the header; a failed write of it sticks in the file's status
    return file.commit();
}

juce::Result AtomicWavWriter::abandon()
{
    writer.reset();
    const auto status = file.getStatus();
    file.discard();
    return status;
}

juce::Result writeWavFile(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                          SampleFormat format)
{
    AtomicWavWriter writer(target, sampleRate, format);
    auto result = writer.open();
    if (result.failed())
        return result;
    writer.write(audio, audio.getNumSamples());
    return writer.commit(); // after a failed write, fails with its reason
}

juce::Result writeFileAtomically(const juce::File& target, const void* data, size_t numBytes)
{
    return AtomicFileWriter::writeFile(target, data, numBytes);
}

} // namespace quellora
