/*
 * Builds the surroundings of a main-window test and clears them away afterwards. SetUp points the
 * program's global paths into the harness's folders, installs the pictures and registers the main
 * window's subsystem. TearDown closes the database and the forms, then puts empty links back,
 * since globals and links outlive a single test. MakeDatabase, Exec and Setting each open a
 * connection of their own to a file and close it before they return, so a test uses them to
 * prepare a file before the load or to read what reached it.
 */
#include "fixture.h"

#include "app/startup.h"
#include "db/template/recipe.h"
#include "mainwin/register.h"
#include "platform/os/app.h"
#include "platform/ui/form.h"
#include "support/runstate/run_state.h"

namespace fs = std::filesystem;

namespace mainwin_test {

void MainWindowTest::SetUp() {
    // The harness comes first, because the paths below are all taken from S().
    harness::ProgramTest::SetUp();
    runstate::ForgetEarlierRun();
    gsAppPath = S().ProgramDir().string();
    gsAppDir = "eNotra";
    gsMyDocsPath = S().DocumentsDir().string();
    fs::path data = S().DocumentsDir() / "eNotra Scrivlet" / "eNotra";
    fs::create_directories(data);
    gsDataPath = data.string();
    gfDataApart = true;
    os::App.SetPath(gsAppPath);
    os::App.SetLockFolder((S().Root() / "locks").string());
    for (const char* name : {"greenled.gif", "redled.gif"})
        S().InstallProgramFile(fs::path(ENOTRA_STATUS_PICTURES) / name);
    for (const char* name : {"dizevoz2a.ico", "split.ico", "tb01.png"})
        S().InstallProgramFile(fs::path(ENOTRA_MAINWIN_PICTURES) / name);

    // The main window's subsystem as the program registers it, over the
    // database subsystem's own open and close.
    mainwin::Register();
    // Counts the close in g.closes, then runs the real CloseDB. The lambda holds this, so TearDown
    // must replace the link before the fixture is gone.
    mainwin::Database().CloseDB = [this] {
        ++g.closes;
        ::CloseDB();
    };
}

void MainWindowTest::TearDown() {
    // The flag stays up while the database and the forms go, so handlers that ask for it treat
    // this as a closing program. It is global and must be down again for the next test. The direct
    // ::CloseDB call is not counted in g.closes.
    gfUnloading = true;
    if (::db) ::CloseDB();
    ui::EndAllForms();
    gfUnloading = false;
    mainwin::Database() = mainwin::DatabaseLink{};
    mainwin::Links() = mainwin::Hooks{};
    database::SetMainWindow(nullptr);
    app::Startup() = {};
    harness::ProgramTest::TearDown();
}

void MainWindowTest::MakeDatabase(const std::string& path, const DbShape& shape) {
    dao::DatabasePtr db = dao::DBEngine.CreateDatabase(path);
    for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*db, t);
    for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*db, ix);
    // With the default shape this gives DocNum 1 to 3, titled "eNotra Scrivlet Tutorial", "Record
    // #2" and "Record #3".
    for (int i = 1; i <= shape.records; ++i) {
        // Word-processor records: no saved page.
        const std::string title = i == 1 ? std::string("eNotra Scrivlet Tutorial") : "Record #" + std::to_string(i);
        recipe::AddRow(*db, "Imports", {{"DocNum", vb::Variant(i)}, {"Title", vb::Variant(title)}});
    }
    auto yes = vb::Variant(true), no = vb::Variant(false);
    recipe::AddRow(*db, "UserSelections",
                   {{"LastCurrentRec", vb::Variant(1)}, {"PrefText03", vb::Variant("False")},
                    {"PrefLong01", vb::Variant(5)}, {"PrefLong02", vb::Variant(30)}, {"Pref01", no},
                    {"Pref04", yes}, {"Pref05", no}, {"Pref11", yes}, {"Pref14", no}, {"Pref16", yes},
                    {"Pref27", no}});
    if (shape.second) {
        recipe::AppendTable(*db, recipe::UserSelections2());
        recipe::AddRow(*db, "UserSelections2", {{"Pref31", yes}, {"Pref35", no}, {"Pref37", no}});
    }
    if (shape.favourites) {
        recipe::AppendTable(*db, recipe::Tv());
        recipe::AppendTable(*db, recipe::TvDocNum());
    }
    db->Close();
}

void MainWindowTest::Exec(const std::string& path, const std::string& sql) {
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(path);
    db->Execute(sql);
    db->Close();
}

vb::Variant MainWindowTest::Setting(const std::string& path, const std::string& table, const std::string& column) {
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(path);
    dao::RecordsetPtr r = db->OpenRecordset(table, dao::dbOpenTable);
    // The value is taken into v before the recordset closes. The read uses the row the recordset
    // opens on, which suits the settings tables with their single row.
    vb::Variant v = r->Fields(column).Value();
    r->Close();
    db->Close();
    return v;
}

}  // namespace mainwin_test
