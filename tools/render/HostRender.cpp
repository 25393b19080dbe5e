/*
 * Plays audio through the processor block by block, in one thread and without a real host.
 * renderWithTail prepares the processor, discards the pre-roll, passes source through processBlock
 * to sink, and then feeds silence while a TailCollector notes where the sound ends. The three
 * phases share one storage buffer that is processed in place, so each block overwrites the last.
 */
#include "HostRender.h"

namespace quellora
{

// The non-realtime flag and the play configuration are set first, so that prepareToPlay already
// finds them in place.
static void preparePlayback(QuelloraProcessor& processor, double sampleRate, int blockSize)
{
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
}

static void processOneBlock(QuelloraProcessor& processor, juce::AudioBuffer<float>& storage, int numSamples)
{
    // A view of the first numSamples: the host hands over exactly the block length.
    juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), 2, numSamples);
    juce::MidiBuffer midi;
    // Held for the whole block, so code that takes the callback lock to change the processor
    // cannot interleave with it.
    const juce::ScopedLock lock(processor.getCallbackLock());
    processor.processBlock(block, midi);
}

// Collects the tail and remembers where it last was audible.
class TailCollector
{
public:
    TailCollector(int maximumLength, float threshold) : audio(2, maximumLength), threshold(threshold) {}

    // The caller keeps numSamples within getRoomLeft(), as the copy has no check of its own.
    void append(const juce::AudioBuffer<float>& block, int numSamples)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            audio.copyFrom(ch, length, block, ch, 0, numSamples);
            const float* samples = block.getReadPointer(ch);
            // Searching backwards finds the last loud sample first. With 1024 samples collected
            // and the last one at i = 99, the audible length becomes 1124; the later of the two
            // channels counts.
            for (int i = numSamples; --i >= 0;)
                if (std::abs(samples[i]) > threshold)
                {
                    audibleLength = juce::jmax(audibleLength, length + i + 1);
                    break;
                }
        }
        length += numSamples;
    }

    int getLength() const noexcept { return length; }
    int getAudibleLength() const noexcept { return audibleLength; }
    int getRoomLeft() const noexcept { return audio.getNumSamples() - length; }
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

private:
    juce::AudioBuffer<float> audio;
    float threshold;
    int length = 0;
    int audibleLength = 0;
};

juce::Result renderWithTail(QuelloraProcessor& processor, const RenderRequest& request,
                            const BlockSource& source, const BlockSink& sink)
{
    preparePlayback(processor, request.sampleRate, request.blockSize);
    juce::AudioBuffer<float> storage(2, request.blockSize);

    // A host prepares long before it plays: the fade-in after preparing and the glides from the
    // defaults to the settings are over by the time the first note comes.
    for (juce::int64 done = 0; done < request.preRollLength;)
    {
        const int n = (int)juce::jmin((juce::int64)request.blockSize, request.preRollLength - done);
        storage.clear();
        processOneBlock(processor, storage, n);
        done += n;
    }

    for (juce::int64 done = 0; done < request.inputLength;)
    {
        const int n = (int)juce::jmin((juce::int64)request.blockSize, request.inputLength - done);
        if (!source(storage, n))
            return juce::Result::fail("reading the input failed");
        processOneBlock(processor, storage, n);
        if (!sink(storage, n))
            return juce::Result::fail("writing the output failed");
        done += n;
        if (request.samplesDone != nullptr)
            request.samplesDone->store(done);
    }

    const int maximumTail = (int)std::ceil(processor.getTailLengthSeconds() * request.sampleRate);
    const int hold = (int)std::ceil(request.tail.holdSeconds * request.sampleRate);
    TailCollector tail(maximumTail, request.tail.silenceThreshold);
    // At 48000 Hz a hold of 0.5 s is 24000 samples. A tail that is silent from the start ends
    // after that many too, because the audible length stays 0.
    while (tail.getRoomLeft() > 0 && tail.getLength() - tail.getAudibleLength() < hold)
    {
        const int n = juce::jmin(request.blockSize, tail.getRoomLeft());
        storage.clear();
        processOneBlock(processor, storage, n);
        tail.append(storage, n);
        if (request.samplesDone != nullptr)
            request.samplesDone->store(request.inputLength + tail.getLength());
    }
    processor.releaseResources();

    // The tail goes out in one call that may be far longer than a block, so a sink must not assume
    // blockSize as its limit. Silence after the last audible sample is dropped.
    if (tail.getAudibleLength() > 0 && !sink(tail.getAudio(), tail.getAudibleLength()))
        return juce::Result::fail("writing the output failed");
    return juce::Result::ok();
}

} // namespace quellora
