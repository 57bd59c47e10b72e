// The records list over a collection of 100 000 records, on the desktop from
// the program's own start: the list shows every record in number order with
// the current one chosen, scrolls to its end at once, a click far down
// chooses that record, and a record added or removed shows at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QTest>
#include <stdexcept>
#include <string>

#include "app/errlog.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/vb/variant.h"

namespace programtest {
namespace {

constexpr int kRecords = 100000;

std::string TitleOf(int docNum) {
    char t[32];
    std::snprintf(t, sizeof t, "Note %06d", docNum);
    return t;
}

class RecordsList : public DesktopStart {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        // The first start makes the data folder with its tutorial record.
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        if (!::Main()) throw std::runtime_error("the first start failed");
        SettleUntil(StartEnded, 5000);
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        mainwin::Form1.IfLoaded()->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        NewRun();
        AddRecords();
    }
    // Records 2 .. kRecords after the tutorial, in one statement: the
    // collection a long-time user has.
    void AddRecords() {
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecords) +
            ") INSERT INTO Imports (DocNum, Title, [File Date], SectionName, ForumName, WebRoot, Text1, FileName, "
            "PartNumber, LastMsgNum) SELECT i, printf('Note %06d', i), 41061 + i % 5000, printf('Note %06d', i), "
            "' ', '', 'Text of a note.', '', 0, 0 FROM n";
        // Through the database layer: the text index's triggers read the
        // records with its functions.
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        d->ExecuteNative(sql);
        d->Close();
    }
    static mainwin::Form1Form& Form() {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) throw std::runtime_error("the main window is not loaded");
        return *f;
    }
    static QAbstractItemView* View() {
        return qobject_cast<QAbstractItemView*>(gui::View::Instance().WidgetOf(Form().lstAllRecs));
    }
    static int CurrentDocNum() { return vb::CLng(records::Rst()->Value("DocNum")); }
    // The text the list draws in a row, as Qt asks the list for it.
    static std::string Drawn(int row) {
        return View()->model()->index(row, 0).data().toString().toStdString();
    }
};

TEST_F(RecordsList, AHundredThousandRecordsShowInOrderAndFollowChoicesAndChanges) {
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(::Main());
    SettleUntil(StartEnded, 5000);
    mainwin::Form1Form& f = Form();
    f.lstAllRecs.Visible(true);  // the records pane, as its pane button shows it
    SettleUntil([&] { return View() && View()->isVisible(); }, 5000);
    QAbstractItemView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());

    // Every record, in number order, the current one chosen.
    ASSERT_EQ(f.lstAllRecs.RowCount(), kRecords);
    EXPECT_EQ(view->model()->rowCount(), kRecords);
    EXPECT_EQ(Drawn(0), "eNotra Scrivlet Tutorial");
    EXPECT_EQ(Drawn(1), TitleOf(2));
    EXPECT_EQ(Drawn(54321), TitleOf(54322));
    EXPECT_EQ(Drawn(kRecords - 1), TitleOf(kRecords));
    const int current = CurrentDocNum();
    ASSERT_GE(f.lstAllRecs.SelectedRow(), 0) << "the current record is chosen in the list";
    EXPECT_EQ(vb::CLng(f.lstAllRecs.BoundText()), current);

    // From its first row to its last at once, the last drawn.
    view->scrollToTop();
    view->viewport()->repaint();
    QElapsedTimer scroll;
    scroll.start();
    view->scrollToBottom();
    view->viewport()->repaint();
    EXPECT_LT(scroll.elapsed(), 500) << "scrolling a long list reads only the rows it shows";
    const QModelIndex last = view->model()->index(kRecords - 1, 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(last).center()))
        << "the last row is in sight, at " << view->visualRect(last).y() << " of " << view->viewport()->height();
    EXPECT_EQ(view->indexAt(view->visualRect(last).center()), last);

    // A click far down chooses that record: its row and bookmark are the record's.
    const QModelIndex far = view->model()->index(90000, 0);
    view->scrollTo(far);
    SettleUntil([&] { return view->viewport()->rect().contains(view->visualRect(far).center()); }, 5000);
    const QRect at = view->visualRect(far);
    ASSERT_TRUE(view->viewport()->rect().contains(at.center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
    SettleUntil([&] { return CurrentDocNum() == 90001; }, 10000);
    EXPECT_EQ(f.lstAllRecs.SelectedRow(), 90000);
    EXPECT_EQ(f.lstAllRecs.Text(), TitleOf(90001));
    EXPECT_EQ(vb::CLng(f.lstAllRecs.BoundText()), 90001);
    auto list = f.Data2.Recordset();
    list->SetBookmark(f.lstAllRecs.SelectedItem());
    EXPECT_EQ(vb::CLng(list->Value("DocNum")), 90001);
    // The program's own handling of the click made that record current:
    // the header's number and title are the record's.
    EXPECT_EQ(CurrentDocNum(), 90001);
    EXPECT_EQ(f.txtRecNum.Text(), "90001");
    EXPECT_EQ(f.txtTitle.Text(), TitleOf(90001));

    // A new record, as a capture makes it, shows at the end, chosen; removed
    // again as a failed capture's record is, it goes.
    EXPECT_EQ(records::AppendRecordRow(), kRecords + 1);
    records::Rst()->Edit();
    records::Rst()->Fields("Title") = vb::Variant("A note just taken");
    records::Rst()->Update();
    records::SyncNavBox(true);
    SettleUntil([&] { return view->model()->rowCount() == kRecords + 1 && f.lstAllRecs.SelectedRow() == kRecords; },
                5000);
    ASSERT_EQ(f.lstAllRecs.RowCount(), kRecords + 1);
    EXPECT_EQ(view->model()->rowCount(), kRecords + 1);
    EXPECT_EQ(Drawn(kRecords), "A note just taken");
    EXPECT_EQ(f.lstAllRecs.SelectedRow(), kRecords);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->model()->index(kRecords, 0))))
        << "the chosen row is scrolled into sight";
    records::DelRec(true);
    SettleUntil([&] { return view->model()->rowCount() == kRecords; }, 5000);
    EXPECT_EQ(f.lstAllRecs.RowCount(), kRecords);
    EXPECT_EQ(view->model()->rowCount(), kRecords);
    EXPECT_EQ(Drawn(kRecords - 1), TitleOf(kRecords));
    EXPECT_LT(started.elapsed(), 60000);
}

}  // namespace
}  // namespace programtest
