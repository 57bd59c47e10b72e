// Print to File needs no printer: the desktop's printing draws the job into
// the PDF file the user picked, lines of text and a range of rich text
// alike, on as many pages as the job has.
#include <QDir>
#include <QFile>
#include <unistd.h>

#include <string>

#include "../support/pdf_text.h"
#include "gui_fixture.h"
#include "platform/rtf/range.h"
#include "platform/ui/printer.h"

namespace guitest {
namespace {

TEST_F(GuiTest, PrintToFileDrawsTheJobIntoThePdfWhetherOrNotAPrinterIsInstalled) {
    const QString file = QDir::tempPath() + "/enotra-gui-print-" + QString::number(::getpid()) + ".pdf";
    QFile::remove(file);
    services.SetOutputFile(file.toStdString());
    ui::PrinterObject& printer = ui::Printer();
    printer.Print("A header line");
    rtf::RangePrinter range("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 First paragraph\\par Second one\\par}");
    EXPECT_EQ(range.Render(printer, 0, 1080, 1080, 10800, 14400), range.Length());
    printer.NewPage();
    printer.Print("Page two");
    printer.EndDoc();
    services.SetOutputFile("");
    const std::string text = testpdf::PdfText(file.toStdString());
    QFile::remove(file);
    EXPECT_NE(text.find("A header line"), std::string::npos) << text;
    EXPECT_NE(text.find("First paragraph"), std::string::npos) << text;
    EXPECT_NE(text.find("Second one"), std::string::npos);
    const std::size_t pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_GT(text.find("Page two"), pageBreak) << "on the second page";
}

}  // namespace
}  // namespace guitest
