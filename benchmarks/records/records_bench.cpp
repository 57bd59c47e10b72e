// The cost of a record switch in the header (ShowFields with the combined
// copy's check) and of a new row, on a collection of 100 000 records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "db/recstore.h"
#include "platform/dao/dao.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/vb/locale.h"

namespace {

// Makes a database of the given number of rows in a temporary folder, then points the shared
// database, recordsets and header of records:: at it and at its own text boxes, which is how
// ShowFields reaches them. Because that state is shared, two of these must not be alive at once:
// the end of one would reset what the other uses.
struct Collection {
    std::string folder;
    // Stands before the text boxes because they take its address; it is therefore also destroyed
    // after them.
    ui::Form form{"Form1"};
    ui::TextBox txtTitle{&form, "txtTitle"}, txtURL{&form, "txtURL"}, txtSource{&form, "txtSource"},
        txtDate{&form, "txtDate"}, txtSize{&form, "txtSize"}, txtRecNum{&form, "txtRecNum"};
    explicit Collection(int rows) {
        vb::SetLocale(vb::Locale::UsEnglish());
        // A writable array, since mkdtemp replaces the X's in place.
        char templ[] = "/tmp/enotra-bench-records-XXXXXX";
        folder = mkdtemp(templ);
        auto db = dao::DBEngine.CreateDatabase(folder + "/eNotra.mdb");
        db->Execute("CREATE TABLE Imports (DocNum LONG PRIMARY KEY, Title TEXT(255), [File Date] DATETIME, "
                    "SectionName TEXT(255), ForumName TEXT(255), WebRoot TEXT(255), Text1 MEMO, FileName MEMO, "
                    "PartNumber SHORT, LastMsgNum LONG)");
        db->Execute("CREATE TABLE UserSelections (LastCurrentRec LONG, Pref12 BIT, Pref13 BIT)");
        db->Execute("INSERT INTO UserSelections (Pref12, Pref13) VALUES (True, True)");
        // One transaction around all the inserts spares a commit for every row.
        db->BeginTrans();
        // FileName holds the forum name, a NUL and the date. The NUL is added as a counted string
        // because a plain literal would end there.
        for (int i = 1; i <= rows; ++i)
            db->Execute("INSERT INTO Imports (DocNum, Title, ForumName, [File Date], FileName) VALUES (?, ?, ?, ?, ?)",
                        0,
                        {vb::Variant(i), vb::Variant("Title " + std::to_string(i)), vb::Variant("notes"),
                         vb::Variant(vb::DateSerial(2009, 5, 3)), vb::Variant("notes" + std::string(1, '\0') + "5/3/2009")});
        db->CommitTrans();
        records::Db() = db;
        records::Rst() = db->OpenRecordset("SELECT * FROM Imports");
        records::RstPrefs() = db->OpenRecordset("UserSelections");
        auto& h = records::Header();
        h.txtTitle = &txtTitle;
        h.txtURL = &txtURL;
        h.txtSource = &txtSource;
        h.txtDate = &txtDate;
        h.txtSize = &txtSize;
        h.txtRecNum = &txtRecNum;
    }
    ~Collection() {
        // The header points at text boxes that go once this body ends, so it is emptied first; the
        // recordsets are let go before their database closes, and the folder is removed last.
        records::Header() = records::RecordHeader{};
        records::Rst().reset();
        records::RstPrefs().reset();
        records::Db()->Close();
        records::Db().reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_RecordSwitch(benchmark::State& state) {
    Collection c(100000);
    std::int32_t n = 1;
    for (auto _ : state) {
        // Moves on by 7920 and wraps within 1 to 100000: 1, 7921, 15841, and 95041 is followed by
        // 2961. The modulus must match the row count above, or FindFirst could look for numbers
        // that are not there.
        n = (n + 7919) % 100000 + 1;
        records::Rst()->FindFirst("[DocNum] = ?", {vb::Variant(n)});
        records::ShowFields();
        benchmark::DoNotOptimize(c.txtTitle.Text());
    }
}
BENCHMARK(BM_RecordSwitch)->Unit(benchmark::kMicrosecond);

void BM_AppendRow(benchmark::State& state) {
    Collection c(100000);
    for (auto _ : state) benchmark::DoNotOptimize(records::AppendRecordRow());
}
BENCHMARK(BM_AppendRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
