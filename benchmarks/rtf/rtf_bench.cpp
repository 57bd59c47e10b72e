// Reading and writing a 5 MB RTF document: a long record of formatted
// paragraphs, bullets, accented and non-Latin text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rtf/document.h"

namespace {

// About 5 MB of RTF as our writer gives it.
const std::string& BigRtf() {
    // Built on the first call and shared afterwards; the benchmarks call this before their loops,
    // so the building is not timed.
    static const std::string rtf = [] {
        std::string body = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                           "{\\colortbl ;\\red128\\green0\\blue0;\\red0\\green0\\blue255;}\\viewkind4\\uc1";
        // The size is tested before each paragraph, so the text ends up to one paragraph past
        // 5,000,000 bytes.
        for (int i = 0; body.size() < 5 * 1000 * 1000; ++i) {
            body += "\\pard";
            // Paragraphs 0, 35, 70 and so on are both centred and bulleted.
            if (i % 7 == 0) body += "\\qc";
            // The bullet hangs: text is indented 720 twips and the first line starts 360 to the
            // left of it.
            if (i % 5 == 0) body += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}\\li720\\fi-360";
            body += " Paragraph " + std::to_string(i) +
                    " with {\\b bold}, {\\i italic}, {\\ul underlined} and {\\cf1 coloured} words, "
                    "caf\\'e9 cr\\'e8me br\\'fbl\\'e9e, \\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090?, "
                    "{\\f1\\fs28 a larger serif run} and some more plain text to make the line long enough.\\par\r\n";
        }
        return body + "}";
    }();
    return rtf;
}

void BM_Read5MB(benchmark::State& state) {
    const std::string& rtf = BigRtf();
    // A new document each time, so its making and destruction are timed with the reading.
    for (auto _ : state) {
        rtf::Document d;
        d.SetRtf(rtf);
        benchmark::DoNotOptimize(d.Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_Read5MB)->Unit(benchmark::kMillisecond);

void BM_Write5MB(benchmark::State& state) {
    rtf::Document d;
    d.SetRtf(BigRtf());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = d.Rtf();
        // Throughput is counted on the bytes written, which need not equal the size of the text
        // read in.
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Write5MB)->Unit(benchmark::kMillisecond);

void BM_PlainText5MB(benchmark::State& state) {
    rtf::Document d;
    // Read in before the loop, so the timing covers Text() and not the parsing.
    d.SetRtf(BigRtf());
    for (auto _ : state) benchmark::DoNotOptimize(d.Text().size());
}
BENCHMARK(BM_PlainText5MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
