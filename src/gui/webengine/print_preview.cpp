#include "gui/webengine/print_preview.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace gui {

namespace {

// Long enough for a page of thousands of pictures to be laid out.
constexpr int kLayoutBoundMs = 60000;

// Draws the page onto `printer` (the preview's pages) as the browser lays it
// out, waiting, with the loop running, until the browser has finished.
void DrawPage(QWebEngineView* view, QPrinter* printer) {
    QEventLoop wait;
    bool done = false;
    auto finished = QObject::connect(view, &QWebEngineView::printFinished, &wait, [&](bool) {
        done = true;
        wait.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
    bound.start(kLayoutBoundMs);
    view->print(printer);
    if (!done) wait.exec();
    QObject::disconnect(finished);
}

}  // namespace

QPageLayout DefaultPrintLayout() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                       QPageLayout::Inch);
}

QPageLayout& PagePrintLayout() {
    static QPageLayout layout = DefaultPrintLayout();
    return layout;
}

bool ShowPageSetup(QWidget* parent) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(PagePrintLayout());
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle("Page Setup");
    if (dialog.exec() != QDialog::Accepted) return false;
    PagePrintLayout() = printer.pageLayout();
    return true;
}

bool ShowPrintPreview(QWebEnginePage* page, const std::function<void()>& print, QWidget* parent) {
    QWebEngineView* view = page ? QWebEngineView::forPage(page) : nullptr;
    if (!view) return false;
    // Drawn for the screen only: the pages printed from here are laid out
    // again for the printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(PagePrintLayout());

    QDialog dialog(parent);
    dialog.setObjectName("PrintPreview");
    dialog.setWindowTitle("Print Preview");
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    preview->setObjectName("PreviewPages");
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog,
                     [view](QPrinter* target) { DrawPage(view, target); });
    auto* printButton = new QPushButton("&Print...", &dialog);
    auto* setupButton = new QPushButton("Page Set&up...", &dialog);
    auto* closeButton = new QPushButton("&Close", &dialog);
    printButton->setObjectName("Print");
    setupButton->setObjectName("PageSetup");
    closeButton->setObjectName("Close");
    closeButton->setDefault(true);
    bool printAfter = false;
    QObject::connect(printButton, &QPushButton::clicked, &dialog, [&] {
        printAfter = true;
        dialog.accept();
    });
    QObject::connect(setupButton, &QPushButton::clicked, &dialog, [&] {
        if (!ShowPageSetup(&dialog)) return;
        printer.setPageLayout(PagePrintLayout());
        preview->updatePreview();
    });
    QObject::connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(setupButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
    dialog.resize(720, 860);
    preview->fitInView();
    dialog.exec();
    // Printed through the program's own printing, as File > Print does:
    // its dialog, its printer and the printer's paper.
    if (printAfter && print) print();
    return true;
}

}  // namespace gui
