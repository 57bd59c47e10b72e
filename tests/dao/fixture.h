// A temporary data folder with a small records database shaped like the
// program's: records, keywords with their unique pair, a settings row.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dao/dao.h"
#include "platform/vb/error.h"

namespace daotest {

namespace fs = std::filesystem;

// Owns a new folder under the system's temporary path and deletes it with its contents at the end
// of its scope.
class TempDir {
public:
    TempDir() {
        // `mkdtemp` writes the unique name over the X's in place, so it needs a writable string.
        std::string tmpl = (fs::temp_directory_path() / "dao-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The `error_code` form keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (fs::path(path_) / name).string(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string ReadAll(const std::string& path) {
    // Binary mode keeps the bytes exact for comparisons; a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The error number a call raises, or 0.
template <class F>
int ErrorOf(F&& f) {
    // Catches `vb::Error` only; another exception goes on to gtest and fails the test.
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

// Records 1..n titled "Record #i", dated 2024-01-i, with text "text of i".
inline dao::DatabasePtr MakeRecordsDb(const std::string& path, int n = 5) {
    // `path` must not exist yet, as creation refuses an existing file.
    auto db = dao::DBEngine.CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    db->Execute(
        "CREATE TABLE Imports (DocNum INTEGER PRIMARY KEY, Title TEXT(245) COLLATE NOCASE, "
        "[File Date] DATETIME, Text1 LONGTEXT COLLATE NOCASE, SectionName TEXT(255) COLLATE NOCASE, "
        "WebRoot TEXT(255) COLLATE NOCASE, PartNumber SMALLINT)");
    db->Execute(
        "CREATE TABLE KeyWords (KeyWord TEXT(255) COLLATE NOCASE, DocNum INTEGER, "
        "UNIQUE (KeyWord, DocNum))");
    db->Execute("CREATE TABLE UserSelections (Pref03 BIT, Pref11 BIT, LastCurrentRec INTEGER, date1 DATETIME, "
                "str1 TEXT(255) COLLATE NOCASE)");
    db->Execute("INSERT INTO UserSelections (LastCurrentRec) VALUES (1)");
    // One transaction spares a commit for each row.
    db->BeginTrans();
    // Day 45292 is 1 January 2024, so record 3 gets 45294, 3 January; record 32 runs on into 1
    // February. Columns not named here stay Null.
    for (int i = 1; i <= n; ++i)
        db->Execute("INSERT INTO Imports (DocNum, Title, [File Date], Text1) VALUES (?, ?, ?, ?)", 0,
                    {i, "Record #" + std::to_string(i), vb::DateTime(45292.0 + i - 1),
                     "text of " + std::to_string(i)});
    db->CommitTrans();
    return db;
}

}  // namespace daotest
