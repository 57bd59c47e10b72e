// The windows as their user meets them while capturing, on the desktop view
// from the program's own start: a maximised window stays maximised through
// captures, starts and window switches; the browser bar follows the window
// that shows the page; a page the server had none for is refused by a box
// that names its address.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/settings.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "child/showchild.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/view.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "support/http/test_server.h"
#include "support/savedcopy/save_command.h"

namespace programtest {
namespace {

class CaptureWindows : public MainWindowStart {
protected:
    static QMainWindow* MainWindow() {
        return qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(Form()));
    }
    static QMdiSubWindow* Sub(const ui::Form& f) {
        return qobject_cast<QMdiSubWindow*>(gui::View::Instance().WindowOf(f));
    }
    // The main window maximised by the user, from the desktop's frame.
    void MaximiseMain() {
        QMainWindow* w = MainWindow();
        ASSERT_NE(w, nullptr);
        w->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return Form().WindowState() == ui::vbMaximized; }, 5000));
    }
    bool MainStaysMaximised(const char* after) {
        QMainWindow* w = MainWindow();
        SettleStep();
        const bool kept = w && (w->windowState() & Qt::WindowMaximized) && Form().WindowState() == ui::vbMaximized;
        EXPECT_TRUE(kept) << "after " << after << ": " << (w ? w->width() : 0) << "x" << (w ? w->height() : 0);
        return kept;
    }
};

TEST_F(CaptureWindows, TheMaximisedMainWindowStaysSoThroughCapturesAndAStart) {
    testhttp::Server server;
    server.Page("/support.htm", "<html><head><title>Support</title></head><body><p>Support words</p></body></html>");
    server.Page("/other.htm", "<html><head><title>Other program's page</title></head>"
                              "<body><p>Words of the other program's page</p><a href=\"linked.htm\">linked</a></body></html>");
    server.Page("/linked.htm", "<html><head><title>Linked</title></head><body><p>Linked words</p></body></html>");
    testhttp::Reply gone;
    gone.status = 404;
    gone.body = "<html><head><title>Error 404</title></head><body><p>Not here</p></body></html>";
    server.Set("/gone.htm", gone);
    // A copy set up with a support page (its Help item is greyed in a copy
    // without one) and started once already.
    StartProgram(true);
    SaveSetting("Options", "Support Page", server.Url("/support.htm"));
    Exit(true);
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    child::frmChildForm* record = child::ActiveChild();
    ASSERT_NE(record, nullptr);
    MaximiseMain();
    if (HasFatalFailure()) return;

    QAction* support = MenuBarItem("mnuHelpSupport");
    ASSERT_NE(support, nullptr);
    support->trigger();
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* c = child::ActiveChild();
            return c && PageText(c->WebBrowser1).find("Support words") != std::string::npos;
        },
        20000));
    MainStaysMaximised("Help > Online Support");

    // The drop target's commands on another program's page, its address on
    // the clipboard, from the record's window (maximised by its user; over
    // a live page the drop target is refused).
    record->SetFocus();
    ASSERT_TRUE(SettleUntil([&] { return f.ActiveForm() == record; }, 5000));
    Sub(*record)->showMaximized();
    ASSERT_TRUE(SettleUntil([&] { return record->WindowState() == ui::vbMaximized; }, 5000));
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    struct Capture {
        const char* what;
        const char* path;
        bool links;
        bool saves;
    };
    for (const Capture& c : {Capture{"Save Web Page", "/other.htm", false, true},
                             Capture{"Save Web Page of a 404", "/gone.htm", false, false},
                             Capture{"Save Web Page and Links", "/other.htm", true, true}}) {
        SCOPED_TRACE(c.what);
        ui::Clipboard().Clear();
        ui::Clipboard().SetText(server.Url(c.path));
        if (!capture::form4.IsLoaded()) f.Toolbar1.UserClickButton(15);
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
        const long before = records::Rst()->RecordCount();
        std::shared_ptr<bool> watch;
        if (c.links) {
            AnswerMsgBox(ui::vbOK, "Links Saved");
            watch = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
            capture::form4->SavePageLinks.Click();
        } else {
            if (!c.saves) AnswerMsgBox(ui::vbOK, "This page did not load");
            capture::form4->SavePage.Click();
        }
        const long made = c.saves ? 1 : 0;
        ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + made && !IsImportBusy(); }, 30000));
        if (watch) *watch = false;
        if (!c.saves) {
            // The refusal names the address the server had no page for.
            const std::string url = server.Url(c.path);
            const auto boxes = Boxes();
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().prompt, "This page did not load, so it was not saved:\r" + url +
                                               "\r\rThe server answered 404 (No webpage was found for the web address: " +
                                               url + ").\r\rCheck the address or reload the page,\rthen save it again.");
        }
        MainStaysMaximised(c.what);
        child::frmChildForm* shown = child::ActiveChild();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->WindowState(), ui::vbMaximized) << "the record's window after " << c.what;
        EXPECT_TRUE(Sub(*shown) && Sub(*shown)->isMaximized());
    }
    Exit(true);

    StartProgram(false);
    QMainWindow* w = MainWindow();
    ASSERT_TRUE(SettleUntil([&] { return w->isVisible() && (w->windowState() & Qt::WindowMaximized); }, 5000));
    ASSERT_TRUE(SettleUntil([] { return StartEnded(); }, 10000));
    MainStaysMaximised("the next start");
    Exit(true);
}

// The record's window maximised, an address typed into the box and
// entered, first with no live window and then with one behind the record:
// the live page shows maximised in front, and the bar is the live page's
// (its address, the browser's label, the drop pad), so that it can be
// saved; Ctrl+T refuses the external drop target there. Back on the record
// (Window menu), its window is maximised again.
TEST_F(CaptureWindows, AnAddressEnteredOverAMaximisedRecordShowsItsPageWithTheBrowsersBar) {
    testhttp::Server server;
    server.Page("/first.htm", "<html><head><title>First live</title></head><body><p>First live words</p></body></html>");
    server.Page("/second.htm", "<html><head><title>Second live</title></head><body><p>Second live words</p></body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    child::frmChildForm* record = child::ActiveChild();
    ASSERT_NE(record, nullptr);
    QMdiSubWindow* recordSub = Sub(*record);
    ASSERT_NE(recordSub, nullptr);

    auto livePageShown = [&](const std::string& words, const std::string& address) {
        child::frmChildForm* live = nullptr;
        const bool shown = SettleUntil(
            [&] {
                live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
                return live && f.ActiveForm() == live && PageText(live->WebBrowser1).find(words) != std::string::npos &&
                       f.txtAddress.Text() == address;
            },
            20000);
        EXPECT_TRUE(shown) << "address box: " << f.txtAddress.Text() << ", active "
                           << (f.ActiveForm() ? f.ActiveForm()->Caption() : "none");
        if (!live) return;
        QMdiSubWindow* sub = Sub(*live);
        EXPECT_TRUE(sub && sub->isMaximized());
        EXPECT_EQ(live->WindowState(), ui::vbMaximized);
        EXPECT_EQ(f.lblImportStatus.Caption(), "   eNotra   Browser");
        EXPECT_TRUE(W(f.rtbDropPad) && W(f.rtbDropPad)->isVisible()) << "the drop pad is not shown";
    };
    for (const char* page : {"/first.htm", "/second.htm"}) {
        SCOPED_TRACE(page);
        // Back on the record's window, which the user maximises.
        if (std::string(page) == "/second.htm") {
            record->SetFocus();
            ASSERT_TRUE(SettleUntil([&] { return f.ActiveForm() == record; }, 5000));
            EXPECT_TRUE(recordSub->isMaximized()) << "the record's window came back at its normal size";
        }
        recordSub->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return record->WindowState() == ui::vbMaximized; }, 5000));
        EnterAddress(server.Url(page));
        if (HasFatalFailure()) return;
        livePageShown(std::string(page) == "/first.htm" ? "First live words" : "Second live words", server.Url(page));
    }
    // The live page is the active window: the external drop target is
    // refused, and says why.
    AnswerMsgBox(ui::vbOK, "You cannot  open the external");
    QTest::keyClick(MainWindow(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(SettleUntil([&] { return Shown("You cannot  open the external"); }, 5000));
    EXPECT_FALSE(capture::form4.IsLoaded());
    Exit(true);
}

// A click on a large saved record in the records list, and an address
// typed at once, while the record's page is still loading: the box keeps
// what the user typed (the record's own address, put there when its page
// has loaded, does not come in between), and Enter opens the typed page.
TEST_F(CaptureWindows, AnAddressTypedWhileARecordsPageLoadsStaysAsTyped) {
    testhttp::Server server;
    server.Page("/k/fresh.html", "<html><head><title>Fresh</title></head><body><p>Fresh live words</p></body></html>");
    StartProgram(true);
    Exit(true);
    // The saved page holds much text and keeps its browser busy a while as
    // it loads.
    std::string big = "<html><head><title>Big page</title><script>const end = Date.now() + 1500;"
                      "while (Date.now() < end) {}</script></head><body>";
    for (int i = 0; i < 4000; ++i) big += "<p>Line " + std::to_string(i) + " of the big page's saved words.</p>";
    big += "</body></html>";
    AddSavedPageRecord(18, {{"big.html", big}}, "Title = 'Big page'", false);
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    auto* list = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 2 && !SettleUntil([&] { return list->isVisible(); }, 1500); ++i) Click(f.cmdAllRecs);
    ASSERT_TRUE(SettleUntil([&] { return list->isVisible() && list->model() && list->model()->rowCount() == 2; }, 5000));
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(box, nullptr);

    // The click on the record, the click into the box and the keys, in
    // the user's order and at the user's pace: each reaches the program
    // while it may still be busy with the one before.
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    auto post = [](QWidget* w, QEvent::Type type, QPoint at) {
        QCoreApplication::postEvent(w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                       Qt::NoModifier));
    };
    post(list->viewport(), QEvent::MouseButtonPress, row);
    post(list->viewport(), QEvent::MouseButtonRelease, row);
    QLineEdit* edit = box->lineEdit();
    post(edit, QEvent::MouseButtonPress, edit->rect().center());
    post(edit, QEvent::MouseButtonRelease, edit->rect().center());
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier));
    const std::string address = server.Url("/k/fresh.html");
    ASSERT_TRUE(TypeQueued(edit, QString::fromStdString(address)));
    EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "18" && !records::gfRecSwitching; }, 15000))
        << "the record clicked is shown: " << f.txtRecNum.Text();
    SettleStep();
    EXPECT_EQ(f.txtAddress.Text(), address);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && PageText(live->WebBrowser1).find("Fresh live words") != std::string::npos;
        },
        20000));
    EXPECT_FALSE(Shown("could not be found")) << "the typed address was taken for a local path";
    Exit(true);
}

// Next pressed as soon as each record shows, then First back to record 1:
// the records list's highlight is on the record the header shows from the
// moment it shows it, not once the record's page has loaded (a watch that
// runs inside the program's own waits sees every step the user sees).
TEST_F(CaptureWindows, TheRecordsListsHighlightFollowsEachMoveAtOnce) {
    StartProgram(true);
    Exit(true);
    const std::string busy = "<script>const end = Date.now() + 600; while (Date.now() < end) {}</script>";
    for (int n = 2; n <= 4; ++n)
        AddSavedPageRecord(n, {{"page.htm", "<html><head><title>Page " + std::to_string(n) + "</title>" + busy +
                                                "</head><body><p>Words of page " + std::to_string(n) + "</p></body></html>"}},
                           "Title = 'Page " + std::to_string(n) + "'", false);
    mainwin::Form1Form& f = StartProgram(false);
    auto* list = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 2 && !SettleUntil([&] { return list->isVisible(); }, 1500); ++i) Click(f.cmdAllRecs);
    ASSERT_TRUE(SettleUntil([&] { return list->isVisible() && list->model() && list->model()->rowCount() == 4; }, 5000));
    auto title = [](const std::string& n) { return n == "1" ? std::string("eNotra Scrivlet Tutorial") : "Page " + n; };
    auto highlighted = [&] {
        const QModelIndex i = list->currentIndex();
        return i.isValid() ? i.data().toString().toStdString() : std::string("(none)");
    };
    std::vector<std::string> lags;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string shown = f.txtRecNum.Text();
        if (!shown.empty() && highlighted() != title(shown))
            lags.push_back("record " + shown + " shown, the list on " + highlighted());
    });
    watch.start(5);
    auto* bar = qobject_cast<QToolBar*>(W(f.Toolbar1));
    ASSERT_NE(bar, nullptr);
    for (const auto& [button, reached] : std::vector<std::pair<int, std::string>>{{3, "2"}, {3, "3"}, {3, "4"}, {1, "1"}}) {
        QAction* a = bar->actions()[button - 1];
        ASSERT_TRUE(a->isEnabled());
        QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
        EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == reached && !records::gfRecSwitching; }, 10000))
            << "record " << reached;
    }
    SettleStep();
    watch.stop();
    EXPECT_EQ(highlighted(), title("1"));
    EXPECT_TRUE(lags.empty()) << lags.size() << " times, first: " << (lags.empty() ? "" : lags.front());
    Exit(true);
}

// While Save Web Page saves a page (one of its pictures is slow to come),
// Ctrl+T and Tools > Show Drop Target/Import Menu say that a capture is
// under way, and open no drop target over it.
TEST_F(CaptureWindows, TheDropTargetAskedForDuringACaptureSaysACaptureIsUnderWay) {
    testhttp::Server server;
    server.Page("/slow.htm", "<html><head><title>Slow picture</title></head>"
                             "<body><p>Words beside a slow picture</p><img src=\"pic.png\"></body></html>");
    testhttp::Reply pic;
    pic.body = std::string("\x89PNG\r\n\x1a\n", 8);
    pic.contentType = "image/png";
    pic.delay = std::chrono::milliseconds(1500);
    server.Set("/pic.png", pic);
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    gsTxtAddress = gsTxtAddressSave = server.Url("/slow.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && !live->WebBrowser1.Busy() &&
                   PageText(live->WebBrowser1).find("Words beside a slow picture") != std::string::npos;
        },
        20000));
    ASSERT_TRUE(f.rtbDropPad.Visible());

    const std::string said = "eNotra is saving a capture now.";
    AnswerMsgBox(ui::vbOK, said);
    AnswerMsgBox(ui::vbOK, said);
    int asked = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (asked > 0 || !IsImportBusy() || gsTask.empty()) return;
        ++asked;
        QTest::keyClick(MainWindow(), Qt::Key_T, Qt::ControlModifier);
        QAction* item = MenuAction(MainWindow()->menuBar(), "mnuToolsDropTarget");
        if (item && item->isEnabled()) item->trigger();
        else ADD_FAILURE() << "the menu item cannot be chosen during the capture";
    });
    user.start(20);
    const std::int32_t last = records::GetLastDBRecord();
    ChoosePopupItem("SaveWebPageWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() > last; }, 20000));
    user.stop();
    EXPECT_EQ(asked, 1) << "the capture was over before the user asked";
    const auto boxes = Boxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [&](const auto& b) { return b.prompt.find(said) != std::string::npos; }),
              2);
    EXPECT_FALSE(capture::form4.IsLoaded());
    Exit(true);
}

// A text record, a live page opened beside it and copied text added to the
// record from the pad's menu; then the record's window closed: the next
// Add Copied Text to Current Document says why it cannot add (no window
// shows the record), not that the record is a web page.
TEST_F(CaptureWindows, AddToCurrentWithTheRecordsWindowClosedSaysSo) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>Live</title></head><body><p>Live page words</p></body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    child::frmChildForm* text = AddTextRecordFromTheMenu();
    ASSERT_NE(text, nullptr);
    const std::string docNum = f.txtRecNum.Text();
    EnterAddress(server.Url("/live.htm"));
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && f.ActiveForm() == live && f.rtbDropPad.Visible() &&
                   PageText(live->WebBrowser1).find("Live page words") != std::string::npos;
        },
        20000));
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("Copied words to add");
    ChoosePopupItem("AddCopiedToCurrentWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return text->Text1.Text().find("Copied words to add") != std::string::npos; }, 10000));

    // The record's window closed by its user; back on the live page.
    text->UserClose();
    child::frmChildForm* live = child::MDI(child::giLastBrowser);
    ASSERT_NE(live, nullptr);
    live->SetFocus();
    ASSERT_TRUE(SettleUntil([&] { return f.ActiveForm() == live && f.rtbDropPad.Visible(); }, 5000));
    ASSERT_EQ(f.txtRecNum.Text(), docNum) << "the text record is still the current one";
    const std::string why = "The current record (Record #" + docNum +
                            ")\ris a word processor record, but\rno window shows it now.\r\r"
                            "Show it in a window, and then\radd the text again.";
    AnswerMsgBox(ui::vbOK, "no window shows it now.");
    ChoosePopupItem("AddCopiedToCurrentWB");
    f.rtbDropPad.UserClick();
    SettleStep();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().prompt, why);
    Exit(true);
}

// An address typed into the address box while a record is shown opens a
// live browser window on a page slow to come: from the moment it shows, the
// window is named by the address it opens, then by the page's title; never
// by the form's own name.
TEST_F(CaptureWindows, ANewLiveWindowIsNamedByItsAddressUntilItsPageHasATitle) {
    testhttp::Server server;
    server.Slow("/slow.htm", std::chrono::milliseconds(2500),
                "<html><head><title>Slow harbour page</title></head><body><p>Boats at last</p></body></html>");
    StartProgram(true);
    nav::gbDropHintShown = true;
    std::vector<std::string> titles;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QMdiArea* area = gui::View::Instance().MdiArea())
            for (QMdiSubWindow* w : area->subWindowList())
                if (w->isVisible() && (titles.empty() || titles.back() != w->windowTitle().toStdString()) &&
                    std::find(titles.begin(), titles.end(), w->windowTitle().toStdString()) == titles.end())
                    titles.push_back(w->windowTitle().toStdString());
    });
    watch.start();
    const std::string address = server.Url("/slow.htm");
    EnterAddress(address);
    child::frmChildForm* live = nullptr;
    ASSERT_TRUE(SettleUntil(
        [&] {
            live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return live && PageText(live->WebBrowser1).find("Boats at last") != std::string::npos &&
                   Sub(*live) && Sub(*live)->windowTitle() == "Slow harbour page";
        },
        20000))
        << testing::PrintToString(titles);
    watch.stop();
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "frmChild"), titles.end()) << testing::PrintToString(titles);
    EXPECT_NE(std::find(titles.begin(), titles.end(), address), titles.end())
        << "named by its address while it loads: " << testing::PrintToString(titles);
    Exit(true);
}

class CaptureWindowsWizard : public CaptureWindows {
protected:
    bool WantsWizard() const override { return true; }
    // A served page opened in the program's own browser and saved from the
    // drop pad's menu, as the user does; the wizard once it shows.
    capture::eWizForm* SavePageThroughTheWizard(testhttp::Server& server, const std::string& path,
                                                const std::string& words) {
        mainwin::Form1Form& f = Form();
        nav::gbDropHintShown = true;
        AnswerMsgBox(ui::vbNo, "eNotra Mini-Tutorial");  // the wizard's first hint
        gsTxtAddress = gsTxtAddressSave = server.Url(path);
        EXPECT_TRUE(child::ShowNewChild("frmaddress"));
        const bool shown = SettleUntil(
            [&] {
                child::frmChildForm* live = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
                return live && !live->WebBrowser1.Busy() && f.rtbDropPad.Visible() &&
                       PageText(live->WebBrowser1).find(words) != std::string::npos;
            },
            20000);
        EXPECT_TRUE(shown) << "the page did not show";
        if (!shown) return nullptr;
        ChoosePopupItem("SaveWebPageWB");
        f.rtbDropPad.UserClick();
        const bool up = SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 20000);
        EXPECT_TRUE(up) << "no wizard";
        return up ? &*capture::eWiz : nullptr;
    }
    // Next through the pages and Finish; the record the wizard finished.
    std::int32_t FinishWizard(capture::eWizForm& wiz) {
        auto* next = qobject_cast<QPushButton*>(gui::View::Instance().WidgetOf(wiz.cmdNext));
        EXPECT_NE(next, nullptr);
        if (!next) return 0;
        for (int page = 1; page <= 2; ++page) {
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_TRUE(SettleUntil([&] { return wiz.Tab1.Tab() == page; }, 5000));
        }
        const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() || !capture::eWiz->Visible(); }, 5000));
        EXPECT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 10000));
        return doc;
    }
    // "Enter a title" remembered from the capture before, as the wizard
    // then comes with it chosen.
    static void RememberEnterATitle() {
        for (const char* c : {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"})
            mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizTitleLater"));
    }
};

// A live page saved through the wizard, whose "Enter a title" the user
// chooses and leaves as it comes: the empty box offers the page's title in
// grey, which the record keeps. The Window menu then names the live page
// and the record saved from it apart.
TEST_F(CaptureWindowsWizard, EnterATitleOffersThePagesTitleAndTheWindowMenuTellsTheWindowsApart) {
    testhttp::Server server;
    server.Page("/heron.htm", "<html><head><title>Heron pond</title></head><body><p>Herons at the pond</p></body></html>");
    StartProgram(true);
    capture::eWizForm* wiz = SavePageThroughTheWizard(server, "/heron.htm", "Herons at the pond");
    ASSERT_NE(wiz, nullptr);
    gui::View& view = gui::View::Instance();
    QWidget* later = view.WidgetOf(wiz->oTitleLater);
    ASSERT_NE(later, nullptr);
    QTest::mouseClick(later, Qt::LeftButton, {}, QPoint(8, later->height() / 2));
    auto* typed = qobject_cast<QLineEdit*>(view.WidgetOf(wiz->txtEnterTitle));
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return typed->placeholderText() == "Heron pond"; }, 5000))
        << typed->placeholderText().toStdString();
    EXPECT_EQ(typed->text().toStdString(), "") << "what the user types is the title alone";
    const std::int32_t doc = FinishWizard(*wiz);
    EXPECT_EQ(Stored("Title", doc), "Heron pond");

    QMenu* windows = nullptr;
    for (QAction* a : MainWindow()->menuBar()->actions())
        if (a->menu() && a->text().remove('&') == "Window") windows = a->menu();
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    std::vector<std::string> listed;
    for (QAction* a : windows->actions())
        if (a->isCheckable()) listed.push_back(a->text().toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"&1 eNotra Scrivlet Tutorial  (Record #1)", "&2 Heron pond  (live page)",
                                                "&3 Heron pond  (Record #" + std::to_string(doc) + ")"}));
    Exit(true);
}

// "Enter a title" chosen last time: the user clicks into its box where a
// user clicks, at the right of what it shows, and types a title. The
// record takes what was typed, nothing of the page's title before it.
TEST_F(CaptureWindowsWizard, ATitleTypedIntoEnterATitleIsTheRecordsTitleAlone) {
    testhttp::Server server;
    server.Page("/article.htm",
                "<html><head><title>Trial Article A</title></head><body><h1>Article A</h1>"
                "<p>Words of the trial article</p><a href=\"b.htm\">Article B</a></body></html>");
    StartProgram(true);
    RememberEnterATitle();
    capture::eWizForm* wiz = SavePageThroughTheWizard(server, "/article.htm", "Words of the trial article");
    ASSERT_NE(wiz, nullptr);
    ASSERT_TRUE(wiz->oTitleLater.Value());
    auto* typed = qobject_cast<QLineEdit*>(gui::View::Instance().WidgetOf(wiz->txtEnterTitle));
    ASSERT_NE(typed, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return typed->isVisible() && typed->isEnabled(); }, 5000));
    Click(typed, QPoint(typed->width() - 6, typed->height() / 2));
    QTest::keyClicks(typed, "Article A with links");
    SettleStep();
    EXPECT_EQ(typed->text().toStdString(), "Article A with links");
    const std::int32_t doc = FinishWizard(*wiz);
    EXPECT_EQ(Stored("Title", doc), "Article A with links");
    EXPECT_EQ(Form().txtTitle.Text(), "Article A with links");
    Exit(true);
}

// A long title typed into the wizard's title boxes stops at what a title
// holds as the user types, in the box the user sees; the record keeps
// what the box showed, and nothing was cut behind the user's back.
TEST_F(CaptureWindowsWizard, ATitleBoxStopsAtTheTitlesLimitAsTheUserTypes) {
    testhttp::Server server;
    server.Page("/long.htm", "<html><head><title>Short</title></head><body><p>Long title words</p></body></html>");
    StartProgram(true);
    RememberEnterATitle();
    capture::eWizForm* wiz = SavePageThroughTheWizard(server, "/long.htm", "Long title words");
    ASSERT_NE(wiz, nullptr);
    gui::View& view = gui::View::Instance();
    // Each character tells its place: a cut anywhere else shows.
    QString text;
    for (int i = 0; i < 300; ++i) text += QChar('a' + i % 26);
    auto* web = qobject_cast<QLineEdit*>(view.WidgetOf(wiz->txtWebTitle));
    auto* typed = qobject_cast<QLineEdit*>(view.WidgetOf(wiz->txtEnterTitle));
    ASSERT_NE(web, nullptr);
    ASSERT_NE(typed, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return typed->isVisible() && typed->isEnabled(); }, 5000));
    Click(web, QPoint(web->width() - 6, web->height() / 2));
    QTest::keyClicks(web, text);
    SettleStep();
    EXPECT_EQ(web->text(), "Short" + text.left(240)) << "the page's own title lengthened by the user";
    Click(typed, QPoint(typed->width() - 6, typed->height() / 2));
    QTest::keyClicks(typed, text);
    SettleStep();
    EXPECT_EQ(typed->text(), text.left(245));
    const std::int32_t doc = FinishWizard(*wiz);
    EXPECT_EQ(Stored("Title", doc), text.left(245).toStdString());
    for (const auto& box : Boxes())
        EXPECT_EQ(box.prompt.find("at most 245"), std::string::npos) << "a key typed into a full box only stops there";
    Exit(true);
}

}  // namespace
}  // namespace programtest
