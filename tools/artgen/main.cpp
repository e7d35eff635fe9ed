// artgen: draws every picture and synthesises every sound of the game into a resources folder, then
// checks the result against MANIFEST.md. Run by the build; its output is never edited by hand.
//
//   artgen --out DIR [--manifest FILE] [--list]
//
// Exit status 0 when every manifest entry was written and nothing else, 1 otherwise, 2 on bad usage.

#include "BlockArt.h"
#include "FlowArt.h"
#include "IconArt.h"
#include "OutputSet.h"
#include "RunnerArt.h"
#include "ScreenArt.h"
#include "SoundArt.h"
#include "TipsArt.h"
#include "UiArt.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

void Usage() {
    std::fprintf(stderr, "usage: artgen --out DIR [--manifest FILE] [--list]\n");
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path outDir;
    std::filesystem::path manifest;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) {
            manifest = argv[++i];
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (outDir.empty()) {
        Usage();
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    artgen::OutputSet out(outDir);
    // Each family draws into its own surfaces and writes its own files, so they run side by side;
    // the bytes written never depend on which finishes first.
    std::vector<std::function<void(artgen::OutputSet&)>> families = {
        artgen::BlockArt::Generate,  artgen::UiArt::Generate,    artgen::IconArt::Generate,
        artgen::ScreenArt::Generate, artgen::SoundArt::Generate, artgen::RunnerArt::Generate,
        artgen::FlowArt::Generate,   artgen::TipsArt::Generate,
    };
    std::vector<std::thread> workers;
    for (auto& family : families) {
        workers.emplace_back([&out, &family] { family(out); });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    if (list) {
        for (const std::string& path : out.Written()) {
            std::printf("%s\n", path.c_str());
        }
    }
    bool ok = out.FailureCount() == 0;
    if (!manifest.empty() && !out.MatchesManifest(manifest)) {
        ok = false;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "artgen: %zu resources in %s (%.2f s)%s\n", out.WrittenCount(), outDir.c_str(),
                 seconds, ok ? "" : " - FAILED");
    return ok ? 0 : 1;
}
