#include "gui/qt_services.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "gui/convert.h"
#include "platform/rtf/qt_access.h"

namespace gui {

namespace {

// A printer set up as the program's printer pages are measured: Letter
// paper with the printable area a quarter inch inside it.
void SetUpPage(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// Runs a printing tool of the system (CUPS) by argument vector, never
// through a shell; false when it is not there or fails.
bool RunTool(const QString& name, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) return false;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

bool QtServices::PrinterDialog(ui::PrinterDialogRequest& req) {
    QPrinter printer;
    if (!printer_.empty()) printer.setPrinterName(Q(printer_));
    printer.setCopyCount(std::max(1, req.copies));
    if (req.fromPage > 0 && req.toPage >= req.fromPage) printer.setFromTo(req.fromPage, req.toPage);
    QPrintDialog d(&printer, DialogParent());
    d.setOption(QAbstractPrintDialog::PrintSelection, (req.flags & 0x4) == 0);
    d.setOption(QAbstractPrintDialog::PrintToFile, (req.flags & 0x100000) == 0);
    if (d.exec() != QDialog::Accepted) return false;
    req.copies = printer.copyCount();
    req.fromPage = printer.fromPage();
    req.toPage = printer.toPage();
    // The choice of the selection comes back as its flag, as the program
    // reads it.
    if (printer.printRange() == QPrinter::Selection) req.flags |= 0x1;
    else req.flags &= ~0x1L;
    req.printerName = S(printer.printerName());
    printer_ = req.printerName;
    outputFile_ = printer.outputFormat() == QPrinter::PdfFormat ? S(printer.outputFileName()) : std::string();
    // The printer chosen becomes the user's default, as the program tells
    // the user it will (CUPS's own tool; nothing happens without it).
    if (req.printerDefault && outputFile_.empty() && !req.printerName.empty())
        RunTool("lpoptions", {"-d", Q(req.printerName)});
    return true;
}

std::vector<std::string> QtServices::PrinterNames() {
    std::vector<std::string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(S(n));
    return out;
}

void QtServices::Print(const ui::PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
    if (!outputFile_.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(outputFile_));
    } else {
        std::string name = !job.printer.empty() ? job.printer : printer_;
        if (!name.empty()) printer.setPrinterName(Q(name));
    }
    QPainter p;
    if (!p.begin(&printer)) return;
    // Page positions are twips: 1440 to the inch.
    const double scale = printer.resolution() / 1440.0;
    const double pageHeight = printer.pageRect(QPrinter::DevicePixel).height() / scale;
    bool first = true;
    auto newPage = [&] {
        if (!first) printer.newPage();
        first = false;
    };
    for (const ui::PrintedPage& page : job.pages) {
        newPage();
        for (const ui::PrintItem& item : page.items) {
            if (item.kind == ui::PrintItem::RichText && item.document) {
                // The band of the layout the page was measured for.
                QTextDocument* doc = rtf::PrintLayout(item.document, item.width);
                const double height = item.layoutBottom - item.layoutTop;
                p.save();
                p.scale(scale, scale);
                p.translate(item.x, item.y - item.layoutTop);
                // A hair inside the band: the lines just above and below
                // it touch its edges, and a layout draws what touches.
                doc->drawContents(&p, QRectF(0, item.layoutTop + 0.5, item.width, std::max(0.0, height - 1.0)));
                p.restore();
            } else if (item.kind == ui::PrintItem::RichText) {
                // Rich text laid out from its place on: it goes on over as
                // many further sheets as it needs.
                const float width = static_cast<float>(printer.pageRect(QPrinter::DevicePixel).width() / scale) - item.x;
                auto text = std::make_shared<const std::string>(item.text);
                QTextDocument* doc = rtf::PrintLayout(text, width);
                const double total = doc->size().height();
                double from = 0, y = item.y;
                while (from < total) {
                    const double band = std::max(1.0, pageHeight - y);
                    p.save();
                    p.scale(scale, scale);
                    p.translate(item.x, y - from);
                    doc->drawContents(&p, QRectF(0, from, width, band));
                    p.restore();
                    from += band;
                    y = 0;
                    if (from < total) printer.newPage();
                }
            } else {
                QFont f = ToFont(item.font);
                p.setFont(QFont(f, &printer));
                QPointF at(item.x * scale, item.y * scale);
                p.drawText(QPointF(at.x(), at.y() + p.fontMetrics().ascent()), Q(item.text));
            }
        }
    }
    p.end();
}

bool QtServices::PrintPdf(const std::string& pdf, const std::string& printer, int copies) {
    if (!outputFile_.empty()) {
        QFile out(Q(outputFile_));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        return out.write(pdf.data(), static_cast<qint64>(pdf.size())) == static_cast<qint64>(pdf.size());
    }
    // A printer takes the PDF through CUPS, which lays it onto its paper.
    QTemporaryFile file(QDir::tempPath() + "/eNotra-print-XXXXXX.pdf");
    file.setAutoRemove(true);
    if (!file.open()) return false;
    file.write(pdf.data(), static_cast<qint64>(pdf.size()));
    file.flush();
    QStringList args;
    const std::string name = !printer.empty() ? printer : printer_;
    if (!name.empty()) args << "-d" << Q(name);
    args << "-n" << QString::number(std::max(1, copies)) << "--" << file.fileName();
    return RunTool("lp", args);
}

}  // namespace gui
