// A user's day with the program, from its first start in an empty home to a
// start on the next day, as the user works it on the desktop view: a page
// open in another program saved through the drop target, a keyword typed
// into the header, the record filed in a new favourites folder, a text
// record written with one word made bold, a backup and a compaction; then,
// after a restart, every record, keyword and folder is there, the saved
// page shows from its folder without asking the server anything, and the
// text keeps its bold word. All of it at the user's pace.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/search_dialog.h"
#include "platform/dao/dao.h"
#include "platform/inet/file_address.h"
#include "platform/ui/services.h"
#include "search_tools.h"
#include "support/http/test_server.h"
#include "support/savedcopy/saved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class UsersDay : public SearchTools {
protected:
    // The keyword list of the header, as it shows.
    static Strings Keys() {
        Strings out;
        for (int i = 0; i < Form().lstKeys.ListCount(); ++i) out.push_back(Form().lstKeys.List(i));
        return out;
    }
    // The database file (or a copy of it) read by a connection of its own.
    static Strings Column(const fs::path& file, const std::string& sql, const char* field) {
        Strings out;
        auto d = dao::DBEngine.OpenDatabase(file.string(), false, true);
        auto rs = d->OpenRecordset(sql);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const vb::Variant v = rs->Value(field);
            out.push_back(v.IsNull() ? std::string("(null)") : vb::CStr(v));
        }
        rs->Close();
        d->Close();
        return out;
    }
    static QTextEdit* Editor(child::frmChildForm& c) { return qobject_cast<QTextEdit*>(W(c.Text1)); }
};

TEST_F(UsersDay, WhatADaysWorkMadeIsAllThereAfterABackupACompactionAndARestart) {
    testhttp::Server server;
    const QRgb chartColour = qRgb(30, 140, 90);
    server.Page("/day/tides.htm",
                "<html><head><title>Tides of the northern coast</title></head><body>"
                "<h1>Tides of the northern coast</h1><p>Spring tides run high in March.</p>"
                "<img src=\"chart.png\" alt=\"chart\" width=\"40\" height=\"40\"></body></html>");
    server.Page("/day/chart.png", savedcopy::SolidPng(chartColour, 40), "image/png");
    const std::string address = server.Url("/day/tides.htm");

    // The whole day at the user's own pace: the program's pauses as long
    // as they are for a user.
    AtUsersPace();
    // The first start, in an empty home: the tutorial record.
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_EQ(records::Rst()->RecordCount(), 1);

    // The page, open in another program: its address copied, then Save Web
    // Page chosen on the drop target.
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(address);
    nav::gbDropHintShown = true;
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f.Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    capture::form4->SavePage.Click();
    ASSERT_TRUE(SettleUntil([] { return records::Rst()->RecordCount() == 2 && !IsImportBusy(); }, 30000))
        << "the page was not saved";
    const std::int32_t page = vb::CLng(records::Rst()->Value("DocNum"));
    const fs::path folder = DataFolder() / "Web" / std::to_string(page);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), address);
    ASSERT_TRUE(fs::exists(folder / "tides.htm"));
    EXPECT_EQ(f.txtTitle.Text(), "Tides of the northern coast");
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return PageText(shown->WebBrowser1).find("Spring tides") != std::string::npos; },
                            20000))
        << PageText(shown->WebBrowser1);
    // A keyword of the user's own, typed into the header's entry box once
    // the capture's own keywords are listed, as the user sees them come.
    ASSERT_TRUE(SettleUntil([] { const Strings k = Keys(); return std::find(k.begin(), k.end(), "coast") != k.end(); },
                            10000));
    QWidget* keyBox = W(f.txtAddKey);
    ASSERT_NE(keyBox, nullptr);
    Click(keyBox, keyBox->rect().center());
    Type(keyBox, "spring tides");
    ASSERT_TRUE(SettleUntil([&] { return f.txtAddKey.Text() == "spring tides"; }, 5000))
        << "the entry box holds \"" << f.txtAddKey.Text() << "\"";
    QTest::keyClick(keyBox, Qt::Key_Return);
    // The keywords the capture gave it and the user's, listed in the header.
    SettleUntil([] { const Strings k = Keys(); return std::find(k.begin(), k.end(), "spring tides") != k.end(); },
                5000);
    const Strings keys = Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "spring tides"), keys.end()) << ::testing::PrintToString(keys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "coast"), keys.end()) << ::testing::PrintToString(keys);
    if (capture::form4.IsLoaded()) capture::form4->Unload();
    // The text index holds the page's words.
    EXPECT_EQ(IndexedRecords("Spring tides run"), std::vector<long>{page});

    // A new favourites folder, the page filed in it.
    Click(f.cmdNewTV);
    ClickNode("(new folder)");
    Click(f.cmdAddTV);
    EXPECT_EQ(TreeChildren("(new folder)"), Strings{"Tides of the northern coast"});

    // A new text record from the toolbar, a line typed, its first word made
    // bold with the toolbar's Bold.
    f.Toolbar1.UserClickButton(5);
    const std::int32_t note = page + 1;
    // The header names the new record.
    EXPECT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == std::to_string(note); }, 5000)) << f.txtRecNum.Text();
    EXPECT_EQ(f.txtTitle.Text(), "Record #" + std::to_string(note));
    QTextEdit* edit = nullptr;
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* c = child::ActiveChild();
            edit = c ? Editor(*c) : nullptr;
            return edit && edit->isVisible();
        },
        5000));
    Click(edit, edit->rect().center());
    Type(edit, "Harbour log: the spring tide came in early.");
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(SettleUntil([&] { return edit->textCursor().selectedText().startsWith("Harbour"); }, 3000))
        << edit->textCursor().selectedText().toStdString();
    f.Toolbar1.UserClickButton(19);
    EXPECT_TRUE(SettleUntil([&] { return ShowsBold(edit, "Harbour"); }, 3000)) << edit->toHtml().toStdString();
    EXPECT_FALSE(ShowsBold(edit, "spring"));

    // A backup from the File menu: a copy of the database with its records.
    AnswerMsgBox(ui::vbOK, "The database was backed up to:");
    f.mnuFileBackupDatabase.Click();
    const fs::path backup = DataFolder() / "Backup" / "eNotra.mdb";
    const Strings everyRecord{"1", std::to_string(page), std::to_string(note)};
    EXPECT_TRUE(SettleUntil(
        [&] {
            try {
                return fs::exists(backup) &&
                       Column(backup, "SELECT DocNum FROM Imports ORDER BY DocNum", "DocNum") == everyRecord;
            } catch (const vb::Error&) {
                return false;  // still being written
            }
        },
        10000));
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(Column(backup, "SELECT DocNum FROM Imports ORDER BY DocNum", "DocNum"), everyRecord);

    // A compaction from the Tools menu.
    AnswerMsgBox(ui::vbOK, "Your database was compacted");
    f.mnuFileCompactDB.Click();
    EXPECT_TRUE(SettleUntil([&] { return Shown("Your database was compacted"); }, 10000));
    // The compacted file's text index holds the words typed and the page's.
    EXPECT_EQ(IndexedRecords("spring tide"), (std::vector<long>{page, note}));

    // The next day: the program started again.
    Exit(true);
    server.ResetCounts();
    mainwin::Form1Form& g = StartProgram(false);
    EXPECT_EQ(records::Rst()->RecordCount(), 3);
    Strings sortedKeys = keys;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    Strings stored = Column(DatabaseFile(), "SELECT KeyWord FROM Keywords WHERE DocNum = " + std::to_string(page),
                            "KeyWord");
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, sortedKeys);
    ASSERT_EQ(TreeChildren("(new folder)"), Strings{"Tides of the northern coast"});

    // The filed page opens from its folder and shows offline: its words and
    // its picture, read from the record folder, and nothing asked of the
    // server.
    ClickNode("Tides of the northern coast");
    EXPECT_TRUE(SettleUntil([&] { return g.txtRecNum.Text() == std::to_string(page); }, 5000));
    EXPECT_EQ(g.txtRecNum.Text(), std::to_string(page));
    EXPECT_EQ(Keys(), keys);
    child::frmChildForm* again = child::ActiveChild();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return PageText(again->WebBrowser1).find("Spring tides") != std::string::npos; },
                            20000))
        << PageText(again->WebBrowser1);
    EXPECT_NE(again->WebBrowser1.LocationURL().find("/Web/" + std::to_string(page) + "/tides.htm"), std::string::npos)
        << again->WebBrowser1.LocationURL();
    QWidget* area = W(again->WebBrowser1);
    ASSERT_NE(area, nullptr);
    QImage shot;
    EXPECT_TRUE(SettleUntil(
        [&] {
            shot = area->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if ((shot.pixel(x, y) | 0xff000000u) == chartColour) return true;
            return false;
        },
        10000))
        << "the page's picture is not shown";
    SaveShot(shot, "users_day_saved_page.png");
    const savedcopy::View copy = savedcopy::Open((folder / "tides.htm").string(), savedcopy::DecodedImagesProbe(), 300);
    EXPECT_TRUE(copy.loaded);
    EXPECT_TRUE(copy.refused.empty()) << copy.refused.front();
    EXPECT_EQ(copy.answer.toStringList(), QStringList{"chart"});
    for (const std::string& file : copy.localFiles) EXPECT_TRUE(inet::PathWithin(file, folder.string())) << file;
    EXPECT_EQ(server.TotalRequests(), 0);

    // The text record, last of the records, keeps its words and its bold
    // word.
    g.Toolbar1.UserClickButton(4);
    EXPECT_TRUE(SettleUntil([&] { return g.txtRecNum.Text() == std::to_string(note); }, 5000));
    child::frmChildForm* text = child::ActiveChild();
    ASSERT_NE(text, nullptr);
    QTextEdit* shownText = Editor(*text);
    ASSERT_NE(shownText, nullptr);
    EXPECT_EQ(shownText->toPlainText().trimmed().toStdString(), "Harbour log: the spring tide came in early.");
    EXPECT_TRUE(ShowsBold(shownText, "Harbour")) << shownText->toHtml().toStdString();
    EXPECT_FALSE(ShowsBold(shownText, "spring"));

    // The search tools find the day's records: by a keyword the page was
    // given, and by words that both records hold.
    OpenSearchTools();
    mainwin::frmSearchForm& byKey = mainwin::frmSearch.Get();
    ShowTab(0);
    QWidget* one = W(byKey.Option1);
    ASSERT_NE(one, nullptr);
    Click(one, QPoint(6, one->height() / 2));
    ASSERT_TRUE(byKey.Option1.Value());
    Type(byKey.cbo1stKeyword, "coast");
    AnswerMsgBox(ui::vbNo, "The search results will be shown");
    Click(byKey.cmdStartSearch);
    EXPECT_FALSE(mainwin::frmSearch.IsLoaded());
    EXPECT_EQ(Hits(), Strings{"Tides of the northern coast"});
    EXPECT_EQ(g.txtRecCount.Caption(), "1");
    OpenSearchTools();
    mainwin::frmSearchForm& byText = mainwin::frmSearch.Get();
    ShowTab(1);
    Type(byText.str1, "spring tide");
    Click(byText.cmdStartGsearch);
    EXPECT_EQ(Hits(), (Strings{"Tides of the northern coast", "Record #" + std::to_string(note)}));
    EXPECT_EQ(g.txtRecCount.Caption(), "2");
    // A click on a hit shows its record.
    ClickHit("Tides of the northern coast");
    EXPECT_EQ(g.txtRecNum.Text(), std::to_string(page));
    EXPECT_EQ(g.txtTitle.Text(), "Tides of the northern coast");
    Exit(false);
}

}  // namespace
}  // namespace programtest
