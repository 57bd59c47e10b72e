// The shape of the program's database: every table, column, type, width and
// index, and the rows a new collection starts with. The build turns it into
// the template "eNotra.eno" in the program folder; the database open uses the
// same columns where it adds a table that an older database lacks
// (UserSelections2, tv, tvdocnum).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/vb/datetime.h"
#include "platform/vb/variant.h"

namespace recipe {

// A name made at run time, kept for the rest of the run.
inline const char* Intern(const std::string& name) {
    static std::vector<std::unique_ptr<std::string>> kept;
    for (const auto& k : kept)
        if (*k == name) return k->c_str();
    kept.push_back(std::make_unique<std::string>(name));
    return kept.back()->c_str();
}

struct Column {
    const char* name;
    dao::DataType type;
    int size = 0;                 // Text width in characters
    bool allowZeroLength = true;  // may a Text or Memo hold ""?
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

struct Index {
    const char* name;
    const char* table;
    std::vector<const char*> columns;
    bool unique;
};

// A first row: column name and value.
using Row = std::vector<std::pair<const char*, vb::Variant>>;

inline constexpr auto Bool = dao::DataType::Boolean;
inline constexpr auto Int = dao::DataType::Integer;
inline constexpr auto Long = dao::DataType::Long;
inline constexpr auto Text = dao::DataType::Text;
inline constexpr auto Memo = dao::DataType::Memo;
inline constexpr auto Date = dao::DataType::Date;

// The records. The notes-and-date copy FileName holds up to 245 characters
// of notes, a separator and a date text, more than a Text column holds.
inline Table Imports() {
    return {"Imports",
            {{"DocNum", Long},
             {"Title", Text, 255},
             {"File Date", Date},
             {"SectionName", Text, 255},
             {"ForumName", Text, 255},
             {"WebRoot", Text, 255},
             {"Text1", Memo},
             {"FileName", Memo},
             {"PartNumber", Int},
             {"LastMsgNum", Long}}};
}

inline Table KeyWords() { return {"KeyWords", {{"KeyWord", Text, 255}, {"DocNum", Long}}}; }

inline Table Images() { return {"Images", {{"DocNum", Long}, {"ImagePath", Text, 255}}}; }

// The first settings row, in the column order the preferences list them.
inline Table UserSelections() {
    Table t{"UserSelections", {{"LastCurrentRec", Long}}};
    for (int i = 1; i <= 30; ++i) {
        if (i == 22) continue;  // no setting of that number exists
        std::string name = (i < 10 ? "Pref0" : "Pref") + std::to_string(i);
        t.columns.push_back({Intern(name), Bool});
    }
    for (const char* n : {"PrefLong01", "PrefLong02", "PrefLong03"}) t.columns.push_back({n, Long});
    for (const char* n : {"PrefText01", "PrefText02", "PrefText03", "PrefText04", "PrefText10", "PrefText11",
                          "PrefText12", "PrefText13", "PrefText14", "PrefText15", "ImageInitDir"})
        t.columns.push_back({n, Text, 255});
    for (const char* n : {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater", "eWizLastDate",
                          "eWizCurrentDate", "eWizLastModified", "eWizFindDate", "eWizTitleKeys", "eWizHtmlKeys",
                          "eWizBothKeys"})
        t.columns.push_back({n, Bool});
    t.columns.push_back({"NumberOfKeywords", Int});
    for (const char* n : {"DateRange", "WholeWordSearch", "str1", "str2", "str3", "str4"})
        t.columns.push_back({n, Text, 255});
    t.columns.push_back({"date1", Date});
    t.columns.push_back({"date2", Date});
    return t;
}

// The second settings row, added to a database that lacks it. Fields made
// this way keep the engine's defaults: their texts refuse "".
inline Table UserSelections2() {
    Table t{"UserSelections2", {}};
    for (const char* n : {"Pref31", "Pref32", "Pref33", "Pref34", "Pref35", "Pref36", "Pref37", "Pref38", "Pref39",
                          "Pref40"})
        t.columns.push_back({n, Bool});
    for (const char* n : {"PrefText17", "PrefText19", "PrefText21", "PrefText22", "PrefText23", "PrefText24",
                          "PrefText25"})
        t.columns.push_back({n, Text, 255, false});
    return t;
}

// The favourites tree and its record links; no index, no key.
inline Table Tv() {
    return {"tv",
            {{"key", Text, 30, false},
             {"parent", Text, 30, false},
             {"text", Text, 255, false},
             {"image", Int},
             {"selectedimage", Int}}};
}
inline Table TvDocNum() { return {"tvdocnum", {{"key", Text, 30, false}, {"docnum", Long}}}; }

// The tables the template holds; UserSelections2, tv and tvdocnum are added
// by the first open, as for a database of an older version.
inline std::vector<Table> TemplateTables() { return {Imports(), KeyWords(), Images(), UserSelections()}; }

// Every table a database holds once it has been opened.
inline std::vector<Table> AllTables() {
    auto t = TemplateTables();
    t.push_back(UserSelections2());
    t.push_back(Tv());
    t.push_back(TvDocNum());
    return t;
}

inline std::vector<Index> TemplateIndexes() {
    return {{"PrimaryKey", "Imports", {"DocNum"}, true},
            {"KeyWordDocNum", "KeyWords", {"KeyWord", "DocNum"}, true},
            {"KeyWordsDocNum", "KeyWords", {"DocNum"}, false},
            {"ImageDocNumPath", "Images", {"DocNum", "ImagePath"}, true}};
}

// The text index: a trigram index over the text a reader sees of each
// record (the plain text of a rich-text record, shown_text), kept in step
// with Imports by triggers. It holds only which records contain which
// three-character runs (no positions, no copy of the text), keyed by the
// record number, which stays the same through a compaction. The search takes
// its hits as candidates and confirms each with the same pattern match over
// the same text as a scan, so it can never find more or less.
//
// Beside it, the words of the same text with their places and the gaps
// between them (dao::words, runs of ASCII letters and digits and of any bytes
// beyond ASCII, ASCII letters folded): a record that holds a phrase of plain
// words as a run of its words holds it as the pattern match reads it, so for
// a search for such a phrase (one word or more) that record is found without
// its text being read; only the other candidates (the phrase beginning or
// ending inside a longer word) are read and confirmed. It keeps each text's
// number of words and gaps, which tells a phrase at the end of a text from
// one with more after it (a whole-word search needs a character after it).
//
// The triggers that feed the index call shown_text and the words' tokenizer,
// which only the program's connections have: they are the connections' own
// (dao::kConnectionTriggers), so that any other SQLite client (the sqlite3
// shell, a script) reads and writes the records without them. The file's
// own triggers use nothing but SQLite: a write to the records marks the
// index stale (kIndexStale), and the program's connection takes its own
// mark away again at once, its own triggers having fed the index. A mark
// left is another client's write, which the next check finds, and the
// index is made again.
inline constexpr const char* kTextIndex = "ImportsText";
inline constexpr const char* kWordIndex = "ImportsWords";
inline constexpr const char* kIndexStale = "TextIndexStale";

// The program's connection triggers that keep the index, by name.
inline std::vector<std::pair<std::string, std::string>> TextIndexConnectionTriggers() {
    return {
        {"ImportsIndex_ai",
         "CREATE TEMP TRIGGER IF NOT EXISTS ImportsIndex_ai AFTER INSERT ON main.Imports WHEN new.DocNum IS NOT NULL "
         "BEGIN "
         "INSERT INTO ImportsText (rowid, Text1) VALUES (new.DocNum, shown_text(new.Text1)); "
         "INSERT INTO ImportsWords (rowid, Text1) VALUES (new.DocNum, shown_text(new.Text1)); END"},
        {"ImportsIndex_ad",
         "CREATE TEMP TRIGGER IF NOT EXISTS ImportsIndex_ad AFTER DELETE ON main.Imports WHEN old.DocNum IS NOT NULL "
         "BEGIN "
         "INSERT INTO ImportsText (ImportsText, rowid, Text1) VALUES ('delete', old.DocNum, shown_text(old.Text1)); "
         "INSERT INTO ImportsWords (ImportsWords, rowid, Text1) VALUES ('delete', old.DocNum, shown_text(old.Text1)); "
         "END"},
        {"ImportsIndex_au",
         "CREATE TEMP TRIGGER IF NOT EXISTS ImportsIndex_au AFTER UPDATE OF DocNum, Text1 ON main.Imports BEGIN "
         "INSERT INTO ImportsText (ImportsText, rowid, Text1) SELECT 'delete', old.DocNum, shown_text(old.Text1) "
         "WHERE old.DocNum IS NOT NULL; "
         "INSERT INTO ImportsWords (ImportsWords, rowid, Text1) SELECT 'delete', old.DocNum, shown_text(old.Text1) "
         "WHERE old.DocNum IS NOT NULL; "
         "INSERT INTO ImportsText (rowid, Text1) SELECT new.DocNum, shown_text(new.Text1) "
         "WHERE new.DocNum IS NOT NULL; "
         "INSERT INTO ImportsWords (rowid, Text1) SELECT new.DocNum, shown_text(new.Text1) "
         "WHERE new.DocNum IS NOT NULL; END"},
        // The mark of the program's own write goes as it is made.
        {"TextIndexStale_own",
         "CREATE TEMP TRIGGER IF NOT EXISTS TextIndexStale_own AFTER INSERT ON main.TextIndexStale BEGIN "
         "DELETE FROM TextIndexStale WHERE Stale = new.Stale; END"},
    };
}

inline std::string SqlText(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

inline std::vector<std::string> TextIndexSchema() {
    const std::string mark = "INSERT OR IGNORE INTO TextIndexStale (Stale) VALUES (1); END";
    std::vector<std::string> sql = {
        "CREATE VIRTUAL TABLE ImportsText USING fts5(Text1, content='Imports', content_rowid='DocNum', "
        "tokenize='trigram', detail='none', columnsize=0)",
        "CREATE VIRTUAL TABLE ImportsWords USING fts5(Text1, content='Imports', content_rowid='DocNum', "
        "tokenize='words_and_gaps', detail='full')",
        "CREATE TABLE TextIndexStale (Stale INTEGER PRIMARY KEY)",
        std::string("CREATE TABLE IF NOT EXISTS ") + dao::kConnectionTriggers +
            " (Name TEXT PRIMARY KEY, Definition TEXT NOT NULL)",
        "CREATE TRIGGER ImportsText_ai AFTER INSERT ON Imports WHEN new.DocNum IS NOT NULL BEGIN " + mark,
        "CREATE TRIGGER ImportsText_ad AFTER DELETE ON Imports WHEN old.DocNum IS NOT NULL BEGIN " + mark,
        "CREATE TRIGGER ImportsText_au AFTER UPDATE OF DocNum, Text1 ON Imports BEGIN " + mark};
    for (const auto& [name, definition] : TextIndexConnectionTriggers())
        sql.push_back(std::string("INSERT OR REPLACE INTO ") + dao::kConnectionTriggers + " (Name, Definition) VALUES (" +
                      SqlText(name) + ", " + SqlText(definition) + ")");
    sql.push_back("INSERT INTO ImportsText (rowid, Text1) SELECT DocNum, shown_text(Text1) FROM Imports "
                  "WHERE DocNum IS NOT NULL");
    sql.push_back("INSERT INTO ImportsWords (rowid, Text1) SELECT DocNum, shown_text(Text1) FROM Imports "
                  "WHERE DocNum IS NOT NULL");
    return sql;
}
// Makes the index in the file and its triggers on this connection.
inline void AppendTextIndex(dao::Database& db) {
    for (const auto& sql : TextIndexSchema()) db.ExecuteNative(sql);
    db.MakeConnectionTriggers();
}

// Record 1, the tutorial record: its page lies in "Web/1" once the
// installation is complete.
inline Row TutorialRecord() {
    return {{"DocNum", vb::Variant(1)},
            {"Title", vb::Variant("eNotra Scrivlet Tutorial")},
            {"File Date", vb::Variant(vb::DateSerial(2012, 6, 1))},
            {"SectionName", vb::Variant("eNotra Scrivlet Tutorial")},
            {"ForumName", vb::Variant(" ")},
            {"WebRoot", vb::Variant("eNotra.htm")},
            {"Text1", vb::Variant("Welcome to eNotra. This record shows how to capture web pages, text, files and "
                                  "images into records, and how to find them again.")},
            {"PartNumber", vb::Variant(std::int16_t{0})},
            {"LastMsgNum", vb::Variant(0)}};
}

// The settings row a new collection starts with. Pref16 marks the first
// start still to be run. No backup at exit (Pref04) until the first start's
// set-up turns it on into the Backup folder and tells the user so. The
// order of day and month (Pref13) is left to the desktop's own until the
// user chooses one in the preferences.
inline Row FirstSettings() {
    auto yes = vb::Variant(true), no = vb::Variant(false);
    return {{"LastCurrentRec", vb::Variant(1)},
            {"Pref01", no}, {"Pref02", yes}, {"Pref03", no}, {"Pref04", yes}, {"Pref05", yes},
            {"Pref06", no}, {"Pref07", yes}, {"Pref08", no}, {"Pref09", yes}, {"Pref10", no},
            {"Pref11", yes}, {"Pref12", yes}, {"Pref14", yes}, {"Pref15", yes},
            {"Pref16", yes}, {"Pref17", no}, {"Pref18", no}, {"Pref19", no}, {"Pref20", no},
            {"Pref21", no}, {"Pref23", no}, {"Pref24", no}, {"Pref25", no}, {"Pref26", yes},
            {"Pref27", yes}, {"Pref28", no}, {"Pref29", no}, {"Pref30", no},
            {"PrefLong01", vb::Variant(5)}, {"PrefLong02", vb::Variant(30)}, {"PrefLong03", vb::Variant(0)},
            {"PrefText01", vb::Variant("about:blank")},
            {"PrefText03", vb::Variant("False")},
            {"PrefText10", vb::Variant("-2147483633")},
            {"PrefText11", vb::Variant("-2147483636")},
            {"PrefText14", vb::Variant("True")},
            {"eWizWebTitle", yes}, {"eWizLineNum", no}, {"eWizSubject", no}, {"eWizTitleLater", no},
            {"eWizLastDate", no}, {"eWizCurrentDate", yes}, {"eWizLastModified", no}, {"eWizFindDate", no},
            {"eWizTitleKeys", yes}, {"eWizHtmlKeys", no}, {"eWizBothKeys", no},
            {"NumberOfKeywords", vb::Variant(std::int16_t{1})},
            {"DateRange", vb::Variant("no")},
            {"WholeWordSearch", vb::Variant("No")}};
}

// Adds a table of the recipe to an open database.
inline void AppendTable(dao::Database& db, const Table& table) {
    auto def = db.CreateTableDef(table.name);
    for (const auto& c : table.columns) {
        dao::Field f = def->CreateField(c.name, c.type, c.size);
        if (c.type == Text || c.type == Memo) f.SetAllowZeroLength(c.allowZeroLength);
        def->Fields().Append(f);
    }
    db.TableDefs().Append(def);
}

inline void AppendIndex(dao::Database& db, const Index& ix) {
    std::string sql = std::string(ix.unique ? "CREATE UNIQUE INDEX [" : "CREATE INDEX [") + ix.name + "] ON [" +
                      ix.table + "] (";
    for (std::size_t i = 0; i < ix.columns.size(); ++i) sql += std::string(i ? ", [" : "[") + ix.columns[i] + "]";
    db.Execute(sql + ")");
}

inline void AddRow(dao::Database& db, const char* table, const Row& row) {
    auto rs = db.OpenRecordset(table, dao::dbOpenTable);
    rs->AddNew();
    for (const auto& [name, value] : row) rs->Fields(name).SetValue(value);
    rs->Update();
    rs->Close();
}

}  // namespace recipe
