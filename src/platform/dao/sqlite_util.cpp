/*
 * Stands between the engine's typed values and SQLite's C interface. DeclForField writes a field's
 * type into the column declaration and FieldFromDecl recovers it; the resulting FieldInfo then
 * steers Coerce, which shapes a value before it is written, and Read, which turns a stored column
 * back into a Variant. Bind and BindAll hand values to a prepared statement. When SQLite fails,
 * RaiseSqlite picks an engine error from the result code, the context and the connection's last
 * message, so it has to run before another call on that connection replaces the message.
 */
#include "platform/dao/sqlite_util.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/vb/error.h"

namespace dao::detail {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes of non-ASCII text can be where char is signed.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The name SQLite puts after "no such table: " and the like.
std::string After(std::string_view msg, std::string_view prefix) {
    // Callers take an empty result to mean that the message is of another kind. "no such table:
    // Orders" gives "Orders".
    auto p = msg.find(prefix);
    if (p == std::string_view::npos) return {};
    return std::string(msg.substr(p + prefix.size()));
}

std::string WithWhat(std::string text, std::string_view what) {
    if (!what.empty()) {
        text += " (";
        text += what;
        text += ")";
    }
    return text;
}

}  // namespace

void RaiseSqlite(sqlite3* db, int rc, Ctx ctx, std::string_view what) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // An extended code keeps its primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067,
    // and 2067 & 0xff is 19, SQLITE_CONSTRAINT. vb::Raise does not return, so the cases below need
    // no break.
    const int primary = rc & 0xff;
    switch (primary) {
        case SQLITE_CONSTRAINT: {
            // These tests need the full extended code. A plain SQLITE_CONSTRAINT does not say
            // which constraint failed and ends in the validation rule error below.
            if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                vb::Raise(vb::err::DuplicateKey,
                          vb::ErrorText(vb::err::DuplicateKey) + " (" + msg + ")");
            // SQLite names the column with its table, so "NOT NULL constraint failed: Orders.City"
            // reports the field as Orders.City.
            if (rc == SQLITE_CONSTRAINT_NOTNULL) {
                std::string field = After(msg, "NOT NULL constraint failed: ");
                vb::Raise(err::RequiredIsNull, "The field '" + field +
                                                   "' cannot contain a Null value because its "
                                                   "Required property is set to True.");
            }
            vb::Raise(err::ValidationRule,
                      "One or more values are prohibited by the validation rule (" + msg + ").");
        }
        // The same lock gets a different number or text by context: opening reports that the
        // database cannot be opened, saving a locked record, and reading a message about data that
        // could not be read. Delete, Execute and Schema take the general lock error.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            if (ctx == Ctx::Open)
                vb::Raise(vb::err::DbCannotOpen, WithWhat(vb::ErrorText(vb::err::DbCannotOpen), what));
            if (ctx == Ctx::Save) vb::Raise(vb::err::RecordLocked);
            if (ctx == Ctx::Query || ctx == Ctx::Criteria)
                vb::Raise(vb::err::LockedByAnother, "Could not read; the data is currently locked by another user.");
            vb::Raise(vb::err::LockedByAnother);
        case SQLITE_READONLY:
            if (ctx == Ctx::Open)
                vb::Raise(vb::err::DbCannotOpen, WithWhat(vb::ErrorText(vb::err::DbCannotOpen), what));
            vb::Raise(err::ReadOnly, "Cannot update. Database or object is read-only.");
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            vb::Raise(vb::err::DbCannotOpen, WithWhat(vb::ErrorText(vb::err::DbCannotOpen), what));
        case SQLITE_CORRUPT:
            vb::Raise(vb::err::DbCorrupt, WithWhat(vb::ErrorText(vb::err::DbCorrupt), what));
        case SQLITE_NOTADB:
            vb::Raise(vb::err::NotADatabase, WithWhat(vb::ErrorText(vb::err::NotADatabase), what));
        case SQLITE_FULL:
            vb::Raise(err::DiskFull, "The disk is full; the change could not be saved.");
        case SQLITE_IOERR:
            vb::Raise(err::DiskError, "Disk or network error (" + msg + ").");
        case SQLITE_NOMEM:
            vb::Raise(vb::err::OutOfMemory);
        // SQLite returns this for a parameter index the statement does not have.
        case SQLITE_RANGE:
            vb::Raise(vb::err::TooFewParameters,
                      "The number of parameters does not match the query (" + std::string(what) + ").");
        default: break;
    }
    // SQLITE_ERROR: the statement itself is at fault.
    if (auto t = After(msg, "no such table: "); !t.empty() && ctx == Ctx::Schema)
        vb::Raise(err::TableDoesNotExist, "Table '" + t + "' does not exist.");
    // Reached in contexts other than Schema, because the test above has already raised for that
    // one.
    if (auto t = After(msg, "no such table: "); !t.empty())
        vb::Raise(vb::err::TableNotFound,
                  "The database engine cannot find the input table or query '" + t + "'.");
    // An unknown name in a criteria expression is reported as an unknown field. Elsewhere it
    // counts as a parameter that got no value, hence the "too few parameters" error.
    if (auto c = After(msg, "no such column: "); !c.empty()) {
        if (ctx == Ctx::Criteria)
            vb::Raise(err::UnknownFieldInExpression,
                      "The database engine does not recognize '" + c +
                          "' as a valid field name or expression.");
        vb::Raise(vb::err::TooFewParameters,
                  "Too few parameters: '" + c + "' is not a field of the query (" +
                      std::string(what) + ").");
    }
    // The prefix is cut off and put back with a capital: "table Orders already exists" becomes
    // "Table Orders already exists."
    if (msg.find("already exists") != std::string::npos)
        vb::Raise(vb::err::TableExists, "Table " + After(msg, "table ") + ".");
    // Must follow the column test, or an unknown field in a criteria would be reported as a syntax
    // error. Whatever else goes wrong in a criteria ends here.
    if (ctx == Ctx::Criteria)
        vb::Raise(err::SyntaxErrorInExpression,
                  "Syntax error in expression '" + std::string(what) + "' (" + msg + ").");
    if (msg.find("syntax error") != std::string::npos || msg.find("unrecognized") != std::string::npos ||
        msg.find("incomplete input") != std::string::npos)
        vb::Raise(vb::err::SyntaxError,
                  "Syntax error in query expression '" + std::string(what) + "' (" + msg + ").");
    // Last resort: SQLite's own message is passed on under the reserved number.
    vb::Raise(err::ReservedError, WithWhat(msg, what));
}

// The index counts from 1, as SQLite's parameters do.
void Bind(sqlite3_stmt* s, int i, const vb::Variant& v) {
    switch (v.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: sqlite3_bind_null(s, i); return;
        case vb::VarType::Boolean: sqlite3_bind_int(s, i, vb::CBool(v) ? -1 : 0); return;
        case vb::VarType::Integer:
        case vb::VarType::Long:
        case vb::VarType::Byte: sqlite3_bind_int64(s, i, vb::CLng(v)); return;
        case vb::VarType::Single:
        case vb::VarType::Double:
        // Currency travels as a floating-point number, and Read rebuilds it with
        // Currency::FromDouble.
        case vb::VarType::Currency: sqlite3_bind_double(s, i, vb::CDbl(v)); return;
        case vb::VarType::Date: sqlite3_bind_double(s, i, vb::CDate(v).value); return;
        case vb::VarType::String: {
            const std::string& t = *v.StringPtr();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the Variant may change or go
            // before the statement is stepped.
            sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            return;
        }
        default: vb::Raise(vb::err::TypeMismatch);
    }
}

void BindAll(sqlite3_stmt* s, const std::vector<vb::Variant>& params, int first) {
    const int n = sqlite3_bind_parameter_count(s);
    // Parameters below first are left to the caller. With 5 parameters in the statement and first
    // = 3, exactly 3 values must be given, since 3 + 3 - 1 = 5. SQLite reports the highest index,
    // so a ?1 used twice counts once. The test precedes all binding, so a wrong count leaves the
    // statement untouched.
    if (static_cast<int>(params.size()) + first - 1 != n)
        vb::Raise(vb::err::TooFewParameters, "Too few parameters. Expected " +
                                                 std::to_string(n - first + 1) + ", given " +
                                                 std::to_string(params.size()) + ".");
    for (std::size_t k = 0; k < params.size(); ++k) Bind(s, first + static_cast<int>(k), params[k]);
}

namespace {

std::string ColumnText(sqlite3_stmt* s, int i) {
    // The text must be fetched before its length, because fetching it may convert the value and
    // change the byte count. Passing the length also keeps zero bytes inside the text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

vb::Variant ReadAsStored(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL: return vb::Null;
        case SQLITE_INTEGER: {
            auto n = sqlite3_column_int64(s, i);
            // Integers beyond 32 bits become Double: 3000000000 is returned as 3000000000.0. That
            // is exact up to 2 to the power of 53.
            if (n >= INT32_MIN && n <= INT32_MAX) return vb::Variant(static_cast<int>(n));
            return vb::Variant(static_cast<double>(n));
        }
        case SQLITE_FLOAT: return vb::Variant(sqlite3_column_double(s, i));
        // Text and blobs both come back as strings.
        default: return vb::Variant(ColumnText(s, i));
    }
}

}  // namespace

vb::Variant Read(sqlite3_stmt* s, int i, const FieldInfo& info) {
    // The storage type is asked for before any value is fetched, since a fetch may convert the
    // column and make the reported type meaningless. SQLite lets a row hold another kind of value
    // than its column declares, so the branches below look at both.
    const int st = sqlite3_column_type(s, i);
    if (st == SQLITE_NULL) return vb::Null;
    if (!info.typed) return ReadAsStored(s, i);
    switch (info.type) {
        case DataType::Boolean:
            if (st == SQLITE_TEXT) return vb::CBool(vb::Variant(ColumnText(s, i)));
            // Any number but zero is True, so 1 written by another program reads the same as the
            // engine's -1.
            return vb::Variant(sqlite3_column_double(s, i) != 0.0);
        case DataType::Byte:
        case DataType::Integer:
        case DataType::Long:
            // SQLite does not enforce the declared width, so a value that does not fit gets the
            // next type that holds it: 40000 in an Integer column comes back as a 32-bit number,
            // and 3000000000 as a Double.
            if (st == SQLITE_INTEGER) {
                auto n = sqlite3_column_int64(s, i);
                if (info.type == DataType::Integer && n >= INT16_MIN && n <= INT16_MAX)
                    return vb::Variant(static_cast<std::int16_t>(n));
                if (info.type == DataType::Byte && n >= 0 && n <= 255)
                    return vb::Variant(static_cast<std::uint8_t>(n));
                if (n >= INT32_MIN && n <= INT32_MAX) return vb::Variant(static_cast<int>(n));
                return vb::Variant(static_cast<double>(n));
            }
            // Fractions or text in an integer column are returned unchanged instead of being cut
            // to a whole number.
            return ReadAsStored(s, i);
        case DataType::Currency:
            return vb::Variant(vb::Currency::FromDouble(sqlite3_column_double(s, i)));
        case DataType::Single:
            return vb::Variant(static_cast<float>(sqlite3_column_double(s, i)));
        case DataType::Double: return vb::Variant(sqlite3_column_double(s, i));
        case DataType::Date:
            // A date kept as text stays text. Reading it as a number would take just its leading
            // digits, so a year would pass for a count of days.
            if (st == SQLITE_TEXT) return ReadAsStored(s, i);
            return vb::Variant(vb::DateTime(sqlite3_column_double(s, i)));
        case DataType::Binary:
        case DataType::LongBinary: {
            // A blob of length zero gives a null pointer, which becomes an empty string. The
            // pointer is fetched before the byte count, as in ColumnText.
            const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
            return vb::Variant(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
        }
        case DataType::Text:
        case DataType::Memo: return vb::Variant(ColumnText(s, i));
    }
    return ReadAsStored(s, i);
}

vb::Variant Coerce(const FieldInfo& f, const vb::Variant& v, std::string_view table) {
    // Comes before the type test, so untyped fields turn Empty into Null too. Neither required nor
    // allowZeroLength is looked at in this function.
    if (v.IsNull() || v.IsEmpty()) return vb::Null;
    if (!f.typed) return v;
    // Never returns; the declared result type lets it stand in a return statement within the
    // handler below.
    auto conversionError = [&]() -> vb::Variant {
        vb::Raise(err::ConversionError, "Data type conversion error: the value cannot be stored in "
                                        "the field '" + std::string(table) + "." + f.name + "'.");
    };
    try {
        switch (f.type) {
            case DataType::Boolean: return vb::Variant(vb::CBool(v));
            case DataType::Byte: return vb::Variant(vb::CByte(v));
            case DataType::Integer: return vb::Variant(vb::CInt(v));
            case DataType::Long: return vb::Variant::Long(vb::CLng(v));
            case DataType::Currency: return vb::Variant(vb::CCur(v));
            case DataType::Single: return vb::Variant(vb::CSng(v));
            case DataType::Double: return vb::Variant(vb::CDbl(v));
            case DataType::Date: return vb::Variant(vb::CDate(v));
            case DataType::Binary:
            case DataType::LongBinary: return vb::Variant(vb::CStr(v));
            case DataType::Text:
            // Text leaves the switch here for the width check after the try block.
            case DataType::Memo: break;
        }
    } catch (const vb::Error& e) {
        // Overflow keeps its own number and gains the field's name. Every other vb::Error from a
        // conversion becomes the conversion error.
        if (e.Number() == vb::err::Overflow)
            vb::Raise(vb::err::Overflow, "Overflow: the value is too large for the field '" +
                                             std::string(table) + "." + f.name + "'.");
        return conversionError();
    }
    std::string text = vb::CStr(v);
    // The width counts characters, not bytes: three two-byte letters fit a field of size 3
    // although they take 6 bytes. A Text size of 0 or less sets no limit.
    if (f.type == DataType::Text && f.size > 0 && CharCount(text) > static_cast<std::size_t>(f.size))
        vb::Raise(vb::err::FieldTooSmall,
                  "The field '" + std::string(table) + "." + f.name +
                      "' is too small to accept the amount of data you attempted to add (" +
                      std::to_string(CharCount(text)) + " characters, at most " +
                      std::to_string(f.size) + ").");
    return vb::Variant(std::move(text));
}

std::string DeclForField(const FieldInfo& f) {
    // The marker has to stand before the width, because SQLite's grammar allows the parenthesized
    // number only after the last word of a type. FieldFromDecl looks for this word to restore
    // allowZeroLength.
    const char* nz = f.allowZeroLength ? "" : " NONEMPTY";
    switch (f.type) {
        case DataType::Boolean: return "BIT";
        case DataType::Byte: return "TINYINT";
        case DataType::Integer: return "SMALLINT";
        case DataType::Long: return "INTEGER";
        case DataType::Currency: return "CURRENCY";
        case DataType::Single: return "REAL";
        case DataType::Double: return "DOUBLE";
        case DataType::Date: return "DATETIME";
        case DataType::Binary:
        // Both binary types share one declaration, so a Binary field reads back as LongBinary.
        case DataType::LongBinary: return "BLOB";
        case DataType::Text:
            // A width is always written, because FieldFromDecl takes TEXT without one for a Memo.
            // COLLATE NOCASE makes comparisons on the column ignore the case of ASCII letters.
            return std::string("TEXT") + nz + "(" + std::to_string(f.size > 0 ? f.size : 255) +
                   ") COLLATE NOCASE";
        case DataType::Memo: return std::string("LONGTEXT") + nz + " COLLATE NOCASE";
    }
    return "TEXT";
}

FieldInfo FieldFromDecl(const std::string& name, const std::string& decl, bool notNull) {
    FieldInfo f;
    f.name = name;
    f.required = notNull;
    // Declarations are matched in upper case, so tables made elsewhere may spell their types in
    // any case.
    const std::string d = Upper(decl);
    f.allowZeroLength = d.find("NONEMPTY") == std::string::npos;
    // The first word names the type; a number in parentheses is the width.
    std::size_t e = 0;
    while (e < d.size() && (std::isalnum(static_cast<unsigned char>(d[e])) || d[e] == '_')) ++e;
    // "TEXT NONEMPTY(30)" gives the word TEXT and, below, the size 30. Words after the first do
    // not affect the type.
    const std::string word = d.substr(0, e);
    int size = 0;
    // atoi stops at the first character that is no digit, so DECIMAL(10,2) yields 10. Only the
    // text branch uses the number.
    if (auto p = d.find('('); p != std::string::npos) size = std::atoi(d.c_str() + p + 1);
    // Compares the whole word, so INTEGER2 is not mistaken for INTEGER.
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (word == n) return true;
        return false;
    };
    if (is({"BIT", "YESNO", "BOOLEAN", "LOGICAL", "BOOL"})) {
        f.type = DataType::Boolean; f.size = 1;
    } else if (is({"TINYINT", "BYTE", "INTEGER1"})) {
        f.type = DataType::Byte; f.size = 1;
    } else if (is({"SMALLINT", "SHORT", "INTEGER2"})) {
        f.type = DataType::Integer; f.size = 2;
    } else if (is({"INTEGER", "INT", "LONG", "INTEGER4", "COUNTER", "AUTOINCREMENT", "BIGINT"})) {
        // BIGINT counts as Long as well; Read returns its values beyond 32 bits as Double.
        f.type = DataType::Long; f.size = 4;
    } else if (is({"CURRENCY", "MONEY"})) {
        f.type = DataType::Currency; f.size = 8;
    } else if (is({"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"})) {
        f.type = DataType::Single; f.size = 4;
    } else if (is({"DOUBLE", "FLOAT", "FLOAT8", "NUMERIC", "NUMBER", "DECIMAL", "IEEEDOUBLE"})) {
        f.type = DataType::Double; f.size = 8;
    } else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
        f.type = DataType::Date; f.size = 8;
    } else if (is({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "STRING", "ALPHANUMERIC", "CHARACTER"}) &&
               size > 0) {
        // Needs a width above zero. TEXT(30) stops here, while a bare TEXT goes on to the Memo
        // branch, so the order of these two matters.
        f.type = DataType::Text; f.size = size;
    } else if (is({"TEXT", "LONGTEXT", "MEMO", "NOTE", "CLOB", "LONGCHAR", "VARCHAR", "CHAR", "STRING"})) {
        f.type = DataType::Memo; f.size = 0;
    } else if (is({"BLOB", "IMAGE", "LONGBINARY", "OLEOBJECT", "GENERAL", "BINARY", "VARBINARY"})) {
        f.type = DataType::LongBinary; f.size = 0;
    } else {
        // An empty or unknown declaration, such as that of a computed column, ends here. The Memo
        // type is a mere filler, because Read and Coerce test typed before they look at it.
        f.typed = false;
        f.type = DataType::Memo;
        f.size = 0;
    }
    return f;
}

std::string QuoteIdent(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
        // "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool NameEquals(std::string_view a, std::string_view b) {
    // Folding works byte by byte and never changes the length, so names of different lengths
    // cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool NameLess::operator()(const std::string& a, const std::string& b) const {
    // Uses SQLite's own ASCII folding, so "Orders" and "ORDERS" are equivalent keys in a container
    // ordered by this. The comparison ends at the first zero byte.
    return sqlite3_stricmp(a.c_str(), b.c_str()) < 0;
}

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length: 0xC3 >> 5 is 6 for two bytes, 0xE2 >> 4
        // is 14 for three, and 0xF0 >> 3 is 30 for four. A stray continuation byte matches none
        // and counts alone.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (len > 1) {
            // A sequence cut off by the end of the text is counted byte by byte, which also keeps
            // the loop below from reading past the end.
            if (i + len > s.size()) len = 1;
            // Following bytes must have the form 10xxxxxx. If one does not, just the first byte is
            // consumed, so the next character is not swallowed: 0xC3 followed by "A" counts as 2.
            for (std::size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { len = 1; break; }
        }
        i += len;
        ++n;
    }
    return n;
}

}  // namespace dao::detail
