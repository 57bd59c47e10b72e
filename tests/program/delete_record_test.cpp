// Deleting a record as the user does, on the desktop from the program's own
// start: after Delete Current Record, and after a capture's record is
// removed when the user cancels it, the header, the records list and the
// window in front show one record, whole, and no window is left holding the
// record that is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <string>

#include "app/capture_state.h"
#include "app/program_state.h"
#include "capture/common/import_prog.h"
#include "child/child_globals.h"
#include "db/recstore.h"
#include "main_window_start.h"
#include "mainwin/common.h"
#include "app/uistate.h"
#include "child/nav_state.h"
#include "mainwin/flags.h"
#include "platform/web/engine.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

class DeleteRecord : public MainWindowStart {
protected:
    // The first start, text records 2 .. 6 made between two runs, and the
    // program started again on record `current`, past its start.
    mainwin::Form1Form& StartOnTextRecords(int current) {
        StartProgram(true);
        Exit(true);
        for (int n = 2; n <= 6; ++n)
            Sql("INSERT INTO Imports (DocNum, Title, ForumName, [File Date], Text1) VALUES (" + std::to_string(n) +
                ", 'Note " + std::to_string(n) + "', ' ', 41061, 'The words of note " + std::to_string(n) + "')");
        Sql("UPDATE UserSelections SET LastCurrentRec = " + std::to_string(current) + ", Pref07 = True");
        mainwin::Form1Form& f = StartProgram(false);
        f.lstAllRecs.Visible(true);
        EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == std::to_string(current) && StartEnded(); }, 5000));
        return f;
    }
    // Edit > Delete Current Record, answered OK, and its end.
    void DeleteCurrent(int docNum) {
        AnswerMsgBox(ui::vbOK, "Delete Record #" + std::to_string(docNum) + " ?");
        QAction* del = MenuBarItem("mnuEditDeleteRecord");
        ASSERT_NE(del, nullptr);
        del->trigger();
        ASSERT_TRUE(SettleUntil([&] { return Rows("SELECT count(*) FROM Imports WHERE DocNum = " + std::to_string(docNum)) == 0 &&
                                             !records::gfRecSwitching; },
                                10000));
        SettleStep();
    }
    // What the user sees: the record the header names, the one the list has
    // selected, the one the window in front shows (its text), and the
    // records whose words any shown window holds.
    static std::string ListSelection(mainwin::Form1Form& f) {
        const int row = f.lstAllRecs.SelectedRow();
        return row < 0 ? std::string() : vb::CStr(f.Data2.BoundRowValue(row, "DocNum"));
    }
    static std::string FrontWindowText() {
        child::frmChildForm* c = child::ActiveChild();
        if (!c || !c->Visible()) return "(no window)";
        auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
        return edit && edit->isVisible() ? edit->toPlainText().toStdString() : "(no text shown)";
    }
    static bool AShownWindowHolds(const std::string& words) {
        for (int slot = 1; slot <= child::UBoundMDI(); ++slot) {
            child::frmChildForm* c = child::MDI(slot);
            if (!c || child::fState(slot).Deleted || !c->Visible()) continue;
            if (auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
                edit && edit->toPlainText().toStdString().find(words) != std::string::npos)
                return true;
        }
        return false;
    }
    // The header, the list and the front window all on record `docNum`.
    void ExpectOneRecordShown(mainwin::Form1Form& f, int docNum) {
        const std::string n = std::to_string(docNum);
        EXPECT_TRUE(SettleUntil([&] { return FrontWindowText() == "The words of note " + n; }, 5000))
            << "the window in front shows " << FrontWindowText();
        EXPECT_EQ(f.txtRecNum.Text(), n);
        EXPECT_EQ(f.txtTitle.Text(), "Note " + n);
        EXPECT_EQ(ListSelection(f), n);
    }
};

// The plain case: the record's own window in front.
TEST_F(DeleteRecord, TheRecordMadeCurrentIsShownInTheWindowTheHeaderAndTheList) {
    mainwin::Form1Form& f = StartOnTextRecords(3);
    ASSERT_EQ(FrontWindowText(), "The words of note 3");
    DeleteCurrent(3);
    ExpectOneRecordShown(f, 2);
    EXPECT_FALSE(AShownWindowHolds("note 3"));
}

// The live browser opened over the text record, in front as Delete is
// given: the deleted record's window goes, not the browser, and the record
// made current comes in front whole.
TEST_F(DeleteRecord, OverTheLiveBrowserTheDeletedRecordsWindowGoesAndTheNextIsShown) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>Live</title></head><body><p>A live page</p></body></html>");
    mainwin::Form1Form& f = StartOnTextRecords(3);
    mainwin::StorePref("PrefText01", vb::Variant(server.Url("/live.htm")));
    nav::gbDropHintShown = true;
    QAction* online = MenuBarItem("mnuNewOpenWeb");
    ASSERT_NE(online, nullptr);
    online->trigger();
    child::frmChildForm* live = nullptr;
    ASSERT_TRUE(SettleUntil([&] {
        live = child::ActiveChild();
        return live && live->WebBrowser1.LocationURL().find("/live.htm") != std::string::npos && !live->WebBrowser1.Busy();
    }, 15000));
    ASSERT_EQ(f.txtRecNum.Text(), "3");

    DeleteCurrent(3);
    ExpectOneRecordShown(f, 2);
    EXPECT_FALSE(AShownWindowHolds("note 3"));
    EXPECT_TRUE(live->Visible()) << "the live browser stays open";
}

// A page saved, then another page's capture cancelled while its picture
// comes and Yes to deleting its record: the record shown before the
// cancelled capture (the first page's) is shown again everywhere.
TEST_F(DeleteRecord, ACancelledCapturesRecordGoesAndTheRecordBeforeIsShownEverywhere) {
    testhttp::Server server;
    server.Page("/quick.htm", "<html><head><title>Quick</title></head><body><p>Words of a quick page.</p></body></html>");
    server.Page("/slow.htm", "<html><head><title>Slow</title></head><body><p>Words of a slow page.</p>"
                             "<img src=\"photo.jpg\"></body></html>");
    testhttp::Reply slow;
    slow.body = "GIF89a slow";
    slow.contentType = "image/gif";
    slow.delay = std::chrono::milliseconds(3000);
    server.Set("/photo.jpg", slow);
    mainwin::Form1Form& f = StartOnTextRecords(4);
    nav::gbDropHintShown = true;
    // Save Web Page from the pad's popup beside the live page `path`.
    auto saveLivePage = [&](const std::string& path) {
        mainwin::StorePref("PrefText01", vb::Variant(server.Url(path)));
        QAction* online = MenuBarItem("mnuNewOpenWeb");
        ASSERT_NE(online, nullptr);
        online->trigger();
        ASSERT_TRUE(SettleUntil([&] {
            child::frmChildForm* live = child::ActiveChild();
            return live && live->WebBrowser1.LocationURL().find(path) != std::string::npos &&
                   live->WebBrowser1.ReadyState() == web::READYSTATE_COMPLETE;
        }, 20000));
        ASSERT_TRUE(f.rtbDropPad.Visible());
        ChoosePopupItem("SaveWebPageWB");
        f.rtbDropPad.UserClick();
    };
    saveLivePage("/quick.htm");
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && Rows("SELECT count(*) FROM Imports") == 7; }, 20000));
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "7" && !records::gfRecSwitching; }, 10000));
    SettleStep();

    // Cancel once the picture is asked for.
    bool pressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* p = capture::frmImportProg.IfLoaded();
        if (pressed || !p || !p->Visible() || server.Requests("/photo.jpg") < 2) return;
        pressed = true;
        AnswerMsgBox(ui::vbYes, "Do you want to delete the record you just added ?");
        p->cmdCancelImport_Click();
    });
    press.start(20);
    saveLivePage("/slow.htm");
    ASSERT_TRUE(SettleUntil([&] { return pressed && !IsImportBusy(); }, 20000));
    press.stop();
    SettleStep();
    EXPECT_EQ(Rows("SELECT count(*) FROM Imports"), 7) << "the cancelled capture's record is gone";
    EXPECT_TRUE(SettleUntil([&] { return child::ActiveChild() && child::ActiveChild()->WebBrowser1.LocationURL().find("/Web/7/") != std::string::npos; }, 5000))
        << "the window in front shows " << (child::ActiveChild() ? child::ActiveChild()->WebBrowser1.LocationURL() : "nothing");
    EXPECT_EQ(f.txtRecNum.Text(), "7");
    EXPECT_EQ(f.txtTitle.Text(), "Quick");
    EXPECT_EQ(ListSelection(f), "7");
}

}  // namespace
}  // namespace programtest
