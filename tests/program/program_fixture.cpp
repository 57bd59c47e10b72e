#include "program_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "capture/parse/parse_state.h"
#include "capture/quicksave/quick_save.h"

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "db/text_index.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/search_query.h"
#include "platform/os/app.h"
#include "platform/ui/form.h"
#include "support/runstate/run_state.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace programtest {

void ProgramStart::SetUp() {
    ProgramTest::SetUp();
    const fs::path built(ENOTRA_PROGRAM_DIR);
    // Everything the build lays into the program folder but the program
    // itself (the help is a folder of pages; the tutorial a folder the
    // first start lays the installer's folder down from).
    for (const auto& e : fs::directory_iterator(built))
        if ((e.is_regular_file() || e.is_directory()) && e.path().filename() != "enotra")
            S().InstallProgramFile(e.path());
    os::App.SetPath(S().ProgramDir().string());
    os::App.SetLockFolder((S().Root() / "locks").string());
    wiring::RegisterAll();
    // The other subsystems' tests finish their captures with Quick Save, as
    // for a user who switched the import wizard off; the wizard's own tests
    // keep it.
    if (!WantsWizard()) capture::ImportWizard() = nullptr;
    NewRun();
}

void ProgramStart::NewRun() {
    runstate::ForgetEarlierRun();
    // Where the last capture came from is the run's, too: a new run knows
    // no source program until a capture names one.
    records::LastApp.clear();
    records::gfOtherBrowser = false;
    // Nor the sheets an earlier run's captures scanned: a sheet of the same
    // name in this run's page is another file, to be scanned for itself.
    capture::ResetParserState();
    child::ResetChildState();
    giDownloadTimeout = 5;
    // A compaction or repair that could not carry the favourites across (a
    // repair at a start) marks the rest of its run for no backup at exit; a
    // new run makes its backup again.
    gfSkipExitBackup = false;
    gfCompacting = false;
}

void ProgramStart::TearDown() {
    // A start the test left running ends as the program's End ends it: the
    // database closed, every window gone without its handlers, the child
    // windows' arrays let go.
    gfUnloading = true;
    if (db) CloseDB();
    ui::EndAllForms();
    // The image viewer's Unload lets go of the picture it showed; ended
    // without it, that picture (a file of this test's folder, gone with it)
    // would be the next start's viewer's first load.
    gsImagePath.clear();
    gfImageListRefilled = false;
    gflgZoomIn = false;
    giExploreMode = 0;
    gsOpenStartDir.clear();
    child::ReleaseChildArrays();
    nav::ResetState();
    gfUnloading = false;
    app::Startup() = {};
    ProgramTest::TearDown();
}

fs::path ProgramStart::DataFolder() const {
    return const_cast<ProgramStart*>(this)->S().DocumentsDir() / "eNotra Scrivlet" / "eNotra";
}

void ProgramStart::StartFirstRun() {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(::Main());
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    RunFor(2000);
}

void ProgramStart::CloseProgram() {
    if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
        // The notice comes only when something was logged in this run.
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        f->Unload();
        RunFor(1000);
    }
}

void ProgramStart::RememberChoices(const std::string& title, const std::string& date, const std::string& keys) {
    for (const char* c : {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"})
        mainwin::StorePref(c, vb::Variant(c == title));
    for (const char* c : {"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"})
        mainwin::StorePref(c, vb::Variant(c == date));
    for (const char* c : {"eWizTitleKeys", "eWizHtmlKeys", "eWizBothKeys"})
        mainwin::StorePref(c, vb::Variant(c == keys));
}

bool ProgramStart::Shown(const std::string& text) const {
    for (const auto& b : Boxes())
        if (b.prompt.find(text) != std::string::npos) return true;
    return false;
}

std::vector<long> ProgramStart::IndexedRecords(const std::string& phrase) const {
    std::vector<long> out;
    sqlite3* d = nullptr;
    EXPECT_EQ(sqlite3_open_v2(DatabaseFile().c_str(), &d, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(d, "SELECT rowid FROM ImportsText WHERE ImportsText MATCH ?1 ORDER BY rowid", -1, &s,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(d);
    const std::string match = textindex::PrefilterQuery({mainwin::PhrasePattern(phrase, false)});
    EXPECT_FALSE(match.empty()) << phrase;
    sqlite3_bind_text(s, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(static_cast<long>(sqlite3_column_int64(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(d);
    return out;
}

}  // namespace programtest
