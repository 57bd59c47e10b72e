// The page-save benchmark: the page of mkpage.py (twenty kinds of reference
// and N numbered pictures, a linked page) served from the local test server
// and saved in one run by the program (save_page --links: the whole program
// started headless, Save Web Page and Links with the linked page ticked) and
// by wget (-p -k -E -nH -r -l 1). Each copy is then opened in Qt WebEngine
// with the network cut and judged by what it shows: the kinds kept, the
// pictures decoded, the requests that would still leave. Times: the
// program's capture alone and its whole run (start included), against
// wget's whole run.
//
// Run by hand: build/benchmarks/capture/bench_save_bench; with
// ENOTRA_BENCH_DESKTOP=1 in the environment the program saves through Qt
// WebEngine on the offscreen view (save_page --desktop) instead of the
// headless browser. --benchmark_repetitions=N gives the mean and spread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "run_command.h"
#include "support/http/test_server.h"
#include "support/savedcopy/bench_page.h"

namespace fs = std::filesystem;

namespace {

using namespace benchcapture;

QApplication& App() {
    static QApplication* app = [] {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        static int argc = 1;
        static char name[] = "bench_save_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

bool Desktop() {
    const char* v = std::getenv("ENOTRA_BENCH_DESKTOP");
    return v && *v && std::string(v) != "0";
}

std::string LastLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

void Report(const char* who, int n, const savedcopy::BenchJudgement& j, double ms) {
    std::cout << who << " N=" << n << ": " << j.kept.size() << "/" << savedcopy::BenchKinds().size()
              << " kinds kept, " << j.imagesDecoded << "/" << n << " pictures decoded, " << j.refused.size()
              << " requests left, " << static_cast<long>(ms) << " ms\n";
    if (!j.lost.empty()) {
        std::cout << "  lost:";
        for (const std::string& k : j.lost) std::cout << " [" << k << "]";
        std::cout << "\n";
    }
    for (std::size_t i = 0; i < j.refused.size() && i < 5; ++i) std::cout << "  left: " << j.refused[i] << "\n";
}

void BM_SavePageBesideWget(benchmark::State& state) {
    App();
    const int n = static_cast<int>(state.range(0));
    const fs::path work = fs::temp_directory_path() / ("enotra-save-bench-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path site = work / "site";
    if (std::system(("python3 " + Quote(std::string(ENOTRA_SOURCE_DIR) + "/benchmarks/capture/mkpage.py") + " " +
                     std::to_string(n) + " " + Quote(site.string()))
                        .c_str()) != 0) {
        state.SkipWithError("mkpage.py failed");
        return;
    }
    testhttp::Server server(site);
    const std::string url = server.Url("/index.html");
    const std::string saver = std::string(ENOTRA_BINARY_DIR) + "/benchmarks/capture/save_page";

    for (auto _ : state) {
        const fs::path ours = work / "ours", peer = work / "wget";
        fs::remove_all(ours);
        fs::remove_all(peer);
        const int before = server.TotalRequests();
        const Ran program = Run(Quote(saver) + " " + Quote(url) + " " + Quote(ours.string()) + " --links" +
                                    (Desktop() ? " --desktop" : ""),
                                work / "save_page.err");
        const int programRequests = server.TotalRequests() - before;
        const Ran wget = Run("wget -q -p -k -E -nH -r -l 1 -P " + Quote(peer.string()) + " " + Quote(url),
                             work / "wget.err");
        const std::string copy = LastLine(program.out);
        if (program.status != 0 || copy.empty()) {
            std::cerr << program.err;
            state.SkipWithError("save_page made no record");
            break;
        }
        const double capture = CaptureMs(program.err);
        const savedcopy::BenchJudgement mine = savedcopy::JudgeBenchCopy(site.string(), copy);
        const savedcopy::BenchJudgement theirs = savedcopy::JudgeBenchCopy(site.string(), (peer / "index.html").string());
        Report(Desktop() ? "program (desktop)" : "program", n, mine, capture);
        std::cout << "  whole run " << static_cast<long>(program.ms) << " ms, " << programRequests
                  << " requests to the server\n";
        Report("wget   ", n, theirs, wget.ms);
        state.counters["kinds"] = static_cast<double>(mine.kept.size());
        state.counters["kinds_wget"] = static_cast<double>(theirs.kept.size());
        state.counters["decoded"] = mine.imagesDecoded;
        state.counters["decoded_wget"] = theirs.imagesDecoded;
        state.counters["left"] = static_cast<double>(mine.refused.size());
        state.counters["left_wget"] = static_cast<double>(theirs.refused.size());
        state.counters["capture_ms"] = capture;
        state.counters["run_ms"] = program.ms;
        state.counters["wget_ms"] = wget.ms;
        state.counters["ratio"] = wget.ms > 0 ? capture / wget.ms : 0;
        state.counters["run_ratio"] = wget.ms > 0 ? program.ms / wget.ms : 0;
    }
    fs::remove_all(work);
}
BENCHMARK(BM_SavePageBesideWget)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
