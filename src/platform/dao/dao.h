// The database engine the program's routines are written against, over
// SQLite: the engine and its default workspace, databases, recordsets with a
// current row, fields and table definitions. The files keep the program's
// names ("eNotra.mdb", "fav.mdb") and hold SQLite.
//
// Errors are vb::Error with the engine's numbers (3021 no current record,
// 3022 duplicate, 3163 field too small, 3265 item not found, ...).
//
// Values from outside (record numbers, titles, keywords, paths) go in as
// bound parameters: every method that takes SQL or a criterion has a form
// with a vector of values for its "?" marks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/types.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

namespace dao {

class Database;
class Recordset;
class TableDef;
class QueryDef;
using DatabasePtr = std::shared_ptr<Database>;
using RecordsetPtr = std::shared_ptr<Recordset>;
using TableDefPtr = std::shared_ptr<TableDef>;
using QueryDefPtr = std::shared_ptr<QueryDef>;
using Params = std::vector<vb::Variant>;

namespace detail {
struct DbCore;
struct TableState;

// The row keys of a keyed recordset, in order. Recordsets that read the same
// keys of the same file while nobody wrote to it share one list (the start
// opens two of a million keys each); a recordset that changes its keys makes
// them its own first.
class KeyList {
public:
    std::size_t size() const { return keys_ ? keys_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::int64_t operator[](std::size_t i) const { return (*keys_)[i]; }
    std::int64_t back() const { return keys_->back(); }
    const std::int64_t* begin() const { return keys_ ? keys_->data() : nullptr; }
    const std::int64_t* end() const { return keys_ ? keys_->data() + keys_->size() : nullptr; }
    void clear() { keys_.reset(); }
    // The keys to change: copied when another recordset shares them, and no
    // longer offered to others.
    std::vector<std::int64_t>& Own();
    const std::shared_ptr<std::vector<std::int64_t>>& Shared() const { return keys_; }
    void Use(std::shared_ptr<std::vector<std::int64_t>> keys) { keys_ = std::move(keys); }

private:
    std::shared_ptr<std::vector<std::int64_t>> keys_;
};
}

// A row's bookmark: valid for the recordset that gave it, and after Requery.
struct Bookmark {
    std::int64_t key = 0;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
    // As a value (for a bound list's SelectedItem) and back; a value that is
    // no bookmark raises 3159.
    vb::Variant ToVariant() const { return vb::Variant(static_cast<double>(key)); }
    static Bookmark FromVariant(const vb::Variant& v);
};

// A field: of a recordset's current row (Value, assignment), or of a table
// definition (name, type, size).
class Field {
public:
    Field() = default;
    explicit Field(FieldInfo info) : info_(std::move(info)) {}
    Field(const Field&) = default;
    // Assignment between fields would be ambiguous (handle or value): assign Value().
    Field& operator=(const Field&) = delete;

    const std::string& Name() const { return info_.name; }
    DataType Type() const { return info_.type; }
    int Size() const { return info_.size; }
    bool AllowZeroLength() const { return info_.allowZeroLength; }
    bool Required() const { return info_.required; }
    // Attributes of a new field, before it is appended to a table definition.
    void SetAllowZeroLength(bool v) { info_.allowZeroLength = v; }
    void SetRequired(bool v) { info_.required = v; }
    const FieldInfo& Info() const { return info_; }

    // The value in the current row (or in the row being edited or added).
    vb::Variant Value() const;
    // Writes into the row being edited or added (3020 without Edit or AddNew;
    // 3163 when a text is too long for the field).
    void SetValue(const vb::Variant& v) const;
    const Field& operator=(const vb::Variant& v) const {
        SetValue(v);
        return *this;
    }
    operator vb::Variant() const { return Value(); }

private:
    friend class Recordset;
    Field(FieldInfo info, std::shared_ptr<Recordset> rs, int index)
        : info_(std::move(info)), rs_(std::move(rs)), index_(index) {}
    FieldInfo info_;
    std::shared_ptr<Recordset> rs_;
    int index_ = -1;
};

// The fields of a table definition.
class FieldCollection {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    Field Item(int index) const;                  // 3265 when out of range
    Field Item(std::string_view name) const;      // case-insensitive; 3265 when missing
    Field operator()(std::string_view name) const { return Item(name); }
    Field operator()(int index) const { return Item(index); }
    // Adds a field; on a table already in the database the column is added to it.
    void Append(const Field& f);

private:
    friend class TableDef;
    friend class TableDefCollection;
    friend class Database;
    std::vector<Field> fields_;
    TableDef* owner_ = nullptr;
};

class TableDef : public vb::Object {
public:
    const std::string& Name() const { return name_; }
    Field CreateField(const std::string& name, DataType type, int size = 0) const;
    FieldCollection& Fields() { return fields_; }
    Field Fields(std::string_view name) const { return fields_.Item(name); }
    // The record count of a stored table (0 for a definition not yet appended).
    long RecordCount() const;

private:
    friend class Database;
    friend class FieldCollection;
    friend class TableDefCollection;
    std::string name_;
    FieldCollection fields_;
    std::weak_ptr<detail::DbCore> db_;  // empty until appended
};

class TableDefCollection {
public:
    int Count() const;
    TableDefPtr Item(int index) const;
    TableDefPtr Item(std::string_view name) const;  // case-insensitive; 3265 when missing
    TableDefPtr operator()(std::string_view name) const { return Item(name); }
    bool Exists(std::string_view name) const;
    // Creates the table in the database (3010 when it exists, 3264 without fields).
    void Append(const TableDefPtr& def);
    void Delete(std::string_view name);  // 3265 when missing
    void Refresh() {}

private:
    friend class Database;
    std::weak_ptr<detail::DbCore> db_;
};

// A stored query (kept as a view).
class QueryDef : public vb::Object {
public:
    const std::string& Name() const { return name_; }
    const std::string& SQL() const { return sql_; }

private:
    friend class QueryDefCollection;
    std::string name_, sql_;
};

class QueryDefCollection {
public:
    int Count() const;
    QueryDefPtr Item(std::string_view name) const;  // 3265 when missing
    QueryDefPtr operator()(std::string_view name) const { return Item(name); }
    bool Exists(std::string_view name) const;

private:
    friend class Database;
    std::weak_ptr<detail::DbCore> db_;
};

// The triggers this engine's connections make for themselves: each row of
// the table of this name (Name TEXT PRIMARY KEY, Definition TEXT), a
// CREATE TEMP TRIGGER statement, is made by every connection the engine
// opens to the file. They may call the functions and tokenizers the engine
// registers on its connections, which other SQLite clients lack: those
// read and write the tables without them (and without a "no such
// function" error), and the file's own triggers can note such writes for
// whoever keeps what the connection triggers keep.
inline constexpr const char* kConnectionTriggers = "ConnectionTriggers";

class Database : public vb::Object, public std::enable_shared_from_this<Database> {
public:
    ~Database() override;
    const std::string& Name() const;  // the file's path
    bool IsOpen() const;
    // False when the database was opened read-only, or its file can only be
    // read (the system opens such a file for reading alone): every edit then
    // raises 3027 before anything is written.
    bool Updatable() const;

    // A table name opens a table recordset by default, a SELECT a dynaset.
    RecordsetPtr OpenRecordset(const std::string& source, int type = dbOpenDefault, const Params& params = {});

    // Runs an action query (INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, and
    // SELECT ... INTO [t] [IN 'file'] FROM ...). A failing statement changes
    // nothing and raises. A plain SELECT raises 3065.
    void Execute(const std::string& sql, int options = 0, const Params& params = {});
    // Runs statements in SQLite's own language, unchanged and with no values:
    // the schema objects the query language has no words for (virtual tables,
    // triggers). Raises as Execute does.
    void ExecuteNative(const std::string& sql);
    // Makes this connection's triggers (kConnectionTriggers) from the table
    // as it stands, after a change of it.
    void MakeConnectionTriggers();
    long RecordsAffected() const;
    // A mark that stays the same while every change to the file comes from
    // this connection's own queries, which its triggers see: it moves when
    // another connection commits, when the schema changes and when this
    // connection runs a statement through ExecuteNative.
    std::string OwnChangesMark() const;
    // Every row of a table in the order a table snapshot reads them, the
    // named fields of each handed to `row` as they are read (the values as
    // a recordset gives them; `row` may take them): a whole table read once
    // without a recordset holding all its rows. Raises 3078 for no such
    // table, 3265 for no such field.
    void ReadRows(std::string_view table, const std::vector<std::string_view>& fields,
                  const std::function<void(std::vector<vb::Variant>&)>& row);

    TableDefCollection& TableDefs();
    TableDefPtr TableDefs(std::string_view name) { return TableDefs().Item(name); }
    QueryDefCollection& QueryDefs();
    QueryDefPtr QueryDefs(std::string_view name) { return QueryDefs().Item(name); }
    TableDefPtr CreateTableDef(const std::string& name) const;
    QueryDefPtr CreateQueryDef(const std::string& name, const std::string& sql);

    // Transactions nest. A commit reached after the engine undid the
    // transaction by itself (full disk, I/O error) raises 3043 and saves
    // nothing; 3034 without a BeginTrans.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // Closes the database and every recordset opened on it.
    void Close();

    // For the layer's own use.
    const std::shared_ptr<detail::DbCore>& Core() const { return core_; }

private:
    friend class Workspace;
    explicit Database(std::shared_ptr<detail::DbCore> core);
    void Run(const std::string& sql, int options, const Params& params);
    void RunNative(const std::string& sql);
    void Commit();
    std::shared_ptr<detail::DbCore> core_;
    TableDefCollection tabledefs_;
    QueryDefCollection querydefs_;
};

class Recordset : public vb::Object, public std::enable_shared_from_this<Recordset> {
public:
    ~Recordset() override;
    int Type() const { return type_; }
    bool Updatable() const;
    const std::string& Name() const { return source_; }

    bool BOF() const;
    // EOF is taken by the C library's macro, hence the underscore.
    bool EOF_() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);
    // The number of rows: always exact (no MoveLast needed).
    long RecordCount() const;
    // 0-based position of the current row; -1 without one.
    long AbsolutePosition() const;
    void SetAbsolutePosition(long pos);

    int FieldCount() const;
    Field Fields(std::string_view name);  // case-insensitive; 3265 when missing
    Field Fields(int index);
    Field operator[](std::string_view name) { return Fields(name); }
    // Reads a field of the current row (the same as Fields(name).Value()).
    vb::Variant Value(std::string_view name) { return Fields(name).Value(); }

    void AddNew();
    // The row being added takes as its `field` one more than the highest
    // value the table holds at the moment it is stored (1 in an empty
    // table): the number is read inside the insert's own write, so another
    // connection's row can neither take it meanwhile nor be written over.
    // It is there to read once Update has stored the row (LastModified).
    // Raises 3020 without AddNew; Update raises 6 when the number would not
    // fit the field.
    void NumberOnUpdate(std::string_view field);
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    // 0 none, 1 Edit, 2 AddNew (the engine's EditMode values).
    int EditMode() const { return static_cast<int>(mode_); }

    Bookmark GetBookmark() const;            // 3021 without a current row
    void SetBookmark(const Bookmark& b);     // 3159 for a row no longer there
    void SetBookmark(const vb::Variant& b) { SetBookmark(Bookmark::FromVariant(b)); }
    Bookmark LastModified() const;           // the row last added or changed
    bool Bookmarkable() const { return true; }

    // Criteria as the program writes them ("[DocNum] = 12", "Title = \"x\"",
    // "key = 'k' And docnum = 3") or with "?" marks and their values. On no
    // match NoMatch is True and the current row stays where it was.
    void FindFirst(const std::string& criteria, const Params& params = {});
    void FindLast(const std::string& criteria, const Params& params = {});
    void FindNext(const std::string& criteria, const Params& params = {});
    void FindPrevious(const std::string& criteria, const Params& params = {});
    bool NoMatch() const { return noMatch_; }

    // Runs the query again; the first row becomes current. Bookmarks stay valid.
    void Requery();
    void Close();
    bool IsOpen() const { return open_; }

    // Every value of one field, in the recordset's order, without moving the
    // current row (what a bound list shows). Reads the rows in one query.
    std::vector<vb::Variant> ColumnValues(std::string_view field);
    // The values of one field for up to `count` rows from position `first`,
    // without moving the current row: what a list reads for the rows it
    // shows. Reads those rows only, by their keys.
    std::vector<vb::Variant> ColumnValues(std::string_view field, long first, long count);
    // The values of these fields, one column each in the recordset's order,
    // handed over and the recordset closed: a snapshot read once for the
    // purpose gives up its rows without copying them.
    std::vector<std::vector<vb::Variant>> TakeColumns(const std::vector<std::string_view>& fields);
    // The bookmark of the row at a position, without moving there.
    Bookmark BookmarkAt(long pos) const;
    // The position of a bookmark's row; -1 when the row is not in the recordset.
    long PositionOf(const Bookmark& b) const;
    // The first position whose row meets the criterion (as FindFirst takes
    // it), without moving the current row; -1 when none does.
    long FirstPositionWhere(const std::string& criteria, const Params& params = {});
    // Called after the rows change through this recordset (Update, Delete,
    // Requery); a data control passes it on to its bound lists.
    void OnRowsChanged(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    friend class Database;
    friend class Field;
    Recordset() = default;
    enum class Mode { None = 0, Edit = 1, Add = 2 };
    enum class Dir { First, Last, Next, Previous };

    void Open(const std::shared_ptr<detail::DbCore>& db, const std::string& source, int type,
              const Params& params);
    void StoreRow();
    void RemoveRow();
    void Load();
    void FollowOtherWriters();
    std::pair<std::int64_t, std::int64_t> DataVersion() const;
    void CheckOpen() const;
    void CheckCurrent() const;
    void EnsureRow(int column) const;
    void PrepareRowReads();
    void SetPos(long pos);
    long PositionOfKey(std::int64_t key) const;
    void Find(Dir dir, const std::string& criteria, const Params& params);
    long Locate(Dir dir, const std::string& criteria, const Params& params);
    int ColumnIndex(std::string_view name) const;
    vb::Variant GetValue(int index) const;
    void PutValue(int index, const vb::Variant& v);
    std::vector<vb::Variant> ReadRowByKey(std::int64_t key) const;

    struct Column {
        FieldInfo info;
        std::string base;  // the table column it comes from; "" when computed
    };

    std::shared_ptr<detail::DbCore> db_;
    bool open_ = false;
    int type_ = dbOpenDynaset;
    std::string source_;
    Params params_;
    bool keyed_ = false;      // rows are keys of one table, read when current
    bool readOnly_ = false;
    std::string table_;       // the table written to
    int rowidCol_ = -1;       // the column that is the row key, if any
    std::string keySql_;      // the keys, in order
    std::string rowSql_;      // one row by key, every column
    std::string smallSql_;    // one row by key, all but the long texts
    std::vector<int> smallCols_;
    std::vector<std::string> longSql_;  // per column: its value by key ("" when read with the small ones)
    std::string fromPart_;
    std::string allSql_;      // the whole query, for rows held in memory
    std::vector<Column> cols_;
    std::map<std::string, int, std::less<>> colIndex_;  // lower-case name -> index

    std::string keyShare_;    // what names these keys among recordsets of one file ("" when not shared)
    bool storedOrder_ = false;  // every row of the table, in stored order
    bool wholeTable_ = false;   // keyed: every row of one table, whatever the order
    detail::KeyList keys_;                    // keyed: row keys in order
    std::pair<std::int64_t, std::int64_t> loadedVersion_{-1, -1};  // DataVersion() when they were read
    std::vector<std::vector<vb::Variant>> rows_;  // otherwise: the rows themselves
    bool sorted_ = true;                      // keys ascending: found by binary search
    mutable std::map<std::int64_t, long> keyPos_;  // otherwise: key -> position, built on demand
    mutable bool keyPosValid_ = false;

    long pos_ = -1;                // -1 before the first row, size() after the last
    bool deleted_ = false;         // the current row was deleted (stays current until a move)
    mutable bool rowLoaded_ = false;
    mutable std::vector<vb::Variant> row_;
    mutable std::vector<char> rowHave_;  // which columns of row_ are read
    Mode mode_ = Mode::None;
    std::vector<vb::Variant> buf_, original_;
    std::vector<bool> dirty_;
    std::int64_t editKey_ = 0;
    int numberCol_ = -1;  // the column the engine numbers as the added row is stored
    bool haveLastModified_ = false;
    std::int64_t lastModified_ = 0;
    bool noMatch_ = false;
    std::function<void()> onChange_;
    std::string lastCriteria_, lastFindSql_;  // the last criterion and its query
    void Changed() {
        if (onChange_) onChange_();
    }
};

// Told of each change to a database the engine could not make for want of
// the file (a full disk, a disk error, a file that cannot be written, a
// database closed or damaged) or because another program held or changed
// what it was to write (a lock kept past the wait, a row changed since Edit
// read it), as the error leaves the call that failed (Update, Delete, Edit,
// AddNew, Execute, ExecuteNative, CommitTrans): a program that must never
// lose a change in silence hears of it even where the caller only logs. A
// refusal by the table's own rules (a duplicate key, a text too long, a
// value missing) is the caller's to handle, and is not told. One listener
// for the process; an empty one hears nothing.
void SetWriteRefusedListener(std::function<void(const vb::Error&)> listener);

// The engine's default workspace: opens and creates databases and can close
// them all at once.
class Workspace {
public:
    // Shared read-write by default. Errors: 3024 missing file, 3343 not a
    // database, 3049 damaged, 3051 opened exclusively by another or no
    // access, 3045 (exclusive open) already in use. Nothing is written to a
    // file that fails to open.
    DatabasePtr OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false);
    // A new, empty database file (3204 when the file exists). The locale text
    // is accepted and has no effect: texts are UTF-8.
    DatabasePtr CreateDatabase(const std::string& path, const std::string& locale = {}, int options = 0);
    // Closes every database opened through the workspace (what a running
    // transaction changed is rolled back).
    void Close();
    // One transaction over every database open in the workspace, nested as
    // deep as wanted: CommitTrans keeps what was changed since the matching
    // BeginTrans, Rollback undoes it in every one of them. A database opened
    // after BeginTrans is not part of it. 3034 without a BeginTrans. When a
    // database fails to commit, the others of that level are rolled back and
    // the error is raised.
    void BeginTrans();
    void CommitTrans();
    void Rollback();

private:
    std::vector<std::weak_ptr<Database>> open_;
    std::vector<std::vector<std::weak_ptr<Database>>> trans_;  // the databases of each level
};

class Engine {
public:
    Workspace& Workspaces(int index);  // only the default workspace 0 exists
    DatabasePtr OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false) {
        return Workspaces(0).OpenDatabase(path, exclusive, readOnly);
    }
    DatabasePtr CreateDatabase(const std::string& path, const std::string& locale = {}, int options = 0) {
        return Workspaces(0).CreateDatabase(path, locale, options);
    }
    // Writes a compacted copy of source into target, which must not exist
    // (3204). The source must not be open anywhere (3045) and is never
    // changed. The copy is checked before it is put in place; a failure
    // leaves no target behind.
    void CompactDatabase(const std::string& source, const std::string& target,
                         const std::string& locale = {}, int options = 0);
    // Checks the database and rebuilds every table, index and row that can
    // still be read, through a checked copy that then replaces the file. The
    // file must not be open anywhere (3045). A failure leaves it as it was.
    void RepairDatabase(const std::string& path);

    // How long a change waits for a row or table another connection has
    // locked before it gives up with 3186/3260 (2000 ms unless set). Applies
    // to databases opened afterwards.
    void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
    int LockWait() const { return lockWaitMs_; }

private:
    Workspace ws_;
    int lockWaitMs_ = 2000;
};

// The engine (DBEngine.OpenDatabase ..., DBEngine.Workspaces(0).Close).
extern Engine DBEngine;

// While one is alive, the reads of this thread share one read of the file
// per connection: each connection that reads takes the file's shared lock
// once and keeps it until the end, where each statement on its own would
// take and drop it (with a look for a journal left behind) every time. The
// rows read in between all come from the same state of the file.
//
// Any write through the engine (a statement, a transaction, an edit, a
// change of tables) first ends the reads of every connection, so that it
// never waits for a read of our own and every read after it sees it; the
// reads after it begin anew. A connection inside a transaction of its own
// reads in that transaction, as before. Nested ones belong to the outermost.
//
// Other programs cannot write to the file while a read is held: keep one to
// a run of reads, never across a wait for the user or the message loop.
class ReadsTogether {
public:
    ReadsTogether();
    ~ReadsTogether();
    ReadsTogether(const ReadsTogether&) = delete;
    ReadsTogether& operator=(const ReadsTogether&) = delete;
    // Ends the reads of every connection now (before a wait); an outer one
    // stays, and its next reads begin anew.
    void End();

private:
    bool open_ = true;
};

}  // namespace dao
