// quellora-soak: long random sessions through the built VST3, as a host would run them.
// Exit status 0 when every run passed and all runs gave the same output checksum.
#include "SoakOptions.h"
#include "SoakRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>
#include <iostream>
#include <random>

using namespace quellora::soak;

namespace
{

// The host owns the X error handler; without a window manager (Xvfb) a few window-manager
// atoms are missing and Xlib's default handler would end the process over them.
void tolerateXErrorsLikeAHost()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// Pictures from the seed, of several sizes and shapes, for the runs to load.
void writePictures(const juce::File& folder, std::uint32_t seed)
{
    std::mt19937 random(seed ^ 0x5eedu);
    struct Size
    {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {7, 5}, {64, 48}, {300, 200}, {17, 260}, {256, 256}};
    for (size_t p = 0; p < std::size(sizes); ++p)
    {
        juce::Image picture(juce::Image::ARGB, sizes[p].w, sizes[p].h, true);
        const int stripe = 1 + (int)(random() % 16);
        for (int y = 0; y < sizes[p].h; ++y)
            for (int x = 0; x < sizes[p].w; ++x)
                picture.setPixelAt(
                    x, y,
                    juce::Colour((juce::uint8)(random() & 0xff), (juce::uint8)(((x / stripe) % 2) * 200),
                                 (juce::uint8)(y * 255 / juce::jmax(1, sizes[p].h - 1)),
                                 (juce::uint8)(p == 4 ? (x * 255) / juce::jmax(1, sizes[p].w - 1) : 255)));
        juce::FileOutputStream out(folder.getChildFile("source-" + juce::String((int)p) + ".png"));
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
}

void print(const SoakResult& r, int run)
{
    std::cout << "run " << run << ": " << juce::String(r.secondsPlayed, 1) << " s of audio in " << r.blocks
              << " blocks (" << r.blocksBeyondMaximum << " beyond the prepared maximum), " << r.editorOpenings
              << " editor openings, " << r.pictureLoads << " pictures, " << r.stateRestores
              << " state restores, " << r.sampleRateChanges << " sample-rate changes; peak "
              << r.largestOutput << ", checksum " << juce::String::toHexString((juce::int64)r.checksum)
              << ", faults " << r.faultCount << std::endl;
    for (const auto& f : r.faults)
        std::cout << "  fault at " << f << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    SoakOptions options;
    juce::String error;
    if (args.contains("--help") || !parseSoakOptions(args, options, error))
    {
        std::cerr << error << "\n" << soakUsage();
        return args.contains("--help") ? 0 : 2;
    }
    if (!options.plugin.exists())
    {
        std::cerr << "no plug-in at " << options.plugin.getFullPathName() << "\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrorsLikeAHost();
    // A name of its own: two soaks started together (as the test suite does) would otherwise
    // pick the same free name, and the first to finish would delete the other's pictures.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("quellora-soak-" + juce::Uuid().toDashedString());
    folder.createDirectory();
    writePictures(folder, options.seed);

    int status = 0;
    {
        juce::VST3PluginFormat format;
        std::uint64_t firstChecksum = 0;
        for (int run = 1; run <= options.runs; ++run)
        {
            SoakRun soak(options, format, folder);
            const auto result = soak.run();
            print(result, run);
            if (result.faultCount > 0)
                status = 1;
            if (run == 1)
                firstChecksum = result.checksum;
            else if (result.checksum != firstChecksum)
            {
                std::cout << "run " << run << " differs from run 1 with the same seed" << std::endl;
                status = 1;
            }
        }
    }
    folder.deleteRecursively();
    std::cout << (status == 0 ? "soak passed" : "soak FAILED") << std::endl;
    return status;
}
