// What stands in the database's place before the first open touches it.
// The open restores a database only where none is; whatever else is there
// may be the user's only copy of their records, so the program reads it
// without writing and, when it cannot be used as it is, says so and leaves
// it alone.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "db/dblife.h"
#include "platform/vb/error.h"

namespace database {

namespace {

constexpr char kMagic[] = "SQLite format 3";  // with its closing zero, the first 16 bytes

// Takes the n bytes with the highest first: 0x10 0x00 gives 4096. More than four bytes would push
// the first ones out of the result.
std::uint32_t BigEndian(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Whether the list of tables reads (a repair rebuilds the file from it), and
// whether the tables the program cannot run without are in it.
struct Schema {
    bool readable = false;
    bool imports = false;
    bool settings = false;
};

// The names are lowered in the query, so the tables are found however their letters are cased. A
// failure at any point leaves `readable` false, which Examine reports as damage.
Schema ReadSchema(const std::string& path) {
    Schema out;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite hands back a connection even when the open fails, and it has to be closed all the
        // same.
        sqlite3_close_v2(c);
        return out;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &s,
                           nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (name && std::strcmp(name, "imports") == 0) out.imports = true;
            if (name && std::strcmp(name, "userselections") == 0) out.settings = true;
        }
        // A walk that ends in an error has not seen the whole list, so it counts as unreadable
        // even when both tables were already met.
        out.readable = rc == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(c);
    return out;
}

// The number goes to the log; the lines are broken as the box shows them and are joined with
// spaces for the log.
struct Refusal {
    int number;
    std::vector<std::string> lines;
};

// Runs from the cheapest test to the deepest, and each relies on those before it: something is
// there, it is a regular file with bytes in it, its header fits, its tables can be listed. No
// value means that the open may go on.
std::optional<Refusal> Examine(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return std::nullopt;  // nothing there: the open restores one
    struct stat st {};
    // lstat found the name itself and stat follows it, so a failure here points to a link whose
    // target is gone. Without the first call this would look like an empty place, and the open
    // would restore a database there.
    if (::stat(path.c_str(), &st) != 0) {
        char target[4096] = {};
        // readlink writes no closing zero; the count it returns sets the length of the text.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        return Refusal{vb::err::DbFileNotFound,
                       {"Your database file", path, "is a link to", n > 0 ? std::string(target, n) : std::string("?"),
                        "which cannot be found (a disk or a share that is not there?)."}};
    }
    if (S_ISDIR(st.st_mode))
        return Refusal{vb::err::DbFileNotFound, {"eNotra cannot open your database:", path, "is a folder, not a database file."}};
    if (!S_ISREG(st.st_mode))
        return Refusal{vb::err::DbFileNotFound, {"eNotra cannot open your database:", path, "is not a file."}};
    if (st.st_size == 0)
        return Refusal{vb::err::NotADatabase,
                       {"Your database file", path, "is empty: it holds no records, and nothing", "can be repaired from it."}};
    unsigned char h[100] = {};
    std::streamsize got = 0;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;  // unreadable: the open says why
        in.read(reinterpret_cast<char*>(h), sizeof h);
        got = in.gcount();
    }
    // A file shorter than the magic is compared as far as it goes: ten bytes that match are
    // reported below as a database cut short, not as another kind of file.
    const std::size_t same = std::min<std::size_t>(static_cast<std::size_t>(got), sizeof kMagic);
    const bool ourKind = std::memcmp(h, kMagic, same) == 0;
    const std::string size = std::to_string(st.st_size);
    if (!ourKind)
        return Refusal{vb::err::NotADatabase,
                       {"The file", path, "is not a database of eNotra: it is another kind", "of file."}};
    // The header keeps the page size in two bytes at offset 16, high byte first. A header not read
    // in full gives 0 here and is refused by its length below.
    std::uint32_t pageSize = got == sizeof h ? BigEndian(h + 16, 2) : 0;
    // 65536 does not fit in two bytes, so the format writes it as 1.
    if (pageSize == 1) pageSize = 65536;
    if (got < static_cast<std::streamsize>(sizeof h) || static_cast<std::uint64_t>(st.st_size) < pageSize)
        return Refusal{vb::err::NotADatabase,
                       {"Your database file", path, "was cut short: it holds only " + size + " bytes,",
                        "too few for any record to be read from it."}};
    const Schema schema = ReadSchema(path);
    if (!schema.readable)
        return Refusal{vb::err::DbCorrupt,
                       {"Your database file", path, "is too badly damaged to be repaired: the list", "of its tables cannot be read."}};
    // With both tables missing the file is taken for another program's; with one missing it is the
    // user's own, and the message names the table that is lost.
    if (!schema.imports && !schema.settings)
        return Refusal{vb::err::TableNotFound,
                       {"The file", path, "is not a database of eNotra: it is another program's",
                        "database, without eNotra's tables Imports and UserSelections."}};
    if (!schema.imports || !schema.settings)
        return Refusal{vb::err::TableNotFound,
                       {"Your database file", path,
                        std::string("lacks its table ") + (schema.imports ? "UserSelections, which holds its settings:"
                                                                          : "Imports, which holds its records:"),
                        "eNotra cannot run on it, and a repair cannot make it again."}};
    return std::nullopt;
}

}  // namespace

// True means that the user has been told and the caller must not open the file; False leaves the
// way free for the open, also where no file exists yet.
bool RefuseGivenDatabase(const std::string& path, long line) {
    const std::optional<Refusal> r = Examine(path);
    if (!r) return false;
    // A copy, so that the advice and the backup's path added for the box stay out of the log's
    // text.
    std::vector<std::string> lines = r->lines;
    lines.insert(lines.end(), {"", "eNotra leaves the file as it is and closes. Put your", "database back from a backup, or move the file away",
                               "and start eNotra again."});
    const std::string backup = gsDataPath + "/Backup/eNotra.mdb";
    struct stat st {};
    // The backup is named when it is a regular file with something in it; an empty one would be no
    // help.
    if (::stat(backup.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        lines.insert(lines.end(), {"", "Your last backup is", backup});
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    app::Box(text, app::vbCritical | app::vbSystemModal);
    std::string said;
    for (std::size_t i = 0; i < r->lines.size(); ++i) said += (i ? " " : "") + r->lines[i];
    LogErr("frmMain Load", r->number, said, line, "");
    return true;
}

}  // namespace database
