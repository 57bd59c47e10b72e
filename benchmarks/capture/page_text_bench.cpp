// The page text Save All Text is handed (GetOuterText3 of the page's HTML)
// over a 2 MB page of ordinary markup, against Qt's own rich-text reading of
// the same bytes in the same run (QTextDocument::setHtml, then
// toPlainText): the page text should take at most half its time.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdlib>
#include <string>

#include "capture/common/page_text.h"

namespace {

// Paragraphs, headings, lists, links, a table and entities, with a style
// sheet and scripts that must not count as text: about 2 MB.
std::string BigPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Big page</title>\n"
        "<style>body { font-family: serif } .n { color: #333 }</style>\n"
        "<script>var counter = 0; function tick() { counter++; }</script></head><body>\n";
    int i = 0;
    while (html.size() < 2u * 1024 * 1024) {
        const std::string n = std::to_string(i++);
        html += "<h2 id=\"s" + n + "\">Section " + n + " &amp; more</h2>\n"
                "<p class=\"n\">Some <b>bold words</b>, <i>leaning words</i> and a "
                "<a href=\"/page" + n + ".htm\">link to page " + n + "</a> &ndash; with &quot;quotes&quot;.</p>\n"
                "<ul><li>first item " + n + "</li><li>second item</li></ul>\n"
                "<table><tr><td>cell " + n + "</td><td>cell two</td></tr></table>\n"
                "<script>tick();</script>\n";
    }
    html += "</body></html>\n";
    return html;
}

const std::string& Page() {
    static const std::string page = BigPage();
    return page;
}

void PageText(benchmark::State& state) {
    std::size_t chars = 0;
    for (auto _ : state) {
        const std::string text = capture::GetOuterText3(Page());
        chars = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(chars);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(PageText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void QtRichTextReading(benchmark::State& state) {
    const QString html = QString::fromUtf8(Page().data(), static_cast<qsizetype>(Page().size()));
    std::size_t chars = 0;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        chars = static_cast<std::size_t>(text.toUtf8().size());
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(chars);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(QtRichTextReading)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // Qt's rich-text reading needs the font database of a GUI application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
