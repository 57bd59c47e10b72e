// The page import's own cost: Save Web Page on the capture benchmark's page
// (twenty kinds of reference and N numbered pictures) served from the local
// test server, every file of it already in the URL cache (save_page
// --cached: the whole program started headless, the page saved once, then
// saved again and timed), beside the least any saver must do with the same
// files: copy each of them with std::filesystem into a fresh folder and
// write the page once. Both in the same run, interleaved.
//
// Run by hand: build/benchmarks/capture/bench_import_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "support/http/bench_site.h"
#include "run_command.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace {

using namespace benchcapture;

// The plain copy: every file the page is made of copied into `to`, the
// page itself read and written once. Milliseconds.
double PlainCopy(const fs::path& site, const fs::path& to) {
    const auto start = std::chrono::steady_clock::now();
    fs::create_directories(to);
    for (const auto& e : fs::recursive_directory_iterator(site)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (name == "index.html" || name == "page2.html") continue;
        fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
    }
    std::ifstream in(site / "index.html", std::ios::binary);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    std::ofstream(to / "index.html", std::ios::binary) << page;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int NumberedPictureRequests(const testhttp::Server& server, int n) {
    int asked = 0;
    for (int i = 0; i < n; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "/img/n/%04d.png", i);
        asked += server.Requests(path);
    }
    return asked;
}

void BM_ImportFromTheCacheBesideAPlainCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path work = fs::temp_directory_path() / ("enotra-import-bench-" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path site = work / "site";
    testhttp::MakeBenchSite(site, n);
    testhttp::Server server(site);
    const std::string url = server.Url("/index.html");
    const std::string saver = std::string(ENOTRA_BINARY_DIR) + "/benchmarks/capture/save_page";

    int run = 0;
    for (auto _ : state) {
        const fs::path ours = work / ("ours" + std::to_string(run)), plain = work / ("plain" + std::to_string(run));
        ++run;
        const int before = NumberedPictureRequests(server, n);
        const Ran program = Run(Quote(saver) + " " + Quote(url) + " " + Quote(ours.string()) + " --cached",
                                work / "save_page.err");
        const double capture = CaptureMs(program.err);
        if (program.status != 0 || capture < 0) {
            std::cerr << program.err;
            state.SkipWithError("save_page made no record");
            break;
        }
        // The first save fetches each picture once; the timed one should
        // have taken all of them from the cache.
        const int asked = NumberedPictureRequests(server, n) - before;
        const double copy = PlainCopy(site, plain);
        std::cout << "N=" << n << ": import from the cache " << static_cast<long>(capture) << " ms, plain copy "
                  << static_cast<long>(copy) << " ms, ratio " << (copy > 0 ? capture / copy : 0)
                  << "; numbered pictures asked of the server in the run: " << asked << " (" << n
                  << " by the first save)\n";
        state.counters["import_ms"] = capture;
        state.counters["copy_ms"] = copy;
        state.counters["ratio"] = copy > 0 ? capture / copy : 0;
        state.counters["asked"] = asked;
        fs::remove_all(ours);
        fs::remove_all(plain);
    }
    fs::remove_all(work);
}
BENCHMARK(BM_ImportFromTheCacheBesideAPlainCopy)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
