// Printing and mail as a user meets them on the desktop: a text record and
// a saved page printed (to a PDF file, the print dialog's Print to File),
// read back as the pages show them; the E-mail Utility's message as the
// mail program gets it, a saved page's zip read back entry by entry; the
// support mail with the error log on the clipboard.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "../support/pdf_text.h"
#include "desktop_fixture.h"
#include "gui/qt_services.h"
#include "http/test_server.h"
#include "mail/frm_email.h"
#include "mainwin/common.h"
#include "app/settings.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/os/mail.h"
#include "platform/os/shell.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "gui/webengine/print_preview.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

// The boxes and dialogs answered as scripted; what is printed is drawn by
// the desktop's own printing into a PDF file, as Print to File makes it.
class PdfPrinting : public ui::HeadlessServices {
public:
    // Two printers are offered so that the program has a choice to make: the hint about selecting
    // a printer is scripted on that account, and "Desk" is the one a test picks.
    explicit PdfPrinting(std::string file) : file_(std::move(file)) { SetPrinters({"Office", "Desk"}); }
    // The headless base keeps its record of the job and the real Qt services draw it. The output
    // file is named again before each job, so one object serves all the prints of a test.
    void Print(const ui::PrintJob& job) override {
        ui::HeadlessServices::Print(job);
        qt_.SetOutputFile(file_);
        qt_.Print(job);
    }
    // A saved page arrives here as a finished PDF instead of a PrintJob. The base call is made for
    // its record, which the tests count through PdfJobs(); the result handed back is that of the
    // real printing.
    bool PrintPdf(const std::string& pdf, const std::string& printer, int copies) override {
        ui::HeadlessServices::PrintPdf(pdf, printer, copies);
        qt_.SetOutputFile(file_);
        return qt_.PrintPdf(pdf, printer, copies);
    }
    // The clipboard goes through Qt in both directions, so what the program writes can be read
    // with QGuiApplication::clipboard() in the support mail test.
    ui::DataObject ReadClipboard() override { return qt_.ReadClipboard(); }
    void WriteClipboard(const ui::DataObject& data) override { qt_.WriteClipboard(data); }

private:
    gui::QtServices qt_;
    std::string file_;
};

// The text of each page of a PDF, as a reader shows it.
std::vector<std::string> PdfPages(const std::string& pdf) {
    std::vector<std::string> pages;
    const std::string all = testpdf::PdfText(pdf, true);
    std::size_t from = 0;
    // A form feed closes each page, so "a\fb\f" gives the two pages "a" and "b". Text after the
    // last form feed is dropped, and text without one gives no pages at all.
    for (std::size_t ff = all.find('\f'); ff != std::string::npos; ff = all.find('\f', from)) {
        pages.push_back(all.substr(from, ff - from));
        from = ff + 1;
    }
    return pages;
}

// Whether one line of the text holds the parts, in their order (a PDF
// reader spaces the words of a line as it sees fit).
bool HasLine(const std::string& text, std::initializer_list<std::string> parts) {
    std::size_t from = 0;
    // The bound includes the size itself: after a final newline, from equals the size and one
    // empty last line is still looked at. The loop then leaves through the break, as no further
    // newline is found.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Each part is searched for behind the end of the one before, so parts can neither overlap
        // nor change places: "Record: 2 Title:" does not match {"Title:", "Record: 2"}. What
        // stands between two parts does not matter.
        std::size_t at = 0;
        bool all = true;
        for (const std::string& p : parts) {
            at = line.find(p, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all) return true;
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return false;
}

// The names come in the order of the archive's directory, which callers sort before comparing. A
// file that cannot be opened as a zip gives an empty list, the same as an archive without entries.
std::vector<std::string> ZipNames(const std::string& path) {
    std::vector<std::string> out;
    unzFile zf = unzOpen(path.c_str());
    if (!zf) return out;
    for (int r = unzGoToFirstFile(zf); r == UNZ_OK; r = unzGoToNextFile(zf)) {
        char name[512];
        unz_file_info info;
        unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        out.push_back(name);
    }
    unzClose(zf);
    return out;
}

// Mail and opened files go to recorders instead of the desktop, and printing goes to a PDF under
// the test's own root. The program is started twice in each test: once to set up its data, and
// again after the records have been written, with services_ answering the boxes.
class PrintAndMail : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        pdf_ = (S().Root() / "printed.pdf").string();
        // Only made here, not yet in use: each test installs it with ui::SetServices after the
        // second start, so the boxes of the starts themselves do not reach its records.
        services_ = std::make_unique<PdfPrinting>(pdf_);
        mail_ = std::make_shared<os::RecordingMailHandOff>();
        os::SetMailHandOff(mail_);
        os::SetMailFolder((S().Root() / "mail").string());
        opener_ = std::make_shared<os::RecordingOpener>();
        os::SetOpener(opener_);
    }
    void TearDown() override {
        // The program's services are held by plain pointer while services_ dies with the fixture,
        // so the pointer is turned back first. The printer name and the page layout below are
        // global too; left alone, "Desk" or a landscape page would carry over into the next test.
        ui::SetServices(&Services());
        os::SetMailHandOff(nullptr);
        os::SetMailFolder("");
        os::SetOpener(nullptr);
        ui::Printer().DeviceName("");
        gui::PagePrintLayout() = gui::DefaultPrintLayout();
        DesktopStart::TearDown();
    }
    // The first start, then the records the test needs, current when the
    // program starts again.
    mainwin::Form1Form& StartWith(const std::string& insert, int current) {
        // The rows are written between the two runs, after Exit, so the second start reads them as
        // stored data. The insert has to use the same DocNum as current, since LastCurrentRec is
        // what brings that record up.
        StartProgram(true);
        Exit(true);
        Sql(insert);
        Sql("UPDATE UserSelections SET LastCurrentRec = " + std::to_string(current));
        mainwin::Form1Form& f = StartProgram(false);
        ui::SetServices(services_.get());
        return f;
    }
    // Reading also removes the file. The tests wait for a print by waiting for the file to exist,
    // so a PDF left behind would end the next wait at once with the old pages. With the error_code
    // a missing file is no failure: a cancelled print simply leaves nothing to remove.
    std::vector<std::string> Printed() {
        std::vector<std::string> pages = PdfPages(pdf_);
        std::error_code ec;
        fs::remove(pdf_, ec);
        return pages;
    }
    // Checks both directions: a box nobody scripted an answer for, and a scripted answer no box
    // asked for. Called last in a test, it also proves that a box did not appear, since every
    // expected one had to be queued beforehand.
    void NoUnansweredBoxes() {
        for (const auto& m : services_->Failures()) ADD_FAILURE() << "unanswered: " << m;
        for (const auto& m : services_->UnusedAnswers()) ADD_FAILURE() << "never asked: " << m;
    }

    std::string pdf_;
    // Owned here, as ui::SetServices is given only the bare pointer.
    std::unique_ptr<PdfPrinting> services_;
    // Shared with the os layer, so the test can go on reading the sent messages after handing the
    // recorder over.
    std::shared_ptr<os::RecordingMailHandOff> mail_;
    std::shared_ptr<os::RecordingOpener> opener_;
};

// In a font every machine the tests run on has (the build installs it), so
// that a page holds as many lines wherever they run.
std::string NumberedLines(int count) {
    // RTF counts font sizes in half points, so \fs24 is 12 points. The result is put between
    // single quotes in an SQL statement, so the text must not hold an apostrophe.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 ";
    for (int i = 1; i <= count; ++i) rtf += "Line " + std::to_string(i) + " of the rivers\\par ";
    return rtf + "}";
}

TEST_F(PrintAndMail, ATextRecordPrintsPageByPageUnderItsHeaderAndItsSelectionAlone) {
    mainwin::Form1Form& f =
        StartWith("INSERT INTO Imports (DocNum, Title, SectionName, Text1) VALUES (2, 'Rivers of the north', "
                  "'https://rivers.example/list', '" + NumberedLines(120) + "')",
                  2);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->WebBrowser1.Visible());

    // Two printers: the hint first; No turns it off for good.
    services_->AnswerMsgBox(ui::vbNo, "The printer you select is the one");
    // Answers are queued before the click, because the boxes are answered while the program
    // handles it. The third argument is the dialog's choice of the selection alone: false here,
    // true in the second print.
    services_->AnswerPrinterDialog(true, 1, false, "Desk");
    f.Toolbar1.UserClickButton(10);
    // A wait that runs out is not reported here; Printed() then gives no pages and the size check
    // below fails instead.
    SettleUntil([&] { return fs::exists(pdf_); }, 10000);
    std::vector<std::string> pages = Printed();
    ASSERT_EQ(pages.size(), 3u) << "120 lines of 12 points fill three pages";
    EXPECT_TRUE(HasLine(pages[0], {"Title:", "Rivers of the north", "Record: 2"})) << pages[0];
    EXPECT_TRUE(HasLine(pages[0], {"Source:", "https://rivers.example/list", "Date:"})) << pages[0];
    EXPECT_EQ(pages[1].find("Title:"), std::string::npos) << "the header is on the first page only";
    // Every line once, in order, across the pages.
    std::string all;
    for (const auto& p : pages) all += p;
    std::size_t at = 0;
    for (int i = 1; i <= 120; ++i) {
        const std::string line = "Line " + std::to_string(i) + " of the rivers";
        const std::size_t found = all.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        EXPECT_EQ(all.find(line, found + 1), std::string::npos) << line << " printed twice";
        // The next search starts from this line, so a line printed ahead of its predecessor is not
        // found and the order is tested along with the presence.
        at = found;
    }
    EXPECT_NE(pages[0].find("Line 1 of"), std::string::npos);
    EXPECT_NE(pages[2].find("Line 120 of"), std::string::npos);
    EXPECT_EQ(ui::Printer().DeviceName(), "Desk") << "the printer chosen is the one printed to";

    // The selection alone, without the header; no hint any more.
    c->Text1.SelStart(c->Text1.Find("Line 7 "));
    c->Text1.SelLength(static_cast<int>(std::string("Line 7 of the rivers").size()));
    // No answer is queued for the hint: were it still shown after the No above, it would turn up
    // among the unanswered boxes.
    services_->AnswerPrinterDialog(true, 1, true);
    f.mnuFilePrint.UserClick();
    SettleUntil([&] { return fs::exists(pdf_); }, 10000);
    pages = Printed();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Line 7 of the rivers"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("Line 8"), std::string::npos);
    EXPECT_EQ(pages[0].find("Title:"), std::string::npos);

    // Cancelled in the dialog: nothing printed, nothing said.
    const std::size_t boxes = services_->Records().size();
    services_->AnswerPrinterDialog(false);
    f.mnuFilePrint.UserClick();
    // There is no file to wait for here, so the events are only given a chance to run. Printed()
    // removed the earlier PDF, so an empty result really means that nothing new was drawn.
    SettleStep();
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(services_->Records().size(), boxes + 1) << "only the dialog showed";

    // With no record window there is nothing to print: the printer error.
    c->Unload();
    SettleUntil([] { return child::ActiveChild() == nullptr; }, 5000);
    ASSERT_EQ(child::ActiveChild(), nullptr);
    services_->AnswerMsgBox(ui::vbOK, "A printer error occurred.");
    f.mnuFilePrint.UserClick();
    SettleStep();
    EXPECT_TRUE(Printed().empty());
    NoUnansweredBoxes();
}

TEST_F(PrintAndMail, ASavedPagePrintsWholeAsTheBrowserLaysItOutOrAsItsText) {
    StartProgram(true);
    Exit(true);
    // Written while the program is stopped, like the rows in StartWith. The stored text differs
    // from the page's own words on purpose, so the printed pages tell which of the two was used.
    AddSavedPageRecord(2,
                       {{"page.htm", "<!DOCTYPE html><html><head><title>Falls</title></head><body>"
                                     "<h1>Waterfalls of the valley</h1><p>Seven falls in a row.</p></body></html>"}},
                       "Title = 'Falls', SectionName = 'https://falls.example/', Text1 = 'Stored words of the falls'",
                       true);
    mainwin::Form1Form& f = StartProgram(false);
    ui::SetServices(services_.get());
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    // The page loads on its own time; printing before its text is there would print an unfinished
    // page.
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Seven falls") != std::string::npos; }, 20000));
    ASSERT_TRUE(c->WebBrowser1.Visible());

    // Yes keeps the hint for the next time, which is why the second print of this test has to
    // answer it again. The hint comes first, then the question about the entire page, then the
    // print dialog.
    services_->AnswerMsgBox(ui::vbYes, "The printer you select is the one");
    services_->AnswerMsgBox(ui::vbYes, "print the entire Web");
    services_->AnswerPrinterDialog(true);
    f.mnuFilePrint.UserClick();
    SettleUntil([&] { return fs::exists(pdf_); }, 10000);
    std::vector<std::string> pages = Printed();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Waterfalls of the valley"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Seven falls in a row."), std::string::npos);
    // One PDF job shows that the page was printed as the browser laid it out, and not drawn as
    // record text through Print().
    EXPECT_EQ(services_->PdfJobs().size(), 1u);

    // No: the record's stored text, through the print dialog.
    services_->AnswerMsgBox(ui::vbNo, "The printer you select is the one");
    services_->AnswerMsgBox(ui::vbNo, "print the entire Web");
    services_->AnswerPrinterDialog(true);
    f.Toolbar1.UserClickButton(10);
    SettleUntil([&] { return fs::exists(pdf_); }, 10000);
    pages = Printed();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(HasLine(pages[0], {"Title:", "Falls", "Record: 2"})) << pages[0];
    EXPECT_NE(pages[0].find("Stored words of the falls"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("Waterfalls of the valley"), std::string::npos) << "never the page's graphics";
    NoUnansweredBoxes();
}

// The pixels of a grab in the heading's red.
int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The heading's rgb(210,20,20) passes, while white paper fails on green and blue and
            // black text fails on red. Edge pixels halfway to white, about (232,137,137), fail
            // too, so the count is of the body of the letters.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
        }
    return red;
}

// Gives null unless the modal widget on top is a T and, if a name is given, carries it. Page Setup
// is a QDialog as well, so the preview has to be asked for by name: it is then found only when no
// dialog stands over it.
template <typename T>
T* ModalOf(const char* name = nullptr) {
    QWidget* w = QApplication::activeModalWidget();
    T* t = qobject_cast<T*>(w);
    if (!t || (name && t->objectName() != name)) return nullptr;
    return t;
}

// The click is queued so that the timer handler returns first. Clicked directly, a button that
// opens a modal dialog would hold the handler until that dialog closed, and the handler is what
// has to answer the dialog.
void ClickLater(QAbstractButton* b) { QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection); }

TEST_F(PrintAndMail, ASavedPageIsPreviewedOnThePagesOfPageSetupAndPrintedFromThePreview) {
    StartProgram(true);
    Exit(true);
    std::string body = "<h1 style=\"color: rgb(210,20,20); font-size: 64px\">Harbour lights</h1>";
    for (int i = 1; i <= 60; ++i) body += "<p>Light " + std::to_string(i) + " of the harbour wall.</p>";
    AddSavedPageRecord(2, {{"page.htm", "<!DOCTYPE html><html><head><title>Harbour</title></head><body>" + body +
                                            "</body></html>"}},
                       "Title = 'Harbour', SectionName = 'https://harbour.example/'", true);
    mainwin::Form1Form& f = StartProgram(false);
    ui::SetServices(services_.get());
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Light 60") != std::string::npos; }, 20000));

    // The user's part while the preview and its Page Setup are up.
    int step = 0, previewPages = 0, redShown = 0;
    // The handler cannot end the test from inside the dialogs, so it notes the trouble here, lets
    // the dialogs finish, and the test asserts on it afterwards.
    std::string lost;
    QTimer user;
    // Each tick does at most one step, and returns to try again when the expected dialog is not up
    // yet: 0 waits for a drawn preview and opens Page Setup, 1 chooses landscape, 2 clicks Print
    // once the preview is on top again. At 3 the ticks do nothing.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (step == 0) {
            QDialog* d = ModalOf<QDialog>("PrintPreview");
            auto* pages = d ? d->findChild<QPrintPreviewWidget*>() : nullptr;
            if (!pages || pages->pageCount() < 1) return;
            // A page count alone does not mean the page is painted, so the red heading serves as
            // the sign that it is visible.
            const int red = RedPixels(d->grab().toImage());
            if (red == 0) return;  // not drawn yet
            previewPages = pages->pageCount();
            redShown = red;
            // Moved on before the queued click runs, so the next tick looks for Page Setup and
            // does not press the button twice.
            step = 1;
            ClickLater(d->findChild<QAbstractButton*>("PageSetup"));
        } else if (step == 1) {
            auto* setup = ModalOf<QPageSetupDialog>();
            if (!setup) return;
            auto* landscape = setup->findChild<QRadioButton*>("landscape");
            if (!landscape) {
                lost = "no landscape choice in Page Setup";
                // Page Setup is closed even without the choice; left open, it would keep the
                // preview blocked beneath it.
                setup->reject();
            } else {
                landscape->click();
                QMetaObject::invokeMethod(setup, "accept", Qt::QueuedConnection);
            }
            step = 2;
        } else if (step == 2) {
            QDialog* d = ModalOf<QDialog>("PrintPreview");
            // Page Setup is still closing; the preview is not the active modal widget until it has
            // gone.
            if (!d) return;
            step = 3;
            ClickLater(d->findChild<QAbstractButton*>("Print"));
        }
    });
    // Started before the menu click, as the timer has to run while the preview is up. Only the
    // print dialog gets an answer: printing from the preview brings neither the hint nor the
    // question about the entire page.
    user.start(20);
    services_->AnswerPrinterDialog(true);
    f.mnuFilePrintPreview.UserClick();
    SettleUntil([&] { return fs::exists(pdf_); }, 20000);
    user.stop();
    ASSERT_TRUE(lost.empty()) << lost;
    ASSERT_EQ(step, 3) << "the preview and its Page Setup came up, and its Print was clicked";
    EXPECT_GE(previewPages, 2) << "sixty paragraphs under a tall heading fill more than one page";
    EXPECT_GT(redShown, 200) << "the heading shows on the previewed page";
    EXPECT_EQ(gui::PagePrintLayout().orientation(), QPageLayout::Landscape);

    // Printed from the preview: the page itself, on the paper set up there.
    const auto [w, h] = testpdf::PdfPageSize(pdf_);
    EXPECT_GT(w, h) << "landscape pages, as Page Setup chose";
    // Read after the page size above, because Printed() removes the file.
    std::vector<std::string> pages = Printed();
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages[0].find("Harbour lights"), std::string::npos) << pages[0];
    EXPECT_EQ(services_->PdfJobs().size(), 1u);

    // File > Page Setup alone: portrait again, and File > Print follows it.
    step = 10;
    QTimer setupUser;
    QObject::connect(&setupUser, &QTimer::timeout, [&] {
        auto* setup = ModalOf<QPageSetupDialog>();
        // Once step is 11 the accept is queued, and a further tick that still sees the dialog must
        // not accept it again.
        if (!setup || step != 10) return;
        if (auto* portrait = setup->findChild<QRadioButton*>("portrait")) portrait->click();
        step = 11;
        QMetaObject::invokeMethod(setup, "accept", Qt::QueuedConnection);
    });
    setupUser.start(20);
    f.mnuFilePageSetup.UserClick();
    setupUser.stop();
    // Checked with no wait in between, so the menu's click has to run the dialog to its end before
    // it returns.
    ASSERT_EQ(step, 11);
    EXPECT_EQ(gui::PagePrintLayout().orientation(), QPageLayout::Portrait);
    services_->AnswerMsgBox(ui::vbYes, "The printer you select is the one");
    services_->AnswerMsgBox(ui::vbYes, "print the entire Web");
    services_->AnswerPrinterDialog(true);
    f.mnuFilePrint.UserClick();
    SettleUntil([&] { return fs::exists(pdf_); }, 10000);
    // The same page and the same command as a user would give without the preview; only the layout
    // left by Page Setup turns the paper, so width is now below height.
    const auto [w2, h2] = testpdf::PdfPageSize(pdf_);
    EXPECT_LT(w2, h2);
    EXPECT_FALSE(Printed().empty());
    NoUnansweredBoxes();
}

TEST_F(PrintAndMail, TheEmailUtilityHandsTheRecordToTheMailProgram) {
    mainwin::Form1Form& f = StartWith(
        "INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Letter home', 'Dear all,\\par the rivers are high.')",
        2);
    // A text record: only its text can go, and is chosen already.
    OnModal("frmEmail", [](ui::Form& form) {
        auto& e = static_cast<mail::frmEmailForm&>(form);
        EXPECT_TRUE(e.optDocumentEmail.Enabled());
        EXPECT_TRUE(e.optDocumentEmail.Value());
        EXPECT_FALSE(e.optTextEmail.Enabled());
        EXPECT_FALSE(e.optZipEmail.Enabled());
        EXPECT_TRUE(e.cmdOK.Default());
        e.cmdOK.UserClick();
    });
    f.mnuToolsEmail.UserClick();
    // The handler above is set before the menu click because the form is modal. The mail is then
    // waited for by count, and the exact count is asserted after the wait.
    SettleUntil([&] { return mail_->sent.size() >= 1u; }, 10000);
    ASSERT_EQ(mail_->sent.size(), 1u);
    EXPECT_EQ(mail_->sent[0].message.subject, "Letter home");
    // The words come from behind a \par in the stored text, so the body is shown to hold more than
    // the first paragraph.
    EXPECT_NE(mail_->sent[0].message.body.find("the rivers are high."), std::string::npos)
        << mail_->sent[0].message.body;
    EXPECT_TRUE(mail_->sent[0].message.attachments.empty());
    EXPECT_FALSE(mail::frmEmail.IsLoaded());
    NoUnansweredBoxes();
}

TEST_F(PrintAndMail, ASavedPageGoesZippedOrAsAWebPageAndTheSupportMailTakesTheCleanedLog) {
    StartProgram(true);
    Exit(true);
    const fs::path folder = DataFolder() / "Web" / "2";
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the program starts.
    std::ofstream(folder / "page.htm") << "<html><body><p>Bridges</p><img src=\"b.png\"></body></html>";
    // Filler bytes, not a picture: the zip has to carry the file the page names, whatever it
    // holds.
    std::ofstream(folder / "b.png", std::ios::binary) << std::string(500, 'p');
    Sql("INSERT INTO Imports (DocNum, Title, SectionName, WebRoot) VALUES (2, 'Bridges', "
        "'https://bridges.example/list', 'page.htm')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& f = StartProgram(false);
    ui::SetServices(services_.get());
    ASSERT_NE(child::ActiveChild(), nullptr);

    OnModal("frmEmail", [](ui::Form& form) {
        auto& e = static_cast<mail::frmEmailForm&>(form);
        EXPECT_FALSE(e.optDocumentEmail.Enabled());
        EXPECT_TRUE(e.optTextEmail.Enabled() && e.optWebPageEmail.Enabled() && e.optZipEmail.Enabled());
        // With three formats on offer none is chosen beforehand, unlike the text record's single
        // one, so the handler picks one before OK.
        EXPECT_FALSE(e.optTextEmail.Value() || e.optWebPageEmail.Value() || e.optZipEmail.Value());
        e.optZipEmail.UserClick();
        e.cmdOK.UserClick();
    });
    f.Toolbar1.UserClickButton(16);
    SettleUntil([&] { return mail_->sent.size() >= 1u; }, 10000);
    ASSERT_EQ(mail_->sent.size(), 1u);
    const os::MailMessage& m = mail_->sent[0].message;
    EXPECT_EQ(m.subject, "Bridges");
    EXPECT_EQ(m.body, mail::ZipNote("https://bridges.example/list", "page.htm") + " ");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].name, "page.htm.zip");
    EXPECT_EQ(fs::path(m.attachments[0].path), folder / "page.htm.zip");
    std::vector<std::string> names = ZipNames(m.attachments[0].path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.png", "page.htm"}));

    // A stored main file that names a place outside the record's folder:
    // only its file name counts, and the archive stays in the folder.
    mainwin::Rst().Edit();
    // Of "../1/page.htm" only "page.htm" may count, so the archive is expected as page.htm.zip in
    // Web/2 again and not in Web/1.
    mainwin::Rst().Fields("WebRoot") = vb::Variant(std::string("../1/page.htm"));
    mainwin::Rst().Update();
    // The archive of the first mail has the same name; it is removed so that finding the file
    // later proves the second mail made it.
    fs::remove(folder / "page.htm.zip");
    OnModal("frmEmail", [](ui::Form& form) {
        auto& e = static_cast<mail::frmEmailForm&>(form);
        e.optZipEmail.UserClick();
        e.cmdOK.UserClick();
    });
    f.Toolbar1.UserClickButton(16);
    SettleUntil([&] { return mail_->sent.size() >= 2u; }, 10000);
    ASSERT_EQ(mail_->sent.size(), 2u);
    ASSERT_EQ(mail_->sent[1].message.attachments.size(), 1u);
    EXPECT_EQ(mail_->sent[1].message.attachments[0].name, "page.htm.zip");
    EXPECT_EQ(fs::path(mail_->sent[1].message.attachments[0].path), folder / "page.htm.zip");
    EXPECT_TRUE(fs::exists(folder / "page.htm.zip"));
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / "1" / "page.htm.zip"));

    // As a Web page: the page at the record's source, as it is now, in an
    // HTML message whose addresses resolve against the page's own.
    testhttp::Server server;
    server.Page("/list", "<html><head><title>List</title></head><body><h1>Bridges of the city</h1>"
                         "<img src=\"arch.png\"></body></html>");
    // The address box is pointed at the local server, so the page fetched is the one served here
    // and not the saved file, whose text is only "Bridges".
    f.txtURL.Text(server.Url("/list"));
    OnModal("frmEmail", [](ui::Form& form) {
        auto& e = static_cast<mail::frmEmailForm&>(form);
        e.optWebPageEmail.UserClick();
        e.cmdOK.UserClick();
    });
    f.mnuToolsEmail.UserClick();
    SettleUntil([&] { return mail_->sent.size() >= 3u; }, 10000);
    ASSERT_EQ(mail_->sent.size(), 3u);
    const os::MailMessage& page = mail_->sent[2].message;
    EXPECT_EQ(page.subject, "Bridges");
    EXPECT_NE(page.htmlBody.find("<h1>Bridges of the city</h1>"), std::string::npos) << page.htmlBody;
    // The base element is what lets the relative "arch.png" be found from within a mail, where the
    // page has no address of its own.
    EXPECT_NE(page.htmlBody.find("<base href=\"" + server.Url("/list") + "\">"), std::string::npos);
    EXPECT_TRUE(page.attachments.empty());

    // The support mail: the log, cleaned, on the clipboard, and a new mail
    // to the support address.
    {
        // Appended to what the program has logged so far; the block closes the stream, so the line
        // is on disk before the menu command reads the log.
        std::ofstream log(DataFolder() / "eNotra.log", std::ios::app);
        log << "Error 5 at https://user:pw@bridges.example/a?sid=42\r\n";
    }
    services_->AnswerMsgBox(ui::vbOK, "This will e-mail a support");
    services_->AnswerMsgBox(ui::vbOK, "The error log is now on the clipboard");
    f.mnuHelpEmail.UserClick();
    SettleUntil([&] { return mail_->sent.size() >= 4u; }, 5000);
    const std::string clip = QGuiApplication::clipboard()->text().toStdString();
    // The logged address keeps its host and path. The user and password before the host and the
    // query behind the path are gone, which the two checks below confirm one by one.
    EXPECT_NE(clip.find("Error 5 at https://bridges.example/a"), std::string::npos) << clip;
    EXPECT_EQ(clip.find("pw@"), std::string::npos);
    EXPECT_EQ(clip.find("sid=42"), std::string::npos);
    ASSERT_EQ(mail_->sent.size(), 4u);
    ASSERT_EQ(mail_->sent[3].message.recipients.size(), 1u);
    EXPECT_EQ(mail_->sent[3].message.recipients[0].address, app::SupportAddress());
    NoUnansweredBoxes();
}

}  // namespace
}  // namespace programtest
