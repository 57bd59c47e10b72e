// Quick Save's analysers over one 5 MB captured text (mail headers, 60 000
// tags of 3 000 kinds, month words throughout, a date in the last
// kilobyte), against a plain baseline in the same run: one hand-written
// case-folding pass over the same text for the same markers, and a one-pass
// tag stripper. The analysers should stay within 3 times the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "capture/quicksave/capture_reset.h"
#include "capture/text/record_text.h"
#include "capture/text/text_dates.h"
#include "capture/text/text_filter.h"
#include "capture/text/text_html.h"
#include "capture/text/text_subject.h"
#include "platform/vb/strings.h"

namespace {

const std::string& CapturedText() {
    static const std::string text = [] {
        std::string s = "From: \"Ann Lee\" <ann@example.org>\r\nTo: bob@example.org\r\n"
                        "Subject: Re: The quarterly report\r\nDate: Thu, 12 Apr 2007 09:15:00 GMT\r\n\r\n";
        static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July",
                                             "August", "September", "October", "November", "December"};
        int tag = 0;
        while (s.size() < 5u * 1024 * 1024 - 1024) {
            const int kind = tag % 3000;
            s += "<span class=\"k" + std::to_string(kind) + "\">word of " + months[tag % 12] +
                 " in the text</span> \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D and more plain words follow here\r\n";
            tag += 2;  // an opening and a closing tag
        }
        s += std::string(200, '.') + " Posted on 12/25/2008 by admin\r\nEND OF MESSAGE\r\nfooter";
        return s;
    }();
    return text;
}

void Analysers(benchmark::State& state) {
    const std::string& t = CapturedText();
    for (auto _ : state) {
        std::string kept = capture::EmailFilterCut(t, "From:", "END OF MESSAGE");
        std::string stripped = capture::RemTags(kept);
        bool clear = false;
        auto date = capture::DateInText(vb::Left(t, 10000), clear);
        std::string subject;
        capture::SubjectOf(vb::Left(t, 10000), subject);
        std::string first = capture::FirstLineOf(t);
        std::string repaired = capture::RepairMisdecodedPunctuation(t);
        benchmark::DoNotOptimize(stripped.data());
        benchmark::DoNotOptimize(date);
        benchmark::DoNotOptimize(subject.data());
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(repaired.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t.size()));
}

// The baseline: one pass folding case and looking for every marker the
// analysers look for, then one pass dropping everything between < and >.
void Baseline(benchmark::State& state) {
    const std::string& t = CapturedText();
    static const char* const markers[] = {"from:", "date:", "subject:", "end of message", "jan", "feb", "mar",
                                          "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (auto _ : state) {
        std::size_t hits = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = static_cast<char>(t[i] | 0x20);
            for (const char* m : markers) {
                if (c != m[0]) continue;
                std::size_t k = 1;
                while (m[k] && i + k < t.size() && static_cast<char>(t[i + k] | 0x20) == m[k]) ++k;
                if (!m[k]) ++hits;
            }
            if (t[i] == '\xC3' && i + 4 < t.size() && std::memcmp(&t[i + 2], "\xE2\x82\xAC", 3) == 0) ++hits;
        }
        std::string out;
        out.reserve(t.size());
        bool inTag = false;
        for (char c : t) {
            if (c == '<') inTag = true;
            else if (c == '>') inTag = false;
            else if (!inTag) out.push_back(c);
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t.size()));
}

// Each analyser alone, to see where the time goes.
template <class F>
void One(benchmark::State& state, F f) {
    const std::string& t = CapturedText();
    for (auto _ : state) benchmark::DoNotOptimize(f(t));
}

}  // namespace

BENCHMARK_CAPTURE(One, EmailFilter, [](const std::string& t) { return capture::EmailFilterCut(t, "From:", "END OF MESSAGE").size(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(One, RemTags, [](const std::string& t) { return capture::RemTags(t).size(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(One, DateInText, [](const std::string& t) { bool c; return capture::DateInText(vb::Left(t, 10000), c).has_value(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(One, FirstLine, [](const std::string& t) { return capture::FirstLineOf(t).size(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(One, StepD, [](const std::string& t) { return capture::RepairMisdecodedPunctuation(t).size(); })->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Analysers)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_MAIN();
