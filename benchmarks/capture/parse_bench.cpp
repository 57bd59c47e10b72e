// The page resource collector over a 2 MB page of 20,000 references of
// every kind it collects, the fetcher answering from memory, against
// gumbo's parse of the same bytes in the same run: the collector's work
// (every phase, every reference fetched, rewritten and listed) should stay
// within 1.5 times a plain parse.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>
#include <unordered_map>

#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/common/leaf_name.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_scan.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_state.h"

namespace {

// Every reference is fetched at once under its file name; nothing is
// scanned further (the saved files are no scripts or pages of their own).
class MemoryFetcher : public capture::ParserSeam {
public:
    // Cuts the address at its question mark before taking the file name, so the "?v=2" of the
    // style sheet links never reaches a saved name. An address without one is kept whole, since
    // find then returns npos.
    capture::FetchResult Fetch(const capture::FetchRequest& r) override {
        ++fetches;
        capture::FetchResult out;
        out.fetched = true;
        out.localName = capture::LeafName(TrimSubdir(r.address.substr(0, r.address.find('?'))));
        // The key is in lower case, as in the lookups below, so names differing only in case are
        // one file. The content is a single byte, in step with FileSize.
        files_[capture::scan::Lower(out.localName)] = "x";
        // This list is global and outlives the fetcher's own files, so the benchmark has to clear
        // both before each pass.
        gsDupes.Add(out.localName);
        return out;
    }
    bool FileExists(const std::string&, const std::string& n) override {
        return files_.count(capture::scan::Lower(n)) > 0;
    }
    // A name that was never stored reads as empty text, just like an empty file; only FileExists
    // tells the two apart.
    std::string ReadFile(const std::string&, const std::string& n) override {
        auto it = files_.find(capture::scan::Lower(n));
        return it == files_.end() ? std::string() : it->second;
    }
    void WriteFile(const std::string&, const std::string& n, const std::string& t) override {
        files_[capture::scan::Lower(n)] = t;
    }
    std::vector<std::string> ListFiles(const std::string&) override { return {}; }
    std::int64_t FileSize(const std::string&, const std::string&) override { return 1; }
    void Reset() {
        files_.clear();
        fetches = 0;
    }
    // Counts calls, not distinct files: an address fetched twice counts twice.
    int fetches = 0;

private:
    // Keyed by name alone, the folder argument being ignored, so equal names from different
    // folders would share one entry.
    std::unordered_map<std::string, std::string> files_;
};

// 20,000 references of ten kinds among ordinary markup, about 2 MB.
std::string BigPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Big page</title>\n"
        "<style>.a{background:url(img/head.png)} @import url(\"css/print.css\") print;</style></head>\n"
        "<body background=\"img/body.gif\">\n";
    const std::string filler =
        "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation <a href=\"page.html\">ullamco</a> "
        "laboris nisi ut aliquip ex ea commodo consequat, <b>duis</b> aute irure dolor.</p>\n";
    // Case 7 writes three addresses (for i = 7: s7.png, s7x2.png and d7.png) and the others one
    // each, so the loop writes 24,000 addresses. Case 9 repeats the picture of case 0 in the same
    // ten (i = 19 names a10.gif again), which leaves 22,000 distinct ones.
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 10) {
        case 0: html += "<img src=\"img/a" + n + ".gif\" alt=\"\">"; break;
        case 1: html += "<img src='pics/b" + n + ".jpg'>"; break;
        case 2: html += "<img src=img/c" + n + ".png width=8>"; break;
        case 3: html += "<script src=\"js/s" + n + ".js\"></script>"; break;
        case 4: html += "<link rel=\"stylesheet\" href=\"css/c" + n + ".css?v=2\">"; break;
        case 5: html += "<div style=\"background:url('img/u" + n + ".png')\"></div>"; break;
        case 6: html += "<td background=\"img/t" + n + ".gif\"></td>"; break;
        case 7: html += "<img srcset=\"img/s" + n + ".png 1x, img/s" + n + "x2.png 2x\" src=\"img/d" + n + ".png\">"; break;
        case 8: html += "<video poster=\"img/v" + n + ".jpg\"></video>"; break;
        case 9: html += "<img src=\"img/a" + std::to_string(i - 9) + ".gif\">"; break;  // met before
        }
        html += '\n';
        if (i % 4 == 0) html += filler;
    }
    while (html.size() < 2 * 1024 * 1024) html += filler;
    return html + "</body></html>\n";
}

const std::string& Page() {
    static const std::string page = BigPage();
    return page;
}

void BM_HtmlParse3(benchmark::State& state) {
    MemoryFetcher fetcher;
    capture::SetSeam(&fetcher);
    gUrl = gUrlCheck = "http://bench.test/dir/page.htm";
    std::size_t out = 0;
    for (auto _ : state) {
        // Every pass must start with no names taken and no files stored, or it would meet the
        // results of the pass before. The clearing is kept out of the measured time.
        state.PauseTiming();
        capture::ResetParserState();
        gsDupes.clear();
        fetcher.Reset();
        state.ResumeTiming();
        out = capture::HtmlParse3(Page(), gUrl, "1", 0).size();
        benchmark::DoNotOptimize(out);
    }
    // Reset zeroes the count before each pass, so this is the figure of the last pass alone, not a
    // sum.
    state.counters["fetched"] = fetcher.fetches;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Page().size()));
    // The seam points at a local object, so it is taken back before that object goes out of scope.
    capture::SetSeam(nullptr);
}
BENCHMARK(BM_HtmlParse3)->Unit(benchmark::kMillisecond);

void BM_GumboParse(benchmark::State& state) {
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, Page().data(), Page().size());
        benchmark::DoNotOptimize(output);
        // The tree belongs to the caller and is freed in every pass, so the measured time covers
        // building and freeing it.
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Page().size()));
}
BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
