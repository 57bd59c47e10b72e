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

}  // namespace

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
