#include "mail/print.h"

#include <functional>
#include <memory>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/startup.h"
#include "app/waits.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/rtf/range.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/printer.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"

namespace mail {

namespace {

constexpr int kCancelled = 32755;
constexpr int kPrinterError = 482;

void PrinterErrorBox() {
    app::Box(app::Lines({"A printer error occurred. Your", "printer may be off or may not", "be online."}),
             app::vbOKOnly | app::vbInformation);
}

// The printer hint, while the user has not turned it off.
void PrinterHint() {
    if (ui::Printers().size() < 2) return;
    bool off = false;
    mainwin::Skip([&] {
        off = app::PrefIsTrue(mainwin::PrefValue("Pref25"));
    });
    if (off) return;
    const int answer = app::Box(app::Lines({"The printer you select is the one", "eNotra  prints  to;  the  default",
                                            "printer of your system stays as", "it is.", "",
                                            "You  can  change  back  to", "the original printer with the ",
                                            "Print dialog box.", "", "Do you want to see this",
                                            "message in the future ?"}),
                                app::vbYesNo | app::vbQuestion, "             eNotra Mini-Tutorial");
    if (answer == app::vbNo) mainwin::StorePref("Pref25", vb::Variant(true));
}

ui::CommonDialog& PrintDialog() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) vb::Raise(91, "Object variable or With block variable not set");
    return f->CommonDialog1;
}

// Opens the print dialog; the choice of printer becomes the default and
// printing goes there. Raises 32755 when cancelled.
long ShowPrintDialog(long flags) {
    ui::CommonDialog& d = PrintDialog();
    d.CancelError = true;
    d.PrinterDefault = true;
    d.Flags = flags;
    d.ShowPrinter();
    return d.Flags;
}

std::string Header(const std::string& label, const std::string& text, std::size_t width, const std::string& tail) {
    return "                   " + label + ":  " + vb::Left(text, static_cast<long>(width)) + tail;
}

}  // namespace

void mnuFilePrint_Click() {
    if (mainwin::CaptureBusy()) return;
    mainwin::Skip([] {
        if (mainwin::Links().PrintDocument) mainwin::Links().PrintDocument();
    });
}

void PrintRTF(rtf::RichTextBox& control, long left, float top, float right, float bottom) {
    ui::PrinterObject& printer = ui::Printer();
    // A failing step is logged and the next one runs; a printer that
    // reports an error ends the printing.
    bool stop = false;
    auto step = [&](int line, const std::function<void()>& f) {
        if (stop) return;
        try {
            f();
        } catch (...) {
            vb::Error e = app::Caught();
            if (e.Number() == kPrinterError) {
                PrinterErrorBox();
                stop = true;
                return;
            }
            LogErr("PrintRTF", e.Number(), e.Description(), line, "Last dll error = 0");
        }
    };
    float offsetX = 0, offsetY = 0;
    float rLeft = 0, rTop = 0, rRight = 0, rBottom = 0;
    std::unique_ptr<rtf::RangePrinter> range;
    int length = 0;
    step(1, [&] {
        printer.Print(" ");
        printer.ScaleMode(1);
    });
    step(2, [&] {
        offsetX = static_cast<float>(static_cast<long>(printer.ScaleX(static_cast<float>(printer.PhysicalOffsetX()))));
        offsetY = static_cast<float>(static_cast<long>(printer.ScaleX(static_cast<float>(printer.PhysicalOffsetY()))));
    });
    step(3, [&] {
        rLeft = static_cast<float>(left) - offsetX;
        rTop = top - offsetY;
        rRight = printer.Width() - right - offsetX;
        rBottom = printer.Height() - bottom - offsetY;
    });
    // The length in the positions the layout counts (a paragraph break is
    // one), so the loop ends where the text does.
    step(4, [&] {
        range = std::make_unique<rtf::RangePrinter>(control.TextRTF());
        length = range->Length();
    });
    step(5, [&] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        auto box = [f](ui::TextBox mainwin::Form1Form::*b) { return f ? (f->*b).Text() : std::string(); };
        printer.Font.Bold = true;
        printer.Font.Size = 9;
        // Each header line ends in a line break of its own: an empty line
        // follows it.
        printer.Print(Header("Title", box(&mainwin::Form1Form::txtTitle), 70,
                             "    Record: " + box(&mainwin::Form1Form::txtRecNum)));
        printer.Print("");
        printer.Print(Header("Source", box(&mainwin::Form1Form::txtURL), 75,
                             "     Date: " + box(&mainwin::Form1Form::txtDate)));
        printer.Print("");
    });
    step(6, [&] {
        if (!range) return;
        // Each page goes on where the last one stopped; a page on which
        // nothing fits (a piece taller than a page) ends the printing,
        // where it would otherwise run on with empty pages.
        int next = range->Render(printer, 0, rLeft, rTop, rRight, rBottom);
        bool stalled = next == 0 && length > 0;
        while (!stalled && next < length) {
            const int from = next;
            printer.NewPage();
            printer.Print(" ");
            next = range->Render(printer, from, rLeft, rTop, rRight, rBottom);
            stalled = next <= from;
        }
        if (stalled)
            app::Box(app::Lines({"The rest of this text could not", "be printed: a part of it is larger",
                                 "than a printed page."}),
                     app::vbOKOnly | app::vbInformation);
    });
    step(7, [&] {
        printer.EndDoc();
        range.reset();
    });
    if (stop) range.reset();
}

void PrintDocument() {
    try {
        PrinterHint();
        child::frmChildForm* c = child::ActiveChild();
        if (!c) vb::Raise(91, "Object variable or With block variable not set");
        if (c->WebBrowser1.Visible()) {
            const int answer = app::Box(app::Lines({"Do you want to print the entire Web", "page, including graphics ?",
                                                    "", "If you answer No, only the text on",
                                                    "this page will be printed."}),
                                        app::vbYesNoCancel | app::vbQuestion);
            if (answer == app::vbYes) {
                c->WebBrowser1.ExecWB(web::OLECMDID_PRINT, web::OLECMDEXECOPT_PROMPTUSER);
            } else if (answer == app::vbNo) {
                ShowPrintDialog(ui::cdlPDNoSelection);
                app::DoEventsOnce();
                PrintRTF(c->Text1, 1440, 1440, 1440, 1440);
                ui::Printer().EndDoc();
            }
            return;
        }
        // Print to File stays on offer: without a printer it is the one way
        // to print, as for a saved page.
        const long asked = c->Text1.SelLength() == 0 ? ui::cdlPDNoSelection : 0L;
        const long chosen = ShowPrintDialog(asked);
        app::DoEventsOnce();
        if ((chosen & ui::cdlPDSelection) != 0) {
            // The selection with its own layout, no header lines.
            mainwin::Skip([] { ui::Printer().Print(""); });
            mainwin::Skip([&] { c->Text1.SelPrint(ui::Printer().hDC()); });
            mainwin::Skip([] { ui::Printer().EndDoc(); });
            return;
        }
        PrintRTF(c->Text1, 1440, 1440, 1440, 1440);
        ui::Printer().EndDoc();
    } catch (...) {
        vb::Error e = app::Caught();
        ui::Printer().KillDoc();
        if (e.Number() == kCancelled) return;
        if (e.Number() == web::errCommandNotSupported) {
            app::Box(app::Lines({"Printing is not available  ", "for this window."}),
                     app::vbOKOnly | app::vbInformation);
            return;
        }
        PrinterErrorBox();
    }
}

}  // namespace mail
