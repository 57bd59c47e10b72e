// The search tools on the desktop, from the program's own start: the
// toolbar's Search button opens them, a text search and a keyword search list
// their records in the search-results pane, a click on a hit shows it, and
// the dialog opens again as it was left.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <stdexcept>
#include <string>
#include <vector>
#include <filesystem>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "db/startup_edit.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/navigation.h"
#include "mainwin/search_dialog.h"
#include "search_tools.h"
#include "app/capture_state.h"
#include "app/uistate.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "platform/inet/file_address.h"
#include "support/http/test_server.h"
#include "support/savedcopy/saved_copy.h"
#include "platform/dao/dao.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class Search : public SearchTools {};

TEST_F(Search, TextAndKeywordSearchesListTheirRecordsAndAHitShowsIt) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north run cold')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Mountains', 'Mountains of the NORTH, high')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (4, 'Lakes', 'Lakes lie still')");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('Sommets élevés', 3)");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('water', 2)");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('water', 4)");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref23 = False");
    mainwin::Form1Form& f = StartProgram(false);

    // The text search: both records that hold the phrase, in record order.
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    Type(s.str1, "of the north");
    AnswerMsgBox(ui::vbNo, "The search results will be shown");
    Click(s.cmdStartGsearch);
    EXPECT_FALSE(mainwin::frmSearch.IsLoaded());
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Rivers", "Mountains"}));
    EXPECT_EQ(MarkedHit(), "") << "record 1, shown, is no hit";
    EXPECT_EQ(f.txtRecCount.Caption(), "2");
    EXPECT_EQ(f.cmdSearchResults.Value(), 1);
    EXPECT_FALSE(W(f.lstAllRecs)->isVisible());
    // The hint, declined, stays away.
    EXPECT_TRUE(Shown("The search results will be shown"));
    EXPECT_TRUE(mainwin::ReadsTrue(mainwin::PrefValue("Pref23")));
    // The current record did not change; a click on a hit shows it.
    EXPECT_EQ(f.txtRecNum.Text(), "1");
    ClickHit("Mountains");
    EXPECT_EQ(f.txtRecNum.Text(), "3");
    EXPECT_EQ(f.txtTitle.Text(), "Mountains");
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(vb::Trim(c->Text1.Text()), "Mountains of the NORTH, high");

    // The dialog opens as it was left; a keyword search in another case.
    OpenSearchToolsByMenu();
    mainwin::frmSearchForm& s2 = mainwin::frmSearch.Get();
    EXPECT_EQ(s2.str1.Text(), "of the north");
    ShowTab(0);
    QWidget* one = W(s2.Option1);
    ASSERT_NE(one, nullptr);
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(6, one->height() / 2));
    SettleUntil([&] { return s2.Option1.Value(); }, 5000);
    ASSERT_TRUE(s2.Option1.Value());
    s2.cbo1stKeyword.UserSetText("SOMMETS ÉLEVÉS");  // every letter's case, not only A to Z
    Click(s2.cmdStartSearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Mountains"}));
    EXPECT_EQ(f.txtRecCount.Caption(), "1");
    // The record shown is marked among the hits where it is one of them.
    EXPECT_EQ(MarkedHit(), "Mountains");
    OpenSearchToolsByMenu();
    mainwin::frmSearchForm& s3 = mainwin::frmSearch.Get();
    ShowTab(1);
    Click(s3.cmdStartGsearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Rivers", "Mountains"}));
    EXPECT_EQ(MarkedHit(), "Mountains");
    ClickHit("Rivers");
    OpenSearchToolsByMenu();
    mainwin::frmSearchForm& s4 = mainwin::frmSearch.Get();
    ShowTab(0);
    s4.cbo1stKeyword.UserSetText("sommets élevés");
    Click(s4.cmdStartSearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Mountains"}));
    EXPECT_EQ(MarkedHit(), "") << "Rivers, shown, is no hit";
    Exit(true);
}

// A text index emptied while the program runs (another program wrote the
// file, or it was damaged) is found out of step by the next text search,
// which makes it again from the records and finds what a scan finds.
// A page whose script fetches its article as data (by an address it builds,
// from the site's root, as sites name their data) and then adds the
// article's picture, with a card whose words a custom element shows from
// its shadow root: Save Web Page on it keeps the text the page showed, so
// that a search finds the article's words and the card's; the copy shows
// the article and its picture from the record folder, off the network.
TEST_F(Search, APageItsScriptsFillFromFetchedDataIsFoundByTheWordsItShowed) {
    testhttp::Server server;
    server.Page("/site/news.html",
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>News of the day</title><script>"
                "customElements.define('news-card',class extends HTMLElement{constructor(){super();"
                "this.attachShadow({mode:'open'}).innerHTML='<p>Harbour lights card <slot></slot></p>';}});"
                "var story=7;fetch('/site/api/article?id='+story).then(function(r){return r.json()}).then(function(d){"
                "var p=document.createElement('p');p.textContent=d.text;document.getElementById('story').appendChild(p);"
                "var i=new Image();i.alt='photo';i.src=d.picture;document.getElementById('story').appendChild(i);});"
                "</script></head><body><h1>Headline of the day</h1><div id=\"story\"></div>"
                "<news-card>and its slotted words</news-card><div style=\"height:800px\"></div></body></html>");
    server.Page("/site/api/article",
                "{\"text\":\"Lighthouse keepers rowed out at dawn\",\"picture\":\"media/dawn.png\"}", "application/json");
    const std::string photo = savedcopy::SolidPng(qRgb(20, 160, 60), 8);
    server.Page("/site/media/dawn.png", photo, "image/png");
    StartProgram(true);
    mainwin::Form1Form& f = Form();
    nav::gbDropHintShown = true;
    child::frmChildForm* live = OpenLiveWindow(server.Url("/site/news.html"));
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(SettleUntil(
        [&] {
            return !live->WebBrowser1.Busy() && PageText(live->WebBrowser1).find("Lighthouse keepers") != std::string::npos;
        },
        20000));
    const std::int32_t last = records::GetLastDBRecord();
    ASSERT_TRUE(SettleUntil([&] { return f.rtbDropPad.Visible(); }, 5000));
    ChoosePopupItem("SaveWebPageWB");
    f.rtbDropPad.UserClick();
    ASSERT_TRUE(SettleUntil([&] { return !IsImportBusy() && records::GetLastDBRecord() > last; }, 20000));
    const std::int32_t doc = records::GetLastDBRecord();
    const std::string text = vb::ToText(records::Rst()->Value("Text1"));
    for (const char* words : {"Headline of the day", "Lighthouse keepers rowed out at dawn", "Harbour lights card",
                              "and its slotted words"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " is not in the record's text: " << text;

    // The copy, off the network: the article its script builds again from
    // the data kept for it, and the picture from the record folder.
    const fs::path main = fs::path(gsDataPath) / "Web" / std::to_string(doc) / vb::ToText(records::Rst()->Value("WebRoot"));
    ASSERT_TRUE(fs::is_regular_file(main)) << main;
    const savedcopy::View copy = savedcopy::Open(main.string(), savedcopy::DecodedImagesProbe(), 1000);
    EXPECT_TRUE(copy.loaded);
    EXPECT_NE(copy.text.find("Lighthouse keepers rowed out at dawn"), std::string::npos) << copy.text;
    EXPECT_EQ(copy.answer.toStringList(), QStringList{"photo"});
    for (const std::string& file : copy.localFiles)
        EXPECT_TRUE(inet::PathWithin(file, main.parent_path().string())) << file;
    EXPECT_TRUE(copy.refused.empty()) << copy.refused.front();

    // The search tools find the record by the words of the article and of
    // the card.
    AnswerMsgBox(ui::vbNo, "The search results will be shown");
    for (const char* words : {"rowed out at dawn", "Harbour lights card"}) {
        SCOPED_TRACE(words);
        OpenSearchTools();
        mainwin::frmSearchForm& search = mainwin::frmSearch.Get();
        ShowTab(1);
        search.str1.Text("");  // the last search's words, which the dialog keeps, cleared
        Type(search.str1, words);
        Click(search.cmdStartGsearch);
        EXPECT_EQ(Hits(), std::vector<std::string>{"News of the day"});
    }
    Exit(true);
}

TEST_F(Search, ATextSearchThroughAnEmptiedIndexMakesItAgainAndFindsEveryHit) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north run cold')");
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Lakes', 'Lakes lie still')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref23 = True");
    StartProgram(false);
    ASSERT_EQ(IndexedRecords("north run"), std::vector<long>{2});
    records::Db()->ExecuteNative("INSERT INTO ImportsText (ImportsText) VALUES ('delete-all')");
    ASSERT_EQ(IndexedRecords("north run"), std::vector<long>{});

    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    Type(s.str1, "north run");
    Click(s.cmdStartGsearch);
    EXPECT_EQ(Hits(), std::vector<std::string>{"Rivers"});
    EXPECT_EQ(IndexedRecords("north run"), std::vector<long>{2});
    EXPECT_EQ(IndexedRecords("lie still"), std::vector<long>{3});
    Exit(true);
}

// Another SQLite client (Python's sqlite3 module, which has none of the
// program's functions) edits a record and adds one while the program is
// closed: its writes go through, and the next start finds them and makes
// the index again, so that a text search finds the new words.
TEST_F(Search, RecordsWrittenByAnotherSQLiteClientAreFoundAtTheNextStart) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers of the north run cold')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref23 = True");
    QProcess python;
    python.start("python3", {"-c",
                             "import sqlite3, sys\n"
                             "c = sqlite3.connect(sys.argv[1])\n"
                             "c.execute(\"UPDATE Imports SET Text1 = 'Glaciers carve the valleys' WHERE DocNum = 2\")\n"
                             "c.execute(\"INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Deltas', 'Deltas spread "
                             "silt wide')\")\n"
                             "c.commit()\n",
                             QString::fromStdString(DatabaseFile().string())});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_EQ(IndexedRecords("carve the"), std::vector<long>{});

    StartProgram(false);
    EXPECT_EQ(IndexedRecords("carve the"), std::vector<long>{2});
    EXPECT_EQ(IndexedRecords("north run"), std::vector<long>{});
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    Type(s.str1, "silt wide");
    Click(s.cmdStartGsearch);
    EXPECT_EQ(Hits(), std::vector<std::string>{"Deltas"});
    Exit(true);
}

// The checks before a search, each with its own words and the focus where
// the user must type; a search without hits brings the dialog back; dates
// limit both searches.
TEST_F(Search, RefusalsNoHitsAndDateRanges) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1, [File Date]) VALUES (2, 'Old', 'river notes', #3/1/2009#)");
    Sql("INSERT INTO Imports (DocNum, Title, Text1, [File Date]) VALUES (3, 'New', 'river notes', #3/1/2011#)");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('river', 2)");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('river', 3)");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref23 = True, DateRange = 'no', "
        "date1 = #1/1/2010#, date2 = #12/31/2012#");
    mainwin::Form1Form& f = StartProgram(false);
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    struct Case {
        const char* boxes[4];
        const char* message;
        ui::TextBox* focus;
    } cases[] = {
        {{"", "", "", ""}, "Enter one or more words\ror phrases to search for.", nullptr},
        {{" ", "", "", ""}, "Enter one or more words\ror phrases to search for.", nullptr},
        {{"", "", "", "four"}, "The 1st text\r box is empty.", &s.str1},
        {{"one", "", "three", ""}, "The 2nd text\rbox is empty", &s.str2},
        {{"one", "two", "", "four"}, "The 3rd text\rbox is empty", &s.str3},
        {{"one", "t\"wo", "", ""}, "Quotes  ( \" )  cannot be used ", &s.str2},
    };
    ui::TextBox* boxes[] = {&s.str1, &s.str2, &s.str3, &s.str4};
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) boxes[i]->Text(c.boxes[i]);
        AnswerMsgBox(ui::vbOK, c.message);
        Click(s.cmdStartGsearch);
        EXPECT_TRUE(Shown(c.message)) << c.message;
        EXPECT_TRUE(mainwin::frmSearch.IsLoaded()) << c.message;
        if (c.focus) EXPECT_TRUE(W(*c.focus)->hasFocus()) << c.message;
        // A refused search stores no phrase.
        EXPECT_TRUE(mainwin::PrefValue("str1").IsNull() || vb::ToText(mainwin::PrefValue("str1")).empty()) << c.message;
    }
    // No hits: the count shows 0, the user is told, and the dialog comes
    // back, modal, as it was.
    for (int i = 0; i < 4; ++i) boxes[i]->Text(i == 0 ? "nowhere" : "");
    bool back = false;
    OnModal("frmSearch", [&](ui::Form& form) {
        back = static_cast<mainwin::frmSearchForm&>(form).str1.Text() == "nowhere";
        form.Hide();
    });
    AnswerMsgBox(ui::vbOK, "There are no search results.");
    Click(s.cmdStartGsearch);
    EXPECT_TRUE(back);
    EXPECT_EQ(f.txtRecCount.Caption(), "0");
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("str1")), "nowhere");
    // With the date range: only the record of 2011, in both searches.
    s.Show();
    SettleUntil([&] { return W(s.chkGdate) && W(s.chkGdate)->isVisible(); }, 5000);
    s.str1.Text("river");
    Click(s.chkGdate);
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("DateRange")), "yes");
    Click(s.cmdStartGsearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"New"}));
    OpenSearchTools();
    mainwin::frmSearchForm& k = mainwin::frmSearch.Get();
    EXPECT_EQ(k.chkDate.Value(), ui::vbChecked);
    k.Option1.Value(true);
    // A quote in a keyword box is refused before anything else.
    k.cbo1stKeyword.UserSetText("riv\"er");
    AnswerMsgBox(ui::vbOK, "Quotes cannot be used in keywords.");
    Click(k.cmdStartSearch);
    EXPECT_TRUE(Shown("Aborting search..."));
    k.cbo1stKeyword.UserSetText("");
    AnswerMsgBox(ui::vbOK, "in the 1st keyword box.");
    Click(k.cmdStartSearch);
    k.cbo1stKeyword.UserSetText("RIVER");
    Click(k.cmdStartSearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"New"}));
    OpenSearchTools();
    mainwin::frmSearchForm& n = mainwin::frmSearch.Get();
    n.chkDate.Value(ui::vbUnchecked);
    n.Option1.Value(true);
    n.cbo1stKeyword.UserSetText("river");
    Click(n.cmdStartSearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Old", "New"}));
    Exit(true);
}

// The dialog opens as the settings row says, and copes with Null in every
// field: no option for no number of keywords, whole words unless stored
// "No" (and then stored "Yes"), a date range only for the exact "yes".
TEST_F(Search, TheDialogOpensAsTheSettingsRowSays) {
    StartProgram(true);
    Exit(true);
    Sql("UPDATE UserSelections SET NumberOfKeywords = Null, WholeWordSearch = Null, DateRange = 'Yes', "
        "date1 = Null, date2 = Null, str1 = 'kept phrase'");
    StartProgram(false);
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    EXPECT_FALSE(s.Option1.Value() || s.Option2.Value() || s.Option3.Value());
    EXPECT_EQ(s.chkWholeWord.Value(), ui::vbChecked);
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("WholeWordSearch")), "Yes");
    EXPECT_EQ(s.chkDate.Value(), ui::vbUnchecked);
    EXPECT_EQ(s.chkGdate.Value(), ui::vbUnchecked);
    EXPECT_FALSE(s.txtDate1.Enabled());
    EXPECT_FALSE(s.txtGDate2.Enabled());
    EXPECT_EQ(s.str1.Text(), "kept phrase");
    // Two keywords chosen: two boxes shown, the number stored.
    QWidget* two = W(s.Option2);
    ASSERT_NE(two, nullptr);
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(6, two->height() / 2));
    SettleUntil([&] { return W(s.cbo2ndKeyword)->isVisible(); }, 5000);
    EXPECT_TRUE(W(s.cbo2ndKeyword)->isVisible());
    EXPECT_FALSE(W(s.cbo3rdKeyword)->isVisible());
    EXPECT_EQ(vb::CLng(mainwin::PrefValue("NumberOfKeywords")), 2);
    // A keyword box the focus comes into opens its own list.
    QWidget* firstKey = W(s.cbo1stKeyword);
    ASSERT_NE(firstKey, nullptr);
    // The focus arrives from elsewhere in the dialog, once the dialog is the
    // active window (a focus given to an inactive window is not announced).
    firstKey->window()->activateWindow();
    ASSERT_TRUE(SettleUntil([&] { return firstKey->window()->isActiveWindow(); }, 5000));
    two->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(SettleUntil([&] { return two->hasFocus(); }, 5000));
    firstKey->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(SettleUntil([&] { return s.cbo1stKeyword.DroppedDown(); }, 5000));
    s.cbo1stKeyword.ShowDropDown(false);
    SettleStep();
    // The date range box, checked on one tab, shows checked on both next time.
    Click(s.chkDate);
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("DateRange")), "yes");
    // Esc closes the dialog.
    QTest::keyClick(W(s.str1), Qt::Key_Escape);
    SettleUntil([] { return !mainwin::frmSearch.IsLoaded(); }, 5000);
    EXPECT_FALSE(mainwin::frmSearch.IsLoaded());
    OpenSearchTools();
    EXPECT_EQ(mainwin::frmSearch.Get().chkGdate.Value(), ui::vbChecked);
    EXPECT_TRUE(mainwin::frmSearch.Get().Option2.Value());
    Exit(true);
}

// A click on a keyword box opens its list on the screen, as the dialog's
// hints say, and a keyword picked from it is the box's text.
TEST_F(Search, AClickOnAKeywordBoxOpensItsListAndAPickFillsTheBox) {
    StartProgram(true);
    Exit(true);
    Sql("UPDATE UserSelections SET NumberOfKeywords = 1");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('basalt', 1)");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('granite', 1)");
    StartProgram(false);
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    auto* box = qobject_cast<QComboBox*>(W(s.cbo1stKeyword));
    ASSERT_TRUE(box && box->lineEdit());
    box->window()->activateWindow();
    ASSERT_TRUE(SettleUntil([&] { return box->window()->isActiveWindow(); }, 5000));
    // Pressed and released through the window, as the desktop delivers
    // them: once the list is open, the release goes to the list.
    QWindow* win = box->window()->windowHandle();
    ASSERT_NE(win, nullptr);
    const QPoint at = box->lineEdit()->mapTo(box->window(), box->lineEdit()->rect().center());
    QTest::mousePress(win, Qt::LeftButton, {}, at);
    ASSERT_TRUE(SettleUntil([&] { return box->view()->isVisible(); }, 5000));
    QTest::mouseRelease(win, Qt::LeftButton, {}, at, 80);
    Settle(300);
    EXPECT_TRUE(box->view()->isVisible()) << "the release of the press that opened the list closed it";
    EXPECT_TRUE(s.cbo1stKeyword.DroppedDown());
    const int row = box->findText("granite");
    ASSERT_GE(row, 0);
    QAbstractItemView* list = box->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    EXPECT_TRUE(SettleUntil([&] { return !box->view()->isVisible() && !s.cbo1stKeyword.DroppedDown(); }, 5000));
    EXPECT_EQ(s.cbo1stKeyword.Text(), "granite");
    Exit(true);
}

// A search keeps the edit of the record shown that was not yet stored, and
// a click on the hits' list that finds no row ends its record-switch guard
// in its own time.
TEST_F(Search, AnEditNotYetStoredStaysAndAClickOnNoHitEndsItsGuard) {
    StartProgram(true);
    Exit(true);
    Sql("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Rivers', 'Rivers run cold')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1, Pref23 = True");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    Type(s.str1, "rivers");
    // The notes of the record shown, changed and not yet stored: the box's
    // text, and the marks its typing leaves (the record changed, in the
    // window that shows it).
    f.txtSource.Text("notes typed before the search");
    gfRecChanged = true;
    child::giChangedMDI = child::giMDI;
    Click(s.cmdStartGsearch);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Rivers"}));
    EXPECT_EQ(Stored("ForumName", 1), "notes typed before the search");
    EXPECT_FALSE(gfRecChanged);

    // In the start's first seconds the save holds an edit back: the search
    // leaves it pending, and the next save stores it.
    f.txtSource.Text("notes typed as the program starts");
    gfRecChanged = true;
    child::giChangedMDI = child::giMDI;
    gfStartup = true;
    records::gfUserEditAtStart = false;
    OpenSearchTools();
    ShowTab(1);
    Click(mainwin::frmSearch.Get().cmdStartGsearch);
    gfStartup = false;
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Rivers"}));
    EXPECT_TRUE(gfRecChanged);
    records::SaveChanges();
    EXPECT_EQ(Stored("ForumName", 1), "notes typed as the program starts");

    // The record shown is no hit: no row of the list is chosen.
    ASSERT_EQ(f.txtRecNum.Text(), "1");
    mainwin::lstSearchResults_Click();
    EXPECT_TRUE(gfDBNav);
    EXPECT_TRUE(SettleUntil([] { return !gfDBNav; }, 5000));
    EXPECT_EQ(f.txtRecNum.Text(), "1");
    Exit(true);
}

}  // namespace
}  // namespace programtest
