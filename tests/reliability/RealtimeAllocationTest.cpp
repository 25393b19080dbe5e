#include "AllocationCounter.h"
#include "ReliabilityFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace quellora;
using namespace quellora::testing;

namespace
{

constexpr int maximumBlock = 512;

// Plays the processor block by block, as a host's audio callback would, and counts every heap
// call the callback makes. Buffers are made before counting starts.
class CountingPlayer
{
public:
    explicit CountingPlayer(QuelloraProcessor& p, int capacity = maximumBlock)
        : processor(p), buffer(2, capacity), capacity(capacity)
    {
    }

    // Plays blocks of fixedBlock samples, or of random sizes up to maximumBlock when it is 0,
    // for about the given sample count.
    void play(int samples, const std::function<void(int block)>& betweenBlocks = {})
    {
        for (int block = 0; samples > 0; ++block)
        {
            if (betweenBlocks)
                betweenBlocks(block);
            const int n = juce::jmin(samples, fixedBlock > 0 ? juce::jmin(fixedBlock, capacity)
                                                             : 1 + (int)(random() % maximumBlock));
            fillNoise(n);
            {
                const ScopedAllocationWatch watch;
                if (bypassed)
                    processor.processBlockBypassed(buffer, midi);
                else
                    processor.processBlock(buffer, midi);
                const auto c = watch.counts();
                allocations += c.allocations;
                frees += c.frees;
            }
            samples -= n;
        }
    }

    bool bypassed = false;
    int fixedBlock = 0;
    long allocations = 0;
    long frees = 0;

private:
    void fillNoise(int n)
    {
        buffer.setSize(2, n, false, false, true); // within the capacity: no reallocation
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample(ch, i, (float)((int)(random() % 2001) - 1000) * 0.0005f);
    }

    QuelloraProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int capacity;
    std::mt19937 random{1234};
};

// A valid record with line data whose matrix differs from call to call: every block the
// engine sees a new matrix and has to cross-fade to it.
ImageAnalysisResult recordWithMatrix(int variant)
{
    ImageAnalysisResult r;
    r.valid = true;
    r.hasLineData = true;
    for (size_t k = 0; k < 8; ++k)
    {
        r.lineLengthMs[k] = basePrimes[k] * (1.0f + 0.05f * (float)((variant + (int)k) % 5));
        r.lineDecayScale[k] = 0.5f + 0.125f * (float)k;
    }
    // A signed permutation: orthonormal, and a different one for every variant.
    for (size_t row = 0; row < 8; ++row)
    {
        const size_t column = (row + (size_t)variant) % 8;
        r.feedbackMatrix[8 * row + column] = ((row + (size_t)variant) % 2 == 0) ? 1.0f : -1.0f;
    }
    return r;
}

void replaceActiveResult(QuelloraProcessor& processor, const ImageAnalysisResult& record)
{
    processor.adoptResult(record);
}

} // namespace

TEST(RealtimeAllocation, CountersSeeAllocationsOfTheWatchedThreadOnly)
{
    {
        const ScopedAllocationWatch watch;
        // Volatile pointers keep the compiler from eliding the pairs.
        int* volatile p = new int(3);
        delete p;
        const auto afterNew = watch.counts();
        void* volatile m = std::malloc(16);
        std::free(m);
        const auto afterMalloc = watch.counts();
        // Aligned C allocations too, as SIMD libraries make them.
        void* aligned = nullptr;
        if (posix_memalign(&aligned, 64, 100) == 0)
            std::free(aligned);
        const auto afterAligned = watch.counts();
        EXPECT_EQ(afterNew.allocations, 1);
        EXPECT_EQ(afterNew.frees, 1);
        if (mallocIsWatched())
        {
            EXPECT_EQ(afterMalloc.allocations, 2);
            EXPECT_EQ(afterMalloc.frees, 2);
            EXPECT_EQ(afterAligned.allocations, 3);
            EXPECT_EQ(afterAligned.frees, 3);
        }
    }
    const auto before = allocationCountsOfThisThread();
    std::vector<int> unwatched(100);
    EXPECT_EQ(allocationCountsOfThisThread().allocations, before.allocations);
}

TEST(RealtimeAllocation, ProcessBlockNeverAllocatesAcrossPrepareExtremesShimmerAndMatrixFades)
{
    QuelloraProcessor processor;
    CountingPlayer player(processor);

    struct Preparation
    {
        double sampleRate;
        int blockSize;
    };
    for (const auto& prep : {Preparation{44100.0, maximumBlock}, Preparation{96000.0, maximumBlock},
                             Preparation{48000.0, maximumBlock}})
    {
        SCOPED_TRACE(prep.sampleRate);
        processor.prepareToPlay(prep.sampleRate, prep.blockSize);
        player.play(4096); // the fade-in and the first glides of the smoothers

        // Every parameter at its lower end, then at its upper end, then alternating.
        setAllParameters(processor, [](const ParameterSpec& p) { return p.minimum; });
        player.play(8192);
        setAllParameters(processor, [](const ParameterSpec& p) { return p.maximum; });
        player.play(8192);
        int flip = 0;
        setAllParameters(processor,
                         [&](const ParameterSpec& p) { return (flip++ % 2) ? p.maximum : p.minimum; });
        player.play(8192);

        // Shimmer on at full feedback, with and without the harmonic lock.
        setParameter(processor, shimmerAmount, 100.0f);
        setParameter(processor, shimmerDecay, 2.0f);
        for (float lock : {0.0f, 1.0f})
        {
            setParameter(processor, shimmerHarmonicLock, lock);
            player.play(16384);
        }

        // A new matrix every block at full image influence: a cross-fade always running.
        setParameter(processor, imageInfluence, 100.0f);
        player.play(16384, [&](int block) { replaceActiveResult(processor, recordWithMatrix(block)); });
        processor.releaseResources();
    }

    EXPECT_EQ(player.allocations, 0);
    EXPECT_EQ(player.frees, 0);
}

TEST(RealtimeAllocation, ShimmerFramesNeverAllocateAtAnyBlockSize)
{
    // Frames fall inside blocks, at their ends and across several of them: one sample at a
    // time, common host sizes and a block as large as prepared, several hops each.
    constexpr int preparedMaximum = 2048;
    QuelloraProcessor processor;
    CountingPlayer player(processor, preparedMaximum);
    processor.prepareToPlay(48000.0, preparedMaximum);
    setParameter(processor, shimmerAmount, 100.0f);
    setParameter(processor, shimmerDecay, 2.0f);
    player.play(8192); // the shimmer fades in
    for (const int block : {1, 64, 512, preparedMaximum})
    {
        SCOPED_TRACE(block);
        player.fixedBlock = block;
        const long before = player.allocations + player.frees;
        player.play(4 * preparedMaximum);
        EXPECT_EQ(player.allocations + player.frees, before);
    }
    processor.releaseResources();
}

TEST(RealtimeAllocation, PictureResultArrivingMidStreamDoesNotAllocateInTheCallback)
{
    TempFolder folder;
    const auto file = writePng(makePicture(7, 96, 64), folder.file("mid-stream.png"));
    ASSERT_TRUE(file.existsAsFile());

    QuelloraProcessor processor;
    processor.prepareToPlay(48000.0, maximumBlock);
    setParameter(processor, imageInfluence, 100.0f);
    setParameter(processor, shimmerAmount, 60.0f);
    CountingPlayer player(processor);
    player.play(4096);

    // The picture loads and its analysis lands while the callback keeps running: the message
    // loop runs between blocks, as the host's message thread would run beside its audio thread.
    processor.loadImageFile(file);
    int mode = 0;
    player.play(48000 * 2,
                [&](int block)
                {
                    pumpMessages(1);
                    if (block % 40 == 39)
                    {
                        setParameter(processor, analysisMode, (float)(++mode % 4));
                        processor.reanalyse();
                    }
                });
    ASSERT_TRUE(waitForAnalysis(processor));
    player.play(8192);

    EXPECT_TRUE(processor.activeResult().valid);
    EXPECT_EQ(player.allocations, 0);
    EXPECT_EQ(player.frees, 0);
}

TEST(RealtimeAllocation, BypassedAndFadingInOrOutOfBypassNeverAllocates)
{
    QuelloraProcessor processor;
    CountingPlayer player(processor);
    for (const double sampleRate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(sampleRate);
        processor.prepareToPlay(sampleRate, maximumBlock);
        setParameter(processor, shimmerAmount, 60.0f);
        player.play(4096);
        // Long stretches either way, then a toggle every few blocks: fades cut short midway.
        player.bypassed = true;
        player.play(16384);
        player.bypassed = false;
        player.play(8192);
        player.play(32768, [&](int block) { player.bypassed = block % 3 == 0; });
        processor.releaseResources();
    }

    EXPECT_EQ(player.allocations, 0);
    EXPECT_EQ(player.frees, 0);
}
