/*
 * Turns the collections of tables, fields and stored queries into SQLite schema statements and
 * reads definitions back. A table starts as a TableDef in memory, gathers its fields there, and is
 * created when it is appended to the table collection. That append also sets the definition's db_
 * link, and from then on adding a field alters the stored table at once. The collections hold the
 * database weakly and go through Live, so a closed database raises an error. Every statement that
 * changes the schema is followed by SchemaChanged on the core.
 */
#include "platform/dao/core.h"
#include "platform/dao/jet_sql.h"
#include "platform/vb/error.h"

namespace dao {

using detail::Ctx;
using detail::QuoteIdent;

namespace {

[[noreturn]] void NotFound(std::string_view what) {
    vb::Raise(vb::err::ItemNotFound, "Item not found in this collection: '" + std::string(what) + "'.");
}

// The returned shared_ptr keeps the core alive while the caller works with it, even where the
// result is just a temporary inside one expression.
std::shared_ptr<detail::DbCore> Live(const std::weak_ptr<detail::DbCore>& w) {
    auto core = w.lock();
    if (!core) vb::Raise(err::ObjectInvalid, "Object invalid or no longer set: the database is closed.");
    core->Check();
    return core;
}

// A required Text field "City" of size 30 that refuses "" becomes "City" TEXT NONEMPTY(30) COLLATE
// NOCASE NOT NULL. CREATE TABLE and ALTER TABLE share this text, so a column is declared alike on
// both ways.
std::string ColumnDef(const FieldInfo& f) {
    std::string d = QuoteIdent(f.name) + " " + detail::DeclForField(f);
    if (f.required) d += " NOT NULL";
    return d;
}

}  // namespace

// ---- fields of a table definition

Field FieldCollection::Item(int index) const {
    // Positions count from zero. The negative test must come before the cast, which would turn -1
    // into a huge index.
    if (index < 0 || index >= Count()) NotFound(std::to_string(index));
    return fields_[static_cast<std::size_t>(index)];
}

Field FieldCollection::Item(std::string_view name) const {
    for (const auto& f : fields_)
        if (detail::NameEquals(f.Name(), name)) return f;
    NotFound(name);
}

// The checks come first and the list grows last, so a refused name or a statement that raises
// leaves the collection as it was.
void FieldCollection::Append(const Field& f) {
    if (f.Name().empty()) vb::Raise(err::InvalidArgument, "A field needs a name.");
    for (const auto& g : fields_)
        if (detail::NameEquals(g.Name(), f.Name()))
            vb::Raise(err::FieldExists, "Cannot define field '" + f.Name() + "' more than once.");
    // Without an owner, or with an owner not yet linked to a database, the field is only
    // remembered here and reaches SQLite later with CREATE TABLE.
    if (owner_) {
        if (auto core = owner_->db_.lock()) {
            core->Check();
            // Adding a column to a stored table: SQLite refuses NOT NULL without a default.
            core->Exec("ALTER TABLE " + QuoteIdent(owner_->name_) + " ADD COLUMN " + ColumnDef(f.Info()),
                       Ctx::Schema);
            core->SchemaChanged();
        }
    }
    fields_.push_back(Field(f.Info()));
}

// ---- table definitions

Field TableDef::CreateField(const std::string& name, DataType type, int size) const {
    FieldInfo f;
    f.name = name;
    f.type = type;
    // The size argument counts for Text alone: 30 stays 30, while 0 or a negative number gives
    // 255. The other types get their fixed size whatever was passed.
    switch (type) {
        case DataType::Text:
            f.size = size > 0 ? size : 255;
            // A new text field refuses "" until told otherwise, as the engine's fields do.
            f.allowZeroLength = false;
            break;
        case DataType::Memo:
            f.size = 0;
            f.allowZeroLength = false;
            break;
        case DataType::Boolean:
        case DataType::Byte: f.size = 1; break;
        case DataType::Integer: f.size = 2; break;
        case DataType::Long:
        case DataType::Single: f.size = 4; break;
        case DataType::Binary:
        case DataType::LongBinary: f.size = 0; break;
        // Currency, Double and Date end here.
        default: f.size = 8; break;
    }
    return Field(f);
}

long TableDef::RecordCount() const {
    auto core = db_.lock();
    // A definition not yet stored, or one whose database is closed, counts as empty instead of
    // raising.
    if (!core || !core->IsOpen()) return 0;
    detail::Stmt s = core->Prepare("SELECT count(*) FROM " + QuoteIdent(name_), Ctx::Query, name_);
    // An aggregate without GROUP BY yields one row even for an empty table, so any other result is
    // a failure.
    if (sqlite3_step(s.get()) != SQLITE_ROW) detail::RaiseSqlite(core->db, sqlite3_errcode(core->db), Ctx::Query, name_);
    return static_cast<long>(sqlite3_column_int64(s.get(), 0));
}

// Nothing is written here. db_ stays unset, and TableDefCollection::Append takes that as the sign
// of a table not yet stored.
TableDefPtr Database::CreateTableDef(const std::string& name) const {
    core_->Check();
    auto def = std::make_shared<TableDef>();
    def->name_ = name;
    // The back pointer lets FieldCollection::Append find the table's name and database. The
    // collection is a member of the definition it points to, so both live equally long.
    def->fields_.owner_ = def.get();
    return def;
}

namespace {

std::vector<std::string> TableNames(detail::DbCore& core, const char* type) {
    // The type is pasted into the SQL as it is, so it has to be a plain literal such as "table" or
    // "view".
    detail::Stmt s = core.Prepare(std::string("SELECT name FROM sqlite_master WHERE type = '") + type +
                                      "' AND " + detail::kOwnTablesOnly + " ORDER BY rowid",
                                  Ctx::Schema, "sqlite_master");
    std::vector<std::string> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    return out;
}

}  // namespace

int TableDefCollection::Count() const { return static_cast<int>(TableNames(*Live(db_), "table").size()); }

// The core's Table finds views as well as tables, and isView tells them apart.
bool TableDefCollection::Exists(std::string_view name) const {
    auto t = Live(db_)->Table(name);
    return t && !t->isView;
}

// The list is read afresh on each call, so positions shift after a drop: with A, B and C, deleting
// A makes B item 0.
TableDefPtr TableDefCollection::Item(int index) const {
    auto names = TableNames(*Live(db_), "table");
    if (index < 0 || index >= static_cast<int>(names.size())) NotFound(std::to_string(index));
    return Item(names[static_cast<std::size_t>(index)]);
}

TableDefPtr TableDefCollection::Item(std::string_view name) const {
    auto core = Live(db_);
    auto t = core->Table(name);
    if (!t || t->isView) NotFound(name);
    auto def = std::make_shared<TableDef>();
    // Takes the stored spelling, which may differ in case from the name asked for.
    def->name_ = t->name;
    def->db_ = core;
    def->fields_.owner_ = def.get();
    // The fields go straight into the vector. FieldCollection::Append would see the linked owner
    // and try to add every column to the table again.
    for (const auto& f : t->fields) def->fields_.fields_.push_back(Field(f));
    return def;
}

void TableDefCollection::Append(const TableDefPtr& def) {
    auto core = Live(db_);
    if (!def) vb::Raise(vb::err::ObjectVariableNotSet);
    // Refuses a definition already linked to an open database, and a name in use by a table or a
    // view.
    if (def->db_.lock() || core->Table(def->name_))
        vb::Raise(vb::err::TableExists, "Table '" + def->name_ + "' already exists.");
    if (def->fields_.fields_.empty())
        vb::Raise(err::NoFieldsDefined, "No field defined; cannot append the table '" + def->name_ + "'.");
    std::string sql = "CREATE TABLE " + QuoteIdent(def->name_) + " (";
    bool first = true;
    for (const auto& f : def->fields_.fields_) {
        if (!first) sql += ", ";
        first = false;
        sql += ColumnDef(f.Info());
    }
    sql += ")";
    core->Exec(sql, Ctx::Schema);
    core->SchemaChanged();
    // Linked only after the table exists, so a definition whose creation failed can be appended
    // again.
    def->db_ = core;
}

void TableDefCollection::Delete(std::string_view name) {
    auto core = Live(db_);
    auto t = core->Table(name);
    if (!t || t->isView) NotFound(name);
    core->Exec("DROP TABLE " + QuoteIdent(t->name), Ctx::Schema);
    core->SchemaChanged();
}

// ---- stored queries

int QueryDefCollection::Count() const { return static_cast<int>(TableNames(*Live(db_), "view").size()); }

bool QueryDefCollection::Exists(std::string_view name) const {
    auto t = Live(db_)->Table(name);
    return t && t->isView;
}

QueryDefPtr QueryDefCollection::Item(std::string_view name) const {
    auto core = Live(db_);
    detail::Stmt s = core->Prepare("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE",
                                   Ctx::Schema, name);
    // SQLITE_TRANSIENT makes SQLite copy the name, which need not end in a zero byte because its
    // length is passed.
    sqlite3_bind_text(s.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.get()) != SQLITE_ROW) NotFound(name);
    auto q = std::make_shared<QueryDef>();
    q->name_ = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    std::string text = sql ? sql : "";
    // The stored text is "CREATE VIEW name AS <query>": give the query.
    if (auto p = text.find(" AS "); p != std::string::npos) text = text.substr(p + 4);
    // This is the query as stored, after jet::Translate, so it can differ from the text given to
    // CreateQueryDef.
    q->sql_ = text;
    return q;
}

QueryDefPtr Database::CreateQueryDef(const std::string& name, const std::string& sql) {
    core_->Check();
    // Tables and views share one set of names in SQLite, so either kind blocks the new query.
    if (core_->Table(name)) vb::Raise(vb::err::TableExists, "Object '" + name + "' already exists.");
    core_->Exec("CREATE VIEW " + QuoteIdent(name) + " AS " + jet::Translate(sql), Ctx::Schema);
    core_->SchemaChanged();
    return querydefs_.Item(name);
}

}  // namespace dao
