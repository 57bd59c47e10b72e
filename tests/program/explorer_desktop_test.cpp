// The file explorer as its user meets it on the desktop view, from the
// program's own start: once a file is picked the main window shows its
// record's own state again (links and the address box work); a later drop
// is never taken for the explorer's file; and the viewing copies another
// program may still show stay.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/capture_state.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/os/shell.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class ExplorerDesktop : public MainWindowStart {
protected:
    void SetUp() override {
        MainWindowStart::SetUp();
        opener_ = std::make_shared<os::RecordingOpener>();
        os::SetOpener(opener_);
    }
    void TearDown() override {
        os::SetOpener(nullptr);
        MainWindowStart::TearDown();
    }
    fs::path File(const std::string& name, const std::string& content) {
        const fs::path p = S().Home() / "files" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // The explorer's button, the file picked in its dialog and the boxes
    // that follow answered.
    void Explore(const fs::path& file, std::initializer_list<std::pair<int, std::string>> boxes = {}) {
        opener_->opened.clear();
        AnswerFileDialog(file.string());
        for (const auto& [answer, match] : boxes) AnswerMsgBox(answer, match);
        Click(Form().cmdExplore);
        SettleStep();
    }
    std::string Stored(const char* column) { return vb::ToText(records::Rst()->Value(column)); }
    // The main window as it shows a saved record of its own.
    static bool ShowsSavedRecord() {
        mainwin::Form1Form& f = Form();
        return f.lblImportStatus.Caption() == "  Offline  (saved)" && !(W(f.rtbDropPad) && W(f.rtbDropPad)->isVisible());
    }
    // Where an element of the page shows, in the page widget's pixels.
    QPoint ElementAt(child::frmChildForm& c, const QString& id) {
        auto at = std::make_shared<QPoint>(-1, -1);
        auto done = std::make_shared<bool>(false);
        auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&c.WebBrowser1.engine());
        engine->page()->runJavaScript("(function () { var e = document.getElementById('" + id +
                                          "'); if (!e) return [-1, -1]; var b = e.getBoundingClientRect();"
                                          " return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]; })()",
                                      [at, done](const QVariant& v) {
                                          const QVariantList l = v.toList();
                                          if (l.size() == 2) *at = QPoint(l[0].toInt(), l[1].toInt());
                                          *done = true;
                                      });
        SettleUntil([&] { return *done; }, 5000);
        return *at;
    }
    std::shared_ptr<os::RecordingOpener> opener_;
};

// A picture opened through the explorer, then an editor's text dropped on
// the drop target: the record is the text's, not the picture's. A text file
// opened, then a live page opened from the address box and its text dropped
// on the pad beside it: the record's source is the page.
TEST_F(ExplorerDesktop, WhatADropBringsIsNeverTakenForTheExplorersLastPick) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>The live page</title></head><body><p>Live words to drag</p></body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    const fs::path pic = File("pic.png", std::string("\x89PNG\r\n\x1a\n", 8));
    const fs::path notes = File("notes.txt", "Notes kept in a text file.\n");

    Explore(pic);
    ASSERT_EQ(opener_->opened, std::vector<std::string>{pic.string()});
    EXPECT_TRUE(SettleUntil(ShowsSavedRecord, 5000)) << "the picture went to its viewer: " << f.lblImportStatus.Caption();
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f.Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
    long before = records::Rst()->RecordCount();
    {
        QMimeData mime;
        mime.setText("Words from an editor");
        DropOn(W(capture::form4->DropPad), QPoint(10, 10), &mime, Qt::CopyAction);
    }
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 10000));
    EXPECT_EQ(Stored("Text1").find("Words from an editor") != std::string::npos, true) << Stored("Text1");
    EXPECT_EQ(Stored("Title").find("pic"), std::string::npos) << Stored("Title");
    EXPECT_EQ(Stored("SectionName").find("pic.png"), std::string::npos) << Stored("SectionName");
    if (capture::form4.IsLoaded()) capture::form4->Unload();

    Explore(notes);
    ASSERT_EQ(opener_->opened, std::vector<std::string>{notes.string()});
    EXPECT_TRUE(SettleUntil(ShowsSavedRecord, 5000)) << "the window still shows the explorer: " << f.lblImportStatus.Caption();
    // Later the user opens a live page and drags its text to the pad.
    EnterAddress(server.Url("/live.htm"));
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && !live->WebBrowser1.Busy() && f.ActiveForm() == live &&
                   PageText(live->WebBrowser1).find("Live words") != std::string::npos && W(f.rtbDropPad)->isVisible();
        },
        20000))
        << "live " << child::giLastBrowser << " active " << (f.ActiveForm() ? f.ActiveForm()->Caption() : "none")
        << " pad " << W(f.rtbDropPad)->isVisible() << " label " << f.lblImportStatus.Caption();
    before = records::Rst()->RecordCount();
    {
        QMimeData mime;
        mime.setText("Live words to drag");
        mime.setHtml("<p>Live words to drag</p>");
        DropOn(W(f.rtbDropPad), QPoint(6, 6), &mime, Qt::CopyAction);
    }
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 20000));
    EXPECT_EQ(Stored("SectionName"), server.Url("/live.htm"));
    EXPECT_EQ(Stored("Title").find("notes"), std::string::npos) << Stored("Title");

    Exit(true);
}

// A page's source viewed as text twice (two copies, the first still open in
// its program), then a page given to the browser ("No"): both copies stay;
// the main window shows the record's own state again, and a link of the
// record's saved page opens its live page at the first click.
TEST_F(ExplorerDesktop, APageGivenToTheBrowserGivesTheRecordItsOwnStateBack) {
    StartProgram(true);
    Exit(true);
    testhttp::Server server;
    server.Page("/linked.htm", "<html><body><p>The linked live page</p></body></html>");
    AddSavedPageRecord(2,
                       {{"index.htm", "<html><body><p>The saved page</p><p><a id=go href=\"" + server.Url("/linked.htm") +
                                          "\">Follow the link</a></p></body></html>"}},
                       "Title = 'Saved'", true);
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    child::frmChildForm* saved = child::MDI(child::giMDI);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(saved->WebBrowser1).find("The saved page") != std::string::npos; },
                            10000));
    const fs::path first = File("first.html", "<html><body>first</body></html>");
    const fs::path second = File("second.html", "<html><body>second</body></html>");
    Explore(first, {{ui::vbYes, "HTML-type  file."}});
    Explore(second, {{ui::vbYes, "HTML-type  file."}});
    const fs::path copies = DataFolder() / "temp" / "explorer";
    EXPECT_TRUE(fs::exists(copies / "first.html.txt")) << "the first copy went while its program may show it";
    EXPECT_TRUE(fs::exists(copies / "second.html.txt"));

    Explore(first, {{ui::vbNo, "HTML-type  file."}});
    ASSERT_EQ(opener_->opened, std::vector<std::string>{first.string()});
    EXPECT_TRUE(SettleUntil(ShowsSavedRecord, 5000))
        << "the window still shows the explorer: " << f.lblImportStatus.Caption();
    EXPECT_TRUE(fs::exists(copies / "first.html.txt"));

    QWidget* view = W(saved->WebBrowser1);
    QWidget* page = view->focusProxy() ? view->focusProxy() : view;
    const QPoint link = ElementAt(*saved, "go");
    ASSERT_GE(link.x(), 0);
    QTest::mouseMove(page, link);
    ASSERT_TRUE(SettleUntil([&] { return f.StatusBar1.Panels(vb::Variant(1)).Text().find("linked.htm") != std::string::npos; },
                            5000));
    QTest::mouseClick(page, Qt::LeftButton, {}, link);
    EXPECT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && live != saved && PageText(live->WebBrowser1).find("The linked live page") != std::string::npos;
        },
        15000));
    Exit(true);
}

}  // namespace
}  // namespace programtest
