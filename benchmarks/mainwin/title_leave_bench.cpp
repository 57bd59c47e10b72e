// Leaving the Title box after an edit, in the whole program started as the
// desktop starts it, on a collection of 100 000 records: the title written,
// made distinct from the other records' (ChangeDupeTitle) and the records
// list read again (SyncNavBox), the saving caption's deliberate pause left
// out; against raw SQLite running the same UPDATE and a lookup of another
// record of that title.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <memory>
#include <string>

#include "support/first_paint.h"
#include "support/program_run.h"

#include "app/globals.h"
#include "app/program_state.h"
#include "child/child_globals.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "header/fields.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"

namespace {

constexpr int kRecords = 100000;

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return bench::App("bench_mainwin");
}

class Program {
public:
    Program() {
        App();
        bench::StartProgram(s_, ENOTRA_PROGRAM_DIR);
        bench::Settle(s_, 3000);
        Fill();
    }
    ~Program() { bench::EndProgram(s_); }
    harness::Session& S() { return s_; }
    mainwin::Form1Form& F() { return *mainwin::Form1.IfLoaded(); }
    std::string DatabaseFile() const { return gsDataPath + "/eNotra.mdb"; }

private:
    void Fill() {
        dao::Database& d = *db;
        d.BeginTrans();
        for (int i = 2; i <= kRecords; ++i)
            d.Execute("INSERT INTO Imports (DocNum, Title, ForumName, Text1) VALUES (?, ?, ' ', 'A note.')", 0,
                      {vb::Variant(i), vb::Variant("Note " + std::to_string(i))});
        d.CommitTrans();
        rst->Requery();
        records::SyncNavBox(true);
        // The last record, shown in its window as the toolbar's Last shows it.
        mainwin::Links().cmdLastRec();
        bench::Settle(s_, 3000);
    }
    harness::Session s_;
};

std::unique_ptr<Program>& Started() {
    static std::unique_ptr<Program> program;
    return program;
}
Program& TheProgram() {
    if (!Started()) Started() = std::make_unique<Program>();
    return *Started();
}

// A new title typed into the box (the user's edit, which marks the record),
// then the box left.
void BM_LeaveTitleAfterAnEdit(benchmark::State& state) {
    Program& p = TheProgram();
    mainwin::Form1Form& f = p.F();
    f.txtTitle.SetFocus();
    static long n = 0;  // a new title in every round of every run
    for (auto _ : state) {
        f.txtTitle.UserSetText("Edited title " + std::to_string(++n));
        if (!gfRecChanged) state.SkipWithError("the edit did not mark the record");
        child::giChangedMDI = 0;  // no saving caption and its pause
        QElapsedTimer t;
        t.start();
        header::txtTitle_LostFocus();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        if (gfRecChanged) state.SkipWithError("the title was not saved");
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_LeaveTitleAfterAnEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same work in raw SQLite on the same file: the UPDATE of the title and
// the lookup of another record with that title.
void BM_RawSqliteUpdateAndDuplicateLookup(benchmark::State& state) {
    Program& p = TheProgram();
    sqlite3* d = nullptr;
    sqlite3_open(p.DatabaseFile().c_str(), &d);
    sqlite3_stmt* upd = nullptr;
    sqlite3_stmt* dup = nullptr;
    sqlite3_prepare_v2(d, "UPDATE Imports SET Title = ?1 WHERE DocNum = ?2", -1, &upd, nullptr);
    sqlite3_prepare_v2(d, "SELECT DocNum FROM Imports WHERE Title = ?1 COLLATE NOCASE AND DocNum <> ?2 LIMIT 1", -1,
                       &dup, nullptr);
    static long n = 0;
    for (auto _ : state) {
        const std::string title = "Raw title " + std::to_string(++n);
        QElapsedTimer t;
        t.start();
        sqlite3_bind_text(upd, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(upd, 2, kRecords);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        sqlite3_bind_text(dup, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(dup, 2, kRecords);
        while (sqlite3_step(dup) == SQLITE_ROW) {
        }
        sqlite3_reset(dup);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    sqlite3_finalize(upd);
    sqlite3_finalize(dup);
    sqlite3_close(d);
}
BENCHMARK(BM_RawSqliteUpdateAndDuplicateLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, Started()); }
