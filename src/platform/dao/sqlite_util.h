// Internal helpers of the engine: statements, value binding and reading by
// field type, the column declarations that record our field types, and the
// mapping of SQLite failures to the engine's error numbers.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/types.h"
#include "platform/vb/variant.h"

namespace dao::detail {

// A prepared statement, finalized when it goes.
class Stmt {
public:
    Stmt() = default;
    explicit Stmt(sqlite3_stmt* s) : s_(s) {}
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept {
        if (this != &o) {
            reset(nullptr);
            s_ = o.s_;
            o.s_ = nullptr;
        }
        return *this;
    }
    ~Stmt() { reset(nullptr); }
    void reset(sqlite3_stmt* s) {
        if (s_) sqlite3_finalize(s_);
        s_ = s;
    }
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// What was being done when SQLite failed: it decides between numbers that
// share a cause (a busy file while opening, saving or deleting).
enum class Ctx { Open, Query, Criteria, Save, Delete, Execute, Schema };

// Raises the engine's error for an SQLite result code; `what` names the object
// or statement concerned and goes into the description.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, Ctx ctx, std::string_view what = {});

// Binds a value as the engine stores it: Boolean as -1/0, dates as their
// date value, Null and Empty as NULL.
void Bind(sqlite3_stmt* s, int index, const vb::Variant& v);
void BindAll(sqlite3_stmt* s, const std::vector<vb::Variant>& params, int first = 1);

// Reads column i as a value of the field's type (untyped columns as stored).
vb::Variant Read(sqlite3_stmt* s, int i, const FieldInfo& info);

// Converts a value about to be written into a field to the field's type, or
// raises the engine's error (3163 for a too long text, 3421 for a value that
// cannot become the type). Null and Empty give Null. `table` names the field
// in the descriptions.
vb::Variant Coerce(const FieldInfo& info, const vb::Variant& v, std::string_view table);

// The column declaration that records a field type, size and the zero-length
// rule (e.g. "TEXT(30)", "TEXT NONEMPTY(255) COLLATE NOCASE", "BIT"), and the
// field info read back from a declared type.
std::string DeclForField(const FieldInfo& f);
FieldInfo FieldFromDecl(const std::string& name, const std::string& decl, bool notNull);

// A condition on sqlite_master's rows that keeps the tables of their own:
// the engine's (sqlite_...), a full-text index and its shadow tables are
// made and filled by SQLite itself, so lists, copies and counts pass over
// them.
inline constexpr const char* kOwnTablesOnly =
    "substr(name, 1, 7) <> 'sqlite_' AND name NOT IN (SELECT name FROM pragma_table_list "
    "WHERE schema = 'main' AND type IN ('virtual', 'shadow'))";

// "name" as a quoted SQL identifier.
std::string QuoteIdent(std::string_view name);

// "s" with its ASCII letters in lower case (table and field names as keys).
std::string Lower(std::string_view s);

// Case-insensitive comparison of ASCII names (table and field names).
bool NameEquals(std::string_view a, std::string_view b);
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Characters in a UTF-8 text; a byte that starts no valid sequence counts as one.
std::size_t CharCount(std::string_view s);

}  // namespace dao::detail
