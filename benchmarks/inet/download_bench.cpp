// A page of 200 resources of 10 KB each from the local test server: one
// session that keeps its connection, against a new connection per resource.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "http/test_server.h"
#include "platform/inet/download.h"

namespace {

constexpr int kResources = 200;
constexpr std::size_t kSize = 10 * 1024;

testhttp::Server& Site() {
    // Every path it is asked for has an answer of its own; the folder is never read.
    static testhttp::Server server(std::filesystem::temp_directory_path() / "enotra-bench-no-folder");
    static bool ready = [] {
        for (int i = 0; i < kResources; ++i) server.Page("/r/" + std::to_string(i), std::string(kSize, 'a' + i % 26), "image/gif");
        return true;
    }();
    (void)ready;
    return server;
}

inet::Options Quiet(bool reuse) {
    inet::Options o;
    o.fillCache = false;  // measure the network, not the disk
    o.reuseConnections = reuse;
    return o;
}

void Fetch(benchmark::State& state, inet::Session& s, int i) {
    auto r = s.Get(Site().Url("/r/" + std::to_string(i)));
    if (!r.ok() || r.body.size() != kSize) state.SkipWithError(r.message.c_str());
}

void BM_PageReusedConnection(benchmark::State& state) {
    for (auto _ : state) {
        inet::Session s(Quiet(true));
        for (int i = 0; i < kResources; ++i) Fetch(state, s, i);
    }
    state.SetItemsProcessed(state.iterations() * kResources);
}

void BM_PageNewConnectionEach(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kResources; ++i) {
            inet::Session s(Quiet(false));
            Fetch(state, s, i);
        }
    }
    state.SetItemsProcessed(state.iterations() * kResources);
}

// A fixed count: every new connection leaves a socket waiting to close, so a
// long run would use up the local ports.
BENCHMARK(BM_PageReusedConnection)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PageNewConnectionEach)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
