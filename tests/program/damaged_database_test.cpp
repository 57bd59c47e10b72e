// The program started on a database file that is damaged or not its own:
// one box says what is wrong, the repair is offered where the engine can
// rebuild the file, and the file given stays byte for byte as it was unless
// the user chose the repair, which keeps it aside first.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "app/globals.h"
#include "app/startup.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(const fs::path& p, const std::string& bytes) {
    fs::remove_all(p);
    std::ofstream(p, std::ios::binary) << bytes;
}

// One value of a query run straight on a file (-1 when it fails).
long long Number(const std::string& file, const std::string& sql) {
    sqlite3* c = nullptr;
    long long out = -1;
    if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(c);
    return out;
}

class DamagedDatabase : public ProgramStart {
protected:
    // The data file a first start leaves, as the cases' material.
    void SetUp() override {
        ProgramStart::SetUp();
        StartFirstRun();
        CloseProgram();
        // Compacted, as the program leaves it after a compaction: the list
        // of tables on the first pages, so that a cut near the end leaves it
        // readable whatever tables the collection holds.
        {
            sqlite3* c = nullptr;
            ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &c), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(c, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(c);
        }
        real = Bytes(DatabaseFile());
        ASSERT_GT(real.size(), 8192u);
        pageSize = static_cast<std::size_t>(Number(DatabaseFile().string(), "PRAGMA page_size"));
        ASSERT_GE(pageSize, 512u);
        for (const char* table : {"Imports", "UserSelections"})
            rootPage[table] = static_cast<std::size_t>(
                Number(DatabaseFile().string(), std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + table + "'"));
    }

    // The real file with one page (1 is the first) overwritten by bytes of
    // no meaning; the first page keeps the file's 100-byte header.
    std::string Overwritten(std::size_t page) const {
        std::string b = real;
        const std::size_t from = (page - 1) * pageSize + (page == 1 ? 100 : 0);
        for (std::size_t i = from; i < page * pageSize && i < b.size(); ++i) b[i] = static_cast<char>(0xA5 ^ (i * 31));
        return b;
    }

    // The oracle of "repair can help": the engine's own repair of a copy
    // gives a file with the program's records and settings tables.
    bool EngineRepairs(const std::string& bytes) {
        const fs::path scratch = S().Root() / "repair-oracle";
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        Put(scratch / "eNotra.mdb", bytes);
        try {
            dao::DBEngine.RepairDatabase((scratch / "eNotra.mdb").string());
        } catch (const vb::Error&) {
            return false;
        }
        return Number((scratch / "eNotra.mdb").string(),
                      "SELECT count(*) FROM sqlite_master WHERE name IN ('Imports', 'UserSelections')") == 2;
    }
    std::set<std::string> DataFolderNames() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(DataFolder())) out.insert(e.path().filename().string());
        return out;
    }

    std::string real;
    std::size_t pageSize = 0;
    std::map<std::string, std::size_t> rootPage;
};

struct Case {
    const char* what;
    std::function<void()> make;
    // What the box must say of the file: one of these texts, split by "|".
    std::string says;
};

TEST_F(DamagedDatabase, EachFileThatIsNoSoundDatabaseGetsOneBoxAndIsLeftAsItWas) {
    const fs::path file = DatabaseFile();
    const std::vector<Case> cases = {
        {"an empty file", [&] { Put(file, ""); }, "is empty"},
        {"cut inside its header", [&] { Put(file, real.substr(0, 50)); }, "was cut short"},
        // Whether the list of tables still reads depends on where it lies.
        {"cut after its first page", [&] { Put(file, real.substr(0, pageSize)); }, "corrupt|damaged"},
        {"cut at half its pages", [&] { Put(file, real.substr(0, real.size() / pageSize / 2 * pageSize)); },
         "corrupt|damaged"},
        {"cut inside its last page", [&] { Put(file, real.substr(0, real.size() - pageSize / 2)); }, "corrupt"},
        {"its first page overwritten", [&] { Put(file, Overwritten(1)); }, "damaged"},
        {"its records' first page overwritten", [&] { Put(file, Overwritten(rootPage["Imports"])); }, "corrupt"},
        {"its settings' page overwritten", [&] { Put(file, Overwritten(rootPage["UserSelections"])); }, "corrupt"},
        {"another kind of file", [&] { Put(file, "<html><body>Not a database</body></html>\n" + std::string(5000, 'x')); },
         "another kind"},
        {"another program's database",
         [&] {
             fs::remove_all(file);
             sqlite3* c = nullptr;
             sqlite3_open(file.c_str(), &c);
             sqlite3_exec(c, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('kept');",
                          nullptr, nullptr, nullptr);
             sqlite3_close(c);
         },
         "without eNotra's tables"},
        {"its settings table gone",
         [&] {
             Put(file, real);
             sqlite3* c = nullptr;
             sqlite3_open(file.c_str(), &c);
             sqlite3_exec(c, "DROP TABLE UserSelections", nullptr, nullptr, nullptr);
             sqlite3_close(c);
         },
         "lacks its table UserSelections"},
        {"a folder in its place",
         [&] {
             fs::remove_all(file);
             fs::create_directory(file);
         },
         "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        c.make();
        const bool folder = fs::is_directory(file);
        const std::string given = folder ? std::string() : Bytes(file);
        const bool repairable = !folder && EngineRepairs(given);
        const std::set<std::string> namesBefore = DataFolderNames();
        const std::size_t before = Boxes().size();
        // The one box, declined where it asks.
        AnswerMsgBox(repairable ? ui::vbNo : ui::vbOK);
        EXPECT_FALSE(Main());
        RunFor(1000);
        EXPECT_FALSE(mainwin::Form1.IsLoaded());

        ASSERT_EQ(Boxes().size(), before + 1);
        const ui::HeadlessServices::Record box = Boxes().back();
        bool says = false;
        for (std::size_t at = 0; at <= c.says.size();) {
            const std::size_t bar = std::min(c.says.find('|', at), c.says.size());
            says = says || box.prompt.find(c.says.substr(at, bar - at)) != std::string::npos;
            at = bar + 1;
        }
        EXPECT_TRUE(says) << "says \"" << c.says << "\": " << box.prompt;
        EXPECT_NE(box.prompt.find(file.string()), std::string::npos) << "the box names the file: " << box.prompt;
        EXPECT_EQ(box.flags & 7, repairable ? ui::vbYesNo : ui::vbOKOnly)
            << "the repair is offered exactly where the engine can rebuild the file: " << box.prompt;

        if (folder) {
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_TRUE(fs::is_empty(file));
        } else {
            EXPECT_TRUE(Bytes(file) == given) << "the file given was changed";
        }
        // Nothing put beside it either (the log takes the error).
        std::set<std::string> namesAfter = DataFolderNames();
        namesAfter.erase("eNotra.log");
        std::set<std::string> expected = namesBefore;
        expected.erase("eNotra.log");
        EXPECT_EQ(namesAfter, expected);
    }
}

// The repair runs only on the user's yes, and the file as it was given is
// kept first. A repair that lost the settings row gives the settings of a
// new collection back, so the start goes on instead of failing at every
// step that reads them; the records stay.
TEST_F(DamagedDatabase, ARepairTheUserChoseKeepsTheFileAsItWasAndStartsOnTheRepairedRecords) {
    const fs::path file = DatabaseFile();
    const std::vector<Case> cases = {
        {"cut inside its last page", [&] { Put(file, real.substr(0, real.size() - pageSize / 2)); }, ""},
        {"its settings' page overwritten", [&] { Put(file, Overwritten(rootPage["UserSelections"])); }, ""},
    };
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        c.make();
        const std::string given = Bytes(file);
        const std::string copy = (DataFolder() / (kept++ ? "eNotraDamaged2.mdb" : "eNotraDamaged.mdb")).string();
        const std::size_t before = Boxes().size();
        AnswerMsgBox(ui::vbYes, "Repair it now?");
        AnswerMsgBox(ui::vbOK, "Your database was repaired");
        // Lost settings are a new collection's, whose one-time question
        // comes again.
        Services().AnswerWheneverAsked("for free updates on startup");
        ASSERT_TRUE(Main());
        RunFor(2000);

        EXPECT_NE(Boxes()[before].prompt.find(copy), std::string::npos) << "the question names where the file is kept";
        for (std::size_t i = before; i < Boxes().size(); ++i)
            EXPECT_EQ(Boxes()[i].prompt.find("No current record"), std::string::npos) << Boxes()[i].prompt;
        EXPECT_TRUE(Bytes(copy) == given) << "the file as it was given is kept whole";
        EXPECT_EQ(Number(file.string(), "SELECT count(*) FROM UserSelections"), 1);
        ASSERT_TRUE(mainwin::Form1.IsLoaded());
        EXPECT_EQ(mainwin::Form1->txtTitle.Text(), "eNotra Scrivlet Tutorial");
        CloseProgram();
    }
}

}  // namespace
}  // namespace programtest
