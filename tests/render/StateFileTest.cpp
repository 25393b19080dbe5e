// The renderer reads a --state file with the plug-in's own state reader: a block the plug-in
// would ignore is an error here, named with the reader's reason, and never hangs.
#include "RenderFixtures.h"
#include "support/HostileStates.h"

#include <gtest/gtest.h>

using namespace quellora;
using namespace quellora::testing;

TEST(StateFile, BlocksThePluginWouldIgnoreAreErrors)
{
    TempFolder folder;
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4800, 48000.0, 3), 48000.0);

    auto cases = quellora::testing::hostileStates();
    auto truncated = quellora::testing::wrapStateText(quellora::testing::stateTextSettingWetDryMixTo5());
    truncated.setSize(truncated.getSize() / 2);
    cases.push_back({"a block cut in half", truncated});
    for (const auto& state : cases)
    {
        SCOPED_TRACE(state.what);
        folder.file("state.bin").replaceWithData(state.block.getData(), state.block.getSize());
        const auto run = runCli(
            {folder.path("in.wav"), "-o", folder.path("out.wav"), "--state", folder.path("state.bin")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains("is not a saved Quellora state: ") ||
                    run.output.contains("too large"))
            << run.output;
        EXPECT_FALSE(folder.file("out.wav").exists());
    }

    // The good block they are built from renders.
    const auto good = quellora::testing::wrapStateText(quellora::testing::stateTextSettingWetDryMixTo5());
    folder.file("state.bin").replaceWithData(good.getData(), good.getSize());
    const auto run =
        runCli({folder.path("in.wav"), "-o", folder.path("out.wav"), "--state", folder.path("state.bin")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(folder.file("out.wav").existsAsFile());
}
