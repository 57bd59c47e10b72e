// A 200-page text record printed to a PDF file: the program's page printer
// (a page range at a time, each page drawn by the desktop's printing)
// against the same text printed by QTextDocument::print to a PDF printer
// set up by hand.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QPrinter>
#include <QTextDocument>
#include <string>

#include "support/first_paint.h"

#include "gui/qt_services.h"
#include "mail/print.h"
#include "platform/rtf/document.h"
#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"

namespace {

// About 50 lines of 12 points to a page.
constexpr int kPages = 200;
std::string LongText() {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= kPages * 48; ++i)
        rtf += "Line " + std::to_string(i) + " of a long record that goes on over many printed pages.\\par ";
    return rtf + "}";
}

struct Holder : ui::Form {
    rtf::RichTextBox Text1{this, "Text1"};
    Holder() : Form("frmBench") {}
};

QString Out(const char* name) { return QDir::tempPath() + "/" + name; }

// A printer is there (whatever this machine has installed), and its jobs
// are drawn by the desktop's printing into a PDF file.
class PdfOut : public ui::HeadlessServices {
public:
    explicit PdfOut(const QString& file) { qt_.SetOutputFile(file.toStdString()); }
    void Print(const ui::PrintJob& job) override { qt_.Print(job); }

private:
    gui::QtServices qt_;
};

void BM_PrintRTF(benchmark::State& state) {
    bench::App("bench_mail");
    Holder form;
    form.Text1.TextRTF(LongText());
    PdfOut services(Out("bench_print_rtf.pdf"));
    ui::SetServices(&services);
    for (auto _ : state) mail::PrintRTF(form.Text1, 1440, 1440, 1440, 1440);
    ui::SetServices(nullptr);
}

void BM_QTextDocumentPrint(benchmark::State& state) {
    bench::App("bench_mail");
    rtf::Document source;
    source.SetRtf(LongText());
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Out("bench_print_qt.pdf"));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
        rtf::QtDocument(source)->print(&printer);
    }
}

BENCHMARK(BM_PrintRTF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
