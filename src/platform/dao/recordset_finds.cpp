#include <algorithm>

#include "platform/dao/core.h"
#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;
using detail::Use;

namespace {

// The condition of a keys query made by Open ("SELECT _rowid_ FROM <from>
// WHERE <condition> ORDER BY <order>"); "" when it has none.
std::string KeyCondition(const std::string& keySql, const std::string& fromPart) {
    const std::string head = "SELECT _rowid_ FROM " + fromPart + " WHERE ";
    const std::size_t order = keySql.rfind(" ORDER BY ");
    if (keySql.compare(0, head.size(), head) != 0 || order == std::string::npos || order <= head.size()) return {};
    return keySql.substr(head.size(), order - head.size());
}

// Whether the query's plan finds its rows through an index or the row key
// alone, without a scan of the table.
bool SearchesByIndex(detail::DbCore& db, const std::string& sql, std::string_view what) {
    sqlite3_stmt* plan = db.Cached("EXPLAIN QUERY PLAN " + sql, Ctx::Criteria, what);
    Use use(plan);
    bool search = false, scan = false;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        const std::string_view detail = d ? d : "";
        search = search || detail.substr(0, 7) == "SEARCH ";
        scan = scan || detail.substr(0, 5) == "SCAN ";
    }
    return search && !scan;
}

}  // namespace

// ---- finding

void Recordset::FindFirst(const std::string& c, const Params& p) { Find(Dir::First, c, p); }
void Recordset::FindLast(const std::string& c, const Params& p) { Find(Dir::Last, c, p); }
void Recordset::FindNext(const std::string& c, const Params& p) { Find(Dir::Next, c, p); }
void Recordset::FindPrevious(const std::string& c, const Params& p) { Find(Dir::Previous, c, p); }

void Recordset::Find(Dir dir, const std::string& criteria, const Params& params) {
    CheckOpen();
    FollowOtherWriters();
    const long found = Locate(dir, criteria, params);
    mode_ = Mode::None;
    noMatch_ = found < 0;
    if (found >= 0) SetPos(found);
}

long Recordset::FirstPositionWhere(const std::string& criteria, const Params& params) {
    return Locate(Dir::First, criteria, params);
}

long Recordset::Locate(Dir dir, const std::string& criteria, const Params& params) {
    CheckOpen();
    if (criteria.find_first_not_of(" \t") == std::string::npos)
        vb::Raise(err::InvalidArgument, "Invalid argument: the search criterion is empty.");
    // A criterion is often used again (FindFirst, then FindNext): translate it once.
    if (criteria != lastCriteria_ || lastFindSql_.empty()) {
        const std::string expr = jet::Translate(criteria);
        if (keyed_) {
            lastFindSql_ = "SELECT _rowid_ FROM " + fromPart_ + " WHERE (" + expr + ")";
        } else {
            std::string cols;
            for (std::size_t i = 0; i < cols_.size(); ++i) {
                if (i) cols += ", ";
                // Texts compare without regard to case, as in the tables.
                cols += "?" + std::to_string(i + 1) + " COLLATE NOCASE AS " + QuoteIdent(cols_[i].info.name);
            }
            lastFindSql_ = "SELECT 1 FROM (SELECT " + cols + ") WHERE (" + expr + ")";
        }
        lastCriteria_ = criteria;
    }
    const long n = RecordCount();
    // Rows after `after` (Next) or before `before` (Previous) are candidates.
    long after = -1, before = n;
    if (dir == Dir::Next) after = deleted_ ? pos_ - 1 : std::min(pos_, n);
    if (dir == Dir::Previous) before = deleted_ ? pos_ : std::max(pos_, -1L);
    long found = -1;
    if (keyed_) {
        sqlite3_stmt* s = nullptr;
        enum class Way { Table, Keys, Condition } way = Way::Table;
        std::string condition = KeyCondition(keySql_, fromPart_);
        // A criterion an index answers (a record's number) is asked of the
        // table as it is: one row, and no list to build.
        if (!condition.empty() && SearchesByIndex(*db_, lastFindSql_, criteria)) condition.clear();
        // Some rows of a table, not many of them (a search's results): the
        // criterion is tried on the candidate rows alone, by key, in one
        // statement. Neither the rest of the table nor the condition that
        // chose them (a search's index query) is read again, and the rows
        // are the recordset's own whatever changed since.
        constexpr long kKeysTried = 50000;
        if (!condition.empty() && before - after - 1 <= kKeysTried) {
            s = db_->Cached(lastFindSql_ + " AND _rowid_ IN (SELECT value FROM json_each(?))", Ctx::Criteria,
                            criteria);
            if (sqlite3_bind_parameter_count(s) == static_cast<int>(params.size()) + 1) way = Way::Keys;
        }
        // Many of them, unchanged since their keys were read (as Requery
        // reasons): they are exactly the rows their condition gives now, and
        // the criterion is tried on those through whatever serves the
        // condition. Its values follow the criterion's, so only "?" marks
        // without a number can go together.
        if (way == Way::Table && !condition.empty() && loadedVersion_.first >= 0 && DataVersion() == loadedVersion_) {
            s = db_->Cached(lastFindSql_ + " AND (" + condition + ")", Ctx::Criteria, criteria);
            const int marks = sqlite3_bind_parameter_count(s);
            bool plain = marks == static_cast<int>(params.size() + params_.size());
            for (int i = 1; i <= marks && plain; ++i) plain = sqlite3_bind_parameter_name(s, i) == nullptr;
            if (plain) way = Way::Condition;
        }
        if (way == Way::Table) s = db_->Cached(lastFindSql_, Ctx::Criteria, criteria);
        Use use(s);
        if (way == Way::Keys) {
            std::string keys = "[";
            for (long p = after + 1; p < before; ++p)
                keys += (p > after + 1 ? "," : "") + std::to_string(keys_[static_cast<std::size_t>(p)]);
            Params both = params;
            both.push_back(vb::Variant(keys + "]"));
            detail::BindAll(s, both);
        } else if (way == Way::Condition) {
            Params both = params;
            both.insert(both.end(), params_.begin(), params_.end());
            detail::BindAll(s, both);
        } else {
            detail::BindAll(s, params);
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const long p = PositionOfKey(sqlite3_column_int64(s, 0));
            if (p < 0 || p <= after || p >= before) continue;
            const bool better = found < 0 || ((dir == Dir::First || dir == Dir::Next) ? p < found : p > found);
            if (better) found = p;
        }
        if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Criteria, criteria);
    } else {
        // Rows held in memory: the criterion is tried on each row's values.
        sqlite3_stmt* s = db_->Cached(lastFindSql_, Ctx::Criteria, criteria);
        Use use(s);
        if (sqlite3_bind_parameter_count(s) != static_cast<int>(cols_.size() + params.size()))
            vb::Raise(vb::err::TooFewParameters, "The number of values does not match the '?' marks of '" + criteria + "'.");
        const bool forward = dir == Dir::First || dir == Dir::Next;
        for (long p = forward ? after + 1 : before - 1; forward ? p < before : p > after; p += forward ? 1 : -1) {
            const auto& row = rows_[static_cast<std::size_t>(p)];
            sqlite3_reset(s);
            for (std::size_t i = 0; i < row.size(); ++i) detail::Bind(s, static_cast<int>(i + 1), row[i]);
            for (std::size_t k = 0; k < params.size(); ++k)
                detail::Bind(s, static_cast<int>(row.size() + k + 1), params[k]);
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                found = p;
                break;
            }
            if (rc != SQLITE_DONE) detail::RaiseSqlite(db_->db, rc, Ctx::Criteria, criteria);
        }
    }
    return found;
}

}  // namespace dao
