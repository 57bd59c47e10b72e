// Translation of the program's query language into SQLite's: [bracketed
// names], "double-quoted" texts, #date# literals, True/False, & for joining
// texts, TOP n. Like, IIf and Nz are served by SQL functions registered on
// every connection (see RegisterFunctions), so they pass through unchanged.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dao::jet {

// SQLite text for a query or a criterion. Raises 3075 for an unterminated
// text, name or date literal.
std::string Translate(std::string_view jetSql);

// The date value of the body of a #...# literal, read month first
// (m/d/yyyy, with an optional time h:mm[:ss] [AM|PM]) or as yyyy-mm-dd.
std::optional<double> ParseDateLiteral(std::string_view body);

// The parts of a single SELECT, each already translated.
struct SelectShape {
    bool distinct = false;
    bool grouped = false;     // GROUP BY, HAVING, UNION or LIMIT present
    std::string selectList;   // between SELECT [DISTINCT] and FROM
    std::string fromPart;     // between FROM and WHERE/ORDER/...
    std::string where;        // the condition after WHERE, or ""
    std::string orderBy;      // the list after ORDER BY, or ""
    std::string limit;        // from TOP n, or ""
    // When FROM names one table (with or without an alias): its name.
    std::string singleTable;
};
std::optional<SelectShape> AnalyzeSelect(std::string_view jetSql);

// SELECT <list> INTO <target> [IN '<file>'] FROM ...
struct SelectInto {
    std::string selectList;  // translated
    std::string target;      // the table name, unquoted
    std::optional<std::string> inFile;
    std::string fromRest;    // translated "FROM ..." to the end
    std::string sourceTable; // when FROM names one table
    bool keepStoredOrder = false;  // one table, no ORDER BY or grouping: copy in stored order
};
std::optional<SelectInto> ParseSelectInto(std::string_view jetSql);

// Whether the text is a table name alone (a word or a bracketed name), and the name.
std::optional<std::string> BareTableName(std::string_view source);

// Registers like(), nz(), shown_text() (the plain text of a stored rich text,
// any other text as it is), the few text functions the program's queries use
// and the word index's tokenizer (word_tokens.h).
void RegisterFunctions(sqlite3* db);

}  // namespace dao::jet
