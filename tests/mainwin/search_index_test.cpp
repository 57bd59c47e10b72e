// The text search finds the same records whether the text index narrows
// them first or every record is read: a table of phrases over a small set of
// records (plain text and RTF, accents, Cyrillic, apostrophes, digits), each
// answered by the indexed statement, by the plain scan and by the pattern
// match run over every row here, and again after records are added, edited,
// deleted one by one and many at once, and after compaction and repair.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/template/recipe.h"
#include "db/text_index.h"
#include "mainwin/search_query.h"
#include "platform/rtf/document.h"
#include "platform/dao/dao.h"
#include "platform/dao/data_control.h"
#include "platform/dao/like.h"
#include "support/bytes_read.h"

namespace {

namespace fs = std::filesystem;

struct Phrases {
    std::vector<std::string> words;
    bool wholeWord;
};

const Phrases kPhrases[] = {
    {{"hello"}, false},
    {{"HELLO WORLD"}, false},
    {{"wor*ld"}, false},
    {{"h?llo"}, false},
    {{"room #0#"}, false},
    {{"[!a-z]ello"}, false},
    {{"don't"}, true},
    {{"don't"}, false},
    {{"café"}, false},
    {{"CAFÉ"}, false},
    {{"crème brûlée"}, false},
    {{"привет"}, false},
    {{"ПРИВЕТ мир"}, false},
    {{"\\'e9"}, false},
    {{"\\par"}, false},
    {{"a"}, false},
    {{"lo"}, false},
    {{"Start here"}, true},
    {{"Start here"}, false},
    {{"the end"}, true},
    {{"the end"}, false},
    {{"istanbul"}, false},
    {{"İstanbul"}, false},
    {{"ıstanbul"}, false},
    {{"hello", "world"}, false},
    {{"hello", "room"}, true},
    {{"[abc"}, false},
    {{"50% off"}, false},
    {{"a\"b"}, false},
    {{"nowhere at all"}, false},
    // One plain word: found among a record's words, or inside a longer one
    // ("ello", "caf" of "café"), in any case; never among rich-text codes.
    {{"Hello"}, false},
    {{"ello"}, false},
    {{"caf"}, false},
    {{"lait"}, false},
    {{"par"}, false},
    {{"ansi"}, false},
    {{"101"}, false},
    {{"hello", "lait"}, false},
    // Phrases of plain words: found as a run of a record's words with the
    // same gaps, or beginning or ending inside a longer word, in any case.
    {{"World, this IS"}, false},
    {{"ello World"}, false},
    {{"first pag"}, false},
    {{"here: hello there"}, false},
    {{"free. It"}, false},
    {{"free.  It"}, false},
    {{"free It"}, false},
    {{", this"}, false},
    {{"Hello World", "room 101"}, false},
    {{"au lait"}, false},
    {{"caf au lait"}, false},
    {{"is the fir"}, false},
    {{"stop, won"}, false},
    {{"n't stop"}, false},
    {{"HELLO WORLD", "is the fir"}, false},
    // Gaps longer than the word index keeps as they are.
    {{"alpha" + std::string(9, ' ') + "beta"}, false},
    {{"alpha" + std::string(10, ' ') + "beta"}, false},
    // Whole words: with a character before and after that is no letter,
    // digit or "!" (an accented letter counts as neither); never at the very
    // beginning or end of a text, nor beside an "!", in any case.
    {{"there"}, true},
    {{"THERE"}, true},
    {{"go there"}, true},
    {{"there now"}, true},
    {{"over there"}, true},
    {{"ends with there"}, true},
    {{"there", "go"}, true},
    {{"a"}, true},
    {{"abc"}, true},
    {{"it"}, true},
    {{"e"}, true},
    {{"hello"}, true},
    {{"room 101"}, true},
    {{"is the"}, true},
    {{"go there         again"}, true},
    {{"there!now"}, true},
};

const char* const kTexts[] = {
    "Hello World, this is the first page.",
    "Start here: hello there, the room 101 is free. It is not the end",
    "{\\rtf1\\ansi caf\\'e9 au lait\\par Hello\\par}",
    "Café Crème Brûlée and a CAFÉ in town",
    "Привет мир! Это запись.",
    "ПРИВЕТ МИР в верхнем регистре",
    "don't stop, won't stop",
    "İstanbul and ıstanbul and ISTANBUL",
    "50% off [abc and jello",
    "a\"b quoted",
    "",
    "{\\rtf1\\ansi answers insist\\par}",
    "alpha          beta gamma",
    // For whole words, each text holding "there" as a whole word but once
    // it cannot (after an "!", before one, at the very beginning, at the
    // very end, rich text whose codes go on after its last word), then ones
    // that do with a gap at the ends, accented letters beside and a gap
    // longer than the word index keeps.
    "Hi!there friend",
    "see there!now x!abc y",
    "there is where it starts",
    "it ends over there",
    "{\\rtf1\\ansi ends with there{\\b0}}",
    " there with a blank first, go there now and over there.",
    "éthere and thereé, let's go thereé, go there         again",
};


class SearchIndex : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "search-index-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        path_ = dir_ + "/eNotra.mdb";
        auto d = dao::DBEngine.CreateDatabase(path_);
        for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*d, t);
        for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*d, ix);
        // Half the records before the index is made, half after: both ways
        // of arriving in it are checked.
        int n = 0;
        for (const char* t : kTexts)
            if (++n % 2) Add(*d, n, t);
        recipe::AppendTextIndex(*d);
        n = 0;
        for (const char* t : kTexts)
            if (++n % 2 == 0) Add(*d, n, t);
        d->Close();
        db_ = dao::DBEngine.OpenDatabase(path_);
    }
    void TearDown() override {
        if (db_) db_->Close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void Add(dao::Database& d, int n, const std::string& text) {
        recipe::AddRow(d, "Imports", {{"DocNum", vb::Variant(n)}, {"Title", vb::Variant("Record " + std::to_string(n))},
                                      {"Text1", vb::Variant(text)}});
    }
    std::vector<long> Run(const mainwin::SearchStatement& s) {
        std::vector<long> out;
        auto rs = db_->OpenRecordset(s.sql, dao::dbOpenSnapshot, s.params);
        for (; !rs->EOF_(); rs->MoveNext()) out.push_back(vb::CLng(rs->Fields("DocNum").Value()));
        return out;
    }
    std::vector<long> ByPatternMatch(const Phrases& p) {
        std::vector<dao::LikePattern> patterns;
        for (const auto& w : p.words) patterns.emplace_back(mainwin::PhrasePattern(w, p.wholeWord));
        std::vector<long> out;
        auto rs = db_->OpenRecordset("SELECT DocNum, Text1 FROM Imports ORDER BY DocNum", dao::dbOpenSnapshot);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const vb::Variant t = rs->Fields("Text1").Value();
            std::string text = t.IsNull() ? std::string() : vb::CStr(t);
            if (rtf::IsRtf(text)) {  // what a rich-text record shows
                rtf::Document shown;
                shown.SetRtf(text);
                text = shown.Text();
            }
            bool all = true;
            for (const auto& pattern : patterns) all = all && pattern.Matches(text);
            if (all) out.push_back(vb::CLng(rs->Fields("DocNum").Value()));
        }
        return out;
    }
    void ExpectAllAgree(const std::string& when) {
        ASSERT_TRUE(textindex::Present(*db_)) << when;
        int indexed = 0, byWords = 0, wholeByWords = 0;
        for (const auto& p : kPhrases) {
            const auto withIndex = mainwin::TextStatement(p.words, p.wholeWord, std::nullopt, true);
            const auto scan = mainwin::TextStatement(p.words, p.wholeWord, std::nullopt, false);
            if (withIndex.sql.find("MATCH") != std::string::npos) ++indexed;
            if (withIndex.sql.find("ImportsWords") != std::string::npos) ++byWords;
            if (withIndex.sql.find("words_inside") != std::string::npos) ++wholeByWords;
            const auto expected = ByPatternMatch(p);
            EXPECT_EQ(Run(withIndex), expected) << when << ": " << p.words[0];
            EXPECT_EQ(Run(scan), expected) << when << ": " << p.words[0];
        }
        // Most phrases of the table go through the index, and more than half
        // of those (phrases of several words among them) through its words.
        EXPECT_GE(indexed, 15) << when;
        EXPECT_GE(byWords, 25) << when;
        EXPECT_GE(wholeByWords, 10) << when;
    }
    // The database compacted into a new file, as the program's Compact does,
    // and opened again in its place.
    void CompactAndReopen() {
        db_->Close();
        db_.reset();
        const std::string compacted = dir_ + "/compacted.mdb";
        dao::DBEngine.CompactDatabase(path_, compacted);
        fs::rename(compacted, path_);
        db_ = dao::DBEngine.OpenDatabase(path_);
    }
    // Another SQLite client's statements on the file: a connection of
    // SQLite's own, without the program's functions or triggers.
    void OtherClient(const std::string& sql) {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(c);
    }
    std::string dir_, path_;
    dao::DatabasePtr db_;
};

TEST_F(SearchIndex, IndexScanAndPatternMatchAgreeThroughEveryChange) {
    ExpectAllAgree("as made");
    // The plain phrases a reader expects, spelled out once.
    EXPECT_EQ(Run(mainwin::TextStatement({"hello"}, false, std::nullopt, true)), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(Run(mainwin::TextStatement({"Start here"}, true, std::nullopt, true)), std::vector<long>{});
    EXPECT_EQ(Run(mainwin::TextStatement({"there"}, true, std::nullopt, true)), (std::vector<long>{2, 19, 20}));
    // Record 3 is rich text that shows "café au lait".
    EXPECT_EQ(Run(mainwin::TextStatement({"café"}, false, std::nullopt, true)), (std::vector<long>{3, 4}));

    Add(*db_, 25, "A late hello to the WORLD, café and room 202");
    ExpectAllAgree("after a record was added");
    db_->Execute("UPDATE Imports SET Text1 = ? WHERE DocNum = ?", dao::dbFailOnError,
                 {vb::Variant("now it says goodbye"), vb::Variant(1)});
    db_->Execute("UPDATE Imports SET Title = ? WHERE DocNum = ?", dao::dbFailOnError,
                 {vb::Variant("a new title"), vb::Variant(2)});
    ExpectAllAgree("after an edit");
    EXPECT_EQ(Run(mainwin::TextStatement({"goodbye"}, false, std::nullopt, true)), (std::vector<long>{1}));
    db_->Execute("DELETE FROM Imports WHERE DocNum = ?", dao::dbFailOnError, {vb::Variant(3)});
    ExpectAllAgree("after a deletion");
    db_->BeginTrans();
    db_->Execute("DELETE FROM Imports WHERE DocNum >= 5 AND DocNum <= 8");
    db_->CommitTrans();
    ExpectAllAgree("after a mass deletion");
    CompactAndReopen();
    ExpectAllAgree("after compaction");
    db_->Close();
    db_.reset();

    // The repair cannot know what the index was given (the shown text, not
    // the stored one): it leaves it empty, and the open finds that and makes
    // it again, as the program's open does.
    dao::DBEngine.RepairDatabase(path_);
    db_ = dao::DBEngine.OpenDatabase(path_);
    ASSERT_TRUE(textindex::Present(*db_));
    EXPECT_FALSE(textindex::InStep(*db_));
    textindex::Make(*db_);
    ExpectAllAgree("after repair");
    Add(*db_, 30, "hello after the repair");
    ExpectAllAgree("after a record was added to the repaired file");
    // The index's own tables are SQLite's: the table list leaves them out.
    for (int i = 0; i < db_->TableDefs().Count(); ++i)
        EXPECT_EQ(db_->TableDefs().Item(i)->Name().find("ImportsText"), std::string::npos);
}

// Each way the program writes the records table, done to a database with
// the index and to a copy without it: after each, every phrase finds the
// same records through the index as by reading every record of the copy,
// and as the pattern match over every row.
TEST_F(SearchIndex, EveryWritePathKeepsTheIndexInStep) {
    const std::string plainPath = dir_ + "/plain.mdb";
    db_->Close();
    fs::copy_file(path_, plainPath);
    db_ = dao::DBEngine.OpenDatabase(path_);
    dao::DatabasePtr plain = dao::DBEngine.OpenDatabase(plainPath);
    for (const char* t : {"ImportsText_ai", "ImportsText_ad", "ImportsText_au"})
        plain->ExecuteNative(std::string("DROP TRIGGER ") + t);
    for (const auto& [name, definition] : recipe::TextIndexConnectionTriggers())
        plain->ExecuteNative("DROP TRIGGER temp." + name);
    plain->ExecuteNative("DROP TABLE ImportsText");
    ASSERT_FALSE(textindex::Present(*plain));

    auto edit = [](dao::Database& d, int doc, const std::string& text) {
        // As the record store saves an edit: the current row of a dynaset.
        auto rs = d.OpenRecordset("SELECT * FROM Imports");
        rs->FindFirst("DocNum = " + std::to_string(doc));
        ASSERT_FALSE(rs->NoMatch());
        rs->Edit();
        rs->Fields("Text1").SetValue(vb::Variant(text));
        rs->Update();
    };
    struct Write {
        const char* path;
        std::function<void(dao::Database&)> apply;
    } writes[] = {
        {"a capture's new record, its text given afterwards",
         [&](dao::Database& d) {
             auto rs = d.OpenRecordset("SELECT * FROM Imports");
             rs->AddNew();
             rs->Fields("DocNum").SetValue(vb::Variant(40));
             rs->Fields("Title").SetValue(vb::Variant("Captured"));
             rs->Update();
             edit(d, 40, "Hello from a captured page, café and room 404");
         }},
        {"typing in a text record (rich text)",
         [&](dao::Database& d) { edit(d, 2, "{\\rtf1\\ansi typed {\\b hello} there\\par the end\\par}"); }},
        {"typing that leaves the pieces of a word but not the word",
         [&](dao::Database& d) { edit(d, 1, "help, a yellow page"); }},
        {"typing that empties a record", [&](dao::Database& d) { edit(d, 1, ""); }},
        {"an edit rolled back",
         [&](dao::Database& d) {
             d.BeginTrans();
             edit(d, 4, "goodbye everything");
             d.Rollback();
         }},
        {"a record deleted",
         [&](dao::Database& d) {
             auto rs = d.OpenRecordset("SELECT * FROM Imports");
             rs->FindFirst("DocNum = 3");
             ASSERT_FALSE(rs->NoMatch());
             rs->Delete();
         }},
        {"a mass delete",
         [&](dao::Database& d) {
             d.BeginTrans();
             for (int doc : {5, 6, 7}) d.Execute("DELETE FROM Imports WHERE DocNum = ?", dao::dbFailOnError, {vb::Variant(doc)});
             d.CommitTrans();
         }},
    };
    for (const Write& w : writes) {
        w.apply(*db_);
        w.apply(*plain);
        std::vector<long> live;
        for (auto rs = db_->OpenRecordset("SELECT DocNum FROM Imports ORDER BY DocNum", dao::dbOpenSnapshot);
             !rs->EOF_(); rs->MoveNext())
            live.push_back(vb::CLng(rs->Fields(0).Value()));
        for (const auto& p : kPhrases) {
            const auto withIndex = mainwin::TextStatement(p.words, p.wholeWord, std::nullopt, true);
            const auto scan = mainwin::TextStatement(p.words, p.wholeWord, std::nullopt, false);
            std::vector<long> scanned;
            auto rs = plain->OpenRecordset(scan.sql, dao::dbOpenSnapshot, scan.params);
            for (; !rs->EOF_(); rs->MoveNext()) scanned.push_back(vb::CLng(rs->Fields("DocNum").Value()));
            EXPECT_EQ(Run(withIndex), scanned) << w.path << ": " << p.words[0];
            EXPECT_EQ(Run(withIndex), ByPatternMatch(p)) << w.path << ": " << p.words[0];
            // The index's own answer, before the pattern match reads a
            // record: every record found, and none that is gone.
            std::vector<std::string> patterns;
            for (const auto& word : p.words) patterns.push_back(mainwin::PhrasePattern(word, p.wholeWord));
            const std::string match = textindex::PrefilterQuery(patterns);
            if (match.empty()) continue;
            std::vector<long> named;
            for (auto ix = db_->OpenRecordset("SELECT rowid FROM ImportsText WHERE ImportsText MATCH ? ORDER BY rowid",
                                              dao::dbOpenSnapshot, {vb::Variant(match)});
                 !ix->EOF_(); ix->MoveNext())
                named.push_back(vb::CLng(ix->Fields(0).Value()));
            EXPECT_TRUE(std::includes(named.begin(), named.end(), scanned.begin(), scanned.end()))
                << w.path << ": " << p.words[0];
            EXPECT_TRUE(std::includes(live.begin(), live.end(), named.begin(), named.end()))
                << w.path << ": " << p.words[0] << ": the index names a record that is gone";
        }
    }
    plain->Close();
    CompactAndReopen();
    ExpectAllAgree("after the writes and a compaction");
}

// An index that is damaged or out of step with the records is found so
// before a search reads it; the search makes it again and finds what a scan
// finds.
TEST_F(SearchIndex, ASearchThroughADamagedIndexMakesItAgain) {
    // Its pages of entries overwritten; its structure record (10) left, so it can still be dropped.
    ASSERT_TRUE(textindex::InStep(*db_));
    db_->ExecuteNative("UPDATE ImportsText_data SET block = zeroblob(16) WHERE id > 10");
    EXPECT_FALSE(textindex::InStep(*db_));
    const auto s = mainwin::TextStatement({"hello"}, false, std::nullopt, true);
    ASSERT_NE(s.sql.find("MATCH"), std::string::npos);
    std::vector<long> found;
    mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
    EXPECT_EQ(found, (std::vector<long>{1, 2, 3}));
    EXPECT_TRUE(textindex::InStep(*db_));
    ExpectAllAgree("made again after the damage");

    // Emptied, it finds nothing, and is found out of step.
    db_->ExecuteNative("INSERT INTO ImportsText (ImportsText) VALUES ('delete-all')");
    EXPECT_FALSE(textindex::InStep(*db_));
    found.clear();
    mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
    EXPECT_EQ(found, (std::vector<long>{1, 2, 3}));
}

// Entries left by a record deleted behind the index's back (by another
// SQLite client that set the file's trigger aside, so that no mark of it is
// left either) change no search's rows, since every hit is confirmed; but
// they are found, and the index is made again without them.
TEST_F(SearchIndex, EntriesOfARecordDeletedBehindTheIndexAreFoundAndCleared) {
    // A record without a number is not in the index by design: no fault.
    db_->Execute("INSERT INTO Imports (Title, Text1) VALUES (?, ?)", dao::dbFailOnError,
                 {vb::Variant("unnumbered"), vb::Variant("an unnumbered note")});
    ASSERT_TRUE(textindex::InStep(*db_));
    const std::string match = textindex::PrefilterQuery({"*hello*"});
    auto named = [&] {
        std::vector<long> out;
        for (auto ix = db_->OpenRecordset("SELECT rowid FROM ImportsText WHERE ImportsText MATCH ? ORDER BY rowid",
                                          dao::dbOpenSnapshot, {vb::Variant(match)});
             !ix->EOF_(); ix->MoveNext())
            out.push_back(vb::CLng(ix->Fields(0).Value()));
        return out;
    };
    std::string deleteTrigger;
    for (const auto& sql : recipe::TextIndexSchema())
        if (sql.rfind("CREATE TRIGGER ImportsText_ad", 0) == 0) deleteTrigger = sql;
    ASSERT_FALSE(deleteTrigger.empty());
    db_->ExecuteNative("DROP TRIGGER ImportsText_ad");
    OtherClient("DELETE FROM Imports WHERE DocNum = 2");
    db_->ExecuteNative(deleteTrigger);
    ASSERT_TRUE(textindex::Present(*db_));
    ASSERT_EQ(named(), (std::vector<long>{1, 2, 3}));

    EXPECT_FALSE(textindex::InStep(*db_));
    const auto s = mainwin::TextStatement({"hello"}, false, std::nullopt, true);
    std::vector<long> found;
    mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
    EXPECT_EQ(found, (std::vector<long>{1, 3}));
    EXPECT_EQ(named(), (std::vector<long>{1, 3}));
    EXPECT_TRUE(textindex::InStep(*db_));
}

TEST_F(SearchIndex, AnIndexThatLostItsTriggersIsMadeAgain) {
    db_->Execute("DROP TRIGGER ImportsText_ad");
    EXPECT_FALSE(textindex::Present(*db_));
    textindex::Make(*db_);
    ASSERT_TRUE(textindex::Present(*db_));
    ExpectAllAgree("made again");
}

// A file whose index an earlier version made (its words kept without their
// places or the gaps between them, so a phrase cannot be confirmed there) is
// found so; the search makes the index again and finds what a scan finds.
TEST_F(SearchIndex, AnIndexOfAnEarlierFormIsMadeAgain) {
    db_->ExecuteNative("DROP TABLE ImportsWords");
    db_->ExecuteNative("CREATE VIRTUAL TABLE ImportsWords USING fts5(Text1, content='Imports', content_rowid='DocNum', "
                       "tokenize='ascii', detail='none', columnsize=0)");
    db_->ExecuteNative("INSERT INTO ImportsWords (rowid, Text1) SELECT DocNum, shown_text(Text1) FROM Imports "
                       "WHERE DocNum IS NOT NULL");
    EXPECT_FALSE(textindex::Present(*db_));
    EXPECT_FALSE(textindex::InStep(*db_));
    const auto s = mainwin::TextStatement({"Hello World"}, false, std::nullopt, true);
    std::vector<long> found;
    mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
    EXPECT_EQ(found, std::vector<long>{1});
    EXPECT_TRUE(textindex::InStep(*db_));
    auto form = db_->OpenRecordset("SELECT sql FROM sqlite_master WHERE name = 'ImportsWords'", dao::dbOpenSnapshot);
    EXPECT_NE(vb::CStr(form->Fields(0).Value()).find("words_and_gaps"), std::string::npos);
    ExpectAllAgree("made again from the earlier form");
}

// Another SQLite client writes the records (a new one, an edit, a delete)
// with none of the program's functions: every write goes through, each
// leaves its mark, and the next check finds the index out of step; a search
// makes it again and finds the new words.
TEST_F(SearchIndex, WritesOfAnotherSQLiteClientGoThroughAndAreFound) {
    ASSERT_TRUE(textindex::InStep(*db_));
    OtherClient("UPDATE Imports SET Text1 = 'Glaciers carve the valleys' WHERE DocNum = 1");
    OtherClient("INSERT INTO Imports (DocNum, Title, Text1) VALUES (90, 'Deltas', 'Deltas spread silt wide')");
    OtherClient("DELETE FROM Imports WHERE DocNum = 3");
    EXPECT_TRUE(textindex::Present(*db_));
    EXPECT_FALSE(textindex::InStep(*db_));
    for (const auto& [phrase, expected] : {std::pair<std::string, std::vector<long>>{"carve the", {1}},
                                           {"silt wide", {90}},
                                           {"Hello World", {}}}) {
        const auto s = mainwin::TextStatement({phrase}, false, std::nullopt, true);
        std::vector<long> found;
        mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
        EXPECT_EQ(found, expected) << phrase;
    }
    EXPECT_TRUE(textindex::InStep(*db_));
    ExpectAllAgree("made again after another client's writes");
    // The program's own writes leave no mark.
    db_->Execute("UPDATE Imports SET Text1 = 'Fjords run deep' WHERE DocNum = 1", dao::dbFailOnError);
    EXPECT_TRUE(textindex::InStep(*db_));
}

// A file whose index was fed by triggers of the file itself (through
// functions no other client has) is brought to the form any client can
// write, its records and their index whole.
TEST_F(SearchIndex, AFileWhoseOwnTriggersFedTheIndexIsBroughtToTheNewForm) {
    for (const char* t : {"ImportsText_ai", "ImportsText_ad", "ImportsText_au"})
        db_->ExecuteNative(std::string("DROP TRIGGER ") + t);
    for (const auto& [name, definition] : recipe::TextIndexConnectionTriggers())
        db_->ExecuteNative("DROP TRIGGER temp." + name);
    db_->ExecuteNative("DROP TABLE ConnectionTriggers");
    db_->ExecuteNative("DROP TABLE TextIndexStale");
    db_->ExecuteNative("CREATE TRIGGER ImportsText_ai AFTER INSERT ON Imports WHEN new.DocNum IS NOT NULL BEGIN "
                       "INSERT INTO ImportsText (rowid, Text1) VALUES (new.DocNum, shown_text(new.Text1)); "
                       "INSERT INTO ImportsWords (rowid, Text1) VALUES (new.DocNum, shown_text(new.Text1)); END");
    db_->ExecuteNative("CREATE TRIGGER ImportsText_ad AFTER DELETE ON Imports WHEN old.DocNum IS NOT NULL BEGIN "
                       "INSERT INTO ImportsText (ImportsText, rowid, Text1) VALUES ('delete', old.DocNum, "
                       "shown_text(old.Text1)); INSERT INTO ImportsWords (ImportsWords, rowid, Text1) VALUES "
                       "('delete', old.DocNum, shown_text(old.Text1)); END");
    db_->ExecuteNative("CREATE TRIGGER ImportsText_au AFTER UPDATE OF DocNum, Text1 ON Imports BEGIN "
                       "INSERT INTO ImportsText (ImportsText, rowid, Text1) SELECT 'delete', old.DocNum, "
                       "shown_text(old.Text1) WHERE old.DocNum IS NOT NULL; INSERT INTO ImportsWords (ImportsWords, "
                       "rowid, Text1) SELECT 'delete', old.DocNum, shown_text(old.Text1) WHERE old.DocNum IS NOT NULL; "
                       "INSERT INTO ImportsText (rowid, Text1) SELECT new.DocNum, shown_text(new.Text1) WHERE "
                       "new.DocNum IS NOT NULL; INSERT INTO ImportsWords (rowid, Text1) SELECT new.DocNum, "
                       "shown_text(new.Text1) WHERE new.DocNum IS NOT NULL; END");
    db_->Close();
    db_ = dao::DBEngine.OpenDatabase(path_);
    EXPECT_FALSE(textindex::Present(*db_));
    EXPECT_FALSE(textindex::InStep(*db_));
    textindex::Make(*db_);
    EXPECT_TRUE(textindex::InStep(*db_));
    ExpectAllAgree("brought to the new form");
    db_->Close();
    OtherClient("UPDATE Imports SET Text1 = 'Glaciers carve the valleys' WHERE DocNum = 1");
    db_ = dao::DBEngine.OpenDatabase(path_);
    EXPECT_FALSE(textindex::InStep(*db_));
}

// As the search runs: the index's check on the program's connection, the
// statement on the results list's own, all inside one run of reads. An
// index found out of step is made again inside it; the index made is on
// disk at once, and the list's reads after it read it.
TEST_F(SearchIndex, AnIndexMadeAgainInsideASearchsReadsIsReadByIt) {
    db_->Execute("DROP TRIGGER ImportsText_ad");
    const auto s = mainwin::TextStatement({"there"}, true, std::nullopt, true);
    dao::Data list;
    list.DatabaseName(path_);
    list.RecordSource(s.sql, s.params);
    {
        dao::ReadsTogether reads;
        mainwin::RunRepairingIndex(*db_, s, [&] { list.Refresh(); });
        dao::DatabasePtr another = dao::DBEngine.OpenDatabase(path_);
        EXPECT_TRUE(textindex::Present(*another));
        another->Close();
        std::vector<long> found;
        for (int r = 0; r < list.BoundRowCount(); ++r) found.push_back(vb::CLng(list.BoundRowValue(r, "DocNum")));
        EXPECT_EQ(found, ByPatternMatch({{"there"}, true}));
    }
    EXPECT_TRUE(textindex::InStep(*db_));
}

// A word index made before it kept each text's number of words and gaps is
// still of use (it is not made again), but cannot tell the last words of a
// text from others: whole words are read in every candidate there. Its
// engine would count the words of the stored rich text instead, where codes
// go on after the last word shown.
TEST_F(SearchIndex, AWordIndexWithoutTheTextsLengthsHasWholeWordsRead) {
    db_->ExecuteNative("DROP TABLE ImportsWords");
    db_->ExecuteNative("CREATE VIRTUAL TABLE ImportsWords USING fts5(Text1, content='Imports', content_rowid='DocNum', "
                       "tokenize='words_and_gaps', detail='full', columnsize=0)");
    db_->ExecuteNative("INSERT INTO ImportsWords (rowid, Text1) SELECT DocNum, shown_text(Text1) FROM Imports "
                       "WHERE DocNum IS NOT NULL");
    EXPECT_TRUE(textindex::InStep(*db_));
    const auto s = mainwin::TextStatement({"there"}, true, std::nullopt, true);
    std::vector<long> found;
    mainwin::RunRepairingIndex(*db_, s, [&] { found = Run(s); });
    EXPECT_EQ(found, ByPatternMatch({{"there"}, true}));
    EXPECT_EQ(std::count(found.begin(), found.end(), 18), 0) << "the rich text ends with the word";
    ExpectAllAgree("with a word index of the earlier form");
}

// The word index keeps the beginning of a word longer than the engine keeps
// whole: a phrase whose word is that beginning is not taken from it, and the
// record, which holds the pieces of the phrase but not the phrase, is read.
TEST_F(SearchIndex, APhraseWithAWordTooLongForTheWordIndexIsReadToBeSure) {
    const std::string kept = "k" + std::string(32767, 'w');
    Add(*db_, 50, kept + "x tail, ww tail");
    for (const std::string& phrase : {kept + " tail", kept + "x tail"}) {
        const auto s = mainwin::TextStatement({phrase}, false, std::nullopt, true);
        ASSERT_NE(s.sql.find("ImportsText"), std::string::npos);
        EXPECT_EQ(Run(s), ByPatternMatch({{phrase}, false})) << phrase.substr(phrase.size() - 8);
    }
    EXPECT_EQ(Run(mainwin::TextStatement({kept + " tail"}, false, std::nullopt, true)), std::vector<long>{});
}

TEST(SearchIndexQuery, OnlyPlainAsciiRunsOfThreeGoToTheIndex) {
    struct Case {
        std::string pattern, query;
    } cases[] = {
        {"*hello*", "\"ell\" AND \"hel\" AND \"llo\""},
        {"*HeLLo*", "\"ell\" AND \"hel\" AND \"llo\""},
        {"*ab*", ""},
        {"*ab?cd*", ""},
        {"*café*", "\"caf\""},
        {"*привет*", ""},
        {"*[!a-z!0-9]don't[!a-z!0-9]*", "\"don\" AND \"n't\" AND \"on'\""},
        {"*[abc*", "\"[ab\" AND \"abc\""},
        {"*a\"bc*", "\"\"\"bc\" AND \"a\"\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(textindex::PrefilterQuery({c.pattern}), c.query) << c.pattern;
}

// The keyword statements: every chosen keyword without regard to case, the
// same keyword twice demanded once, the date range inclusive at both ends.
TEST_F(SearchIndex, KeywordSearchesFindTheRecordsCarryingEveryKeyword) {
    const std::pair<int, const char*> keys[] = {{1, "Garden"}, {1, "roses"}, {2, "garden"}, {2, "Roses"},
                                                {2, "spring"}, {4, "GARDEN"}, {5, "spring"},
                                                {4, "été"},    {5, "Ärger"},  {4, "Café"},
                                                {5, "zoé"},    {1, "Zo"}};
    for (const auto& [n, k] : keys)
        db_->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES (?, ?)", dao::dbFailOnError,
                     {vb::Variant(k), vb::Variant(n)});
    const double day1 = 40000, day2 = 40010, day4 = 40020;
    for (auto [n, d] : {std::pair{1, day1}, std::pair{2, day2}, std::pair{4, day4}})
        db_->Execute("UPDATE Imports SET [File Date] = ? WHERE DocNum = ?", dao::dbFailOnError,
                     {vb::Variant(vb::DateTime(d)), vb::Variant(n)});
    auto run = [&](const std::vector<std::string>& k, std::optional<mainwin::DateRange> dates = std::nullopt) {
        auto v = Run(mainwin::KeywordStatement(k, dates));
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(run({"garden"}), (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(run({"GARDEN", "roses"}), (std::vector<long>{1, 2}));
    EXPECT_EQ(run({"garden", "roses", "spring"}), (std::vector<long>{2}));
    EXPECT_EQ(run({"garden", "garden"}), (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(run({"spring", "spring", "spring"}), (std::vector<long>{2, 5}));
    EXPECT_EQ(run({"Title"}), std::vector<long>{});  // a column's name is a keyword like any other
    // Letters beyond A to Z fold too; an accent still counts.
    EXPECT_EQ(run({"ÉTÉ"}), std::vector<long>{4});
    EXPECT_EQ(run({"ärger", "SPRING"}), std::vector<long>{5});
    EXPECT_EQ(run({"ete"}), std::vector<long>{});
    // A keyword beyond ASCII with an ASCII beginning, in any case.
    EXPECT_EQ(run({"CAFÉ"}), std::vector<long>{4});
    EXPECT_EQ(run({"ZOÉ", "garden"}), std::vector<long>{});
    EXPECT_EQ(run({"ZOÉ"}), std::vector<long>{5});
    EXPECT_EQ(run({"zO"}), std::vector<long>{1});
    EXPECT_EQ(run({"cafe"}), std::vector<long>{});
    const mainwin::DateRange ends{vb::DateTime(day2), vb::DateTime(day4)};
    EXPECT_EQ(run({"garden"}, ends), (std::vector<long>{2, 4}));
    EXPECT_EQ(run({"garden", "roses"}, ends), (std::vector<long>{2}));
    EXPECT_EQ(run({"garden", "roses", "spring"}, mainwin::DateRange{vb::DateTime(day4), vb::DateTime(day4 + 5)}),
              std::vector<long>{});
    // The text search takes the same range.
    EXPECT_EQ(Run(mainwin::TextStatement({"e"}, false, ends, true)), (std::vector<long>{2, 4}));
}

// Each keyword statement, read as the results list reads it (by position,
// a page of rows at a time), lists the records a reading of every keyword
// row finds, by number, each once: any letter's case, letters beyond ASCII
// after an ASCII beginning of either case (the narrowing the keyword index
// serves), and a keyword hundreds of records share.
TEST_F(SearchIndex, KeywordSearchesListWhatAReadingOfEveryKeywordRowFinds) {
    for (int n = 100; n < 400; ++n) Add(*db_, n, "many");
    std::vector<std::pair<long, std::string>> rows = {
        {1, "Zoé"},    {2, "zoÉ"},     {3, "ZOE"},   {4, "zo"},     {5, "zoë"},   {6, "x_é"},    {7, "X_É"},
        {8, "x@é"},    {9, "Zé"},      {10, "zé"},   {11, "{é"},    {12, "été"},  {1, "ÉTÉ"},    {2, "Été"},
        {3, "été "},   {4, "Ärger"},   {5, "äRGER"}, {6, "Straße"}, {7, "STRASSE"}, {8, "straSSE"}, {9, "Ωmega"},
        {10, "ωMEGA"}, {11, "common"}, {12, "ÉTÉ"}, {1, "ZOÉ"}};
    for (long n = 100; n < 400; ++n) {
        rows.push_back({n, n % 3 ? "Common" : "COMMON"});
        if (n % 7 == 0) rows.push_back({n, "zoé"});
        if (n % 5 == 0) rows.push_back({n, "ÉTÉ"});
    }
    rows.push_back({999, "common"});  // a keyword row whose record is gone
    // The rows go in as stored files may hold them: a record can carry one
    // keyword in two spellings beyond ASCII case (12 "été" and "ÉTÉ", 1 "Zoé"
    // and "ZOÉ"), which the program's own keyword rows refuse.
    for (const auto& [n, k] : rows)
        db_->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES (?, ?)", dao::dbFailOnError,
                     {vb::Variant(k), vb::Variant(n)});
    std::set<long> records;
    {
        auto rs = db_->OpenRecordset("SELECT DocNum FROM Imports", dao::dbOpenSnapshot);
        for (; !rs->EOF_(); rs->MoveNext()) records.insert(vb::CLng(rs->Fields(0).Value()));
    }
    auto scan = [&](const std::vector<std::string>& keys) {
        std::vector<long> out;
        for (long n : records) {
            bool all = true;
            for (const auto& k : keys) {
                bool has = false;
                for (const auto& [m, stored] : rows) has = has || (m == n && dao::CompareFolded(stored, k) == 0);
                all = all && has;
            }
            if (all) out.push_back(n);
        }
        return out;
    };
    auto listed = [&](const std::vector<std::string>& keys) {
        const auto s = mainwin::KeywordStatement(keys, std::nullopt);
        dao::Data data;
        data.DatabaseName(path_);
        data.RecordSource(s.sql, s.params);
        data.Refresh();
        std::vector<long> out;
        for (int r = 0; r < data.BoundRowCount(); ++r) {
            out.push_back(vb::CLng(data.BoundRowValue(r, "DocNum")));
            EXPECT_EQ(data.BoundRowText(r, "Title"), "Record " + std::to_string(out.back())) << keys[0];
        }
        return out;
    };
    const std::vector<std::vector<std::string>> searches = {
        {"ZOÉ"},          {"zoé"},    {"zo"},        {"ZOE"},    {"X_é"},       {"x@É"},           {"ZÉ"},
        {"{É"},           {"ÉTÉ"},    {"été"},       {"ÄRGER"},  {"strasse"},   {"straße"},        {"ΩMEGA"},
        {"common"},       {"COMMON"}, {"Common", "zoé"}, {"common", "ÉTÉ", "zOÉ"}, {"été", "été"}, {"ÉTÉ", "zoé"},
        {"ete"}, {"zoe", "common"}};
    for (const auto& keys : searches) {
        const auto expected = scan(keys);
        EXPECT_EQ(listed(keys), expected) << keys[0] << " and " << keys.size() - 1 << " more";
    }
    // The searches above are not all empty: the common keyword lists 301.
    EXPECT_EQ(scan({"common"}).size(), 301u);
    // Record 1 carries "Zoé" and "ZOÉ": it is listed once, in its place.
    const auto z = listed({"ZOÉ"});
    ASSERT_GE(z.size(), 3u);
    EXPECT_EQ(std::vector<long>(z.begin(), z.begin() + 3), (std::vector<long>{1, 2, 105}));
}

}  // namespace

namespace {

using testsupport::BytesRead;

// A collection of `n` records with its index, written as another program
// would fill it (the records in one transaction), then indexed once.
std::string CollectionOf(const std::string& dir, int n) {
    const std::string path = dir + "/" + std::to_string(n) + ".mdb";
    {
        auto d = dao::DBEngine.CreateDatabase(path);
        for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*d, t);
        for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*d, ix);
        d->Close();
    }
    sqlite3* c = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &c), SQLITE_OK);
    sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(c, "INSERT INTO Imports (DocNum, Title, Text1) VALUES (?1, 'Record ' || ?1, 'Notes of record ' || ?1)",
                       -1, &ins, nullptr);
    for (int doc = 1; doc <= n; ++doc) {
        sqlite3_bind_int(ins, 1, doc);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(c);
    auto d = dao::DBEngine.OpenDatabase(path);
    recipe::AppendTextIndex(*d);
    d->Close();
    return path;
}

// The check of the index that every start makes reads no more of the file
// for a large collection than for a small one but for the deeper trees of
// a larger file: a check that reads a whole index of the records (at least
// their numbers, some nine bytes each) grows with them, and the start with it.
TEST(StartsIndexCheck, ReadsNoWholeIndexOfTheRecords) {
    std::string tmpl = (fs::temp_directory_path() / "index-check-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data());
    const int sizes[] = {5000, 200000};
    std::vector<long long> read;
    for (int n : sizes) {
        const std::string path = CollectionOf(dir, n);
        auto d = dao::DBEngine.OpenDatabase(path);
        const long long before = BytesRead();
        EXPECT_TRUE(textindex::InStepUncounted(*d)) << n;
        read.push_back(BytesRead() - before);
        // Another program's record is still caught.
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &c), SQLITE_OK);
        sqlite3_exec(c, "INSERT INTO Imports (DocNum, Title) VALUES (900000, 'from elsewhere')", nullptr, nullptr, nullptr);
        sqlite3_close(c);
        EXPECT_FALSE(textindex::InStepUncounted(*d)) << n;
        d->Close();
    }
    const double perRecord = static_cast<double>(read[1] - read[0]) / (sizes[1] - sizes[0]);
    EXPECT_LT(perRecord, 3.0) << "read " << read[0] << " bytes for " << sizes[0] << " records, " << read[1] << " for "
                              << sizes[1];
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
