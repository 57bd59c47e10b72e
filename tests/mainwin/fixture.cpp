#include "fixture.h"

#include "platform/os/app.h"

namespace fs = std::filesystem;

namespace mainwin_test {

void MainWindowTest::SetUp() {
    harness::ProgramTest::SetUp();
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

    mainwin::DatabaseLink& d = mainwin::Database();
    d.db = &g.db;
    d.rst = &g.rst;
    d.rstPrefs = &g.rstPrefs;
    d.rstPrefs2 = &g.rstPrefs2;
    d.rstTV = &g.rstTV;
    d.rstTVDocNum = &g.rstTVDocNum;
    d.rstImages = &g.rstImages;
    d.gsDBPath = &g.dbPath;
    d.CloseDB = [this] {
        ++g.closes;
        for (dao::RecordsetPtr* r : {&g.rst, &g.rstPrefs, &g.rstPrefs2, &g.rstTV, &g.rstTVDocNum, &g.rstImages})
            if (*r) {
                (*r)->Close();
                r->reset();
            }
        if (g.db) {
            g.db->Close();
            g.db.reset();
        }
    };
}

void MainWindowTest::TearDown() {
    if (mainwin::Database().CloseDB) mainwin::Database().CloseDB();
    mainwin::Database() = mainwin::DatabaseLink{};
    harness::ProgramTest::TearDown();
}

void MainWindowTest::MakeDatabase(const std::string& path, const DbShape& shape) {
    dao::DatabasePtr db = dao::DBEngine.CreateDatabase(path);
    db->Execute(
        "CREATE TABLE Imports (DocNum INTEGER PRIMARY KEY, Title TEXT(255), WebRoot TEXT(255), LastMsgNum LONG, "
        "SectionName TEXT(255), ForumName TEXT(255))");
    for (int i = 1; i <= shape.records; ++i)
        db->Execute("INSERT INTO Imports (DocNum, Title) VALUES (?, ?)", 0,
                    {vb::Variant(i), vb::Variant(i == 1 ? std::string("eNotra Scrivlet Tutorial") : "Record #" + std::to_string(i))});
    db->Execute(
        "CREATE TABLE UserSelections (ID LONG, LastCurrentRec LONG, PrefText01 TEXT(255), PrefText02 TEXT(255), "
        "PrefText03 TEXT(255), PrefText10 TEXT(255), PrefText11 TEXT(255), PrefText14 TEXT(255), PrefLong01 LONG, "
        "PrefLong02 LONG, Pref01 YESNO, Pref02 YESNO, Pref04 YESNO, Pref05 YESNO, Pref11 YESNO, Pref14 YESNO, "
        "Pref16 YESNO, Pref24 YESNO, Pref27 YESNO)");
    db->Execute(
        "INSERT INTO UserSelections (ID, LastCurrentRec, PrefText03, PrefLong01, PrefLong02, Pref01, Pref04, Pref05, "
        "Pref11, Pref14, Pref16, Pref27) VALUES (1, 1, 'False', 5, 30, False, True, False, True, False, True, False)");
    if (shape.second) {
        db->Execute(
            "CREATE TABLE UserSelections2 (Pref31 YESNO, Pref32 YESNO, Pref33 YESNO, Pref34 YESNO, Pref35 YESNO, "
            "Pref36 YESNO, Pref37 YESNO, Pref38 YESNO, Pref39 YESNO, Pref40 YESNO, PrefText17 TEXT(255), "
            "PrefText19 TEXT(255), PrefText21 TEXT(255), PrefText22 TEXT(255), PrefText23 TEXT(255), "
            "PrefText24 TEXT(255), PrefText25 TEXT(255))");
        db->Execute("INSERT INTO UserSelections2 (Pref31, Pref35, Pref37) VALUES (True, False, False)");
    }
    if (shape.favourites) {
        db->Execute("CREATE TABLE tv ([key] TEXT(30), parent TEXT(30), [text] TEXT(255))");
        db->Execute("CREATE TABLE tvdocnum ([key] TEXT(30), DocNum LONG)");
    }
    db->Execute("CREATE TABLE Images (DocNum LONG, ImagePath TEXT(255))");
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
    vb::Variant v = r->Fields(column).Value();
    r->Close();
    db->Close();
    return v;
}

}  // namespace mainwin_test
