// The bulk tools and the date dialog on the desktop, from the program's own
// start: a mass delete of a range of record numbers (refusals, Stop, the
// rows with their keywords, pictures and folders, record 1 kept, the backup
// made and taken away again), multiple save-as of a range with gaps, and a
// date typed day first for the record and for a search.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "main_window_start.h"
#include "mainwin/date_dialog.h"
#include "mainwin/flags.h"
#include "mainwin/mass_delete.h"
#include "mainwin/multi_save.h"
#include "mainwin/search_dialog.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class BulkTools : public MainWindowStart {
protected:
    void Click(ui::Control& c) {
        QWidget* w = W(c);
        ASSERT_NE(w, nullptr) << c.Name();
        ASSERT_TRUE(w->isVisible()) << c.Name();
        ASSERT_TRUE(w->isEnabled()) << c.Name();
        // The click's handler runs to its end inside the click (a mass
        // delete or a save run lets events run meanwhile); what follows
        // reads its outcome.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    void Type(ui::Control& c, const std::string& text) {
        auto* w = qobject_cast<QLineEdit*>(W(c));
        ASSERT_NE(w, nullptr) << c.Name();
        w->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
        KeyIn(w, text);
    }
    void Trigger(const std::string& item) {
        auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(Form()));
        ASSERT_NE(window, nullptr);
        QAction* a = MenuAction(window->menuBar(), item);
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    static std::vector<std::string> ListShown() { return ListRows(Form().lstAllRecs); }
    // Delete Multiple Records from the Edit menu, by dates or by record
    // numbers between the two values typed, confirmed; `box` is the box that
    // ends the run and `answer` its answer.
    mainwin::frmMassDeleteForm& MassDelete(bool byDate, const std::string& from, const std::string& to, int answer,
                                           const std::string& box) {
        if (!mainwin::frmMassDelete.IsLoaded()) Trigger("mnuEditDeleteMultiple");
        EXPECT_TRUE(mainwin::frmMassDelete.IsLoaded());
        mainwin::frmMassDeleteForm& d = mainwin::frmMassDelete.Get();
        Click(byDate ? d.chkDeleteByDate : d.chkDeleteByRecordNumber);
        Type(byDate ? d.txtStartDate : d.txtFirstRecNum, from);
        Type(byDate ? d.txtEndDate : d.txtLastRecNum, to);
        AnswerMsgBox(ui::vbYes, "You have chosen to delete");
        AnswerMsgBox(answer, box);
        Click(d.cmdStartDelete);
        return d;
    }
    // The count the last mass delete said it deleted.
    std::string DeletedSaid() const {
        std::string said = "(no count)";
        for (const auto& b : Boxes())
            if (const auto at = b.prompt.find(" record(s) were deleted."); at != std::string::npos) said = b.prompt.substr(0, at);
        return said;
    }
    void AddRecord(int n, const std::string& title, const std::string& text, const std::string& webRoot = "") {
        Sql("INSERT INTO Imports (DocNum, Title, Text1" + std::string(webRoot.empty() ? "" : ", WebRoot") +
            ") VALUES (" + std::to_string(n) + ", '" + title + "', '" + text + "'" +
            (webRoot.empty() ? "" : ", '" + webRoot + "'") + ")");
    }
};

TEST_F(BulkTools, MassDeleteOfARangeTakesEverythingOfItsRecordsAndKeepsRecordOne) {
    StartProgram(true);
    Exit(true);
    for (int n = 2; n <= 7; ++n) AddRecord(n, "Note " + std::to_string(n), "Text " + std::to_string(n), n == 3 ? "index.html" : "");
    Sql("UPDATE Imports SET [File Date] = #5/5/2015# WHERE DocNum = 2");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('peaks', 3)");
    Sql("INSERT INTO Images (DocNum, ImagePath) VALUES (4, 'pic.png')");
    const fs::path folder = DataFolder() / "Web" / "3";
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html><body>Note 3</body></html>";
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& f = StartProgram(false);
    QWidget* allRecs = W(f.cmdAllRecs);
    ASSERT_NE(allRecs, nullptr);
    QTest::mouseClick(allRecs, Qt::LeftButton, {}, allRecs->rect().center());
    ASSERT_TRUE(SettleUntil([] { return ListShown().size() == 7u; }, 5000)) << ListShown().size();

    Trigger("mnuEditDeleteMultiple");
    ASSERT_TRUE(mainwin::frmMassDelete.IsLoaded());
    mainwin::frmMassDeleteForm& d = mainwin::frmMassDelete.Get();
    // Nothing chosen, then a range of one record: refused.
    AnswerMsgBox(ui::vbOK, "You didn't select a record");
    Click(d.cmdStartDelete);
    Click(d.chkDeleteByRecordNumber);
    EXPECT_EQ(d.chkDeleteByRecordNumber.Value(), ui::vbChecked);
    Type(d.txtFirstRecNum, "5");
    Type(d.txtLastRecNum, "5");
    AnswerMsgBox(ui::vbOK, "must be lower than the");
    Click(d.cmdStartDelete);
    EXPECT_TRUE(Shown("You didn't select a record"));
    EXPECT_TRUE(Shown("must be lower than the"));

    // Stop before the first record, answered Yes: nothing goes.
    Type(d.txtFirstRecNum, "3");
    Type(d.txtLastRecNum, "10");
    Click(d.cmdStopDelete);
    AnswerMsgBox(ui::vbYes, "You have chosen to delete");
    AnswerMsgBox(ui::vbYes, "Do you want to stop");
    AnswerMsgBox(ui::vbNo, "0 record(s) were deleted.");
    Click(d.cmdStartDelete);
    EXPECT_TRUE(Shown("Do you want to stop"));
    EXPECT_EQ(ListShown().size(), 7u);

    EXPECT_EQ(IndexedRecords("Text 5"), std::vector<long>{5});

    // The range 3 to 10 where the last record is 7. While it runs, Start
    // (as Enter would press it) and Close do nothing and the window stays.
    AnswerMsgBox(ui::vbYes, "You have chosen to delete");
    AnswerMsgBox(ui::vbNo, "5 record(s) were deleted.");
    int pokes = 0;
    bool stayed = true;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (pokes > 0 || W(d.cmdStartDelete)->isEnabled()) return;
        ++pokes;
        d.cmdStartDelete.Click();
        d.cmdCancelDelete.Click();
        d.Unload();
        stayed = mainwin::frmMassDelete.IsLoaded();
    });
    during.start();
    Click(d.cmdStartDelete);
    during.stop();
    EXPECT_EQ(pokes, 1);
    EXPECT_TRUE(stayed);
    const auto boxes = Boxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const auto& b) { return b.prompt.find("You have chosen to delete") != std::string::npos; }),
              2);
    EXPECT_TRUE(Shown("5 record(s) were deleted."));
    EXPECT_EQ(d.lblDelTotalNum.Caption(), "5");
    EXPECT_EQ(ListShown(), (std::vector<std::string>{"eNotra Scrivlet Tutorial", "Note 2"}));
    // The text index forgets the records gone.
    EXPECT_EQ(IndexedRecords("Text 5"), std::vector<long>{});
    EXPECT_EQ(IndexedRecords("Text 2"), std::vector<long>{2});
    EXPECT_FALSE(fs::exists(folder));
    // The first run's exit left a backup: it stays, now the copy of the
    // database as the run found it.
    const fs::path backup = DataFolder() / "Backup" / "eNotra.mdb";
    ASSERT_TRUE(fs::exists(backup));
    {
        auto b = dao::DBEngine.OpenDatabase(backup.string(), false, true);
        EXPECT_EQ(vb::CLng(b->OpenRecordset("SELECT COUNT(*) FROM Imports")->Fields(0).Value()), 7);
        b->Close();
    }
    EXPECT_TRUE(W(d.cmdStartDelete)->isEnabled());

    // By dates: equal dates refused; a range over both left records takes
    // record 2 and keeps the tutorial record.
    Click(d.chkDeleteByDate);
    EXPECT_EQ(d.chkDeleteByRecordNumber.Value(), ui::vbUnchecked);
    Type(d.txtStartDate, "1/1/2000");
    Type(d.txtEndDate, "1/1/2000");
    AnswerMsgBox(ui::vbOK, "The start date must be ");
    Click(d.cmdStartDelete);
    EXPECT_TRUE(SettleUntil([&] { return W(d.txtEndDate)->hasFocus(); }, 5000));
    Type(d.txtEndDate, "12/31/2030");
    AnswerMsgBox(ui::vbYes, "You have chosen to delete");
    AnswerMsgBox(ui::vbNo, "1 record(s) were deleted.");
    Click(d.cmdStartDelete);
    EXPECT_TRUE(Shown("1 record(s) were deleted."));
    EXPECT_EQ(ListShown(), (std::vector<std::string>{"eNotra Scrivlet Tutorial"}));
    EXPECT_EQ(IndexedRecords("Text 2"), std::vector<long>{});
    Click(d.cmdCancelDelete);
    EXPECT_FALSE(mainwin::frmMassDelete.IsLoaded());
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 1);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 3"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Images WHERE DocNum = 4"), 0);
}

// Both ends of a range are in it and nothing past them is: by dates the
// first and the last day are taken whole (a record of late in the evening
// of the last day too) and the day after each end is kept; by numbers the
// two named records go and their neighbours stay; all records leave the
// tutorial's. The favourites entries of the records deleted go with them.
// Each run deletes through the dialog as the user does, and each record is
// read back from the file.
TEST_F(BulkTools, AMassDeleteTakesBothEndsOfItsRangeAndNothingBeyondThem) {
    StartProgram(true);
    Exit(true);
    // 42072 is 9 March 2015; a fraction is the time of day.
    struct Dated {
        int doc;
        const char* date;  // the stored date value, or NULL
        bool deleted;
    };
    const Dated dated[] = {
        {2, "42072.99", false},   // the evening before the first day
        {3, "42073", true},       // the first day, at midnight
        {4, "42074.5", true},     // a day inside
        {5, "42075.98", true},    // the last day, at 23:31
        {6, "42076", false},      // the day after, at midnight
        {7, "42076.3", false},    // the day after, in the morning
        {8, "NULL", false},       // no date
    };
    for (const Dated& r : dated) {
        AddRecord(r.doc, "Note " + std::to_string(r.doc), "Text " + std::to_string(r.doc));
        Sql("UPDATE Imports SET [File Date] = " + std::string(r.date) + " WHERE DocNum = " + std::to_string(r.doc));
    }
    for (int n = 9; n <= 12; ++n) AddRecord(n, "Note " + std::to_string(n), "Text " + std::to_string(n));
    // Records 2 (kept until the end), 3 (gone by its date) and 10 (gone by
    // its number) filed in a favourites folder.
    Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('0_', 'kCoast', 'Coast', 1, 2)");
    for (int n : {2, 3, 10}) {
        const std::string key = "'kRec" + std::to_string(n) + "'";
        Sql("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('kCoast', " + key + ", 'Note " +
            std::to_string(n) + "', 3, 3)");
        Sql("INSERT INTO tvdocnum ([key], docnum) VALUES (" + key + ", " + std::to_string(n) + ")");
    }
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    auto filed = [this] { return Rows("SELECT COUNT(*) FROM tvdocnum"); };
    // The favourites pane shows the folder with these entries (once the
    // database is open anew after a run).
    auto coastShows = [this](const std::vector<std::string>& nodes) {
        return SettleUntil([&] { return !Tree()->findItems("Coast", Qt::MatchExactly).isEmpty() &&
                                        TreeChildren("Coast") == nodes; },
                           5000);
    };
    ASSERT_TRUE(coastShows({"Note 2", "Note 3", "Note 10"}));
    auto left = [this] {
        std::vector<int> out;
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
        for (auto rs = d->OpenRecordset("SELECT DocNum FROM Imports ORDER BY DocNum"); !rs->EOF_(); rs->MoveNext())
            out.push_back(vb::CLng(rs->Fields(0).Value()));
        d->Close();
        return out;
    };

    mainwin::frmMassDeleteForm& d = MassDelete(true, "3/10/2015", "3/12/2015", ui::vbNo, "record(s) were deleted.");
    EXPECT_EQ(DeletedSaid(), "3");
    std::vector<int> expected = {1};
    for (const Dated& r : dated)
        if (!r.deleted) expected.push_back(r.doc);
    for (int n = 9; n <= 12; ++n) expected.push_back(n);
    EXPECT_EQ(left(), expected) << "by dates 10 to 12 March 2015";
    EXPECT_TRUE(coastShows({"Note 2", "Note 10"})) << "after the dates";

    // By numbers, 10 to 11 of 9 .. 12.
    MassDelete(false, "10", "11", ui::vbNo, "record(s) were deleted.");
    EXPECT_EQ(DeletedSaid(), "2");
    EXPECT_EQ(left(), (std::vector<int>{1, 2, 6, 7, 8, 9, 12})) << "by numbers 10 to 11";
    EXPECT_TRUE(coastShows({"Note 2"})) << "after the numbers";
    EXPECT_EQ(filed(), 1);

    // All records: every one but the tutorial's, whose page stays.
    Click(d.chkDeleteAll);
    AnswerMsgBox(ui::vbYes, "ALL records in your database.");
    AnswerMsgBox(ui::vbNo, "record(s) were deleted.");
    Click(d.cmdStartDelete);
    EXPECT_EQ(DeletedSaid(), "6");
    EXPECT_EQ(left(), std::vector<int>{1});
    EXPECT_TRUE(fs::exists(DataFolder() / "Web" / "1"));
    EXPECT_TRUE(coastShows({})) << "after all records";
    EXPECT_EQ(filed(), 0);
    Click(d.cmdCancelDelete);
    Exit(true);
}

// A restore point that cannot be made: the run stops before any record goes.
TEST_F(BulkTools, AMassDeleteWhoseBackupCannotBeMadeDeletesNothing) {
    StartProgram(true);
    Exit(true);
    for (int n = 2; n <= 4; ++n) AddRecord(n, "Note " + std::to_string(n), "Text " + std::to_string(n));
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    // A folder where the copy is written first.
    const fs::path inTheWay = DataFolder() / "Backup" / "eNotra.mdb.part";
    fs::create_directories(inTheWay / "kept");
    mainwin::frmMassDeleteForm& d = MassDelete(false, "2", "4", ui::vbOK, "could not be backed up,");
    ASSERT_TRUE(SettleUntil([&] { return Shown("could not be backed up,"); }, 5000));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 4);
    EXPECT_EQ(d.lblDelTotalNum.Caption() == "0" || d.lblDelTotalNum.Caption().empty(), true)
        << d.lblDelTotalNum.Caption();
    EXPECT_TRUE(W(d.cmdStartDelete)->isEnabled());
    Click(d.cmdCancelDelete);
    fs::remove_all(inTheWay);
    Exit(true);
}

// What a kill in the middle of the run leaves: the database file and its
// journal as they stand on disk, copied while the run is between records,
// and the record folders at that moment.
TEST_F(BulkTools, AMassDeleteKilledMidRunLeavesEveryRecordAndFolder) {
    StartProgram(true);
    Exit(true);
    for (int n = 2; n <= 7; ++n) AddRecord(n, "Note " + std::to_string(n), "Text " + std::to_string(n), "index.html");
    Sql("INSERT INTO KeyWords (KeyWord, DocNum) VALUES ('peaks', 3)");
    for (int n = 2; n <= 7; ++n) {
        fs::create_directories(DataFolder() / "Web" / std::to_string(n));
        std::ofstream(DataFolder() / "Web" / std::to_string(n) / "index.html") << "<html><body>Note</body></html>";
    }
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    StartProgram(false);
    Trigger("mnuEditDeleteMultiple");
    mainwin::frmMassDeleteForm& d = mainwin::frmMassDelete.Get();
    Click(d.chkDeleteByRecordNumber);
    Type(d.txtFirstRecNum, "2");
    Type(d.txtLastRecNum, "7");
    const fs::path killed = DataFolder() / "killed";
    fs::create_directories(killed);
    int foldersThen = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (foldersThen >= 0 || d.lblDelTotalNum.Caption() < "3" || d.lblDelTotalNum.Caption().size() != 1) return;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            const fs::path from = DatabaseFile().string() + suffix;
            if (fs::exists(from)) fs::copy_file(from, killed / (std::string("eNotra.mdb") + suffix));
        }
        foldersThen = 0;
        for (int n = 2; n <= 7; ++n) foldersThen += fs::exists(DataFolder() / "Web" / std::to_string(n)) ? 1 : 0;
    });
    watch.start();
    AnswerMsgBox(ui::vbYes, "You have chosen to delete");
    AnswerMsgBox(ui::vbNo, "6 record(s) were deleted.");
    Click(d.cmdStartDelete);
    watch.stop();
    ASSERT_EQ(foldersThen, 6) << "the run was caught between records with every folder still there";
    auto copy = dao::DBEngine.OpenDatabase((killed / "eNotra.mdb").string());
    EXPECT_EQ(vb::CLng(copy->OpenRecordset("SELECT COUNT(*) FROM Imports")->Fields(0).Value()), 7);
    EXPECT_EQ(vb::CLng(copy->OpenRecordset("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 3")->Fields(0).Value()), 1);
    copy->Close();
    // The run itself went to its end.
    for (int n = 2; n <= 7; ++n) EXPECT_FALSE(fs::exists(DataFolder() / "Web" / std::to_string(n))) << n;
    Click(d.cmdCancelDelete);
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 1);
}

TEST_F(BulkTools, MultipleSaveAsWritesOneFilePerRecordOfTheRange) {
    StartProgram(true);
    Exit(true);
    AddRecord(3, "What? A/B: C|D", "Three");
    AddRecord(4, "Same", "{\\rtf1\\ansi Four {\\b bold}\\par}");
    AddRecord(8, "Same", "Eight");
    AddRecord(12, "Twelve", "Twelve");
    AddRecord(13, "Notes on .original sin", "Sin");
    AddRecord(14, "Case", "lower words");
    AddRecord(15, "Empty", "");
    Sql("UPDATE UserSelections SET LastCurrentRec = 1");
    mainwin::Form1Form& f = StartProgram(false);
    Trigger("mnuFileMultipleSaveAs");
    ASSERT_TRUE(mainwin::frmMultipleSaveAs.IsLoaded());
    mainwin::frmMultipleSaveAsForm& m = mainwin::frmMultipleSaveAs.Get();
    EXPECT_EQ(m.txtFileName.Text(), "001");
    EXPECT_TRUE(m.optSaveAsTxt.Value());
    const fs::path out = DataFolder() / "exports" / "new";
    Type(m.txtFirstRecord, "3");
    Type(m.txtLastRecord, "10");
    Type(m.txtFileLocation, out.string());
    AnswerMsgBox(ui::vbOK, "records were saved as");
    Click(m.cmdStartSave);
    auto read = [](const fs::path& p) {
        if (!fs::exists(p)) return std::string("(none)");
        std::string t = vb::ReadFileBytes(p.string());
        while (!t.empty() && (t.back() == '\r' || t.back() == '\n' || t.back() == ' ')) t.pop_back();
        return t;
    };
    EXPECT_EQ(read(out / "001.txt"), "Three");
    EXPECT_EQ(read(out / "002.txt"), "Four bold");
    EXPECT_EQ(read(out / "003.txt"), "Eight");
    EXPECT_FALSE(fs::exists(out / "004.txt"));
    EXPECT_EQ(m.txtSavingFile.Caption(), "003.txt");
    // The header shows the last record written; nothing was stored.
    EXPECT_EQ(f.txtRecNum.Text(), "8");

    // By title, as rich text: equal titles both kept.
    Click(m.chkUseDocTitle);
    QWidget* rtf = W(m.optSaveAsRtf);
    ASSERT_NE(rtf, nullptr);
    QTest::mouseClick(rtf, Qt::LeftButton, {}, QPoint(6, rtf->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return m.optSaveAsRtf.Value(); }, 5000));
    AnswerMsgBox(ui::vbOK, "records were saved as");
    Click(m.cmdStartSave);
    EXPECT_TRUE(fs::exists(out / "What. A-B- C-D.rtf"));
    ASSERT_TRUE(fs::exists(out / "Same.rtf"));
    ASSERT_TRUE(fs::exists(out / "Same (2).rtf"));
    EXPECT_NE(vb::ReadFileBytes((out / "Same.rtf").string()).find("\\b"), std::string::npos);
    EXPECT_NE(vb::ReadFileBytes((out / "Same (2).rtf").string()).find("Eight"), std::string::npos);
    EXPECT_EQ(vb::ReadFileBytes((out / "Same.rtf").string()).rfind("{\\rtf", 0), 0u);

    // A first record that is not there.
    Type(m.txtFirstRecord, "5");
    AnswerMsgBox(ui::vbOK, "Couldn't find ");
    Click(m.cmdStartSave);
    EXPECT_TRUE(Shown("Record 5."));

    // Close during a run: the file being written is finished, the run ends
    // as a run ends, and the dialog closes.
    Type(m.txtFirstRecord, "3");
    Click(m.chkUseDocTitle);
    const fs::path stopped = DataFolder() / "exports" / "stopped";
    Type(m.txtFileLocation, stopped.string());
    QTimer watch;
    watch.setInterval(0);
    bool pressed = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || !fs::exists(stopped / "001.rtf")) return;
        pressed = true;
        QWidget* close = W(m.cmdCancel);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    });
    watch.start();
    AnswerMsgBox(ui::vbOK, " saved as .rtf files in:");
    Click(m.cmdStartSave);
    watch.stop();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(fs::exists(stopped / "001.rtf"));
    EXPECT_FALSE(fs::exists(stopped / "003.rtf"));
    EXPECT_FALSE(mainwin::frmMultipleSaveAs.IsLoaded());
    EXPECT_FALSE(gfBulkJob);

    // Titles and texts the files must take as they are: a name holding
    // ".orig", a text that differs from an earlier file's in case only, an
    // empty text.
    Trigger("mnuFileMultipleSaveAs");
    mainwin::frmMultipleSaveAsForm& m2 = mainwin::frmMultipleSaveAs.Get();
    const fs::path kinds = DataFolder() / "exports" / "kinds";
    fs::create_directories(kinds);
    std::ofstream(kinds / "Case.txt") << "LOWER WORDS";
    Type(m2.txtFirstRecord, "13");
    Type(m2.txtLastRecord, "15");
    Type(m2.txtFileLocation, kinds.string());
    if (m2.chkUseDocTitle.Value() != ui::vbChecked) Click(m2.chkUseDocTitle);
    QWidget* txt = W(m2.optSaveAsTxt);
    QTest::mouseClick(txt, Qt::LeftButton, {}, QPoint(6, txt->height() / 2));
    ASSERT_TRUE(SettleUntil([&] { return m2.optSaveAsTxt.Value(); }, 5000));
    AnswerMsgBox(ui::vbOK, "3 records were saved as .txt files in:");
    Click(m2.cmdStartSave);
    EXPECT_EQ(read(kinds / "Notes on .original sin.txt"), "Sin");
    EXPECT_EQ(read(kinds / "Case.txt"), "lower words");
    EXPECT_EQ(read(kinds / "Empty.txt"), "");
    m2.Unload();
    ASSERT_TRUE(SettleUntil([] { return !mainwin::frmMultipleSaveAs.IsLoaded(); }, 5000));
    Exit(true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Imports"), 8);
}

// Compact Database and Repair Database say they are done over a records
// list that shows its records: the box comes once the database is open
// again, where the list behind it was blank.
TEST_F(BulkTools, TheBoxesOfACompactionAndARepairStandOverARecordsListThatShowsItsRecords) {
    mainwin::Form1Form& f = StartProgram(true);
    Click(f.cmdAllRecs);
    ASSERT_TRUE(SettleUntil([] { return ListShown() == std::vector<std::string>{"eNotra Scrivlet Tutorial"}; }, 5000))
        << testing::PrintToString(ListShown());
    for (const auto& [item, done] : {std::pair{"mnuFileCompactDB", "Your database was compacted"},
                                     std::pair{"mnuFileRepairDB", "Your database was repaired"}}) {
        std::vector<std::string> behind = {"(no box)"};
        AnswerMsgBox(ui::vbOK, done, [&] { behind = ListShown(); });
        Trigger(item);
        ASSERT_TRUE(SettleUntil([&] { return Shown(done); }, 10000)) << item;
        EXPECT_EQ(behind, std::vector<std::string>{"eNotra Scrivlet Tutorial"}) << item;
    }
}

TEST_F(BulkTools, ACompactionLeavesTheMainWindowWhereTheUserHasIt) {
    mainwin::Form1Form& f = StartProgram(true);
    QWidget* window = gui::View::Instance().WindowOf(f);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(f.WindowState(), ui::vbNormal);
    auto compactions = [&] {
        const auto boxes = Boxes();
        return std::count_if(boxes.begin(), boxes.end(), [](const auto& b) {
            return b.prompt.find("Your database was compacted") != std::string::npos;
        });
    };
    // The user drags the window smaller and elsewhere.
    const QRect start = window->geometry();
    window->setGeometry(start.adjusted(40, 30, -80, -60));
    ASSERT_TRUE(SettleUntil([&] { return window->geometry().size() == start.size() - QSize(120, 90); }, 5000));
    const QRect moved = window->geometry();
    AnswerMsgBox(ui::vbOK, "Your database was compacted");
    Trigger("mnuFileCompactDB");
    ASSERT_TRUE(SettleUntil([&] { return compactions() == 1; }, 10000));
    EXPECT_EQ(window->geometry(), moved);

    // Maximised, the window stays so and keeps the size it will come back to.
    window->showMaximized();
    ASSERT_TRUE(SettleUntil([&] { return f.WindowState() == ui::vbMaximized; }, 5000));
    AnswerMsgBox(ui::vbOK, "Your database was compacted");
    Trigger("mnuFileCompactDB");
    ASSERT_TRUE(SettleUntil([&] { return compactions() == 2; }, 10000));
    EXPECT_EQ(f.WindowState(), ui::vbMaximized);
    window->showNormal();
    EXPECT_TRUE(SettleUntil([&] { return window->geometry() == moved; }, 5000));
}

TEST_F(BulkTools, TheCountUnderTotalStaysThePanesThroughACompactionAndARepair) {
    StartProgram(true);
    Exit(true);
    AddRecord(2, "Second", "Two");
    AddRecord(3, "Third", "Three");
    mainwin::Form1Form& f = StartProgram(false);
    auto said = [&](const char* text) {
        const auto boxes = Boxes();
        return std::count_if(boxes.begin(), boxes.end(),
                             [&](const auto& b) { return b.prompt.find(text) != std::string::npos; });
    };
    // The favourites pane, still empty: no entries, whatever the records.
    ASSERT_TRUE(f.TreeView1.Visible());
    ASSERT_EQ(f.TreeView1.Nodes().Count(), 0);
    ASSERT_EQ(f.txtRecCount.Caption(), "0");
    AnswerMsgBox(ui::vbOK, "Your database was compacted");
    Trigger("mnuFileCompactDB");
    ASSERT_TRUE(SettleUntil([&] { return said("compacted") == 1; }, 10000));
    EXPECT_EQ(f.txtRecCount.Caption(), "0") << "the tree's count, not the records'";
    AnswerMsgBox(ui::vbOK, "Your database was repaired");
    Trigger("mnuFileRepairDB");
    ASSERT_TRUE(SettleUntil([&] { return said("repaired") == 1; }, 10000));
    EXPECT_EQ(f.txtRecCount.Caption(), "0");
    // The records list: its records, before and after.
    Click(f.cmdAllRecs);
    ASSERT_TRUE(SettleUntil([&] { return f.lstAllRecs.Visible(); }, 5000));
    EXPECT_EQ(f.txtRecCount.Caption(), "3");
    AnswerMsgBox(ui::vbOK, "Your database was compacted");
    Trigger("mnuFileCompactDB");
    ASSERT_TRUE(SettleUntil([&] { return said("compacted") == 2; }, 10000));
    EXPECT_EQ(f.txtRecCount.Caption(), "3");
}

TEST_F(BulkTools, DatesTypedDayFirstAreStoredForTheRecordAndTheSearch) {
    StartProgram(true);
    Exit(true);
    AddRecord(2, "Dated", "A dated note");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2, Pref13 = False, Pref12 = False");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    // The header's date box opens the dialog; a refusal keeps it open.
    int shown = 0;
    OnModal("frmDateChange", [&](ui::Form& form) {
        auto& dlg = static_cast<mainwin::frmDateChangeForm&>(form);
        ++shown;
        ASSERT_TRUE(SettleUntil([&] { return W(dlg.cmdOK) && W(dlg.cmdOK)->isVisible(); }, 5000));
        Type(dlg.txtDateChange, "abc");
        AnswerMsgBox(ui::vbOK, "You didn't enter a valid date.");
        Click(dlg.cmdOK);
        EXPECT_EQ(dlg.txtDateChange.Text(), "");
        Type(dlg.txtDateChange, "31/12/2009");
        Click(dlg.cmdOK);
    });
    QWidget* date = W(f.txtDate);
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    SettleUntil([&] { return !mainwin::frmDateChange.IsLoaded() && f.txtDate.Text() == "31/12/09"; }, 5000);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(mainwin::frmDateChange.IsLoaded());
    EXPECT_EQ(f.txtDate.Text(), "31/12/09");
    const std::string fileName = vb::CStr(mainwin::Rst().Fields("FileName").Value());
    EXPECT_EQ(fileName.substr(fileName.find('\0') + 1), "31/12/09");
    EXPECT_EQ(vb::CDate(mainwin::Rst().Fields("File Date").Value()), vb::DateSerial(2009, 12, 31));

    // The search's start date, on its text tab.
    mainwin::ShowSearchTools();
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmSearch.IsLoaded() && mainwin::frmSearch->Visible(); }, 5000));
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    s.SSTab1.UserSelectTab(1);
    Click(s.chkGdate);
    OnModal("frmDateChange", [&](ui::Form& form) {
        auto& dlg = static_cast<mainwin::frmDateChangeForm&>(form);
        ASSERT_TRUE(SettleUntil([&] { return W(dlg.cmdOK) && W(dlg.cmdOK)->isVisible(); }, 5000));
        EXPECT_EQ(dlg.txtDateChange.Text(), "");  // the search's dialog is open: nothing proposed
        Type(dlg.txtDateChange, "3-4-2010");
        Click(dlg.cmdOK);
    });
    QWidget* from = W(s.txtGDate1);
    ASSERT_NE(from, nullptr);
    QTest::mouseClick(from, Qt::LeftButton, {}, from->rect().center());
    SettleUntil([&] { return !mainwin::frmDateChange.IsLoaded() && s.txtGDate1.Text() == "3/4/2010"; }, 5000);
    EXPECT_EQ(s.txtGDate1.Text(), "3/4/2010");
    EXPECT_EQ(vb::CDate(mainwin::PrefValue("date1")), vb::DateSerial(2010, 4, 3));
    // Closing the dialog keeps 3 April: the box is read in the order it shows.
    s.Unload();
    ASSERT_TRUE(SettleUntil([] { return !mainwin::frmSearch.IsLoaded(); }, 5000));
    EXPECT_EQ(vb::CDate(mainwin::PrefValue("date1")), vb::DateSerial(2010, 4, 3));
    Exit(true);
}

}  // namespace
}  // namespace programtest
