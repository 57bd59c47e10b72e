// The main window's load on a new and on an existing database, its repairs
// of the settings, its one-time questions and its failure paths; and the
// shutdown that follows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "fixture.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/register.h"
#include "platform/dao/lock_file.h"
#include "platform/os/app.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"

namespace fs = std::filesystem;

namespace {

using mainwin::Form1;
using mainwin_test::DbShape;
using mainwin_test::MainWindowTest;

class LoadTest : public MainWindowTest {
protected:
    std::string Template() const { return gsAppPath + "/eNotra.eno"; }
    std::string Db() const { return DataFile("eNotra.mdb"); }
    // Both one-time questions already handled, as on any later start.
    void AskedBefore(const std::string& path) {
        // Pref16 goes to False because the first start is over, Pref01 and Pref37 to True because
        // the questions are settled. The second statement needs the table UserSelections2, so a
        // database without it must set its flags by itself.
        Exec(path, "UPDATE UserSelections SET Pref16 = False, Pref01 = True");
        Exec(path, "UPDATE UserSelections2 SET Pref37 = True");
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (const auto& r : Boxes()) t.push_back(r.title);
        return t;
    }
};

TEST_F(LoadTest, NewDataFolderGetsTheTemplateAndAsksBothQuestionsOnce) {
    // The whole screen free (a case before may have left a task bar).
    mainwin::SetWorkArea({0, 0, ui::Screen().WidthPx(), ui::Screen().HeightPx()});
    // Only the template exists, not eNotra.mdb, so the load has to make the database from it.
    MakeDatabase(Template());
    // Plants values the load must repair: the missing text becomes "False", 0 becomes 30 and 41
    // becomes 5, as the checks after the unload show.
    Exec(Template(), "UPDATE UserSelections SET PrefText03 = NULL, PrefLong02 = 0, PrefLong01 = 41");
    // The answers are scripted before Form1.Get, because the boxes open during the load.
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    Form1.Get();
    ASSERT_TRUE(Form1.IsLoaded());
    EXPECT_FALSE(Form1->Visible());
    EXPECT_EQ(Form1->Caption(), "eNotra Scrivlet");
    EXPECT_TRUE(fs::exists(Db()));
    EXPECT_TRUE(gfFirstStartup);
    EXPECT_TRUE(gfStartup);
    EXPECT_EQ(Boxes().size(), 3u);
    // First start on a wide screen: four fifths of the work area (the
    // whole screen here), where the design's 12000 by 9000 twips were
    // little more than half of it.
    const float tpp = ui::Screen().TwipsPerPixelX();
    // At 15 twips to the pixel, a screen 1280 pixels wide would give 0.8 * 1280 * 15 = 15360
    // twips. The check against 12000 below holds only on a screen wider than 1000 pixels.
    EXPECT_FLOAT_EQ(Form1->Width(), 0.8f * static_cast<float>(ui::Screen().WidthPx()) * tpp);
    EXPECT_FLOAT_EQ(Form1->Height(), 0.8f * static_cast<float>(ui::Screen().HeightPx()) * tpp);
    EXPECT_GT(Form1->Width(), 12000);
    // The repaired PrefLong01 also reaches the running program, not just the file.
    EXPECT_EQ(giDownloadTimeout, 5);
    EXPECT_EQ(Form1->lblImportStatus.Caption(), "  Offline  (saved)");
    Form1->Unload();

    // Setting opens the file afresh, so from here on the checks see what was stored and not what
    // the load held in memory. Pref16 is now False, which is what keeps the next start from
    // counting as a first one.
    EXPECT_FALSE(vb::CBool(Setting(Db(), "UserSelections", "Pref16")));
    EXPECT_TRUE(vb::CBool(Setting(Db(), "UserSelections", "Pref05")));
    EXPECT_FALSE(vb::CBool(Setting(Db(), "UserSelections", "Pref04")));
    EXPECT_TRUE(vb::CBool(Setting(Db(), "UserSelections2", "Pref35")));
    EXPECT_EQ(vb::CStr(Setting(Db(), "UserSelections", "PrefText03")), "False");
    EXPECT_EQ(vb::CLng(Setting(Db(), "UserSelections", "PrefLong02")), 30);
    EXPECT_EQ(vb::CLng(Setting(Db(), "UserSelections", "PrefLong01")), 5);
    EXPECT_EQ(vb::CStr(Setting(Db(), "UserSelections", "PrefText14")), "True");
    EXPECT_EQ(vb::CStr(Setting(Db(), "UserSelections", "PrefText11")), "-2147483636");

    // The next start asks nothing: no further answers are scripted, and an
    // unanswered box would fail the test.
    gfFirstStartup = false;
    gfStopLogging = false;  // the exit stops the log; a new run starts it
    // Forgets the three boxes of the first start, so the check for no boxes speaks of the second
    // start alone.
    Services().Reset();
    Form1.Get();
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadTest, ExistingDatabaseRestoresRecordWindowPaneAndHistory) {
    MakeDatabase(Db(), DbShape{5});
    AskedBefore(Db());
    // Record 4 of 5 is neither the first nor the last row, so landing on it can only come from the
    // stored number.
    Exec(Db(), "UPDATE UserSelections SET LastCurrentRec = 4, PrefText10 = '255'");
    Exec(Db(), "UPDATE UserSelections2 SET PrefText22 = '3300'");
    SaveSetting("Form1", "Left", "300");
    SaveSetting("Form1", "Top", "450");
    SaveSetting("Form1", "Width", "10500");
    SaveSetting("Form1", "Height", "8000");
    // ComboCount holds the highest index and not the number of entries: 1 stands for Combo0 and
    // Combo1, hence the list count of 2 below.
    SaveSetting("HistoryList", "ComboCount", "1");
    SaveSetting("HistoryList", "Combo0", "https://example.org/a");
    SaveSetting("HistoryList", "Combo1", "https://example.org/b");
    Form1.Get();
    ASSERT_TRUE(Form1.IsLoaded());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(vb::CLng(g.rst->Fields("DocNum").Value()), 4);
    EXPECT_FLOAT_EQ(Form1->Width(), 10500);
    EXPECT_FLOAT_EQ(Form1->Left(), 300);
    // The pane's width comes back from PrefText22, and the splitter is put at the pane's right
    // edge, so both read 3300.
    EXPECT_FLOAT_EQ(Form1->picNav.Width(), 3300);
    EXPECT_FLOAT_EQ(Form1->picSplitter.Left(), 3300);
    EXPECT_EQ(Form1->txtAddress.ListCount(), 2);
    EXPECT_EQ(Form1->txtAddress.List(1), "https://example.org/b");
    EXPECT_EQ(Form1->picHeader.BackColor(), 255);
    EXPECT_EQ(Form1->picSearchBar.BackColor(), 255);
    EXPECT_FALSE(Form1->Toolbar1.Buttons(vb::Variant(17)).Enabled());
    EXPECT_FALSE(gfFirstStartup);
}

TEST_F(LoadTest, DeletedLastRecordFallsBackToTheLastRowAndStoresIt) {
    MakeDatabase(Db(), DbShape{5});
    AskedBefore(Db());
    // The records run from 1 to 5, so 99 cannot be found. The load settles on the last row and
    // writes 5 back, so the stored number names an existing record again.
    Exec(Db(), "UPDATE UserSelections SET LastCurrentRec = 99");
    Form1.Get();
    EXPECT_EQ(vb::CLng(g.rst->Fields("DocNum").Value()), 5);
    EXPECT_EQ(vb::CLng(g.rstPrefs->Fields("LastCurrentRec").Value()), 5);
}

TEST_F(LoadTest, BackupCopyReplacesMissingDatabaseSilently) {
    // Neither eNotra.mdb nor a template exists here, so this copy is the only source the load has
    // for a database.
    MakeDatabase(DataFile("eNotraBak.mdb"), DbShape{7});
    AskedBefore(DataFile("eNotraBak.mdb"));
    Form1.Get();
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_TRUE(fs::exists(Db()));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadTest, MissingSecondSettingsTableIsCreatedWithOneRow) {
    // The false leaves out UserSelections2. AskedBefore would fail on the missing table, so the
    // flags of the first table are set directly.
    MakeDatabase(Db(), DbShape{3, false});
    Exec(Db(), "UPDATE UserSelections SET Pref16 = False, Pref01 = True, Pref04 = True, PrefText02 = '/x/'");
    Form1.Get();
    ASSERT_TRUE(g.rstPrefs2);
    EXPECT_EQ(g.rstPrefs2->RecordCount(), 1);
    EXPECT_TRUE(vb::CBool(g.rstPrefs2->Fields("Pref31").Value()));
    // A Null Pref37 is not False: the first question is not asked.
    EXPECT_TRUE(g.rstPrefs2->Fields("Pref37").Value().IsNull());
    EXPECT_TRUE(g.rstPrefs2->Fields("PrefText22").Value().IsNull());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadTest, MissingDatabaseWithFavouritesBackupClosesTheWindow) {
    // The file holds a picture's bytes, so the test rests on fav01.mdb being present and not on
    // its being a readable database.
    fs::copy_file(gsAppPath + "/tb01.png", DataFile("fav01.mdb"));
    AnswerMsgBox(ui::vbOK, "Couldn't find your database file,");
    Form1.Get();
    EXPECT_FALSE(Form1.IsLoaded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "            Missing Database");
    EXPECT_FALSE(fs::exists(Db()));
    // With no database open the unload takes its short exit: nothing stored,
    // nothing backed up, and no failing unload step in the error log.
    EXPECT_TRUE(mainwin::ProgramEnded());
    EXPECT_FALSE(fs::exists(DataFile("Backup/eNotra.mdb")));
    // If no log was written, the stream reads as empty and the search finds nothing, so a missing
    // log passes as well.
    std::ifstream log(app::ErrorLogPath());
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged.find("Form1_Unload"), std::string::npos) << logged;
}

// A database component that cannot be created: nothing on this system is
// registered, so the box says what is true here, the window closes by the
// short exit, and no registration tool is started, not even one on the PATH.
TEST_F(LoadTest, ADatabaseComponentThatCannotStartIsExplainedAndNothingIsStarted) {
    const fs::path bin = fs::path(gsDataPath) / "bin";
    const fs::path mark = fs::path(gsDataPath) / "started";
    fs::create_directories(bin);
    for (const char* tool : {"regsvr32", "Regsvr32", "regsvr32.exe"}) {
        std::ofstream(bin / tool) << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
        fs::permissions(bin / tool, fs::perms::owner_all);
    }
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    MakeDatabase(Db());
    AskedBefore(Db());
    // The load itself succeeds. The failure is then played by handing error 429 to
    // FirstOpenFailure, which must show its box, close the loaded window and report Closed.
    Form1.Get();
    ASSERT_TRUE(Form1.IsLoaded());
    AnswerMsgBox(ui::vbOK, "could not be started");
    EXPECT_EQ(database::FirstOpenFailure(vb::Error(429, "ActiveX component can't create object"), 10, 60),
              database::OpenFailure::Closed);
    EXPECT_FALSE(Form1.IsLoaded());
    EXPECT_TRUE(mainwin::ProgramEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string prompt = Boxes()[0].prompt;
    EXPECT_NE(prompt.find("the SQLite database library, could not be started."), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("eNotra will now exit."), std::string::npos) << prompt;
    // Words that would describe another system's remedies; the prompt may contain none of them.
    for (const char* untrue : {"Windows", "registered", "Dao350", "reboot"})
        EXPECT_EQ(prompt.find(untrue), std::string::npos) << untrue;
    // A tool started in the background would leave its mark within moments.
    for (int i = 0; i < 25 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait above lasts at most 25 * 20 = 500 milliseconds and ends early once the mark
    // appears. The PATH belongs to the whole process, so it is put back for the tests that follow.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(fs::exists(mark));
}

// Another instance holds the program's lock: this one says so and closes
// before it opens the database the other is writing.
TEST_F(LoadTest, ASecondInstanceSaysSoAndClosesWithoutOpeningTheDatabase) {
    MakeDatabase(Db());
    AskedBefore(Db());
    const fs::path locks = fs::path(gsDataPath) / "second-locks";
    fs::create_directories(locks);
    // A fresh folder gives a lock file that this process does not hold yet, so the test can take
    // it first.
    os::App.SetLockFolder(locks.string());
    const int held = ::open(os::App.LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // flock ties a lock to the open file and not to the process, so a lock taken through this
    // separate open shuts out the program's own attempt, though both run in one process. LOCK_NB
    // makes a failure show at once instead of hanging the test.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    AnswerMsgBox(ui::vbOK, "ENotra is already running.");
    Form1.Get();
    EXPECT_FALSE(Form1.IsLoaded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(mainwin::ProgramEnded());
    EXPECT_NE(Boxes()[0].prompt.find("ENotra is already running."), std::string::npos);
    ::close(held);
    os::App.SetLockFolder((fs::path(gsDataPath) / "locks-after").string());
}

// A database without its settings table is named in one box before it is
// opened, and the program ends.
TEST_F(LoadTest, ADatabaseWithoutItsSettingsTableGetsOneBoxAndCloses) {
    MakeDatabase(Db());
    // The other tables stay, so the file still opens as a database and only the check for this
    // table can stop the load.
    Exec(Db(), "DROP TABLE UserSelections");
    AnswerMsgBox(ui::vbOK, "lacks its table UserSelections");
    Form1.Get();
    EXPECT_FALSE(Form1.IsLoaded());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(mainwin::ProgramEnded());
}

TEST_F(LoadTest, BadSettingValueIsReportedAndTheLoadGoesOn) {
    MakeDatabase(Db());
    AskedBefore(Db());
    // The same setting holds the bar colour that another test stores as '255'; this text cannot be
    // turned into a number.
    Exec(Db(), "UPDATE UserSelections SET PrefText10 = 'not a colour'");
    AnswerMsgBox(ui::vbOK, "Line number 90");
    Form1.Get();
    EXPECT_TRUE(Form1.IsLoaded());
    EXPECT_EQ(Boxes().size(), 1u);
    // The second settings table is open, which shows that the load went on after the box.
    EXPECT_TRUE(g.rstPrefs2);
}

class ShutdownTest : public LoadTest {
protected:
    // Leaves a loaded window on a database whose questions are settled. Since no box has been
    // shown by then, the box counts in the tests below belong to the exit alone.
    void Start(int records = 12) {
        MakeDatabase(Db(), DbShape{records});
        AskedBefore(Db());
        Form1.Get();
        ASSERT_TRUE(Form1.IsLoaded());
    }
};

TEST_F(ShutdownTest, NormalExitStoresStateRepairsTitleAndBacksUp) {
    Start();
    std::string target;
    // Notes the path and makes no copy. target is captured by reference and must outlive the
    // unload that calls this.
    mainwin::Database().BackupDB = [&target](const std::string& t) {
        target = t;
        return false;
    };
    // Exec writes through its own connection, so the program's open recordset sees the new values
    // only after the Requery. With both flags False the exit backs up without a question.
    Exec(Db(), "UPDATE UserSelections SET Pref04 = False, Pref05 = False, PrefText02 = NULL");
    g.rstPrefs->Requery();
    g.rst->FindFirst("DocNum = 12");
    // Only the box is emptied; the stored row still has the title MakeDatabase gave it, and after
    // the exit it must read "Record #12".
    Form1->txtTitle.Text("");
    // This width is stored in PrefText22, the setting from which the next load restores the pane.
    Form1->picNav.Width(2500);
    mainwin::Form1a.Get();
    Form1->Unload();
    EXPECT_FALSE(Form1.IsLoaded());
    EXPECT_FALSE(mainwin::Form1a.IsLoaded());
    EXPECT_GE(g.closes, 1);
    // An empty backup folder setting backs up into the data folder's Backup.
    EXPECT_EQ(target, gsDataPath + "/Backup/eNotra.mdb");
    EXPECT_EQ(vb::CStr(Setting(Db(), "UserSelections2", "PrefText22")), "2500");
    EXPECT_EQ(vb::CLng(Setting(Db(), "UserSelections", "LastCurrentRec")), 12);
    EXPECT_FALSE(vb::CBool(Setting(Db(), "UserSelections2", "Pref36")));
    EXPECT_EQ(GetSetting("Form1", "Width"), "12000");
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(Db());
    auto r = db->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = 12");
    EXPECT_EQ(vb::CStr(r->Fields("Title").Value()), "Record #12");
    EXPECT_TRUE(Boxes().empty());
    // The full exit leaves this False, while the short exits in the other tests set it, so it
    // tells the two paths apart.
    EXPECT_FALSE(mainwin::ProgramEnded());
}

TEST_F(ShutdownTest, ExitNeverWaitsLongForABackupThatKeepsAnotherTime) {
    Start();
    Exec(Db(), "UPDATE UserSelections SET Pref04 = False, Pref05 = True");
    g.rstPrefs->Requery();
    mainwin::Database().BackupDB = [](const std::string& t) {
        fs::create_directories(fs::path(t).parent_path());
        std::ofstream(t) << "copy";
        // The copy is dated a day before the database, so an exit that waited for the two times to
        // agree would never finish. The bound below is measured on the loop's own clock.
        fs::last_write_time(t, fs::last_write_time(gsDataPath + "/eNotra.mdb") - std::chrono::hours(24));
        return true;
    };
    const auto before = Loop().Now();
    Form1->Unload();
    EXPECT_FALSE(Form1.IsLoaded());
    EXPECT_LE(Loop().Now() - before, 6000u);
}

TEST_F(ShutdownTest, MaximisedExitStoresTheStateButNoGeometry) {
    Start();
    Form1->WindowState(ui::vbMaximized);
    Form1->Unload();
    // Pref36 records the maximised state, False after the normal exit above and True here. The
    // empty Width shows that the maximised size is not stored as if it were the normal one.
    EXPECT_TRUE(vb::CBool(Setting(Db(), "UserSelections2", "Pref36")));
    EXPECT_EQ(GetSetting("Form1", "Width"), "");
}

TEST_F(ShutdownTest, ExitAfterTooManyErrorsTakesTheShortPath) {
    Start();
    int backups = 0;
    mainwin::Database().BackupDB = [&backups](const std::string&) {
        ++backups;
        return false;
    };
    // In the normal exit test Pref04 set to False led to a backup, so the count of 0 below is owed
    // to the short path and not to the settings.
    Exec(Db(), "UPDATE UserSelections SET Pref04 = False");
    g.rstPrefs->Requery();
    g.rst->FindFirst("DocNum = 7");
    Form1->txtTitle.Text("");
    // This flag is what sends the unload down the short path. The current record is still stored
    // there, hence the 7 below.
    gfStopLogging = true;
    Form1->Unload();
    EXPECT_TRUE(mainwin::ProgramEnded());
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(vb::CLng(Setting(Db(), "UserSelections", "LastCurrentRec")), 7);
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(Db());
    auto r = db->OpenRecordset("SELECT Title FROM Imports WHERE DocNum = 7");
    EXPECT_EQ(vb::CStr(r->Fields("Title").Value()), "Record #7") << "no title repair on the short path";
}

TEST_F(ShutdownTest, LogNoticeOnlyWithBothTheErrorAndThePreference) {
    Start();
    // MakeDatabase leaves Pref27 off, so the test has to supply both conditions: the preference
    // here and the logged error below.
    Exec(Db(), "UPDATE UserSelections SET Pref27 = True");
    g.rstPrefs->Requery();
    gfErrorLogged = true;
    AnswerMsgBox(ui::vbOK, "Error/Event Log Notice");
    Form1->Unload();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].prompt.find(gsDataPath + "/eNotra.log."), std::string::npos);
}

TEST_F(ShutdownTest, RegisterFillsTheStartRoutinesEntries) {
    // From here the load opens into the database subsystem's own globals.
    mainwin::Register();
    MakeDatabase(Db());
    AskedBefore(Db());
    ASSERT_TRUE(app::Startup().LoadMainWindow);
    // The window is loaded through the registered entry and not by Form1.Get, so this fails if
    // Register did not fill it.
    app::Startup().LoadMainWindow();
    EXPECT_TRUE(Form1.IsLoaded());
    app::Startup().LoadTimerForm();
    EXPECT_TRUE(mainwin::Form1a.IsLoaded());
    EXPECT_TRUE(vb::CBool(app::Startup().Pref("Pref31")));
    app::Startup().HideHeader();
    EXPECT_FALSE(Form1->picHeader.Visible());
    ASSERT_TRUE(::rstPrefs2);
    EXPECT_EQ(::gsDBPath, Db());
    // MakeDatabase does not set Pref33, so the True was written by the program during this test.
    EXPECT_TRUE(vb::CBool(::rstPrefs2->Fields("Pref33").Value()));
}

}  // namespace

namespace {

TEST_F(LoadTest, FirstStartOnAnEightHundredPixelScreenFitsTheWorkArea) {
    ui::Screen().SetSize(800, 600);
    // The area is given as left, top, right and bottom in pixels, which leaves 800 - 60 = 740 by
    // 570.
    mainwin::SetWorkArea({60, 0, 800, 570});  // a task bar at the left
    MakeDatabase(Template());
    // AskedBefore is not used, because it would clear Pref16 and this would no longer be a first
    // start.
    Exec(Template(), "UPDATE UserSelections SET Pref01 = True, Pref04 = False");
    Form1.Get();
    ASSERT_TRUE(Form1.IsLoaded());
    EXPECT_FLOAT_EQ(Form1->Left(), 60 * 15);
    // 740 * 15 = 11100 twips, the whole area. Four fifths of it would be only 8880, so the share
    // used on a wide screen does not apply here.
    EXPECT_FLOAT_EQ(Form1->Width(), (800 - 60) * 15);
    EXPECT_FLOAT_EQ(Form1->Height(), 570 * 15);
    EXPECT_FLOAT_EQ(Form1->lstKeys.Height(), 830);  // the font step sets it after the screen step
    EXPECT_FLOAT_EQ(Form1->rtbDropPad.Height(), 550);
}

TEST_F(LoadTest, FileMenuFollowsEditsAndTheSavedPageButNotDuringACapture) {
    MakeDatabase(Db());
    AskedBefore(Db());
    Form1.Get();
    Form1->mnuFile_Click();
    EXPECT_FALSE(Form1->mnuFileSave.Enabled());
    EXPECT_FALSE(Form1->mnuFilePrintPreview.Enabled()) << "no saved page";
    // An edit alone would enable Save; the capture flag set with it holds Save back until it is
    // cleared below. The menu's state is worked out when the File menu opens, so each change needs
    // another mnuFile_Click before it shows.
    gfRecChanged = true;
    gfExternalSave = true;
    Form1->mnuFile_Click();
    EXPECT_FALSE(Form1->mnuFileSave.Enabled());
    gfExternalSave = false;
    // A DAO recordset takes a new field value only between Edit and Update. The stored page name
    // is what enables the preview.
    g.rst->Edit();
    g.rst->Fields("WebRoot") = vb::Variant("index.htm");
    g.rst->Update();
    Form1->mnuFile_Click();
    EXPECT_TRUE(Form1->mnuFileSave.Enabled());
    EXPECT_TRUE(Form1->mnuFilePrintPreview.Enabled());
    // With no child window the browser command cannot run.
    AnswerMsgBox(ui::vbOK, "Print Preview is not available");
    Form1->mnuFilePrintPreview_Click();
    EXPECT_EQ(Boxes().size(), 1u);
    // The flag is global, so an edit left marked here would still be pending for the teardown and
    // the next test.
    gfRecChanged = false;
}

}  // namespace

namespace {

TEST_F(ShutdownTest, LockHeldByAnotherSessionIsNeverDeleted) {
    Start();
    // Another session has the database open: it shares the lock.
    const std::string lock = dao::LockFilePath(Db());
    ASSERT_TRUE(fs::exists(lock));
    // Opened without O_CREAT, so the test joins the program's existing lock file and cannot make
    // one of its own. A shared lock can stand beside another shared one, but it bars an exclusive
    // lock.
    const int other = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    AnswerMsgBox(ui::vbOK, "Unknown error");
    Form1->Unload();
    EXPECT_FALSE(Form1.IsLoaded());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(fs::exists(lock));
    // The program has closed its session by now, so the hold found here is the other session's. It
    // ends with the close below, as no other descriptor shares that open file.
    EXPECT_TRUE(dao::IsLockFileHeld(lock));
    close(other);
}

}  // namespace
