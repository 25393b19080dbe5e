/*
 * Checks that paths which are not regular files are turned away at three levels: the file reader,
 * the image decoder and the processor's state restore. One helper builds the cases inside a
 * temporary folder, and two of the tests loop over them. The folder must outlive the loop, since
 * most cases live in it. The remaining test covers ordinary files, including one reached through a
 * link, and the size bound.
 */
#include "ReliabilityFixtures.h"

#include "analysis/ImageDecoding.h"
#include "core/RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quellora;
using namespace quellora::testing;

namespace
{

struct SpecialFile
{
    const char* name;
    juce::File file;
};

// A FIFO blocks a reader for ever, /dev/zero never ends, a folder is no picture: none of
// them may be read, and refusing them must be immediate.
std::vector<SpecialFile> specialFiles(const TempFolder& folder)
{
    // The picture extension means a check of the name alone would let this through; the link and
    // the folder below are named alike.
    const auto fifo = folder.file("waiting.png");
    ::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600);
    const auto linkToZero = folder.file("zero.png");
    // JUCE calls this on the target and passes the path of the link to create.
    juce::File("/dev/zero").createSymbolicLink(linkToZero, true);
    const auto directory = folder.file("pictures.png");
    directory.createDirectory();
    return {{"fifo", fifo},
            {"/dev/zero", juce::File("/dev/zero")},
            {"link to /dev/zero", linkToZero},
            {"folder", directory},
            {"missing", folder.file("missing.png")}};
}

} // namespace

TEST(SpecialFiles, AreRefusedWithoutReadingThem)
{
    TempFolder folder;
    for (const auto& special : specialFiles(folder))
    {
        SCOPED_TRACE(special.name);
        EXPECT_FALSE(isRegularFile(special.file));
        juce::MemoryBlock contents;
        const auto result = readRegularFile(special.file, 1 << 20, contents);
        EXPECT_TRUE(result.failed());
        // For the link, the message must start with the link's own path, not with /dev/zero.
        EXPECT_TRUE(result.getErrorMessage().startsWith(special.file.getFullPathName()));
        EXPECT_EQ(contents.getSize(), 0u);
        EXPECT_FALSE(decodeImageFile(special.file).isValid());
    }
}

TEST(SpecialFiles, RegularFilesAreReadUpToTheirBound)
{
    TempFolder folder;
    const auto file = folder.file("bytes.bin");
    ASSERT_TRUE(file.replaceWithText("0123456789"));
    const auto link = folder.file("link.bin");
    ASSERT_TRUE(file.createSymbolicLink(link, true));

    juce::MemoryBlock contents;
    // The bound is inclusive: ten bytes pass with a bound of 10, and the next read fails with 9.
    EXPECT_TRUE(readRegularFile(link, 10, contents).wasOk());
    EXPECT_EQ(contents.toString(), "0123456789");
    const auto tooLarge = readRegularFile(file, 9, contents);
    EXPECT_TRUE(tooLarge.failed());
    EXPECT_TRUE(tooLarge.getErrorMessage().contains("too large"));
    // The block still held ten bytes from the read above, so a size of 0 shows that a failed read
    // empties it.
    EXPECT_EQ(contents.getSize(), 0u);
}

// A project naming a special file as its picture: the restore returns at once, the
// parameters apply and the picture stays as it was.
TEST(SpecialFiles, AStateNamingOneKeepsThePicture)
{
    TempFolder folder;
    const auto picture = writePng(makePicture(3, 32, 32), folder.file("good.png"));
    for (const auto& special : specialFiles(folder))
    {
        SCOPED_TRACE(special.name);
        QuelloraProcessor processor;
        processor.loadImageFile(picture);
        ASSERT_TRUE(processor.picture().isValid());
        setParameter(processor, decayTime, 9.0f);
        auto state = stateNaming(processor, special.file);
        // The state holds 9; moving the live value to 2 first makes the 9 expected below proof
        // that the restore applied it.
        setParameter(processor, decayTime, 2.0f);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        processor.setStateInformation(state.getData(), (int)state.getSize());
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
        EXPECT_NEAR(processor.getParameterValue(decayTime), 9.0f, 1e-3f);
        EXPECT_EQ(processor.getImageFilePath(), picture.getFullPathName());

        // Nor does a save write the special file's path back.
        processor.loadImageFile(special.file);
        EXPECT_EQ(processor.getImageFilePath(), picture.getFullPathName());
        waitForAnalysis(processor);
    }
}
