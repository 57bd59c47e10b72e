// Faults the random user found, each shown by the shortest sequence of
// steps that shows it, on the desktop from the program's own start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/view.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/multi_save.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "support/http/test_server.h"

namespace randomrun {
namespace {

namespace fs = std::filesystem;

class FoundFaults : public programtest::MainWindowStart {
protected:
    // Clicks the main window's toolbar button (1-based), as a user does.
    void PressButton(int button) {
        auto* bar = qobject_cast<QToolBar*>(W(Form().Toolbar1));
        ASSERT_NE(bar, nullptr);
        ASSERT_GE(bar->actions().size(), button);
        QAction* a = bar->actions()[button - 1];
        ASSERT_TRUE(a->isEnabled()) << button;
        QWidget* w = bar->widgetForAction(a);
        ASSERT_NE(w, nullptr);
        QTest::mouseMove(w, w->rect().center());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (int i = 0; i < Form().lstKeys.ListCount(); ++i) out.push_back(Form().lstKeys.List(i));
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A new user's favourites tree is empty: that is no error, so neither the
// start nor the exit logs it, and the exit gives no notice of logged errors
// (every first exit told of errors that were none, their number 0).
TEST_F(FoundFaults, AFirstStartAndExitWithNoFavouritesLogNothingAndGiveNoNotice) {
    StartProgram(true);
    ASSERT_EQ(Form().TreeView1.Nodes().Count(), 0);
    Exit(false);
    EXPECT_FALSE(Shown("were  logged  in"));
    std::stringstream log;
    log << std::ifstream(DataFolder() / "eNotra.log").rdbuf();
    EXPECT_EQ(log.str().find("Error Number"), std::string::npos) << log.str();
    // The next start and exit alike.
    StartProgram(false);
    Exit(false);
    EXPECT_FALSE(Shown("were  logged  in"));
}

// Counts the windows' activations, as the desktop hands them out.
class Activations : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            ++count;
        return false;
    }
};

// With the search dialog open, the record deleted: the main window's focus
// sink handed the focus to the dialog, the desktop handed it back to the
// main window, and so on for ever (the program hung, drawing nothing).
TEST_F(FoundFaults, DeletingARecordWithTheSearchDialogOpenLeavesTheWindowsStill) {
    mainwin::Form1Form& f = StartProgram(true);
    PressButton(5);  // a new word-processor record, one that may go
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "2"; }, 5000)) << f.txtRecNum.Text();
    // Only the new record's window stays open: the record shown after the
    // deletion has none, and the main window's focus sink takes the focus.
    QMdiArea* area = gui::View::Instance().MdiArea();
    ASSERT_NE(area, nullptr);
    for (QMdiSubWindow* w : area->subWindowList())
        if (w != area->activeSubWindow()) w->close();
    SettleUntil([&] { return area->subWindowList().size() == 1; }, 3000);
    PressButton(11);  // Search All Records
    ASSERT_TRUE(SettleUntil([] { return ui::FindForm("frmSearch") && ui::FindForm("frmSearch")->Visible(); }, 5000));
    AnswerMsgBox(ui::vbOK, "Delete Record #2");
    PressButton(6);
    ASSERT_TRUE(SettleUntil([this] { return Rows("SELECT COUNT(*) FROM Imports WHERE DocNum = 2") == 0; }, 5000));
    Activations seen;
    qApp->installEventFilter(&seen);
    SettleUntil([] { return false; }, 1500);
    qApp->removeEventFilter(&seen);
    EXPECT_LT(seen.count, 10) << "the windows took the focus from each other " << seen.count << " times";
    Exit(true);
}

// Shift with Home, End or an arrow selects as it moves: the keyword box's
// old word, selected from its end to its start and deleted, makes way for
// the next one (Delete took one letter, and the next word was typed into
// what was left of the old).
TEST_F(FoundFaults, ShiftHomeSelectsTheWordInTheKeywordBoxSoTheNextReplacesIt) {
    mainwin::Form1Form& f = StartProgram(true);
    auto* box = qobject_cast<QLineEdit*>(W(f.txtAddKey));
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> before = Keys();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    KeyIn(box, "ember");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil([&] { return Keys().size() == before.size() + 1; }, 3000));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(f.txtAddKey.Text(), "");
    KeyIn(box, "otter");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil([&] { return Keys().size() == before.size() + 2; }, 3000));
    std::vector<std::string> expected = before;
    expected.push_back("ember");
    expected.push_back("otter");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(), expected);
    // Shift+Left from the end takes the last letters, Shift+Right gives one
    // back.
    f.txtAddKey.Text("heron");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.txtAddKey.SelText(), "on");
    Exit(true);
}

// Save All Text stores the page's text with its look (a bold heading, a
// link). The record's window showed the page's plain text over it (longer
// only by its blank lines), so the first save of the header that followed,
// here on a maximise, stored the plain text in place of the rich one.
TEST_F(FoundFaults, ASaveAllTextRecordKeepsItsBoldAndLinksWhenItsHeaderIsSaved) {
    testhttp::Server server;
    server.Page("/notes.htm", "<html><head><title>Field notes</title></head><body><h1>Field notes</h1>"
                              "<p>Words of the page about the marsh and the tide.</p>"
                              "<p><a href=\"next.htm\">next page</a></p></body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    const long before = Rows("SELECT COUNT(*) FROM Imports");
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(server.Url("/notes.htm"));
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    PressButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    ChoosePopupItem("SaveAllText");
    // The press runs the capture, which makes the drop target anew: the
    // button comes up over whatever stands there then.
    QPointer<QWidget> pad = W(capture::form4->DropPad);
    ASSERT_NE(pad, nullptr);
    QTest::mouseMove(pad, QPoint(10, 10));
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(10, 10));
    if (pad) QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(SettleUntil(
        [&] { return Rows("SELECT COUNT(*) FROM Imports") == before + 1 && !IsImportBusy() && !gfSaveAllText; },
        30000));
    const int doc = std::stoi(f.txtRecNum.Text());
    const std::string stored = Stored("Text1", doc);
    ASSERT_TRUE(rtf::IsRtf(stored)) << stored;
    EXPECT_NE(stored.find("\\b "), std::string::npos) << stored;
    EXPECT_NE(stored.find("HYPERLINK"), std::string::npos) << stored;
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text1.Text(), rtf::PlainTextOf(stored)) << "the window shows the record as stored";

    // A word typed into the Source box, then the record's window maximised.
    QWidget* source = W(f.txtSource);
    QTest::mouseClick(source, Qt::LeftButton, {}, QPoint(8, source->height() / 2));
    QTest::keyClick(source, Qt::Key_End);
    KeyIn(source, " marsh");
    QMdiSubWindow* window = gui::View::Instance().MdiArea()->activeSubWindow();
    ASSERT_NE(window, nullptr);
    window->showMaximized();
    ASSERT_TRUE(SettleUntil([&] { return Stored("ForumName", doc).find("marsh") != std::string::npos; }, 5000))
        << Stored("ForumName", doc);
    EXPECT_EQ(Stored("Text1", doc), stored);
    Exit(false);
}

// The tutorial record's text follows its own page, read from the active
// window whenever the record is shown. A random run showed the tutorial
// (after Delete Multiple Records) while a live page's window had become the
// active one, and that page's text was stored as the tutorial's. The
// window the desktop makes active then depends on the order its
// activations arrive in; here the record is shown again with the live
// page's window active, as every record switch shows it.
TEST_F(FoundFaults, TheTutorialsTextIsNeverTakenFromAnotherWindowsPage) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>Live words</title></head><body><p>Words of a live page.</p></body></html>");
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    ASSERT_EQ(f.txtRecNum.Text(), "1");
    const std::string tutorial = Stored("Text1", 1);
    ASSERT_NE(rtf::PlainTextOf(tutorial).find("eNotra"), std::string::npos) << tutorial;
    // A live page in a window of its own, the active one.
    QAction* web = MenuBarItem("mnuNewOpenWeb");
    ASSERT_NE(web, nullptr);
    web->trigger();
    ASSERT_TRUE(SettleUntil(
        [] {
            child::frmChildForm* c = child::ActiveChild();
            return c && c->WebBrowser1.Visible() && !c->WebBrowser1.Busy() && !gfDBNav;
        },
        10000));
    auto* address = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(address, nullptr);
    QTest::mouseClick(address, Qt::LeftButton, {}, address->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 2000));
    address->lineEdit()->selectAll();
    QTest::keyClick(address->lineEdit(), Qt::Key_Delete);
    KeyIn(address->lineEdit(), server.Url("/live.htm"));
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(SettleUntil(
        [] {
            child::frmChildForm* c = child::ActiveChild();
            return c && c->WebBrowser1.LocationURL().find("/live.htm") != std::string::npos && !c->WebBrowser1.Busy();
        },
        10000))
        << (child::ActiveChild() ? child::ActiveChild()->WebBrowser1.LocationURL() : "no window");
    ASSERT_EQ(vb::CLng(records::Rst()->Value("DocNum")), 1);
    records::ShowFields();
    EXPECT_EQ(Stored("Text1", 1), tutorial);
    Exit(true);
}

// Showing the tutorial rebuilds its text from its page, and reading the page
// lets the window events run (the read waits for the page and for the
// browser's answer). A record the user picked in the favourites meanwhile,
// a text record, had its words replaced by the tutorial page's, in the
// database and in the window's editor. The hook of the page's reading
// stands for the wait: the click comes before the browser's answer.
TEST_F(FoundFaults, TheTutorialsPageReadEndingOnAnotherRecordLeavesThatRecordsText) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north')");
    Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('0_', 'kRec2', 'Rivers', 3, 3)");
    Sql("INSERT INTO tvdocnum ([key], docnum) VALUES ('kRec2', 2)");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
    ASSERT_NE(edit, nullptr);

    struct Restore {
        std::function<std::string()> read = records::Children().ActivePageText;
        ~Restore() { records::Children().ActivePageText = read; }
    } restore;
    ASSERT_TRUE(restore.read);
    bool clicked = false;
    records::Children().ActivePageText = [&] {
        std::string text = restore.read();
        if (!clicked) {
            clicked = true;
            ClickNode("Rivers");
        }
        return text;
    };
    PressButton(1);  // Go to First Record
    if (!clicked) {
        // On a loaded machine the page was not shown yet when the record's
        // fields were: its text follows the page at the record's next
        // showing, once the page is there.
        ASSERT_TRUE(SettleUntil(
            [] {
                child::frmChildForm* a = child::ActiveChild();
                return a && a->WebBrowser1.LocationURL().find("/Web/1/") != std::string::npos &&
                       !a->WebBrowser1.Busy();
            },
            15000));
        records::ShowFields();
    }
    ASSERT_TRUE(clicked) << "the tutorial's page was not read";
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "2" && edit->isVisible(); }, 10000))
        << "record " << f.txtRecNum.Text();
    SettleStep();
    EXPECT_EQ(rtf::PlainTextOf(Stored("Text1", 2)), "Rivers of the north");
    EXPECT_EQ(edit->toPlainText().trimmed().toStdString(), "Rivers of the north");
    Exit(true);
}

// Enter in the Go To box goes to the record and waits for its saved page
// while the user may go on clicking: the user closed the dialog while the
// page's load was still being waited for, its box was gone when the key's
// handling came back to it, and the program crashed.
TEST_F(FoundFaults, ClosingGoToWhileTheRecordItWentToStillLoadsKeepsTheProgramRunning) {
    StartProgram(true);
    Exit(true);
    AddSavedPageRecord(2,
                       {{"index.html", "<html><head><title>Kept page</title></head><body><h1>Kept page</h1>"
                                       "<p>Words of the kept page.</p></body></html>"}},
                       "Title = 'Kept page', SectionName = 'https://example.org/kept.htm', "
                       "Text1 = 'Words of the kept page.'",
                       false);
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    // Freed memory is filled while the key is handled, so that a handler
    // that reads a window gone meanwhile fails far more often than when the
    // memory happened to be taken again; and it is done twice, there and
    // back.
    struct Target {
        const char* number;
        const char* title;
    };
    for (const Target& t : {Target{"2", "Kept page"}, Target{"1", "eNotra Scrivlet Tutorial"}}) {
        QAction* go = MenuBarItem("mnuEditGoto");
        ASSERT_NE(go, nullptr);
        go->trigger();
        ASSERT_TRUE(SettleUntil([] { return mainwin::frmGoto.IsLoaded() && W(mainwin::frmGoto->txtGotoRec); }, 5000));
        QPointer<QWidget> box = W(mainwin::frmGoto->txtGotoRec);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        if (auto* line = qobject_cast<QLineEdit*>(box.data())) line->selectAll();
        KeyIn(box, t.number);
        // Close is clicked while the program, inside the Enter key, waits
        // for the record's page: at the first turn of the loop after the
        // record's window was given the page (its caption names the
        // record). Waiting for the page to have loaded first missed the
        // wait on a fast machine, where the page showed, and the wait
        // ended, within one turn.
        QTimer close;
        bool clicked = false;
        QObject::connect(&close, &QTimer::timeout, [&] {
            if (clicked || !records::gfRecSwitching || !mainwin::frmGoto.IsLoaded()) return;
            child::frmChildForm* record = child::ActiveChild();
            QWidget* window = record ? gui::View::Instance().WindowOf(*record) : nullptr;
            if (!window || window->windowTitle() != t.title) return;
            if (QWidget* w = W(mainwin::frmGoto->cmdCancel); w && w->isVisible()) {
                clicked = true;
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            }
        });
        mallopt(M_PERTURB, 0xa5);
        close.start(0);
        QTest::keyClick(box, Qt::Key_Return);
        close.stop();
        mallopt(M_PERTURB, 0);
        ASSERT_TRUE(clicked) << "the Enter key's handling let no events run once record " << t.number
                             << "'s page was asked for";
        ASSERT_TRUE(SettleUntil([] { return !mainwin::frmGoto.IsLoaded(); }, 5000));
        EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == t.number && f.txtTitle.Text() == t.title; }, 5000))
            << f.txtRecNum.Text() << " " << f.txtTitle.Text();
    }
    Exit(true);
}

// Captures that end in the import wizard.
class FoundFaultsWithWizard : public FoundFaults {
protected:
    bool WantsWizard() const override { return true; }
    // A box's text replaced by what the user types.
    static void Enter(QWidget* box, const std::string& text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        KeyIn(box, text);
    }
};

// Multiple Save As stepped through the records while the import wizard
// still waited for the user, and left another record current; the
// wizard's Finish then wrote the capture's title into the current row
// while the header showed another record. A bulk tool waits until the
// capture is done, as Compact does.
TEST_F(FoundFaultsWithWizard, MultipleSaveAsWaitsForTheWizardToFinishItsRecord) {
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    mainwin::StorePref("Pref28", vb::Variant(true));  // no favourites reminder
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    PressButton(5);  // a word-processor record beside the tutorial
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "2"; }, 5000)) << f.txtRecNum.Text();
    const std::string titles = Stored("Title", 1) + " / " + Stored("Title", 2);
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    PressButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
    ui::DataObject data;
    data.SetText("Heron pond survey\r\nCounted at dawn.\r\n", ui::vbCFText);
    Drop(capture::form4->DropPad, data);
    ASSERT_TRUE(SettleUntil([] { return capture::eWiz.IsLoaded() && capture::eWiz->Visible(); }, 10000));
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    ASSERT_EQ(doc, 3);

    // The two records before it saved as files, the wizard still open.
    QAction* multiple = MenuBarItem("mnuFileMultipleSaveAs");
    ASSERT_NE(multiple, nullptr);
    multiple->trigger();
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmMultipleSaveAs.IsLoaded() && mainwin::frmMultipleSaveAs->Visible(); }, 5000));
    auto& m = mainwin::frmMultipleSaveAs.Get();
    const fs::path out = S().Home() / "saved";
    Enter(W(m.txtFirstRecord), "1");
    Enter(W(m.txtLastRecord), "2");
    Enter(W(m.txtFileLocation), out.string());
    Enter(W(m.txtFileName), "1");
    QTest::mouseClick(W(m.cmdStartSave), Qt::LeftButton, {}, W(m.cmdStartSave)->rect().center());
    // A save run writes its files inside the click; that none comes later
    // either can only be seen by waiting a little, ended at once by a file.
    auto saved = [&] { return fs::exists(out) && !fs::is_empty(out); };
    EXPECT_FALSE(SettleUntil(saved, 300)) << "nothing is saved while the capture waits";
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), doc);
    if (mainwin::frmMultipleSaveAs.IsLoaded()) mainwin::frmMultipleSaveAs->Unload();

    // Finished with the mouse.
    ASSERT_TRUE(capture::eWiz.IsLoaded());
    auto* next = qobject_cast<QAbstractButton*>(W(capture::eWiz->cmdNext));
    ASSERT_NE(next, nullptr);
    for (int page = 0; page < 4 && capture::eWiz.IsLoaded(); ++page) {
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        SettleUntil([] { return !capture::eWiz.IsLoaded(); }, 500);
    }
    ASSERT_TRUE(SettleUntil([] { return !capture::eWiz.IsLoaded() && !IsImportBusy(); }, 10000));
    EXPECT_EQ(Stored("Title", doc), "Heron pond survey");
    EXPECT_EQ(Stored("Title", 1) + " / " + Stored("Title", 2), titles);
    const std::int32_t current = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(current, doc);
    EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == std::to_string(current); }, 1000))
        << "the header shows record " << f.txtRecNum.Text() << " while record " << current << " is current";
    Exit(true);
}

}  // namespace
}  // namespace randomrun
