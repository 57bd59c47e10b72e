// Drops on the drop target as the desktop delivers them, through the
// program's own start: Qt's drag events on the pad's own widget. The pad
// shows the drag (its picture changes and it offers a copy, its border
// offers nothing), and what is dropped becomes the record the user then
// sees: text, a browser's HTML, rich text, a text file, a page's address
// (saved on Qt WebEngine), a picture from the disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "child/showchild.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class DropTargetDesktop : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        StartFirstRun();
        if (HasFatalFailure()) return;
        nav::gbDropHintShown = true;
        AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        ASSERT_NE(f, nullptr);
        f->Toolbar1.UserClickButton(15);
        SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000);
        ASSERT_TRUE(capture::form4.IsLoaded());
        pad_ = gui::View::Instance().WidgetOf(capture::form4->DropPad);
        ASSERT_NE(pad_, nullptr);
    }
    void TearDown() override {
        CloseProgram();
        ForgetProblems();
        DesktopStart::TearDown();
    }
    // The drag comes over the pad and is let go there; the drop's work
    // goes on after it (each case waits for what it makes).
    void DropOnPad(QMimeData& mime) { DropOn(pad_, QPoint(10, 10), &mime, Qt::CopyAction); }
    std::string ShownText() {
        child::frmChildForm* c = child::ActiveChild();
        return c ? c->Text1.Text() : std::string();
    }
    std::string Row(const char* column) { return vb::ToText(records::Rst()->Value(column)); }

    struct ExplorerDrop {
        bool seen = false;       // the explorer's dialog came up
        bool padShown = false;   // the pad showed as the file was let go over it
        bool stillOpen = false;  // the dialog stayed up after the drop
    };
    // Clicks Explore; once its dialog is up and `meanwhile` (asked at every
    // tick until it holds) is done, the file is dragged out of the dialog
    // onto the main window's pad.
    ExplorerDrop DropOutOfTheExplorer(const fs::path& file, const std::function<bool()>& meanwhile);

    QWidget* pad_ = nullptr;
};

TEST_F(DropTargetDesktop, ThePadShowsTheDragAndItsBorderRefusesIt) {
    QMimeData mime;
    mime.setText("words on their way");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pad_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(capture::form4->IconShown(), "dizevoz2b.ico");
    QDragLeaveEvent leave;
    QApplication::sendEvent(pad_, &leave);
    EXPECT_EQ(capture::form4->IconShown(), "dizevoz2a.ico");

    QWidget* border = gui::View::Instance().ClientOf(*capture::form4);
    ASSERT_NE(border, nullptr);
    QDragEnterEvent onBorder(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(border, &onBorder);
    EXPECT_FALSE(onBorder.isAccepted()) << "nothing is dropped beside the pad";
}

// A file dragged out of the program's explorer onto the main window's pad:
// the explorer's dialog closes as the file is taken.
// Boxes scripted as in every case; the explorer's file dialog the desktop's
// own, as the user meets it.
class ExplorerOnTheDesktop : public ui::HeadlessServices {
public:
    bool FileDialog(ui::FileDialogRequest& req) override { return qt_.FileDialog(req); }
    bool RaiseFileDialog(const std::string& titlePart) override { return qt_.RaiseFileDialog(titlePart); }
    void CloseFileDialogs(const std::string& titlePart) override { qt_.CloseFileDialogs(titlePart); }

private:
    gui::QtServices qt_;
};

bool ExplorerOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(w) && w->isVisible() && w->windowTitle() == " eNotra Explorer ") return true;
    return false;
}

DropTargetDesktop::ExplorerDrop DropTargetDesktop::DropOutOfTheExplorer(const fs::path& file,
                                                                        const std::function<bool()>& meanwhile) {
    mainwin::Form1Form& f = *mainwin::Form1.IfLoaded();
    ExplorerOnTheDesktop services;
    ui::SetServices(&services);
    struct Back {
        ui::HeadlessServices& own;
        ~Back() { ui::SetServices(&own); }
    } back{Services()};
    // The explorer's dialog runs its own loop inside the button's click: the
    // drag comes from within it, while the loop turns.
    ExplorerDrop r;
    int ticks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        if (!r.seen && ExplorerOpen() && meanwhile()) {
            r.seen = true;
            QWidget* pad = W(f.rtbDropPad);
            r.padShown = pad && pad->isVisible();
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
            DropOn(pad, QPoint(6, 6), &mime, Qt::CopyAction);
        } else if (ticks > 150 && ExplorerOpen()) {
            // Left open: closed here, so that the click comes back to tell.
            r.stillOpen = r.seen;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
        }
    });
    watch.start(100);
    Click(f.cmdExplore);
    watch.stop();
    return r;
}

TEST_F(DropTargetDesktop, AFileDroppedOutOfTheExplorerClosesItsDialog) {
    const fs::path file = S().WriteFile(S().Home() / "dropped" / "letter.txt", "A letter kept in a file");
    const long before = records::Rst()->RecordCount();
    const ExplorerDrop r = DropOutOfTheExplorer(file, [] { return true; });
    EXPECT_TRUE(r.seen);
    EXPECT_TRUE(r.padShown);
    EXPECT_FALSE(r.stillOpen) << "the explorer stays open over the file it gave";
    EXPECT_FALSE(ExplorerOpen());
    EXPECT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 5000));
    // The file is the new record.
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_NE(ShownText().find("A letter kept in a file"), std::string::npos) << ShownText();
}

// The explorer opened while the start is still under way (a slow start, a
// quick user): the record's page ends its load behind the dialog, by the
// start's rules, and the pad the explorer showed stays there for the file
// dragged out of it.
TEST_F(DropTargetDesktop, APageEndingItsLoadBehindTheExplorerLeavesItsPad) {
    CloseProgram();
    // The start ends on its timer: on a loaded machine that may come before
    // the start returns, and the start is then made again.
    bool underWay = false;
    for (int attempt = 0; attempt < 3 && !underWay; ++attempt) {
        if (attempt > 0) CloseProgram();
        NewRun();
        ASSERT_TRUE(::Main());
        underWay = gfStartup && mainwin::Form1a->Timer32.Enabled();
    }
    ASSERT_TRUE(underWay) << "every start ended before it returned";
    mainwin::Form1a->Timer32.Enabled(false);  // held under way until the drop
    child::frmChildForm* record = child::ActiveChild();
    ASSERT_NE(record, nullptr);
    // A second page of the record's own, where its window may go.
    const fs::path page = S().WriteFile(DataFolder() / "Web" / "1" / "late.htm", "<html><body><p>Late words</p></body></html>");
    auto navigated = std::make_shared<int>(0);
    record->WebBrowser1.NavigateComplete2.Connect([navigated](const web::FramePtr&, const std::string&) { ++*navigated; });
    bool asked = false;
    auto pageEnded = [&] {
        if (!asked) {
            asked = true;
            record->WebBrowser1.Navigate(QUrl::fromLocalFile(QString::fromStdString(page.string())).toString().toStdString());
        }
        return *navigated > 0;
    };

    const fs::path file = S().WriteFile(S().Home() / "dropped" / "letter.txt", "A letter kept in a file");
    const long before = records::Rst()->RecordCount();
    const ExplorerDrop r = DropOutOfTheExplorer(file, pageEnded);
    EXPECT_TRUE(r.seen) << "the page behind the explorer did not end its load";
    EXPECT_TRUE(r.padShown) << "the page's load took away the pad the explorer showed";
    EXPECT_FALSE(r.stillOpen) << "the explorer stays open over the file it gave";
    mainwin::Form1a->Timer32.Enabled(true);
    EXPECT_TRUE(SettleUntil([] { return StartEnded() && !IsImportBusy(); }, 10000));
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_NE(ShownText().find("A letter kept in a file"), std::string::npos) << ShownText();
}

TEST_F(DropTargetDesktop, WhatIsDroppedBecomesTheRecordShown) {
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        std::string shown;     // in the record's window
        const char* rtfMark;   // in the stored rich text, "" for none
    };
    const fs::path file = S().WriteFile(S().Home() / "dropped" / "notes.txt", "Notes kept in a file\r\nsecond line");
    const std::vector<Case> cases = {
        {"plain text", [](QMimeData& m) { m.setText("Words dragged from an editor"); }, "Words dragged from an editor",
         ""},
        {"a browser's selection",
         [](QMimeData& m) {
             m.setHtml("<p>Some <b>bold words</b> of a page</p>");
             m.setText("Some bold words of a page");
             m.setData("text/x-moz-url-priv", QByteArray("http://example.org/articles/one.htm"));
         },
         "bold words of a page", "\\b"},
        {"rich text",
         [](QMimeData& m) { m.setData("text/rtf", QByteArray("{\\rtf1\\ansi {\\i Leaning} words of a letter\\par}")); },
         "Leaning words of a letter", "\\i"},
        {"a text file",
         [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))}); },
         "Notes kept in a file", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const long before = records::Rst()->RecordCount();
        QMimeData mime;
        k.fill(mime);
        DropOnPad(mime);
        ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 5000));
        EXPECT_NE(ShownText().find(k.shown), std::string::npos) << ShownText();
        EXPECT_EQ(Row("Text1").rfind("{\\rtf", 0), 0u);
        if (*k.rtfMark) {
            EXPECT_NE(Row("Text1").find(k.rtfMark), std::string::npos) << "the look kept: " << Row("Text1");
        }
        EXPECT_TRUE(gsTask.empty());
    }
    EXPECT_EQ(Row("SectionName"), file.string()) << "a file's path is its source";

    // A picture from the disk, added to the record shown.
    const fs::path picture = S().Home() / "dropped" / "sunset.png";
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(200, 90, 30));
    ASSERT_TRUE(img.save(QString::fromStdString(picture.string())));
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    const long rows = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbYes, "Add  sunset.png  to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    QMimeData pic;
    pic.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
    DropOnPad(pic);
    auto images = [&] {
        return records::Db()->OpenRecordset("SELECT ImagePath FROM Images WHERE DocNum = ?", dao::dbOpenSnapshot,
                                            {vb::Variant(doc)});
    };
    ASSERT_TRUE(SettleUntil([&] { return !images()->EOF_() && !IsImportBusy(); }, 5000));
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_EQ(vb::CStr(images()->Value("ImagePath")), picture.string());
}

TEST_F(DropTargetDesktop, ADroppedAddressIsSavedAsAPage) {
    testhttp::Server server;
    server.Page("/page.htm", "<html><head><title>A dropped page</title></head>"
                             "<body><p>Words of the dropped page.</p></body></html>");
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbYes, "Did you just drag a URL");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    QMimeData mime;
    mime.setUrls({QUrl(QString::fromStdString(server.Url("/page.htm")))});
    DropOnPad(mime);
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000));
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(Row("WebRoot"), "page.htm");
    EXPECT_TRUE(fs::exists(DataFolder() / "Web" / std::to_string(doc) / "page.htm"));
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Words of the dropped") != std::string::npos; },
                            20000))
        << PageText(c->WebBrowser1) << " at " << c->WebBrowser1.LocationURL();
}

// The page of a dropped address is slow; when the long-load question comes
// the user cancels: no record and no record folder are left behind.
TEST_F(DropTargetDesktop, CancelWhileADroppedAddressLoadsLeavesNoRecord) {
    testhttp::Server server;
    server.Slow("/slow.htm", std::chrono::milliseconds(6000),
                "<html><head><title>Slow</title></head><body><p>Slow words</p></body></html>");
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    AnswerMsgBox(ui::vbYes, "Did you just drag a URL");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    AnswerMsgBox(ui::vbCancel, "taking a long");
    // The program asks after 15 s of loading; the test lets that time pass
    // at once, as soon as the wait has begun.
    QTimer elapse;
    QObject::connect(&elapse, &QTimer::timeout, [&] {
        ui::Timer& watchdog = mainwin::Form1a->Timer6;
        if (watchdog.Enabled() && records::GetLastDBRecord() != last && watchdog.Tick) watchdog.Tick();
    });
    elapse.start(100);
    QMimeData mime;
    mime.setUrls({QUrl(QString::fromStdString(server.Url("/slow.htm")))});
    DropOnPad(mime);
    ASSERT_TRUE(SettleUntil([&] { return Shown("taking a long") && !IsImportBusy(); }, 30000));
    elapse.stop();
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_EQ(records::GetLastDBRecord(), last);
    EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(last + 1)));
    EXPECT_FALSE(gfDropPadDrop);
}

// Save Selected Text from the import popup beside the program's live page
// on Qt WebEngine: the text the user selected in the page becomes a
// word-processor record that keeps its bold words and its link; the
// clipboard is left alone.
TEST_F(DropTargetDesktop, SaveSelectedTextKeepsTheSelectionsBoldWordsAndLink) {
    capture::form4->Unload();  // the main window's own pad serves the live page
    SettleUntil([] { return !capture::form4.IsLoaded(); }, 5000);
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>A live page</title></head><body>"
                             "<p id=\"p\">Plain start <b>bold words</b> and <a href=\"http://example.com/next\">a link "
                             "here</a> end.</p><p>Not selected.</p></body></html>");
    const std::string address = server.Url("/live.htm");
    QApplication::clipboard()->setText("the user's own clipboard");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = address;
    ASSERT_TRUE(child::ShowNewChild("web"));
    child::frmChildForm* browser = child::ActiveChild();
    ASSERT_NE(browser, nullptr);
    // The new window starts on its address by itself, else the test gives it.
    SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 300);
    if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
    ASSERT_TRUE(SettleUntil(
        [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; }, 30000));
    ASSERT_NE(PageText(browser->WebBrowser1).find("bold words"), std::string::npos);
    // The user selects from "bold" to the end of the link in the page.
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&browser->WebBrowser1.engine());
    ASSERT_NE(engine, nullptr);
    bool selected = false;
    engine->page()->runJavaScript(
        "var p = document.getElementById('p'); var r = document.createRange();"
        "r.setStart(p.childNodes[1].firstChild, 0); r.setEnd(p.childNodes[3].firstChild, 11);"
        "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); s.toString();",
        [&](const QVariant& v) { selected = v.toString() == "bold words and a link here"; });
    ASSERT_TRUE(SettleUntil([&] { return selected; }, 5000));

    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    // The pad shows as the live window is the active one (its activation
    // may come after the page on a busy machine).
    ASSERT_TRUE(SettleUntil([&] { return f->rtbDropPad.Visible(); }, 5000));
    const long before = records::Rst()->RecordCount();
    ChoosePopupItem("SaveSelectedWB");
    f->rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 10000));
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Text1.Visible());
    EXPECT_EQ(vb::Trim(c->Text1.Text()), "bold words and a link here");
    // Bold where the page was bold, and not after it.
    c->Text1.SelStart(2);
    EXPECT_TRUE(vb::CBool(c->Text1.SelBold()));
    c->Text1.SelStart(static_cast<int>(c->Text1.Text().find("link")) + 1);
    EXPECT_FALSE(vb::CBool(c->Text1.SelBold()));
    const std::string row = Row("Text1");
    EXPECT_NE(row.find("HYPERLINK \"http://example.com/next\""), std::string::npos) << row;
    EXPECT_EQ(row.find("Not selected"), std::string::npos);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "the user's own clipboard");

    // Words selected inside the bold element keep their bold too (the page
    // opened again in the live window).
    browser->UserActivate();
    browser->WebBrowser1.Navigate(address + "?again");
    ASSERT_TRUE(SettleUntil(
        [&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address + "?again"; },
        30000));
    selected = false;
    engine->page()->runJavaScript(
        "var b = document.getElementById('p').childNodes[1].firstChild; var r = document.createRange();"
        "r.setStart(b, 0); r.setEnd(b, 4); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
        "s.toString();",
        [&](const QVariant& v) { selected = v.toString() == "bold"; });
    ASSERT_TRUE(SettleUntil([&] { return selected; }, 5000));
    ASSERT_TRUE(f->rtbDropPad.Visible());
    ChoosePopupItem("SaveSelectedWB");
    f->rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 2 && !IsImportBusy(); }, 10000));
    c = child::ActiveChild();
    EXPECT_EQ(vb::Trim(c->Text1.Text()), "bold");
    c->Text1.SelStart(2);
    EXPECT_TRUE(vb::CBool(c->Text1.SelBold()));
}

}  // namespace
}  // namespace programtest
