// Compaction of a data folder's database of 100 000 records, beside the
// sqlite3 program's VACUUM INTO on the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/globals.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "db/template/recipe.h"
#include "platform/ui/services.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path root;
    Folder() {
        std::string t = (fs::temp_directory_path() / "enotra-bench-XXXXXX").string();
        root = mkdtemp(t.data());
        // CompactDB() is given no path, so this global must be set, through TheFolder(), before it
        // is called.
        gsDataPath = root.string();
        const std::string path = gsDataPath + "/eNotra.mdb";
        fs::copy_file(fs::path(ENOTRA_BINARY_DIR) / "eNotra" / "eNotra.eno", path);
        auto d = dao::DBEngine.OpenDatabase(path);
        d->BeginTrans();
        const std::string text(400, 't');
        for (int i = 2; i <= 100000; ++i)
            d->Execute("INSERT INTO Imports (DocNum, Title, SectionName, WebRoot, Text1) VALUES (?, ?, ?, ?, ?)", 0,
                       {vb::Variant(i), vb::Variant("Record #" + std::to_string(i)),
                        vb::Variant("https://example.org/" + std::to_string(i)), vb::Variant("index.htm"),
                        vb::Variant(text + std::to_string(i))});
        d->CommitTrans();
        // Leave room to compact away.
        d->Execute("DELETE FROM Imports WHERE DocNum % 10 = 0");
        // Adding 200000 keeps the new keys clear of those inserted above: 11 is copied as 200011.
        // Only the title is copied, so these rows carry no text.
        d->Execute("INSERT INTO Imports (DocNum, Title) SELECT DocNum + 200000, Title FROM Imports WHERE DocNum < 10000");
        // Closed here so that neither benchmark works on a file this connection still holds open.
        d->Close();
    }
    ~Folder() {
        std::error_code ec;
        // Takes vacuum.db along too, since it is written inside the same folder.
        fs::remove_all(root, ec);
    }
};

Folder& TheFolder() {
    static Folder f;
    return f;
}

void BM_CompactDB(benchmark::State& state) {
    Folder& f = TheFolder();
    for (auto _ : state) {
        // Given anew for each round and before the call, as nobody is there to answer the message
        // box.
        ui::DefaultHeadlessServices().AnswerMsgBox(1, "Your database was compacted");
        if (!CompactDB()) state.SkipWithError("the compaction failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(f.root / "eNotra.mdb")) / 1e6;
}
BENCHMARK(BM_CompactDB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sqlite3VacuumInto(benchmark::State& state) {
    Folder& f = TheFolder();
    const fs::path out = f.root / "vacuum.db";
    // The shell sees the database path in single quotes and the SQL in double quotes, with the
    // output path in single quotes inside it. A temporary folder with a quote in its name would
    // break the command. The time includes starting the shell and sqlite3.
    const std::string cmd = "sqlite3 '" + (f.root / "eNotra.mdb").string() + "' \"VACUUM INTO '" + out.string() + "'\"";
    for (auto _ : state) {
        // VACUUM INTO refuses a target that already has content, so the last round's copy must go
        // first; on the first round there is nothing to remove, which is no error.
        fs::remove(out);
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    }
}
BENCHMARK(BM_Sqlite3VacuumInto)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
