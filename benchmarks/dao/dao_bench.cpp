// The engine beside the same work done with plain SQLite calls, on a records
// table of 100 000 rows with page-sized texts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dao/dao.h"

namespace {

namespace fs = std::filesystem;
// Sizes the fill loop, the range of keys looked up and the expected match count of the Like
// search. The lookups compute n * 7919 in an int with n up to this value, here at most
// 791,900,000; above 271,181 records that product would overflow.
constexpr int kRecords = 100000;

struct Fixture {
    std::string dir, path;
    Fixture() {
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // string.
        std::string tmpl = (fs::temp_directory_path() / "dao-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        path = dir + "/eNotra.mdb";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The batch ends with BEGIN and leaves that transaction open, so all the inserts below
        // commit together at COMMIT instead of one by one.
        sqlite3_exec(db,
                     "CREATE TABLE Imports (DocNum INTEGER PRIMARY KEY, Title TEXT(245) COLLATE NOCASE, "
                     "\"File Date\" DATETIME, Text1 LONGTEXT COLLATE NOCASE, SectionName TEXT(255) COLLATE NOCASE);"
                     "CREATE TABLE Added (DocNum INTEGER PRIMARY KEY, Title TEXT(245) COLLATE NOCASE, "
                     "Text1 LONGTEXT COLLATE NOCASE);"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Imports VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
        // The fixed seed gives the same texts in every run, which keeps timings comparable.
        std::mt19937 rng(7);
        const char* words[] = {"alpha", "beta", "gamma", "delta", "record", "page", "capture", "engine", "text", "web"};
        for (int i = 1; i <= kRecords; ++i) {
            std::string text;
            while (text.size() < 3000) {
                text += words[rng() % 10];
                text += ' ';
            }
            // The word is not in the list above, so exactly rows 1000, 2000 up to 100000 hold it:
            // 100 matches, the number KeywordLikeSearch checks for.
            if (i % 1000 == 0) text += " needle ";
            const std::string title = "Record #" + std::to_string(i);
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the string, which lasts only for this pass of the
            // loop.
            sqlite3_bind_text(ins, 2, title.c_str(), -1, SQLITE_TRANSIENT);
            // The division is of integers, so ten neighbouring rows share a date: rows 10 to 19
            // get 40001.
            sqlite3_bind_double(ins, 3, 40000.0 + i / 10);
            sqlite3_bind_text(ins, 4, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 5, "https://example.org/", -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on first use. Db() calls this while its own static is being initialised, so the fixture is
// complete first and destroyed last: the folder goes after Db()'s pointer has been released.
Fixture& Fx() {
    static Fixture f;
    return f;
}

sqlite3* Plain() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
        sqlite3_open_v2(Fx().path.c_str(), &d, SQLITE_OPEN_READWRITE, nullptr);
        return d;
    }();
    return db;
}

dao::DatabasePtr Db() {
    static dao::DatabasePtr db = dao::DBEngine.OpenDatabase(Fx().path);
    return db;
}

void DynasetOpenMoveLast(benchmark::State& state) {
    // Called before the loop so that building the fixture and opening the database stay out of the
    // timing.
    Db();
    for (auto _ : state) {
        auto rs = Db()->OpenRecordset("SELECT * FROM Imports");
        rs->MoveLast();
        benchmark::DoNotOptimize(rs->RecordCount());
        benchmark::DoNotOptimize(rs->Fields("Title").Value());
    }
}
BENCHMARK(DynasetOpenMoveLast)->Unit(benchmark::kMillisecond);

// Does by hand what DynasetOpenMoveLast asks of the engine: gathers all the keys, then fetches the
// whole last row by its key. DocNum is an INTEGER PRIMARY KEY and so the rowid itself.
void Plain_StepKeys(benchmark::State& state) {
    Plain();
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(Plain(), "SELECT rowid FROM Imports ORDER BY DocNum", -1, &s, nullptr);
        std::vector<sqlite3_int64> keys;
        while (sqlite3_step(s) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_prepare_v2(Plain(), "SELECT * FROM Imports WHERE rowid = ?", -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, keys.back());
        sqlite3_step(s);
        // The text pointer is valid only until the statement is finalized, so it is read first.
        benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(Plain_StepKeys)->Unit(benchmark::kMillisecond);

void FindFirstDocNum(benchmark::State& state) {
    auto rs = Db()->OpenRecordset("SELECT * FROM Imports");
    int n = 1;
    for (auto _ : state) {
        // Jumps about the table in a repeatable order, within 1 to kRecords: 1 gives 7920, then
        // 62,718,480 % 100000 + 1 = 18481. The four lookup benchmarks use the same start and step,
        // so they visit the same keys.
        n = n * 7919 % kRecords + 1;
        rs->FindFirst("[DocNum] = " + std::to_string(n));
        benchmark::DoNotOptimize(rs->Fields("Title").Value());
    }
}
BENCHMARK(FindFirstDocNum)->Unit(benchmark::kMicrosecond);

void Plain_IndexedSelect(benchmark::State& state) {
    Plain();
    int n = 1;
    for (auto _ : state) {
        n = n * 7919 % kRecords + 1;
        // The number is part of the SQL, so each lookup prepares a new statement, as
        // FindFirstDocNum builds a new criterion string each time.
        const std::string sql = "SELECT Title FROM Imports WHERE DocNum = " + std::to_string(n);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(Plain(), sql.c_str(), -1, &s, nullptr);
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
}
BENCHMARK(Plain_IndexedSelect)->Unit(benchmark::kMicrosecond);

void FindFirstBound(benchmark::State& state) {
    auto rs = Db()->OpenRecordset("SELECT * FROM Imports");
    int n = 1;
    for (auto _ : state) {
        n = n * 7919 % kRecords + 1;
        // The criterion's text stays the same and only the value changes; Plain_IndexedSelectBound
        // is the counterpart, with one statement prepared outside the loop.
        rs->FindFirst("[DocNum] = ?", {n});
        benchmark::DoNotOptimize(rs->Fields("Title").Value());
    }
}
BENCHMARK(FindFirstBound)->Unit(benchmark::kMicrosecond);

void Plain_IndexedSelectBound(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Plain(), "SELECT Title FROM Imports WHERE DocNum = ?", -1, &s, nullptr);
    int n = 1;
    for (auto _ : state) {
        n = n * 7919 % kRecords + 1;
        sqlite3_bind_int(s, 1, n);
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
        // A stepped statement must be reset before the next value can be bound; this comes after
        // the text is read, since it invalidates the pointer.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(Plain_IndexedSelectBound)->Unit(benchmark::kMicrosecond);

// Repeats 19 characters 158 times, 3002 in all. The static string lives to the end of the process,
// which lets Plain_Insert10000 bind it without a copy.
const std::string& PageText() {
    static const std::string t = [] {
        std::string s;
        while (s.size() < 3000) s += "captured page text ";
        return s;
    }();
    return t;
}

void AddNewUpdate10000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // DocNum is the primary key and both insert benchmarks write 1 to 10000 into this table,
        // so rows left by an earlier round would collide. Emptying it is not timed.
        Db()->Execute("DELETE FROM Added");
        auto rs = Db()->OpenRecordset("Added");
        state.ResumeTiming();
        for (int i = 1; i <= 10000; ++i) {
            rs->AddNew();
            rs->Fields("DocNum") = i;
            rs->Fields("Title") = "Record #" + std::to_string(i);
            rs->Fields("Text1") = PageText();
            rs->Update();
        }
    }
}
BENCHMARK(AddNewUpdate10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void Plain_Insert10000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(Plain(), "DELETE FROM Added", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(Plain(), "INSERT INTO Added (DocNum, Title, Text1) VALUES (?, ?, ?)", -1, &s, nullptr);
        for (int i = 1; i <= 10000; ++i) {
            const std::string title = "Record #" + std::to_string(i);
            sqlite3_bind_int(s, 1, i);
            sqlite3_bind_text(s, 2, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, PageText().c_str(), -1, SQLITE_STATIC);
            // No transaction is open here, so SQLite commits every row on its own; a BEGIN around
            // the loop would measure something quite different.
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
}
BENCHMARK(Plain_Insert10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void KeywordLikeSearch(benchmark::State& state) {
    Db();
    // Access-style SQL, with bracketed names and * as the wildcard. The capitals must still find
    // the lower-case word in the texts.
    const std::string sql =
        "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] FROM Imports WHERE  ((Imports.[Text1] Like "
        "\"*NEEDLE*\")) ORDER BY Imports.DocNum;";
    for (auto _ : state) {
        auto rs = Db()->OpenRecordset(sql);
        benchmark::DoNotOptimize(rs->RecordCount());
        if (rs->RecordCount() != kRecords / 1000) state.SkipWithError("wrong number of rows");
    }
}
BENCHMARK(KeywordLikeSearch)->Unit(benchmark::kMillisecond);

void Plain_LikeSearch(benchmark::State& state) {
    Plain();
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        // LIKE ignores case for ASCII letters by default, so this finds the same rows. Text1 has
        // no index, so every row's text is scanned.
        sqlite3_prepare_v2(Plain(),
                           "SELECT DocNum, Title, \"File Date\" FROM Imports WHERE Text1 LIKE '%NEEDLE%' ORDER BY DocNum",
                           -1, &s, nullptr);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++rows;
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(Plain_LikeSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
