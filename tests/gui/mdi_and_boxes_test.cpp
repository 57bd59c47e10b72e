// The MDI frame with its children, modal boxes and forms, the Qt loop, and
// the clipboard, through the desktop view.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/waits.h"
#include "gui/convert.h"
#include "gui_fixture.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "support/qt_wait.h"

namespace {

using guitest::GuiTest;

std::vector<std::string> gLog;

struct Frame : ui::MDIForm {
    ui::Menu mnuFile{this, "mnuFile", nullptr, "&File"};
    ui::Menu mnuWindow{this, "mnuWindow", nullptr, "&Window"};
    ui::Menu mnuExit{this, "mnuExit", &mnuFile, "E&xit"};
    Frame() : MDIForm("Form1") {
        Caption("eNotra");
        mnuWindow.WindowList(true);
    }
    void MDIForm_Activate() override { gLog.push_back("Form1_Activate"); }
};

struct Child : ui::Form {
    ui::Menu mnuEdit{this, "mnuEdit", nullptr, "&Edit"};
    ui::Menu mnuCopy{this, "mnuCopy", &mnuEdit, "&Copy\tCtrl+C"};
    ui::TextBox Text1{this, "Text1"};
    explicit Child(std::string name) : Form(std::move(name), true) { Caption(Name() + " caption"); }
    void Form_Activate() override { gLog.push_back(Name() + "_Activate"); }
    void Form_Deactivate() override {
        ui::MDIForm* mdi = ui::TheMDIForm();
        gLog.push_back(Name() + "_Deactivate (active " +
                       (mdi && mdi->ActiveForm() ? mdi->ActiveForm()->Name() : std::string("none")) + ")");
    }
};

QStringList MenuTitles(QMainWindow* w) {
    QStringList out;
    for (QAction* a : w->menuBar()->actions()) out << a->text();
    return out;
}

TEST_F(GuiTest, MdiChildrenAreSubWindowsAndSwitchingFiresTheModelsEventsInOrder) {
    gLog.clear();
    Frame frame;
    Child a("frmA"), b("frmB");
    a.Show();
    b.Show();
    Settle();
    auto* main = qobject_cast<QMainWindow*>(Win(frame));
    ASSERT_NE(main, nullptr);
    QMdiArea* area = gui::View::Instance().MdiArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(Win(a)->windowTitle(), "frmA caption");
    EXPECT_EQ(area->activeSubWindow(), Win(b));
    // The active child's menus stand in the frame's bar.
    EXPECT_EQ(MenuTitles(main), QStringList{"&Edit"});

    // The user picks the first child: the new child is already the active
    // form when the old one hears of its deactivation.
    gLog.clear();
    area->setActiveSubWindow(static_cast<QMdiSubWindow*>(Win(a)));
    Settle();
    EXPECT_EQ(frame.ActiveForm(), &a);
    EXPECT_EQ(gLog, (std::vector<std::string>{"frmB_Deactivate (active frmA)", "frmA_Activate"}));

    // Code activates the other; the view follows without raising events twice.
    gLog.clear();
    b.Activate();
    Settle();
    EXPECT_EQ(area->activeSubWindow(), Win(b));
    EXPECT_EQ(gLog, (std::vector<std::string>{"frmA_Deactivate (active frmB)", "frmB_Activate"}));

    // The active child hidden by code: the child the model goes on with is
    // the active one on the screen too.
    a.Activate();
    Settle();
    ASSERT_EQ(area->activeSubWindow(), Win(a));
    a.Hide();
    Settle();
    EXPECT_EQ(frame.ActiveForm(), &b);
    EXPECT_EQ(area->activeSubWindow(), Win(b));
    a.Show();
    Settle();

    // With the children gone the frame's own menus come back; the Window
    // list names the children while they are there.
    EXPECT_TRUE(b.Unload());
    EXPECT_TRUE(a.Unload());
    Settle();
    EXPECT_EQ(area->subWindowList().size(), 0);
    EXPECT_EQ(MenuTitles(main), (QStringList{"&File", "&Window"}));
}

TEST_F(GuiTest, ArrangePlacesTheSubWindowsWhereTheModelPutTheChildren) {
    Frame frame;
    Child a("frmA"), b("frmB");
    a.Show();
    b.Show();
    Settle();
    frame.Arrange(ui::vbTileVertical);
    Settle();
    QWidget* wa = Win(a);
    QWidget* wb = Win(b);
    EXPECT_EQ(wa->geometry().left(), 0);
    EXPECT_EQ(wb->geometry().left(), gui::ToPx(b.Left()));
    EXPECT_GT(wb->geometry().left(), wa->geometry().left());
    EXPECT_EQ(wa->geometry().width(), gui::ToPx(a.Width()));
}

// A frame shown in the size it was left in (set before it shows, as a
// restart restores it): the MDI area fills the client area below the bar
// docked at its top, so that its children can be seen.
TEST_F(GuiTest, TheMdiAreaFillsAFrameShownInItsRestoredSize) {
    Frame frame;
    ui::PictureBox bar(&frame, "picHeader");
    bar.Align(ui::vbAlignTop);
    bar.Height(900);
    frame.Move(0, 0, 9000, 7500);
    Child a("frmA");
    a.Show();
    Settle();
    auto* main = qobject_cast<QMainWindow*>(Win(frame));
    ASSERT_NE(main, nullptr);
    QMdiArea* area = gui::View::Instance().MdiArea();
    ASSERT_NE(area, nullptr);
    QWidget* client = main->centralWidget();
    ASSERT_NE(client, nullptr);
    ASSERT_GT(client->width(), 400) << "the frame took its restored size";
    EXPECT_EQ(area->geometry(), QRect(0, gui::ToPx(900), client->width(), client->height() - gui::ToPx(900)));
    EXPECT_FALSE(Win(a)->visibleRegion().isEmpty()) << "the child shows in the area";
    EXPECT_TRUE(a.Unload());
}

// A control of the frame that holds the focus and is hidden or disabled:
// the focus stays on the frame and the active child stays in front, where
// the toolkit would hand it on to a control of another child and bring
// that child to the front behind the model's back.
TEST_F(GuiTest, AFrameControlHiddenOrDisabledWithTheFocusLeavesTheActiveChildInFront) {
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        Frame frame;
        ui::PictureBox bar(&frame, "picBar");
        bar.Align(ui::vbAlignTop);
        bar.Height(600);
        ui::TextBox box(&frame, "txtBox", &bar);
        box.Move(60, 60, 1500, 300);
        frame.Show();
        Child a("frmA"), b("frmB");
        a.Show();
        b.Show();
        Settle();
        QMdiArea* area = gui::View::Instance().MdiArea();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->activeSubWindow(), Win(b));
        box.SetFocus();
        Settle();
        ASSERT_TRUE(W(box)->hasFocus());
        if (hide) box.Visible(false);
        else box.Enabled(false);
        Settle();
        EXPECT_EQ(frame.ActiveForm(), &b);
        EXPECT_EQ(area->activeSubWindow(), Win(b));
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), Win(b));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_FALSE(focus && (Win(a)->isAncestorOf(focus) || Win(b)->isAncestorOf(focus)));
        EXPECT_TRUE(b.Unload());
        EXPECT_TRUE(a.Unload());
        Settle();
    }
}

// Answers the next modal box with the button of that text, and keeps what
// the box showed.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    int width = 0;
    Qt::WindowFlags flags;
};
void AnswerNextBox(const QString& button, BoxSeen& seen) {
    QTimer::singleShot(0, [button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.width = box->width();
        seen.flags = box->windowFlags();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == button) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
        box->reject();
    });
}

TEST_F(GuiTest, AMessageBoxIsAModalQtBoxAndGivesTheAnswerClicked) {
    BoxSeen seen;
    AnswerNextBox("No", seen);
    int answer = ui::MsgBox("First line\rSecond line\r\nThird", ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2,
                            "   Padded title");
    EXPECT_EQ(answer, ui::vbNo);
    // The title bar shows the title without its padding, beside no
    // minimise or maximise button.
    EXPECT_EQ(seen.title, "Padded title");
    EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(seen.text, "First line\nSecond line\nThird");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.defaultButton.remove('&'), "No");

    // A title longer than the box's text needs: the box is as wide as the
    // title bar needs to show it whole.
    const QString longTitle = "eNotra Final Setup  2 of 2, a title of some length";
    AnswerNextBox("OK", seen);
    EXPECT_EQ(ui::MsgBox("Short", ui::vbOKOnly, "          " + longTitle.toStdString()), ui::vbOK);
    EXPECT_EQ(seen.title, longTitle);
    // As a title bar draws it: in bold, beside the icon and three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    EXPECT_GE(seen.width, fm.horizontalAdvance(longTitle) + 4 * fm.height());

    AnswerNextBox("OK", seen);
    EXPECT_EQ(ui::MsgBox("Done", ui::vbOKOnly | ui::vbExclamation), ui::vbOK);
    EXPECT_EQ(seen.title.toStdString(), ui::AppTitle());
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

TEST_F(GuiTest, AModalFormRunsANestedLoopUntilItIsHidden) {
    struct Dialog : ui::Form {
        ui::CommandButton cmdOK{this, "cmdOK", nullptr, "OK"};
        ui::Timer Timer1{this, "Timer1", 0};
        int ticks = 0;
        Dialog() : Form("frmDialog") {
            cmdOK.Move(120, 120, 1200, 375);
            cmdOK.Click = [this] { Hide(); };
            Timer1.Tick = [this] { ++ticks; };
            Timer1.Interval(10);
        }
    } dialog;
    // The click comes once the form's timer has ticked twice inside the
    // nested loop (a busy machine may take a while to show the form).
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog.ticks < 2 && waited.elapsed() < 5000) return;
        poll.stop();
        QWidget* w = gui::View::Instance().WidgetOf(dialog.cmdOK);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), w->window());
        QTest::mouseClick(w, Qt::LeftButton);
    });
    poll.start();
    dialog.Show(ui::vbModal);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.Loaded());
    EXPECT_GE(dialog.ticks, 2);  // the form's timer ran inside the nested loop
}

TEST_F(GuiTest, TheQtLoopRunsPostedWorkAndTimersAndKeepsTicks) {
    std::vector<std::string> seen;
    loop.Post([&] { seen.push_back("posted"); });
    EXPECT_TRUE(seen.empty());
    loop.DoEvents();
    EXPECT_EQ(seen, std::vector<std::string>{"posted"});

    int ticks = 0;
    int id = loop.StartTimer(5, [&] {
        ++ticks;
        // A handler that waits does not have its tick nested in it.
        loop.DoEvents();
    });
    std::uint32_t start = loop.GetTickCount();
    loop.RunUntil([&] { return ticks >= 3; }, nullptr);
    EXPECT_GE(loop.GetTickCount() - start, 10u);
    loop.StopTimer(id);
    int stopped = ticks;
    // That a stopped timer ticks no more can only be seen by waiting: a few
    // of its 5 ms periods, ended at once by a tick.
    EXPECT_FALSE(testwait::Until([&] { return ticks != stopped; }, 20));
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(loop.ActiveTimerCount(), 0u);

    // Sleep blocks: nothing runs during it.
    loop.Post([&] { seen.push_back("after sleep"); });
    loop.Sleep(20);
    EXPECT_EQ(seen.size(), 1u);
}

// The pause switch the test programs set shortens the program's pauses
// only (a pause, a notice's time to be read): its timers, its tick count
// and its waits for a page keep the wall clock's pace, since the program
// judges pages against them, and a wait for a page ends as soon as the
// page shows, for a user as under the switch. Without it a pause lasts
// what it asks.
TEST_F(GuiTest, ThePauseSwitchShortensPausesAndLeavesTheClockAndThePageWaitsAlone) {
    const QByteArray was = qgetenv("ENOTRA_PAUSE_SCALE");
    for (const char* scale : {"", "20"}) {
        SCOPED_TRACE(scale);
        if (*scale) qputenv("ENOTRA_PAUSE_SCALE", scale);
        else qunsetenv("ENOTRA_PAUSE_SCALE");
        gui::QtLoop l;
        QElapsedTimer wall;
        wall.start();
        l.Sleep(400);
        if (*scale) EXPECT_LT(wall.elapsed(), 300);
        else EXPECT_GE(wall.elapsed(), 399);

        const std::uint32_t before = l.GetTickCount();
        int ticks = 0;
        wall.restart();
        const int id = l.StartTimer(100, [&] { ++ticks; });
        l.RunUntil([&] { return ticks >= 1; }, nullptr);
        l.StopTimer(id);
        EXPECT_GE(wall.elapsed(), 95);
        EXPECT_GE(l.GetTickCount() - before, 95u);

        ui::Loop& was_loop = ui::CurrentLoop();
        ui::SetCurrentLoop(&l);
        // A notice left up to be read is a pause.
        wall.restart();
        WaitUnjudged(400);
        if (*scale) EXPECT_LT(wall.elapsed(), 300);
        else EXPECT_GE(wall.elapsed(), 399);
        // A timer armed to give a page two seconds to show goes on once the
        // page shows, here a tenth of a second in; one whose page never
        // shows keeps its whole time.
        ui::Form owner("Owner");
        owner.Load();
        ui::Timer early(&owner, "Early"), late(&owner, "Late");
        QElapsedTimer shownAt;
        shownAt.start();
        qint64 earlyAt = -1, lateAt = -1;
        early.Tick = [&] {
            if (!DueForDisplay(early, [&] { return shownAt.elapsed() >= 100; })) return;
            early.Enabled(false);
            earlyAt = wall.elapsed();
        };
        late.Tick = [&] {
            if (!DueForDisplay(late, [] { return false; })) return;
            late.Enabled(false);
            lateAt = wall.elapsed();
        };
        wall.restart();
        ArmForDisplay(early, 2000);
        ArmForDisplay(late, 600);
        l.RunUntil([&] { return earlyAt >= 0 && lateAt >= 0; }, nullptr);
        early.Enabled(false);
        late.Enabled(false);
        owner.Unload();
        ui::SetCurrentLoop(&was_loop);
        EXPECT_GE(earlyAt, 95);
        EXPECT_LT(earlyAt, 1900);
        EXPECT_GE(lateAt, 595);
    }
    if (was.isNull()) qunsetenv("ENOTRA_PAUSE_SCALE");
    else qputenv("ENOTRA_PAUSE_SCALE", was);
}

TEST_F(GuiTest, TheClipboardCarriesTheModelsFormatsInDesktopFormats) {
    ui::DataObject data;
    data.SetText("plain words", ui::vbCFText);
    data.SetText("<b>bold</b>", ui::vbCFHTML);
    data.SetText("{\\rtf1 hi}", ui::vbCFRTF);
    data.SetFiles({"/tmp/one.txt", "/tmp/two words.png"});
    services.WriteClipboard(data);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), "plain words");
    EXPECT_EQ(mime->html(), "<b>bold</b>");
    EXPECT_EQ(mime->data("text/rtf"), QByteArray("{\\rtf1 hi}"));
    ASSERT_EQ(mime->urls().size(), 2);
    EXPECT_EQ(mime->urls()[1].toLocalFile(), "/tmp/two words.png");

    ui::DataObject back = services.ReadClipboard();
    EXPECT_EQ(back.GetText(ui::vbCFText), "plain words");
    EXPECT_EQ(back.GetText(ui::vbCFHTML), "<b>bold</b>");
    EXPECT_EQ(back.GetText(ui::vbCFRTF), "{\\rtf1 hi}");
    EXPECT_EQ(back.Files(), (std::vector<std::string>{"/tmp/one.txt", "/tmp/two words.png"}));

    // An image from another program arrives as a bitmap; a web address as a URL.
    auto* other = new QMimeData;
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::green);
    other->setImageData(img);
    other->setUrls({QUrl("https://example.org/page")});
    QGuiApplication::clipboard()->setMimeData(other);
    ui::DataObject got = services.ReadClipboard();
    ASSERT_TRUE(got.GetFormat(ui::vbCFBitmap));
    EXPECT_EQ(got.GetPicture()->WidthPx(), 7);
    EXPECT_EQ(gui::ToPixmap(got.GetPicture()).toImage().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(got.GetText(ui::vbCFURL), "https://example.org/page");
    EXPECT_TRUE(got.Files().empty());
}

}  // namespace

namespace {

TEST_F(GuiTest, APopupMenuShowsTheItemsAndRunsTheOneChosen) {
    struct WithPopup : ui::Form {
        ui::Menu mnuPop{this, "mnuPop", nullptr, "Pop"};
        ui::Menu mnuCut{this, "mnuCut", &mnuPop, "Cu&t\tCtrl+X"};
        ui::Menu mnuSep{this, "mnuSep", &mnuPop, "-"};
        ui::Menu mnuPaste{this, "mnuPaste", &mnuPop, "&Paste"};
        std::vector<std::string> log;
        WithPopup() : Form("frmPop") {
            mnuPop.Visible(false);
            mnuPop.Click = [this] { log.push_back("mnuPop_Click"); };
            mnuCut.Click = [this] { log.push_back("mnuCut_Click"); };
            mnuPaste.Click = [this] { log.push_back("mnuPaste_Click"); };
        }
    } f;
    f.Show();
    Settle();
    QStringList shown;
    QTimer::singleShot(20, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) shown << (a->isSeparator() ? "-" : a->text());
        QTest::keyClick(menu, Qt::Key_P);  // the access key of "&Paste"
    });
    f.PopupMenu(f.mnuPop);
    EXPECT_EQ(shown, (QStringList{"Cu&t\tCtrl+X", "-", "&Paste"}));
    EXPECT_EQ(f.log, (std::vector<std::string>{"mnuPop_Click", "mnuPaste_Click"}));
}

}  // namespace
