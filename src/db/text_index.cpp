#include "db/text_index.h"

#include <set>

#include "db/template/recipe.h"
#include "platform/vb/variant.h"

namespace textindex {

namespace {

const char* const kParts[] = {"ImportsText", "ImportsText_ai", "ImportsText_ad", "ImportsText_au"};

long PartsPresent(dao::Database& db) {
    auto rs = db.OpenRecordset(
        "SELECT count(*) FROM sqlite_master WHERE name IN (?, ?, ?, ?)", dao::dbOpenSnapshot,
        {vb::Variant(kParts[0]), vb::Variant(kParts[1]), vb::Variant(kParts[2]), vb::Variant(kParts[3])});
    return vb::CLng(rs->Fields(0).Value());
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

// An index made before it read the shown text holds the rich-text codes:
// it is made again.
bool ReadsShownText(dao::Database& db) {
    auto rs = db.OpenRecordset("SELECT count(*) FROM sqlite_master WHERE name = ? AND sql LIKE ?", dao::dbOpenSnapshot,
                               {vb::Variant(kParts[1]), vb::Variant("*shown_text*")});
    return vb::CLng(rs->Fields(0).Value()) == 1;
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

// Whether the record `doc`, whose shown text is `text`, is in the index.
bool Indexed(dao::Database& db, long doc, const std::string& text) {
    const std::string piece = PieceOf(text);
    if (piece.empty()) return true;  // nothing of it to look for
    auto rs = db.OpenRecordset("SELECT count(*) FROM ImportsText WHERE ImportsText MATCH ? AND rowid = ?",
                               dao::dbOpenSnapshot,
                               {vb::Variant(PrefilterQuery({"*" + piece + "*"})), vb::Variant(doc)});
    return vb::CLng(rs->Fields(0).Value()) > 0;
}

}  // namespace

bool InStep(dao::Database& db) {
    if (!Present(db)) return false;
    try {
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
        auto ends = db.OpenRecordset("SELECT min(DocNum), max(DocNum) FROM Imports", dao::dbOpenSnapshot);
        if (!ends->Fields(0).Value().IsNull()) {
            const long lo = vb::CLng(ends->Fields(0).Value()), hi = vb::CLng(ends->Fields(1).Value());
            for (int k = 1; k <= 4; ++k)
                take(db.OpenRecordset("SELECT DocNum, shown_text(Text1) FROM Imports WHERE DocNum >= ? "
                                      "ORDER BY DocNum LIMIT 1",
                                      dao::dbOpenSnapshot, {vb::Variant(lo + (hi - lo) * k / 5)}));
        }
        for (const auto& [doc, text] : sample)
            if (!Indexed(db, doc, text)) return false;
        return true;
    } catch (const vb::Error&) {
        return false;  // an index that cannot be read is no help either
    }
}

bool Present(dao::Database& db) { return PartsPresent(db) == 4 && ReadsShownText(db); }

void Make(dao::Database& db) {
    // All of it or nothing: an index without its triggers would miss edits.
    db.BeginTrans();
    try {
        for (const char* t : {"ImportsText_ai", "ImportsText_ad", "ImportsText_au"})
            db.ExecuteNative(std::string("DROP TRIGGER IF EXISTS ") + t);
        db.ExecuteNative("DROP TABLE IF EXISTS ImportsText");
        recipe::AppendTextIndex(db);
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.CommitTrans();
}

std::string PrefilterQuery(const std::vector<std::string>& patterns) {
    std::set<std::string> grams;
    for (const auto& p : patterns)
        for (const auto& run : LiteralRuns(p))
            for (std::size_t i = 0; i + 3 <= run.size(); ++i) {
                std::string g = run.substr(i, 3);
                for (char& c : g)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                grams.insert(g);
            }
    std::string q;
    for (const auto& g : grams) {
        if (!q.empty()) q += " AND ";
        q += '"';
        for (char c : g) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        q += '"';
    }
    return q;
}

}  // namespace textindex
