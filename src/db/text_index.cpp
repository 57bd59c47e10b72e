#include "db/text_index.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "db/template/recipe.h"
#include "platform/dao/word_tokens.h"
#include "platform/vb/variant.h"

namespace textindex {

namespace {

const char* const kParts[] = {"ImportsText", "ImportsWords", "TextIndexStale", "ImportsText_ai", "ImportsText_ad",
                              "ImportsText_au"};
const char* const kIndexes[] = {"ImportsText", "ImportsWords"};

long Count(dao::Database& db, const std::string& sql, const dao::Params& params = {}) {
    auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, params);
    return vb::CLng(rs->Fields(0).Value());
}

// "<column> IN (?, ?, ...)" for `names`, with their values.
std::string NamedIn(const std::vector<std::string>& names, dao::Params& params, const char* column = "name") {
    std::string in;
    for (const auto& n : names) {
        in += in.empty() ? "?" : ", ?";
        params.push_back(vb::Variant(n));
    }
    return std::string(column) + " IN (" + in + ")";
}

std::vector<std::string> ConnectionTriggerNames() {
    std::vector<std::string> names;
    for (const auto& [name, definition] : recipe::TextIndexConnectionTriggers()) names.push_back(name);
    return names;
}

long PartsPresent(dao::Database& db) {
    dao::Params names;
    const std::string in = NamedIn(std::vector<std::string>(std::begin(kParts), std::end(kParts)), names);
    return Count(db, "SELECT count(*) FROM sqlite_master WHERE " + in, names);
}

// Whether the file keeps the connection triggers that feed the index.
bool ConnectionTriggersKept(dao::Database& db) {
    if (Count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
              {vb::Variant(dao::kConnectionTriggers)}) == 0)
        return false;
    dao::Params params;
    const std::string in = NamedIn(ConnectionTriggerNames(), params, "Name");
    return Count(db, std::string("SELECT count(*) FROM ") + dao::kConnectionTriggers + " WHERE " + in, params) ==
           static_cast<long>(params.size());
}

// Whether this connection has made them.
bool ConnectionTriggersMade(dao::Database& db) {
    dao::Params params;
    const std::vector<std::string> names = ConnectionTriggerNames();
    const std::string in = NamedIn(names, params);
    return Count(db, "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' AND " + in, params) ==
           static_cast<long>(names.size());
}

std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

using dao::words::WordByte;

// `text` as a string of a full-text query, its quotes doubled.
std::string Quoted(std::string_view text) {
    std::string q = "\"";
    for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + '"';
}

// The literal runs of a pattern, as the pattern match reads it.
std::vector<std::string> LiteralRuns(std::string_view p) {
    std::vector<std::string> runs;
    std::string run;
    auto end = [&] {
        if (run.size() >= 3) runs.push_back(run);
        run.clear();
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '[') {
            const std::size_t close = p.find(']', i + 1);
            if (close != std::string_view::npos) {
                end();
                i = close;
                continue;
            }
            run += c;  // a "[" that closes nothing is a plain character
        } else if (c == '*' || c == '?' || c == '#' || static_cast<unsigned char>(c) >= 0x80) {
            end();
        } else {
            run += c;
        }
    }
    end();
    return runs;
}

// An index made before it read the shown text holds the rich-text codes,
// one made before the words were kept has triggers that leave them out, one
// made before the words kept their places and gaps cannot confirm a phrase,
// and one whose triggers in the file fed it themselves (through functions
// other SQLite clients lack) has none that mark another client's writes:
// each is made again.
bool OfThisForm(dao::Database& db) {
    auto rs = db.OpenRecordset(
        "SELECT count(*) FROM sqlite_master WHERE (name = ? AND sql LIKE ? AND NOT sql LIKE ?) OR (name = ? AND sql LIKE ?)",
        dao::dbOpenSnapshot,
        {vb::Variant("ImportsText_ai"), vb::Variant("*TextIndexStale*"), vb::Variant("*shown_text*"),
         vb::Variant("ImportsWords"), vb::Variant(std::string("*tokenize='") + dao::words::kTokenizer + "'*")});
    return vb::CLng(rs->Fields(0).Value()) == 2;
}

// Three characters of `text` that the index keeps as they are: letters,
// digits and blanks of ASCII; "" when it has none.
std::string PieceOf(const std::string& text) {
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        run = plain(text[i]) ? run + 1 : 0;
        if (run == 3) return text.substr(i - 2, 3);
    }
    return {};
}

// The first word of `text` that is plain ASCII letters and digits, folded
// as the word index folds it; "" when it has none. Words run between ASCII
// characters other than letters and digits.
std::string WordOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !WordByte(text[i])) ++i;
        std::size_t end = i;
        bool plain = true;
        for (; end < text.size() && WordByte(text[end]); ++end) plain = plain && static_cast<unsigned char>(text[end]) < 0x80;
        if (plain && end > i) return Folded(text.substr(i, end - i));
        i = end;
    }
    return {};
}

bool Named(dao::Database& db, const char* index, const std::string& match, long doc) {
    auto rs = db.OpenRecordset(std::string("SELECT count(*) FROM ") + index + " WHERE " + index + " MATCH ? AND rowid = ?",
                               dao::dbOpenSnapshot, {vb::Variant(match), vb::Variant(doc)});
    return vb::CLng(rs->Fields(0).Value()) > 0;
}

// Whether the record `doc`, whose shown text is `text`, is in both indexes.
bool Indexed(dao::Database& db, long doc, const std::string& text) {
    const std::string piece = PieceOf(text), word = PhraseQuery(WordOf(text));
    return (piece.empty() || Named(db, "ImportsText", PrefilterQuery({"*" + piece + "*"}), doc)) &&
           (word.empty() || Named(db, "ImportsWords", word, doc));
}

// How many records the index holds: the engine keeps the number at the head
// of the index's record of averages (id 1 of its data table), a varint.
// Every insert into the index adds one and every removal takes one away, so
// entries left behind by a record deleted without telling the index, or a
// record never given to it, show as a difference from the records' count.
std::optional<std::uint64_t> IndexedCount(dao::Database& db, const std::string& index) {
    auto rs = db.OpenRecordset("SELECT hex(substr(block, 1, 9)) FROM " + index + "_data WHERE id = 1",
                               dao::dbOpenSnapshot);
    if (rs->EOF_() || rs->Fields(0).Value().IsNull()) return std::nullopt;
    const std::string hex = vb::CStr(rs->Fields(0).Value());
    std::uint64_t v = 0;
    for (std::size_t i = 0; i + 1 < hex.size() && i < 18; i += 2) {
        const auto byte = static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
        if (i == 16) return (v << 8) | byte;  // a ninth byte gives all its bits
        v = (v << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return v;
    }
    return std::nullopt;
}

// The records the index should hold: those with a number.
std::uint64_t NumberedRecords(dao::Database& db) {
    // count(*) walks the smallest index; the records without a number are
    // found through the record-number index, where they sort first.
    auto all = db.OpenRecordset("SELECT count(*) FROM Imports", dao::dbOpenSnapshot);
    auto unnumbered = db.OpenRecordset("SELECT count(*) FROM Imports WHERE DocNum IS NULL", dao::dbOpenSnapshot);
    return static_cast<std::uint64_t>(vb::CDbl(all->Fields(0).Value()) - vb::CDbl(unnumbered->Fields(0).Value()));
}

// The connections that found the index in step, each with its mark of
// changes at the time. While the mark stays, every change since came from
// the connection's own queries, whose triggers keep the index and its count
// in step: a search need not count the records again (at a million records
// the count reads some 3 000 pages, 20 ms and more). Another connection's
// commit, a schema change or a statement beside the triggers moves it.
struct Checked {
    std::weak_ptr<dao::detail::DbCore> core;
    std::string mark;
};
std::mutex gCheckedMutex;
std::vector<Checked> gChecked;

// The newest records and some spread over the rest, each looked for in the
// index by a piece of its own text: an index filled from other text, or
// damaged, misses them even where the counts agree.
bool SampleIndexed(dao::Database& db) {
    std::vector<std::pair<long, std::string>> sample;
    auto take = [&](dao::RecordsetPtr rs) {
        for (; !rs->EOF_(); rs->MoveNext()) {
            const vb::Variant t = rs->Fields(1).Value();
            sample.emplace_back(vb::CLng(rs->Fields(0).Value()), t.IsNull() ? std::string() : vb::CStr(t));
        }
    };
    take(db.OpenRecordset("SELECT DocNum, shown_text(Text1) FROM Imports WHERE DocNum IS NOT NULL "
                          "ORDER BY DocNum DESC LIMIT 4",
                          dao::dbOpenSnapshot));
    // Each end from the number index by itself: asked together, the engine
    // reads the whole index for them.
    const vb::Variant lowest = db.OpenRecordset("SELECT min(DocNum) FROM Imports", dao::dbOpenSnapshot)->Fields(0).Value();
    const vb::Variant highest = db.OpenRecordset("SELECT max(DocNum) FROM Imports", dao::dbOpenSnapshot)->Fields(0).Value();
    if (!lowest.IsNull() && !highest.IsNull()) {
        const long lo = vb::CLng(lowest), hi = vb::CLng(highest);
        for (int k = 1; k <= 4; ++k)
            take(db.OpenRecordset("SELECT DocNum, shown_text(Text1) FROM Imports WHERE DocNum >= ? "
                                  "ORDER BY DocNum LIMIT 1",
                                  dao::dbOpenSnapshot, {vb::Variant(lo + (hi - lo) * k / 5)}));
    }
    for (const auto& [doc, text] : sample)
        if (!Indexed(db, doc, text)) return false;
    return true;
}

}  // namespace

namespace {

bool Check(dao::Database& db, bool countRecords) {
    // The check's dozen reads, from one read of the file.
    dao::ReadsTogether reads;
    if (!Present(db)) return false;
    std::string mark = db.OwnChangesMark();
    auto mine = [&](const Checked& c) { return c.core.lock() == db.Core(); };
    {
        std::lock_guard lock(gCheckedMutex);
        for (const Checked& c : gChecked)
            if (mine(c) && c.mark == mark) return true;
    }
    bool inStep = false;
    try {
        // Without its own triggers this connection's writes would leave the
        // index behind; a connection opened before the file kept them makes
        // them now.
        if (!ConnectionTriggersMade(db)) {
            db.MakeConnectionTriggers();
            mark = db.OwnChangesMark();
        }
        // A mark left is another client's write since the index was made.
        inStep = ConnectionTriggersMade(db) && Count(db, "SELECT count(*) FROM TextIndexStale") == 0;
        // Uncounted, the two indexes must at least hold as many records.
        const std::optional<std::uint64_t> records =
            !inStep ? std::nullopt
                    : countRecords ? std::optional<std::uint64_t>(NumberedRecords(db)) : IndexedCount(db, kIndexes[0]);
        for (const char* index : kIndexes) {
            const std::optional<std::uint64_t> indexed = IndexedCount(db, index);
            inStep = inStep && records && indexed && *indexed == *records;
        }
        inStep = inStep && SampleIndexed(db);
    } catch (const vb::Error&) {
        inStep = false;  // an index that cannot be read is no help either
    }
    // Only a whole check spares the next one.
    if (!countRecords && inStep) return true;
    std::lock_guard lock(gCheckedMutex);
    std::erase_if(gChecked, [&](const Checked& c) { return c.core.expired() || mine(c); });
    if (inStep) gChecked.push_back({db.Core(), mark});
    return inStep;
}

}  // namespace

bool InStep(dao::Database& db) { return Check(db, true); }

bool InStepUncounted(dao::Database& db) { return Check(db, false); }

bool Present(dao::Database& db) {
    return PartsPresent(db) == static_cast<long>(std::size(kParts)) && OfThisForm(db) && ConnectionTriggersKept(db);
}

void Make(dao::Database& db) {
    // All of it or nothing: an index without its triggers would miss edits.
    db.BeginTrans();
    try {
        for (const char* t : {"ImportsText_ai", "ImportsText_ad", "ImportsText_au"})
            db.ExecuteNative(std::string("DROP TRIGGER IF EXISTS main.") + t);
        for (const auto& t : ConnectionTriggerNames()) db.ExecuteNative("DROP TRIGGER IF EXISTS temp." + t);
        for (const char* t : {"ImportsText", "ImportsWords", "TextIndexStale"})
            db.ExecuteNative(std::string("DROP TABLE IF EXISTS ") + t);
        for (const auto& sql : recipe::TextIndexSchema()) db.ExecuteNative(sql);
        db.CommitTrans();
    } catch (...) {
        // A commit the disk refused leaves the transaction open: it goes too.
        if (db.InTransaction()) db.Rollback();
        throw;
    }
    db.MakeConnectionTriggers();
}

std::string PrefilterQuery(const std::vector<std::string>& patterns) {
    std::set<std::string> grams;
    for (const auto& p : patterns)
        for (const auto& run : LiteralRuns(p))
            for (std::size_t i = 0; i + 3 <= run.size(); ++i) grams.insert(Folded(run.substr(i, 3)));
    std::string q;
    for (const auto& g : grams) {
        if (!q.empty()) q += " AND ";
        q += Quoted(g);
    }
    return q;
}

std::string PhraseQuery(const std::string& phrase) {
    if (phrase.empty() || !WordByte(phrase.front()) || !WordByte(phrase.back())) return {};
    std::size_t run = 0;  // of word bytes, or of gap bytes
    bool inWord = true;
    for (const char c : phrase) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u == 0 || c == '*' || c == '?' || c == '#' || c == '[') return {};
        if (WordByte(c) != inWord) {
            inWord = !inWord;
            run = 0;
        }
        if (++run > (inWord ? dao::words::kWordKept - 1 : dao::words::kLongestGap)) return {};
    }
    return Quoted(phrase);
}

WholeWordQueries WholeWordQuery(const std::string& phrase) {
    WholeWordQueries q;
    if (phrase.size() < 2) return q;
    q.words = PhraseQuery(phrase);
    if (q.words.empty()) return q;
    q.beside = Quoted("!" + phrase.substr(0, 2)) + " OR " + Quoted(phrase.substr(phrase.size() - 2) + "!");
    return q;
}

std::string PhraseNarrowing(const std::string& phrase) {
    if (PhraseQuery(phrase).empty()) return {};
    std::size_t rest = 0;
    while (rest < phrase.size() && WordByte(phrase[rest])) ++rest;
    while (rest < phrase.size() && !WordByte(phrase[rest])) ++rest;
    std::size_t last = phrase.size();
    while (last > 0 && WordByte(phrase[last - 1])) --last;
    if (rest == phrase.size() || phrase.size() - last < 3) return {};
    return PhraseQuery(phrase.substr(rest)) + " *";
}

}  // namespace textindex
