// Headless load and parse of a large page against gumbo's own parse of the
// same bytes: the cost of our document model on top of the parser.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/web/headless_engine.h"

namespace {

// About 2 MB of markup with 2 000 links among paragraphs, tables and images.
std::string BigPage() {
    std::string html = "<!DOCTYPE html><html><head><title>Big page</title></head><body>\n";
    int link = 0;
    // Each block is well under 1 KB, so reaching 2 MiB takes more than 2000 blocks and the link
    // cap below is always met.
    for (int block = 0; html.size() < 2 * 1024 * 1024; ++block) {
        html += "<div class=\"block\" id=\"b" + std::to_string(block) + "\"><h2>Section " + std::to_string(block) +
                "</h2>\n<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation "
                "ullamco laboris nisi ut aliquip ex ea commodo consequat.</p>\n";
        // Until the cap, link and block run in step: block 7 holds page7.html and 7.gif. Later
        // blocks have neither a link nor an image.
        if (link < 2000) {
            html += "<p><a href=\"page" + std::to_string(link) + ".html\" title=\"Link " + std::to_string(link) +
                    "\">Link number " + std::to_string(link) + "</a> and <img src=\"img/" + std::to_string(block) +
                    ".gif\" alt=\"\"></p>\n";
            ++link;
        }
        html += "<table><tr><td>cell one</td><td>cell two</td></tr><tr><td>3</td><td>4</td></tr></table></div>\n";
    }
    return html + "</body></html>\n";
}

struct Fixture {
    std::string html = BigPage();
    std::filesystem::path file;
    Fixture() {
        file = std::filesystem::temp_directory_path() / ("bench_web_" + std::to_string(::getpid()) + ".html");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it; binary mode keeps its bytes equal to html.
        std::ofstream(file, std::ios::binary) << html;
    }
    ~Fixture() { std::filesystem::remove(file); }
};

// Built on first use and shared by both benchmarks; the static's destructor removes the file at
// normal exit.
Fixture& Page() {
    static Fixture f;
    return f;
}

void BM_GumboParse(benchmark::State& state) {
    const std::string& html = Page().html;
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
        benchmark::DoNotOptimize(out->root);
        // Freed inside the loop, so the figure covers building and releasing the tree, and memory
        // does not pile up over the iterations.
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

void BM_HeadlessLoad(benchmark::State& state) {
    // Declared before the engine, whose callback holds a reference to it, so the queue outlives
    // the engine.
    std::deque<std::function<void()>> work;
    web::HeadlessEngine engine([&](std::function<void()> f) { work.push_back(std::move(f)); });
    const std::string url = Page().file.string();
    std::size_t links = 0;
    for (auto _ : state) {
        engine.Navigate({url});
        // The benchmark acts as the event loop: it runs queued work, including what that work
        // posts, until nothing is left, and only then reads the document.
        while (!work.empty()) {
            auto f = std::move(work.front());
            work.pop_front();
            f();
        }
        links = engine.Document()->links().size();
        benchmark::DoNotOptimize(links);
    }
    // Checks the last load against BigPage's 2000 links, so a load that failed quickly is reported
    // as an error instead of a good time.
    if (links != 2000) state.SkipWithError("the page did not load with its 2000 links");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().html.size()));
}

}  // namespace

BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
