// A headless program with a data folder of its own and the template
// database from the build in its program folder; a main window that records
// what the database routines asked of it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/errlog.h"
#include "app/globals.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "db/template/recipe.h"
#include "platform/vb/datetime.h"
#include "support/harness/harness.h"

namespace dbtest {

namespace fs = std::filesystem;

// Every call the routines made, in order ("SetPaneColor 13619151").
class RecordingWindow : public database::MainWindow {
public:
    std::vector<std::string> calls;
    std::string recNum = "1";
    bool titleEnabled = true;
    void CloseMainWindow() override { calls.push_back("CloseMainWindow"); }
    void SetLoadFailed() override { calls.push_back("SetLoadFailed"); }
    void SetPaneColor(std::int32_t c) override { calls.push_back("SetPaneColor " + std::to_string(c)); }
    void SetWorkspaceColor(std::int32_t c) override { calls.push_back("SetWorkspaceColor " + std::to_string(c)); }
    void SaveGeometry() override { calls.push_back("SaveGeometry"); }
    std::string RecNumText() override { return recNum; }
    void SaveChanges() override { calls.push_back("SaveChanges"); }
    void UnloadOtherChildren() override { calls.push_back("UnloadOtherChildren"); }
    void LoadFromTableTV() override { calls.push_back("LoadFromTableTV"); }
    bool TitleBoxEnabled() override { return titleEnabled; }
    void HideBrowserControls() override { calls.push_back("HideBrowserControls"); }
    void ShowProgress(const std::string& caption) override { Progress("ShowProgress " + caption); }
    void CloseProgress() override { Progress("CloseProgress"); }
    // Runs at each call of the progress window: a test's way to step into a
    // maintenance run at a known moment.
    std::function<void(const std::string&)> onProgress;
    bool Called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }

private:
    void Progress(const std::string& call) {
        calls.push_back(call);
        if (onProgress) onProgress(call);
    }
};

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One text value of an SQL query run straight on a database file.
inline std::string SqlText(const std::string& file, const std::string& sql) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out = t ? t : "<null>";
        } else if (rc == SQLITE_DONE) {
            out = "<none>";
        }
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(c);
    return out;
}

class DbTest : public harness::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        gsAppPath = S().ProgramDir().string();
        gsAppDir = S().ProgramDir().filename().string();
        gsDataPath = (S().Root() / "data").string();
        fs::create_directories(gsDataPath);
        fs::copy_file(fs::path(ENOTRA_BINARY_DIR) / "eNotra" / "eNotra.eno", S().ProgramDir() / "eNotra.eno",
                      fs::copy_options::overwrite_existing);
        database::SetMainWindow(&window);
        // A maintenance run of an earlier test may have set it.
        gfSkipExitBackup = false;
    }
    void TearDown() override {
        gfUnloading = true;
        CloseDB();
        database::SetMainWindow(nullptr);
        ProgramTest::TearDown();
    }
    std::string Data(const std::string& name) const { return gsDataPath + "/" + name; }
    std::string Log() const { return ReadBytes(Data("eNotra.log")); }
    RecordingWindow window;
};

}  // namespace dbtest

namespace dbtest {

// The template copied into the data folder as the database, changed by
// `edit` through its own handle, and closed again.
inline void MakeDatabase(const std::function<void(dao::Database&)>& edit) {
    const std::string path = gsDataPath + "/eNotra.mdb";
    fs::copy_file(fs::path(gsAppPath) / "eNotra.eno", path, fs::copy_options::overwrite_existing);
    auto h = dao::DBEngine.OpenDatabase(path);
    edit(*h);
    h->Close();
}

// Records 2..n added beside the tutorial record, each with a page and a source.
inline void AddRecords(dao::Database& d, int last) {
    d.BeginTrans();
    for (int i = 2; i <= last; ++i)
        d.Execute("INSERT INTO Imports (DocNum, Title, [File Date], SectionName, WebRoot, Text1) VALUES (?, ?, ?, ?, ?, ?)",
                  0,
                  {vb::Variant(i), vb::Variant("Record #" + std::to_string(i)), vb::Variant(vb::DateSerial(2024, 1, 1)),
                   vb::Variant("https://example.org/" + std::to_string(i)), vb::Variant("index.htm"),
                   vb::Variant("text of record " + std::to_string(i))});
    d.CommitTrans();
}

}  // namespace dbtest
