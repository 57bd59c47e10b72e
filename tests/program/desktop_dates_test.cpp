// The dates of the program as a user of each desktop language sees them,
// through the program's own start with the desktop's locale set as a user's
// session sets it: the header's date box, a record chosen in the records
// list, the date dialog's proposal and a date typed there, the import
// wizard's date page and the search's From and To boxes all show one order
// and separator, the desktop's (day first for German and Russian), and a
// typed date is read in that order. The stored dates are values, whatever
// the desktop.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "child/nav_state.h"
#include "mainwin/date_dialog.h"
#include "platform/vb/datetime.h"
#include "platform/vb/locale.h"
#include "search_tools.h"

namespace programtest {
namespace {

using capture::eWiz;

struct Desktop {
    const char* locale;  // as LANG or LC_ALL name it
    bool dayFirst;
    char separator;
};

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.locale; }

// A date as a user of that desktop writes it, month and day without zeros.
std::string Written(const Desktop& d, int day, int month, int year) {
    const std::string s(1, d.separator);
    return d.dayFirst ? std::to_string(day) + s + std::to_string(month) + s + std::to_string(year)
                      : std::to_string(month) + s + std::to_string(day) + s + std::to_string(year);
}

class DesktopDates : public SearchTools, public testing::WithParamInterface<Desktop> {
protected:
    bool WantsWizard() const override { return true; }
    void SetUp() override {
        // The session's locale, as the desktop hands it to the programs it
        // starts; every other setting of the machine's is left out.
        if (const char* was = std::getenv("LC_ALL")) saved_ = was;
        ::setenv("LC_ALL", GetParam().locale, 1);
        vb::ResetLocale();
        SearchTools::SetUp();
    }
    void TearDown() override {
        SearchTools::TearDown();
        if (saved_) ::setenv("LC_ALL", saved_->c_str(), 1);
        else ::unsetenv("LC_ALL");
        vb::ResetLocale();
    }
    std::string W(int day, int month, int year) const { return Written(GetParam(), day, month, year); }
    std::string Today() const {
        const QDate t = QDate::currentDate();
        return W(t.day(), t.month(), t.year());
    }
    static std::string Shows(const ui::Control& box) {
        auto* edit = qobject_cast<QLineEdit*>(DesktopStart::W(box));
        return edit && edit->isVisible() ? edit->text().toStdString() : std::string("(not shown)");
    }
    void ChooseInRecordsList(const std::string& title) {
        mainwin::Form1Form& f = Form();
        Click(f.cmdAllRecs);
        ASSERT_TRUE(SettleUntil([&] { return f.lstAllRecs.Visible(); }, 5000));
        auto* view = qobject_cast<QAbstractItemView*>(DesktopStart::W(f.lstAllRecs));
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QModelIndex row = view->model()->index(i, 0);
            if (row.data().toString().toStdString() != title) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
            ASSERT_TRUE(SettleUntil([&] { return f.txtTitle.Text() == title; }, 10000)) << f.txtTitle.Text();
            return;
        }
        FAIL() << "no row " << title;
    }
    std::optional<std::string> saved_;
};

TEST_P(DesktopDates, EveryDateShownOrTypedFollowsTheDesktopsOrder) {
    mainwin::Form1Form* f = &StartProgram(true);
    // The tutorial record's date, 1 June 2012.
    EXPECT_EQ(Shows(f->txtDate), W(1, 6, 2012));
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1, [File Date]) VALUES (2, 'Dated', 'A dated note', #12/19/2026#)");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1");
    f = &StartProgram(false);
    nav::gbDropHintShown = true;

    // A record chosen in the records list.
    ChooseInRecordsList("Dated");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Shows(f->txtDate), W(19, 12, 2026));

    // The date dialog proposes the record's date; 3 April 2010 typed as
    // the desktop writes it becomes the record's date.
    std::string proposed;
    OnModal("frmDateChange", [&](ui::Form& form) {
        auto& dlg = static_cast<mainwin::frmDateChangeForm&>(form);
        ASSERT_TRUE(SettleUntil([&] { return DesktopStart::W(dlg.cmdOK) && DesktopStart::W(dlg.cmdOK)->isVisible(); },
                                5000));
        proposed = Shows(dlg.txtDateChange);
        Type(dlg.txtDateChange, W(3, 4, 2010));
        Click(dlg.cmdOK);
    });
    QWidget* date = DesktopStart::W(f->txtDate);
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    ASSERT_TRUE(SettleUntil([] { return !mainwin::frmDateChange.IsLoaded(); }, 5000));
    EXPECT_EQ(proposed, W(19, 12, 2026));
    EXPECT_EQ(Shows(f->txtDate), W(3, 4, 2010));
    EXPECT_EQ(vb::CDate(mainwin::Rst().Fields("File Date").Value()), vb::DateSerial(2010, 4, 3));
    // Escape in the date box puts the stored date back as the header shows it.
    QTest::keyClick(date, Qt::Key_Escape);
    SettleStep();
    EXPECT_EQ(Shows(f->txtDate), W(3, 4, 2010));

    // The wizard's date page after a text dropped on the drop target: the
    // last record's date, today's, and the date the text holds.
    mainwin::StorePref("Pref28", vb::Variant(true));  // the favourites hint seen before
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f->Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
    ui::DataObject data;
    data.SetText("Heron pond survey\r\nDate: 2008-12-25\r\nCounted at dawn.\r\n", ui::vbCFText);
    Drop(capture::form4->DropPad, data);
    ASSERT_TRUE(SettleUntil([] { return eWiz.IsLoaded() && eWiz->Visible(); }, 10000));
    auto* next = qobject_cast<QPushButton*>(DesktopStart::W(eWiz->cmdNext));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(SettleUntil([] { return eWiz->Tab1.Tab() == 1; }, 5000));
    ASSERT_TRUE(SettleUntil([] { return Shows(eWiz->txtCurrentDate) != "(not shown)"; }, 5000));
    EXPECT_EQ(Shows(eWiz->txtLastDate), W(3, 4, 2010));
    EXPECT_EQ(Shows(eWiz->txtCurrentDate), Today());
    EXPECT_EQ(Shows(eWiz->txtDateFromText), W(25, 12, 2008));
    // Today's date, as chosen, is the new record's.
    eWiz->oCurrentDate.UserClick();
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(SettleUntil([&] { return next->text() == "&Finish"; }, 5000));
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(SettleUntil([] { return !eWiz.IsLoaded() && !IsImportBusy(); }, 10000));
    EXPECT_EQ(Shows(f->txtDate), Today());
    EXPECT_EQ(vb::CDate(mainwin::Rst().Fields("File Date").Value()), vb::Date());

    // The search's From and To, on both tabs; closing the dialog stores
    // the same two days again.
    mainwin::StorePref("date1", vb::Variant(vb::DateSerial(2010, 4, 3)));
    mainwin::StorePref("date2", vb::Variant(vb::DateSerial(2026, 12, 19)));
    mainwin::StorePref("DateRange", vb::Variant("yes"));
    OpenSearchTools();
    ASSERT_FALSE(HasFatalFailure());
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    EXPECT_EQ(Shows(s.txtDate1), W(3, 4, 2010));
    EXPECT_EQ(Shows(s.txtDate2), W(19, 12, 2026));
    ShowTab(1);
    EXPECT_EQ(Shows(s.txtGDate1), W(3, 4, 2010));
    EXPECT_EQ(Shows(s.txtGDate2), W(19, 12, 2026));
    Click(s.cmdGClose);
    ASSERT_TRUE(SettleUntil([] { return !mainwin::frmSearch.IsLoaded(); }, 5000));
    EXPECT_EQ(vb::CDate(mainwin::PrefValue("date1")), vb::DateSerial(2010, 4, 3));
    EXPECT_EQ(vb::CDate(mainwin::PrefValue("date2")), vb::DateSerial(2026, 12, 19));
    Exit(true);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopDates,
                         testing::Values(Desktop{"en_US.UTF-8", false, '/'}, Desktop{"de_DE.UTF-8", true, '.'},
                                         Desktop{"ru_RU.UTF-8", true, '.'}),
                         [](const testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.locale).substr(0, 5);
                         });

}  // namespace
}  // namespace programtest
