// The search tools' statements run the way the results list runs them (the
// statement handed to the data control, its rows counted and the titles of
// the rows the list shows read), beside raw SQLite on the same file in the
// same run: a phrase the text index cannot narrow against a plain LIKE scan,
// a word, the word as a whole word and a phrase the index narrows (in 1 % of
// the records) against the raw full-text query, and one and three keywords
// against the raw join. The records are a mix of saved pages (their text)
// and text records (one in ten stored as RTF), 4 KB each; each program
// figure is printed beside its baseline at the end.
//
// 100 000 records by default; ENOTRA_SEARCH_RECORDS=1000000 for a million.
// The file takes minutes to make at that size: with ENOTRA_SEARCH_DB=path it
// is made there once and used again by later runs of the same size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/template/recipe.h"
#include "db/text_index.h"
#include "mainwin/search_query.h"
#include "platform/dao/data_control.h"
#include "platform/dao/dao.h"
#include "platform/dao/jet_sql.h"

namespace {

namespace fs = std::filesystem;
const int kRecords = [] {
    const char* v = std::getenv("ENOTRA_SEARCH_RECORDS");
    const int n = v ? std::atoi(v) : 0;
    return n >= 1000 ? n : 100000;
}();
constexpr int kListRows = 30;  // the rows a results list shows at once

std::string Word(std::mt19937& rng) {
    static const char* syllables[] = {"ka", "ro", "mi", "ten", "sul", "va", "de", "lor", "pi", "ne",
                                      "tra", "os", "el", "qui", "bar", "no", "fe", "gu", "an", "ix"};
    std::string w;
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) w += syllables[rng() % 20];
    return w;
}

struct Fixture {
    std::string dir, path;
    bool keep = false;
    Fixture() {
        if (const char* kept = std::getenv("ENOTRA_SEARCH_DB"); kept && *kept) {
            path = kept;
            keep = true;
            if (Holds(path)) return;
            fs::remove(path);
            if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
        } else {
            std::string tmpl = (fs::temp_directory_path() / "search-bench-XXXXXX").string();
            dir = mkdtemp(tmpl.data());
            path = dir + "/eNotra.mdb";
        }
        std::fprintf(stderr, "making %d records in %s\n", kRecords, path.c_str());
        {
            auto d = dao::DBEngine.CreateDatabase(path);
            for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*d, t);
            for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*d, ix);
            d->Close();
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The text index's triggers read the shown text, as on the program's own connections.
        dao::jet::RegisterFunctions(db);
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        Check(db, sqlite3_prepare_v2(db,
                                     "INSERT INTO Imports (DocNum, Title, [File Date], Text1, WebRoot) "
                                     "VALUES (?, ?, ?, ?, ?)",
                                     -1, &ins, nullptr));
        sqlite3_stmt* key = nullptr;
        Check(db, sqlite3_prepare_v2(db, "INSERT INTO KeyWords (KeyWord, DocNum) VALUES (?, ?)", -1, &key, nullptr));
        std::mt19937 rng(11);
        const char* keys[] = {"history", "garden", "recipes", "travel", "music", "science", "letters", "work"};
        for (int i = 1; i <= kRecords; ++i) {
            std::string text;
            while (text.size() < 4000) {
                text += Word(rng);
                text += (rng() % 12 == 0) ? ". " : " ";
            }
            if (i % 100 == 0) text.insert(text.size() / 2, " quartz lantern ");
            // Text records, one in ten in rich text; the others saved pages.
            const bool page = i % 10 != 0 && i % 10 != 5;
            if (i % 10 == 0) text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + text + "\\par}";
            const std::string title = "Record #" + std::to_string(i);
            sqlite3_bind_int(ins, 1, i);
            sqlite3_bind_text(ins, 2, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, 40000.0 + i / 10);
            sqlite3_bind_text(ins, 4, text.c_str(), -1, SQLITE_TRANSIENT);
            if (page) sqlite3_bind_text(ins, 5, "index.html", -1, SQLITE_STATIC);
            else sqlite3_bind_null(ins, 5);
            if (sqlite3_step(ins) != SQLITE_DONE) Check(db, SQLITE_ERROR);
            sqlite3_reset(ins);
            for (int k = 0; k < 3; ++k) {
                sqlite3_bind_text(key, 1, keys[(i + k * (1 + i % 3)) % 8], -1, SQLITE_STATIC);
                sqlite3_bind_int(key, 2, i);
                sqlite3_step(key);  // a pair given twice is refused by the unique index
                sqlite3_reset(key);
            }
            if (i % 100000 == 0) std::fprintf(stderr, "  %d\n", i);
        }
        sqlite3_finalize(ins);
        sqlite3_finalize(key);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The text index made over the records at once, as a database
        // without one (or with one out of step) has it made.
        for (const auto& sql : recipe::TextIndexSchema())
            Check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
        // As a compaction leaves it: the full-text indexes in one piece.
        sqlite3_exec(db, "INSERT INTO ImportsText (ImportsText) VALUES ('optimize'); "
                     "INSERT INTO ImportsWords (ImportsWords) VALUES ('optimize'); ANALYZE", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    ~Fixture() {
        if (keep) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void Check(sqlite3* db, int rc) {
        if (rc == SQLITE_OK) return;
        std::fprintf(stderr, "search bench: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // A kept file of the same size.
    static bool Holds(const std::string& file) {
        if (!fs::exists(file)) return false;
        sqlite3* db = nullptr;
        long n = -1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Imports", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return n == kRecords;
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// What the search does with a statement: the index's check where the
// statement reads it (on the program's open database: found in step once,
// and not counted again while only that connection writes), the data control runs
// it, the count is read, the list looks for the record the main window
// shows among the rows (by its number, and by its title where the number is
// among them: record 1, in none of the results here) and reads the titles of
// the rows it shows. As in the program, everything up to the list's
// choice reads the file once on each connection (dao::ReadsTogether); the
// list's rows are read as it shows them, a page at a time.
void ThroughTheList(benchmark::State& state, const mainwin::SearchStatement& s, long expect) {
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(F().path);
    dao::Data data;
    data.DatabaseName(F().path);
    for (auto _ : state) {
        dao::ReadsTogether reads;
        data.RecordSource(s.sql, s.params);
        mainwin::RunRepairingIndex(*db, s, [&] { data.Refresh(); });
        const int n = data.BoundRowCount();
        if (data.BoundRowOfText("DocNum", "1") >= 0 && data.BoundRowOfText("Title", "Record #1") >= 0)
            state.SkipWithError("record 1 was among the results");
        reads.End();
        for (int r = 0; r < n && r < kListRows; ++r) benchmark::DoNotOptimize(data.BoundRowText(r, "Title"));
        if (n != expect) state.SkipWithError("the search found another number of records");
    }
    db->Close();
}

// Runs a query on a connection of its own: the rows counted, the titles of
// the first ones read as a list reads them.
long RawRows(sqlite3* db, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(s, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    long n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (n < kListRows) benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        ++n;
    }
    sqlite3_finalize(s);
    return n;
}

long Count(const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(F().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const long n = RawRows(db, sql, values);
    sqlite3_close(db);
    return n;
}

void Raw(benchmark::State& state, const std::string& sql, const std::vector<std::string>& values, long expect) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(F().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state)
        if (RawRows(db, sql, values) != expect) state.SkipWithError("the raw query found another number of records");
    sqlite3_close(db);
}

// "qx" is in no record and too short for the index: every text is read.
const char* kScanPhrase = "qx";
const std::string kScanSql = "SELECT DocNum, Title FROM Imports WHERE Text1 LIKE '%' || ?1 || '%' ORDER BY DocNum";

void BM_ScanPhrase_Program(benchmark::State& state) {
    const auto s = mainwin::TextStatement({kScanPhrase}, false, std::nullopt, true);
    ThroughTheList(state, s, Count(kScanSql, {kScanPhrase}));
}
void BM_ScanPhrase_RawLike(benchmark::State& state) { Raw(state, kScanSql, {kScanPhrase}, Count(kScanSql, {kScanPhrase})); }

const char* kIndexedPhrase = "quartz lantern";
const char* kIndexedWord = "quartz";
std::string IndexedRawSql() {
    return "SELECT DocNum, Title FROM Imports WHERE DocNum IN (SELECT rowid FROM ImportsText WHERE ImportsText MATCH ?1) "
           "ORDER BY DocNum";
}
std::string IndexedMatch(const char* phrase) {
    return textindex::PrefilterQuery({mainwin::PhrasePattern(phrase, false)});
}

void BM_IndexedPhrase_Program(benchmark::State& state) {
    const auto s = mainwin::TextStatement({kIndexedPhrase}, false, std::nullopt, true);
    ThroughTheList(state, s, kRecords / 100);
}
void BM_IndexedPhrase_RawFts(benchmark::State& state) {
    Raw(state, IndexedRawSql(), {IndexedMatch(kIndexedPhrase)}, kRecords / 100);
}
void BM_IndexedWord_Program(benchmark::State& state) {
    const auto s = mainwin::TextStatement({kIndexedWord}, false, std::nullopt, true);
    ThroughTheList(state, s, kRecords / 100);
}
void BM_IndexedWord_RawFts(benchmark::State& state) {
    Raw(state, IndexedRawSql(), {IndexedMatch(kIndexedWord)}, kRecords / 100);
}

// The same word as a whole word: the index's words settle it for every
// record that has a word or gap on each side of it, without its text.
void BM_WholeWord_Program(benchmark::State& state) {
    const auto s = mainwin::TextStatement({kIndexedWord}, true, std::nullopt, true);
    ThroughTheList(state, s, kRecords / 100);
}
void BM_WholeWord_RawFts(benchmark::State& state) {
    Raw(state, IndexedRawSql(), {IndexedMatch(kIndexedWord)}, kRecords / 100);
}

const std::vector<std::string> kKeys = {"garden", "history", "travel"};
const std::string kKeySql =
    "SELECT a.DocNum, a.Title FROM Imports a, KeyWords b, KeyWords c, KeyWords d WHERE a.DocNum = b.DocNum AND "
    "a.DocNum = c.DocNum AND a.DocNum = d.DocNum AND c.KeyWord = ?1 AND b.KeyWord = ?2 AND d.KeyWord = ?3";
const std::string kOneKeySql =
    "SELECT Imports.Title, Imports.DocNum FROM Imports INNER JOIN KeyWords ON Imports.DocNum = KeyWords.DocNum "
    "WHERE KeyWords.KeyWord = ?1";

void BM_ThreeKeywords_Program(benchmark::State& state) {
    const auto s = mainwin::KeywordStatement(kKeys, std::nullopt);
    ThroughTheList(state, s, Count(kKeySql, kKeys));
}
void BM_ThreeKeywords_RawJoin(benchmark::State& state) { Raw(state, kKeySql, kKeys, Count(kKeySql, kKeys)); }
void BM_OneKeyword_Program(benchmark::State& state) {
    const auto s = mainwin::KeywordStatement({"music"}, std::nullopt);
    ThroughTheList(state, s, Count(kOneKeySql, {"music"}));
}
void BM_OneKeyword_RawJoin(benchmark::State& state) { Raw(state, kOneKeySql, {"music"}, Count(kOneKeySql, {"music"})); }

BENCHMARK(BM_ScanPhrase_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPhrase_RawLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedPhrase_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedPhrase_RawFts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedWord_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedWord_RawFts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeWord_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeWord_RawFts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneKeyword_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneKeyword_RawJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeKeywords_Program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeKeywords_RawJoin)->Unit(benchmark::kMillisecond);

// The console's table, then each program figure beside its baseline of the
// same run (wall time per search) and the ratio. With repetitions the
// figures are the medians, which are also what remains when only the
// aggregates are reported.
class BesideBaseline : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            Figure& f = ms_[r.run_name.str()];
            if (f.median && !median) continue;
            f = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime(), median};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // On a shared machine the processor time of the search's own thread
        // is the steadier figure; both are given.
        bool medians = false;
        for (const auto& [name, f] : ms_) medians = medians || f.median;
        std::printf("\n%d records, ms per search (wall / processor%s):\n", kRecords,
                    medians ? ", medians of the repetitions" : "");
        for (const auto& [name, ms] : ms_) {
            const std::size_t cut = name.rfind("_Program");
            if (cut == std::string::npos) continue;
            const std::string stem = name.substr(0, cut);
            bool beside = false;
            for (const auto& [other, base] : ms_)
                if (other.rfind(stem + "_", 0) == 0 && other != name) {
                    beside = true;
                    std::printf("  %-14s program %9.2f / %8.2f   %-7s %9.2f / %8.2f   ratio %.2f / %.2f\n",
                                stem.substr(3).c_str(), ms.wall, ms.cpu, other.substr(stem.size() + 1).c_str(),
                                base.wall, base.cpu, base.wall > 0 ? ms.wall / base.wall : 0.0,
                                base.cpu > 0 ? ms.cpu / base.cpu : 0.0);
                }
            // A figure whose baseline was not run (a filter left it out) is still shown.
            if (!beside)
                std::printf("  %-14s program %9.2f / %8.2f   (no baseline in this run)\n", stem.substr(3).c_str(),
                            ms.wall, ms.cpu);
        }
    }

private:
    struct Figure {
        double wall = 0, cpu = 0;
        bool median = false;
    };
    std::map<std::string, Figure> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The check a search makes of the index where the connection has not
    // yet found it in step (the first search after the open, or after
    // another connection wrote to the file, pays it; later ones do not).
    // It has no raw counterpart: it is the program's own.
    {
        dao::DatabasePtr db = dao::DBEngine.OpenDatabase(F().path);
        const auto t0 = std::chrono::steady_clock::now();
        const bool inStep = textindex::InStep(*db);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("the index's check on a file not yet checked: %.2f ms (%s)\n", ms,
                    inStep ? "in step" : "out of step: the first search makes it again");
        db->Close();
    }
    BesideBaseline reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
