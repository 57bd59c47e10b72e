#include "gui/webengine/desktop_browser_engine.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPageLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>

#include "gui/webengine/engine_internal.h"
#include "gui/webengine/print_preview.h"
#include "platform/rtf/document.h"
#include "platform/ui/printer.h"

namespace gui {

// ---------------------------------------------------------------------------
// Commands

int DesktopBrowserEngine::QueryStatus(int command) {
    bool enabled;
    const bool shown = !page_->url().isEmpty();
    switch (command) {
    case web::OLECMDID_SELECTALL: enabled = shown; break;
    case web::OLECMDID_COPY:
    case web::OLECMDID_CLEARSELECTION: enabled = page_->hasSelection(); break;
    case web::OLECMDID_PRINT:
    case web::OLECMDID_PRINTPREVIEW:
    case web::OLECMDID_SAVEAS: enabled = host_ && shown; break;
    case web::OLECMDID_PAGESETUP: enabled = host_ != nullptr; break;
    case web::OLECMDID_CUT:
    case web::OLECMDID_PASTE: return web::OLECMDF_SUPPORTED;
    default: return 0;
    }
    return web::OLECMDF_SUPPORTED | (enabled ? web::OLECMDF_ENABLED : 0);
}

void DesktopBrowserEngine::PrintPage(bool prompt) {
    // The page as the user sees it, laid out by the browser itself: its
    // pictures, styles and frames, on the pages of Page Setup (Letter with
    // half-inch margins until the user changes them).
    ui::Services& services = ui::CurrentServices();
    ui::PrinterDialogRequest req;
    req.flags = 0x4;  // a page offers no selection to print
    if (prompt && !services.PrinterDialog(req)) return;
    const std::string printer = !req.printerName.empty() ? req.printerName : ui::Printer().DeviceName();
    const QPageLayout layout = PagePrintLayout();
    QByteArray pdf;
    const bool laidOut = AwaitAnswer<QByteArray>(
        this, 60000, [&](const std::function<void(const QByteArray&)>& done) { page_->printToPdf(done, layout); },
        pdf);
    if (!laidOut || pdf.isEmpty()) vb::Raise(web::errCommandNotSupported, "The page could not be laid out for printing");
    if (!services.PrintPdf(pdf.toStdString(), printer, req.copies)) vb::Raise(482, "Printer error");
}

// The page's selection goes on the clipboard as the browser copies it (its
// text and its markup), and as rich text too, made of that markup: the
// record's text box and the word processors paste rich text with its
// headings, bold, italics and lists, where they would take the markup as
// plain words.
void DesktopBrowserEngine::CopySelection() {
    // Without a selection the browser leaves the clipboard as it was: there
    // is no copy to wait for.
    if (!page_->hasSelection()) {
        page_->triggerAction(QWebEnginePage::Copy);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    // The browser writes the clipboard once its page has answered.
    AwaitAnswer<bool>(
        this, 3000,
        [&](const std::function<void(const bool&)>& done) {
            connect(clipboard, &QClipboard::dataChanged, this, [done] { done(true); }, Qt::SingleShotConnection);
            page_->triggerAction(QWebEnginePage::Copy);
        },
        copied);
    const QMimeData* now = copied ? clipboard->mimeData() : nullptr;
    if (!now || !now->hasHtml() || now->hasFormat("text/rtf")) return;
    auto* withRtf = new QMimeData;
    for (const QString& format : now->formats()) withRtf->setData(format, now->data(format));
    // The browser writes a space beside a tag as a non-breaking one so that
    // its markup keeps it; in the rich text it is the page's plain space, or
    // the record's words would not be found by the words typed in a search.
    QString html = now->html();
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QChar(0xA0), QChar(' '));
    const std::string rich = rtf::RtfFromHtml(html.toStdString());
    withRtf->setData("text/rtf", QByteArray(rich.data(), static_cast<qsizetype>(rich.size())));
    clipboard->setMimeData(withRtf);
}

void DesktopBrowserEngine::Exec(int command, int option) {
    const bool prompt = option != web::OLECMDEXECOPT_DONTPROMPTUSER;
    auto needHost = [&] {
        if (!host_) vb::Raise(web::errCommandNotSupported, "Trying to use a command the browser cannot carry out here");
    };
    switch (command) {
    case web::OLECMDID_SELECTALL:
        readingHold_ = 0;  // the selection moves: the next read asks the page
        page_->runJavaScript("if (document.body) window.getSelection().selectAllChildren(document.body);",
                             QWebEngineScript::ApplicationWorld);
        return;
    case web::OLECMDID_CLEARSELECTION:
        readingHold_ = 0;
        page_->runJavaScript("window.getSelection().removeAllRanges();", QWebEngineScript::ApplicationWorld);
        return;
    case web::OLECMDID_COPY: CopySelection(); return;
    case web::OLECMDID_PRINT: PrintPage(prompt); return;
    case web::OLECMDID_PRINTPREVIEW:
        needHost();
        if (page_->url().isEmpty() ||
            !ShowPrintPreview(page_, [this] { PrintPage(true); }, QApplication::activeWindow()))
            vb::Raise(web::errCommandNotSupported, "The page could not be laid out for printing");
        return;
    case web::OLECMDID_PAGESETUP:
        needHost();
        ShowPageSetup(QApplication::activeWindow());
        return;
    case web::OLECMDID_SAVEAS: needHost(); host_->SaveAs(Document(), prompt); return;
    default: vb::Raise(web::errCommandNotSupported, "Command not supported");
    }
}

}  // namespace gui
