// Text-compare search and replace over a 5 MB saved page, against a plain
// byte search of the same page.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/vb/bytes.h"
#include "platform/vb/strings.h"

namespace {

// Times searching and replacing in one generated page, pairing plain string_view loops with the vb
// calls that do the same job. The page is built on the first call and shared by reference, so
// every benchmark reads identical bytes and none may change it. Each one reports its iterations
// times the page size as bytes processed, which makes the throughput figures comparable.
const std::string& Page() {
    static const std::string page = [] {
        const std::string chunk =
            "<P>Lorem ipsum dolor sit amet, <A HREF=\"page12.htm\">Consectetur</A> adipiscing elit, sed do "
            "eiusmod tempor incididunt ut labore et dolore magna aliqua. <IMG SRC=\"images/pic.gif\"></P>\n";
        std::string s = "<HTML><HEAD><TITLE>Saved page</TITLE></HEAD><BODY>\n";
        while (s.size() < 5 * 1024 * 1024) s += chunk;
        s += "<P>The Closing Paragraph of the page.</P></BODY></HTML>\n";
        return s;
    }();
    return page;
}

// The match sits at the end, so every search reads the whole page.
constexpr std::string_view kExact = "Closing Paragraph";
constexpr std::string_view kOtherCase = "closing paragraph";

void PlainFind(benchmark::State& state) {
    std::string_view page = Page();
    for (auto _ : state) benchmark::DoNotOptimize(page.find(kExact));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void InStrText(benchmark::State& state) {
    // The needle is lower case while the page has "Closing Paragraph", so only a comparison that
    // ignores case finds it.
    for (auto _ : state) benchmark::DoNotOptimize(vb::InStr(1, Page(), kOtherCase, vb::vbTextCompare));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Page().size()));
}

// An accented needle that is not on the page: the whole page is read.
void InStrTextAccented(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vb::InStr(1, Page(), "closing café", vb::vbTextCompare));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Page().size()));
}

void InStrBinary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vb::InStr(1, Page(), kExact));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Page().size()));
}

void BytesInStrText(benchmark::State& state) {
    // Same needle and mode as InStrText, so the two figures differ only by the function called.
    for (auto _ : state) benchmark::DoNotOptimize(vb::bytes::InStr(1, Page(), kOtherCase, vb::vbTextCompare));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Page().size()));
}

// A replace of a frequent tag: about 50 000 matches.
void PlainReplace(benchmark::State& state) {
    std::string_view page = Page();
    for (auto _ : state) {
        std::string out;
        // Room for the input only: each match turns 9 bytes into 14, so the result ends 5 bytes
        // longer per match.
        out.reserve(page.size());
        std::size_t pos = 0, p;
        while ((p = page.find("<IMG SRC=", pos)) != std::string_view::npos) {
            out.append(page, pos, p - pos);
            out += "<img data-src=";
            // Steps over the 9 characters of "<IMG SRC=", so the next search starts at the
            // address.
            pos = p + 9;
        }
        // The tail after the last match; with no match pos is still 0 and this copies the whole
        // page.
        out.append(page, pos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void ReplaceText(benchmark::State& state) {
    for (auto _ : state) {
        // The page writes the tag in capitals, so this lower-case needle matches only through the
        // text compare.
        std::string out = vb::Replace(Page(), "<img src=", "<img data-src=", 1, -1, vb::vbTextCompare);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Page().size()));
}

BENCHMARK(PlainFind);
BENCHMARK(InStrText);
BENCHMARK(InStrTextAccented);
BENCHMARK(InStrBinary);
BENCHMARK(BytesInStrText);
BENCHMARK(PlainReplace);
BENCHMARK(ReplaceText);

}  // namespace

BENCHMARK_MAIN();
