/*
 * Rewrites query text by cutting it into tokens, working on the token list and rendering it back
 * as SQLite text, without ever building a syntax tree. Tokenize comes first on each path, and the
 * later steps pass half-open index ranges over its list, so tokens must be erased before indexes
 * are taken. Translate tries table definitions first and treats what is left as a query.
 * AnalyzeSelect and ParseSelectInto cut a statement at its top-level keywords instead and return
 * the pieces. The callbacks at the end run inside SQLite and give the translated text its meaning,
 * so a connection needs RegisterFunctions before it runs such text.
 */
#include "platform/dao/jet_sql.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dao/like.h"
#include "platform/dao/sqlite_util.h"
#include "platform/dao/word_tokens.h"
#include "platform/rtf/document.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

namespace dao::jet {

namespace {

// The delimiters of names and texts are gone from the content, so the kind is all that tells
// [Order] from the keyword ORDER, and Render has to quote again.
struct Token {
    enum Kind { Space, Word, Name, Text, Date, Number, Param, Symbol } kind;
    std::string text;  // Word/Number/Symbol/Space: as written; Name/Text: the content; Date: the value
};

// Bytes from 0x80 up count as word characters, which keeps a UTF-8 letter whole without decoding
// it. The cast matters because isalnum is undefined for a negative char.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

[[noreturn]] void Unterminated(std::string_view what, std::string_view sql) {
    vb::Raise(vb::err::SyntaxError,
              "Syntax error in query expression '" + std::string(sql) + "': " + std::string(what) + ".");
}

// Each branch moves i forward by at least one byte, so the loop ends for any input. The order of
// the branches matters: digits are tested before IsWordChar, which would accept them too, and
// whatever no branch claims becomes a Symbol.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            // A run of blanks, tabs and line breaks becomes one token and is later written as a
            // single blank. Blanks inside quotes never get here.
            out.push_back({Token::Space, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '[' || c == '`') {
            const char close = c == '[' ? ']' : '`';
            // The name ends at the first closing character; there is no escape for one inside a
            // name.
            auto j = s.find(close, i + 1);
            if (j == std::string_view::npos) Unterminated("a [name] is not closed", s);
            out.push_back({Token::Name, std::string(s.substr(i + 1, j - i - 1))});
            i = j + 1;
        } else if (c == '"' || c == '\'') {
            std::string body;
            std::size_t j = i + 1;
            for (;;) {
                if (j >= s.size()) Unterminated("a text is not closed", s);
                if (s[j] == c) {
                    // A doubled quote stands for one quote of the text: 'it''s' gives it's. The
                    // other kind of quote needs no doubling and is taken as an ordinary character.
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        body += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += s[j++];
            }
            out.push_back({Token::Text, std::move(body)});
            i = j + 1;
        } else if (c == '#') {
            auto j = s.find('#', i + 1);
            if (j == std::string_view::npos) Unterminated("a #date# is not closed", s);
            auto v = ParseDateLiteral(s.substr(i + 1, j - i - 1));
            if (!v)
                vb::Raise(vb::err::SyntaxError, "Syntax error in date in query expression '" +
                                                    std::string(s.substr(i, j - i + 1)) + "'.");
            char buf[64];
            // The literal becomes a plain number, so dates compare and add as numbers in SQLite.
            // Seventeen significant digits are enough to read back exactly the same double.
            std::snprintf(buf, sizeof buf, "%.17g", *v);
            out.push_back({Token::Date, buf});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // Letters are taken along so that 1e5 stays one token. 1e-5 splits into 1e, - and 5,
            // which Render joins again without a blank.
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back({Token::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            out.push_back({Token::Word, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '?') {
            out.push_back({Token::Param, "?"});
            ++i;
        } else {
            // Two-character operators stay together.
            std::string op(1, c);
            if (i + 1 < s.size()) {
                const std::string two(s.substr(i, 2));
                if (two == "<>" || two == "<=" || two == ">=" || two == "||" || two == "!=") op = two;
            }
            // Parentheses, commas and semicolons become tokens of their own, which the depth
            // counting in FindTop and TranslateDdl relies on.
            out.push_back({Token::Symbol, op});
            i += op.size();
        }
    }
    return out;
}

// Only unquoted words can match, so a bracketed name or a quoted text is never mistaken for a
// keyword. Case is ignored.
bool Is(const Token& t, const char* word) {
    return t.kind == Token::Word && sqlite3_stricmp(t.text.c_str(), word) == 0;
}

// Writes the tokens from b up to but not including e, and adds no separators of its own: blanks
// come only from Space tokens. An e past the end is harmless, and an empty range gives an empty
// text.
std::string Render(const std::vector<Token>& toks, std::size_t b, std::size_t e) {
    std::string out;
    for (std::size_t k = b; k < e && k < toks.size(); ++k) {
        const Token& t = toks[k];
        switch (t.kind) {
            case Token::Space: out += ' '; break;
            case Token::Word:
                // The query language counts True as -1, while SQLite's own TRUE is 1, so a
                // comparison with a stored -1 would fail if the word were passed on.
                if (Is(t, "True")) out += "-1";
                else if (Is(t, "False")) out += "0";
                else if (Is(t, "Mod")) out += "%";
                else out += t.text;
                break;
            case Token::Name: out += detail::QuoteIdent(t.text); break;
            case Token::Text: {
                out += '\'';
                for (char c : t.text) {
                    // Tokenize reduced doubled quotes to one, so they are doubled again here: it's
                    // is written as 'it''s'. A text first written in double quotes also comes out
                    // in single ones, since SQLite reads double quotes as a name.
                    if (c == '\'') out += '\'';
                    out += c;
                }
                out += '\'';
                break;
            }
            case Token::Date:
            case Token::Number:
            case Token::Param: out += t.text; break;
            case Token::Symbol:
                // In SQLite a single & is the bitwise AND of two integers, so joining texts needs
                // the other operator.
                if (t.text == "&") out += "||";
                else out += t.text;
                break;
        }
    }
    // Trim the blanks the pieces leave at their ends.
    auto a = out.find_first_not_of(' ');
    // Nothing but blanks was written; without this test the substr below would start at npos and
    // throw.
    if (a == std::string::npos) return {};
    auto z = out.find_last_not_of(' ');
    return out.substr(a, z - a + 1);
}

// Index of the next non-blank token at or after k.
std::size_t Skip(const std::vector<Token>& t, std::size_t k) {
    while (k < t.size() && t[k].kind == Token::Space) ++k;
    // This may be t.size(), so callers must test the result before they index with it.
    return k;
}

// Index of the first top-level token at or after k that is one of the words,
// or t.size().
std::size_t FindTop(const std::vector<Token>& t, std::size_t k, std::initializer_list<const char*> words) {
    // Depth counts from the starting token, so k must itself stand at the level to be searched. In
    // "SELECT (SELECT a FROM b) FROM c" a search for FROM from the start passes over the inner one
    // and finds the second.
    int depth = 0;
    for (; k < t.size(); ++k) {
        if (t[k].kind == Token::Symbol) {
            if (t[k].text == "(") ++depth;
            else if (t[k].text == ")") --depth;
            else if (depth == 0 && t[k].text == ";") {
                for (const char* w : words)
                    if (std::strcmp(w, ";") == 0) return k;
            }
        } else if (depth == 0 && t[k].kind == Token::Word) {
            for (const char* w : words)
                if (Is(t[k], w)) return k;
        }
    }
    // Not found is the largest possible index, which lets callers compare positions directly: a
    // missing word never comes before one that is present.
    return t.size();
}

// Drops a final ";" and what follows it if it is only blanks.
std::size_t StatementEnd(const std::vector<Token>& t) {
    // Without a semicolon e is t.size() and the loop has nothing to check. A second statement
    // after the semicolon raises instead of being ignored.
    std::size_t e = FindTop(t, 0, {";"});
    for (std::size_t k = e + 1; k < t.size(); ++k)
        if (t[k].kind != Token::Space)
            vb::Raise(vb::err::SyntaxError, "Characters found after end of SQL statement.");
    return e;
}

// TOP n after SELECT [DISTINCT]: removed from the tokens, returned as text.
std::string TakeTop(std::vector<Token>& t) {
    std::size_t k = Skip(t, 0);
    if (k >= t.size() || !Is(t[k], "SELECT")) return {};
    k = Skip(t, k + 1);
    if (k < t.size() && (Is(t[k], "DISTINCT") || Is(t[k], "DISTINCTROW") || Is(t[k], "ALL"))) k = Skip(t, k + 1);
    if (k < t.size() && Is(t[k], "TOP")) {
        std::size_t n = Skip(t, k + 1);
        // Requiring a number keeps a column that happens to be called Top in the select list.
        if (n < t.size() && t[n].kind == Token::Number) {
            std::string limit = t[n].text;
            // Both TOP and its number go, which shifts all later tokens. "SELECT TOP 5 a" leaves
            // "SELECT", two blanks and "a", and returns "5".
            t.erase(t.begin() + static_cast<long>(k), t.begin() + static_cast<long>(n + 1));
            return limit;
        }
    }
    return {};
}

// DISTINCTROW means nothing to SQLite: the rows of one table are distinct anyway.
void DropDistinctRow(std::vector<Token>& t) {
    // The word is overwritten by a blank and not erased, so its neighbours stay apart and no index
    // moves. This reaches subqueries too.
    for (auto& tok : t)
        if (Is(tok, "DISTINCTROW")) tok = {Token::Space, " "};
}

// Accepts "t", "t a" and "t AS a" and returns the name of t without quotes. "a, b" and "db.t" also
// have three parts, but their middle one is not AS, so they give an empty text. The range is not
// clamped, so e must not exceed t.size().
std::string SingleTableOf(const std::vector<Token>& t, std::size_t b, std::size_t e) {
    std::vector<const Token*> parts;
    for (std::size_t k = b; k < e; ++k)
        if (t[k].kind != Token::Space) parts.push_back(&t[k]);
    if (parts.empty() || parts.size() > 3) return {};
    if (parts[0]->kind != Token::Word && parts[0]->kind != Token::Name) return {};
    if (parts.size() == 2 && parts[1]->kind != Token::Word && parts[1]->kind != Token::Name) return {};
    if (parts.size() == 3 && !Is(*parts[1], "AS")) return {};
    for (const Token* p : parts)
        if (Is(*p, "JOIN") || Is(*p, "INNER") || Is(*p, "LEFT") || Is(*p, "RIGHT") || Is(*p, "SELECT"))
            return {};
    return parts[0]->text;
}

}  // namespace

// A date and a time may stand in either order and one of them may be missing, but neither may
// occur twice. A time alone leaves the date part at 0. Input that does not fit gives nullopt,
// which Tokenize turns into an error.
std::optional<double> ParseDateLiteral(std::string_view body) {
    std::string s(body);
    // Split into words on blanks.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) words.push_back(s.substr(i, j - i));
        i = j;
    }
    if (words.empty()) return std::nullopt;
    double date = 0, time = 0;
    bool haveDate = false, haveTime = false;
    auto numbers = [](const std::string& w, char sep, std::vector<int>& out) {
        std::size_t a = 0;
        // Running up to and including w.size() makes a trailing separator yield an empty last
        // part: "1/2/" gives 1, 2 and then "", which is refused.
        while (a <= w.size()) {
            std::size_t b = w.find(sep, a);
            if (b == std::string::npos) b = w.size();
            std::string part = w.substr(a, b - a);
            // At most four digits per part also keeps atoi from overflowing.
            if (part.empty() || part.size() > 4) return false;
            for (char c : part)
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            out.push_back(std::atoi(part.c_str()));
            a = b + 1;
        }
        return true;
    };
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::string& word = words[w];
        std::vector<int> n;
        if (word.find(':') != std::string::npos) {
            if (haveTime || !numbers(word, ':', n) || n.size() < 2 || n.size() > 3) return std::nullopt;
            int h = n[0], m = n[1], sec = n.size() > 2 ? n[2] : 0;
            if (w + 1 < words.size()) {
                const std::string& ap = words[w + 1];
                if (sqlite3_stricmp(ap.c_str(), "AM") == 0 || sqlite3_stricmp(ap.c_str(), "PM") == 0) {
                    if (h < 1 || h > 12) return std::nullopt;
                    const bool pm = sqlite3_stricmp(ap.c_str(), "PM") == 0;
                    // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is hour 12
                    // and 3 PM is hour 15.
                    h = (h % 12) + (pm ? 12 : 0);
                    // The AM or PM is used up here; otherwise the outer loop would try to read it
                    // as a date and refuse the literal.
                    ++w;
                }
            }
            if (h > 23 || m > 59 || sec > 59) return std::nullopt;
            time = vb::SerialFromHms(h, m, sec);
            haveTime = true;
        } else {
            if (haveDate) return std::nullopt;
            const char sep = word.find('/') != std::string::npos ? '/' : word.find('-') != std::string::npos ? '-' : '.';
            if (!numbers(word, sep, n) || n.size() != 3) return std::nullopt;
            int y, mo, d;
            // A dash right after four characters marks the year-first form, as in 2024-03-05.
            // 3-5-2024 has its first dash at index 1 and is read month first.
            if (word.find('-') != std::string::npos && word.find('-') == 4) {
                y = n[0], mo = n[1], d = n[2];
            } else {
                mo = n[0], d = n[1], y = n[2];
                // The width as typed decides, not the value: 1/5/29 is 2029 and 1/5/30 is 1930,
                // while 1/5/0029 keeps the year 29.
                if (words[w].size() - words[w].rfind(sep) - 1 <= 2) y += y < 30 ? 2000 : 1900;
            }
            if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
            date = vb::SerialFromYmd(y, mo, d);
            // A day beyond the month's end rolls over; refuse it instead.
            if (vb::PartsFromSerial(date).day != d) return std::nullopt;
            haveDate = true;
        }
    }
    // In a negative serial the fraction still counts forward from midnight although the whole
    // number is below zero, so it is subtracted: day -2 at 6:00 is -2.25, not -1.75.
    return date + (date < 0 ? -time : time);
}

namespace {

// One column definition of CREATE TABLE or ALTER TABLE ... ADD: the field
// type names of the query language become the declarations that record our
// field types (so that a MEMO holds text, a TEXT without a width is 255
// characters wide, and texts compare without regard to case).
std::string ColumnDefinition(const std::vector<Token>& t, std::size_t b, std::size_t e, bool& counterUsed,
                             bool tableHasKey) {
    std::size_t k = Skip(t, b);
    if (k >= e) return Render(t, b, e);
    // Table constraints share the list with the columns and are passed on as written. A column
    // named [Check] is not an unquoted word and is still handled as a column.
    if (Is(t[k], "CONSTRAINT") || Is(t[k], "PRIMARY") || Is(t[k], "UNIQUE") || Is(t[k], "CHECK") ||
        Is(t[k], "FOREIGN"))
        return Render(t, b, e);
    if (t[k].kind != Token::Word && t[k].kind != Token::Name) return Render(t, b, e);
    const std::string name = t[k].text;
    std::size_t ty = Skip(t, k + 1);
    if (ty >= e || t[ty].kind != Token::Word) return Render(t, b, e);
    std::string word = t[ty].text;
    std::size_t rest = ty + 1;
    int size = 0;
    std::size_t p = Skip(t, rest);
    // A width is taken only when a single number fills the parentheses: TEXT(50) sets size to 50
    // and moves rest behind the closing one. Otherwise rest stays put and the parentheses become
    // part of the tail.
    if (p < e && t[p].kind == Token::Symbol && t[p].text == "(") {
        std::size_t n = Skip(t, p + 1), close = Skip(t, n + 1);
        if (n < e && t[n].kind == Token::Number && close < e && t[close].text == ")") {
            size = std::atoi(t[n].text.c_str());
            rest = close + 1;
        }
    }
    // What follows the type, such as NOT NULL, is translated here and put back behind the new
    // declaration.
    std::string tail = Render(t, rest, e);
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string decl;
    if (upper == "COUNTER" || upper == "AUTOINCREMENT" || upper == "IDENTITY") {
        counterUsed = true;
        // SQLite allows one primary key per table and AUTOINCREMENT only directly on INTEGER
        // PRIMARY KEY. In "id COUNTER PRIMARY KEY" the key comes from the tail, so plain INTEGER
        // is right here and the two join to INTEGER PRIMARY KEY.
        decl = tableHasKey ? "INTEGER" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    } else {
        FieldInfo f = detail::FieldFromDecl(name, upper + (size > 0 ? "(" + std::to_string(size) + ")" : ""), false);
        const bool plainText = upper == "TEXT" || upper == "CHAR" || upper == "VARCHAR" || upper == "STRING" ||
                               upper == "ALPHANUMERIC" || upper == "CHARACTER" || upper == "NVARCHAR" || upper == "NCHAR";
        if (plainText && size == 0) {
            f.type = DataType::Text;
            f.size = 255;
        }
        // A type name that yields no known field type leaves the definition as it was written.
        if (!f.typed) return Render(t, b, e);
        decl = detail::DeclForField(f);
        // A collation the statement names wins over ours.
        if (tail.find("COLLATE") != std::string::npos || tail.find("collate") != std::string::npos) {
            auto c = decl.find(" COLLATE NOCASE");
            if (c != std::string::npos) decl.erase(c);
        }
    }
    return detail::QuoteIdent(name) + " " + decl + (tail.empty() ? "" : " " + tail);
}

// CREATE TABLE t (...) and ALTER TABLE t ADD [COLUMN] c type; anything else nullopt.
std::optional<std::string> TranslateDdl(const std::vector<Token>& t) {
    // A result of nullopt is no error; Translate then renders the statement like any other.
    std::size_t k = Skip(t, 0);
    if (k >= t.size()) return std::nullopt;
    if (Is(t[k], "CREATE")) {
        std::size_t tb = Skip(t, k + 1);
        if (tb >= t.size() || !Is(t[tb], "TABLE")) return std::nullopt;
        // The column list: the first "(" after the name, to its match.
        std::size_t open = tb;
        while (open < t.size() && !(t[open].kind == Token::Symbol && t[open].text == "(")) {
            if (Is(t[open], "AS")) return std::nullopt;  // CREATE TABLE ... AS SELECT
            ++open;
        }
        if (open >= t.size()) return std::nullopt;
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        int depth = 0;
        std::size_t start = open + 1, close = t.size();
        // The walk starts on the opening parenthesis itself, so the list is at depth 1. Only
        // commas at that depth separate definitions, and the one in DECIMAL(10,2) does not.
        for (std::size_t i = open; i < t.size(); ++i) {
            if (t[i].kind != Token::Symbol) continue;
            if (t[i].text == "(") {
                ++depth;
            } else if (t[i].text == ")") {
                if (--depth == 0) {
                    parts.emplace_back(start, i);
                    close = i;
                    break;
                }
            } else if (t[i].text == "," && depth == 1) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        }
        // close still has its starting value when the parenthesis was never matched.
        if (close == t.size()) return std::nullopt;
        // The whole list is searched before any column is written, since a PRIMARY KEY constraint
        // may come after the counter column that has to give way to it.
        bool hasKey = false;
        for (std::size_t i = open; i < close; ++i)
            if (Is(t[i], "PRIMARY")) hasKey = true;
        std::string out = Render(t, 0, open) + " (";
        bool counter = false;
        for (std::size_t n = 0; n < parts.size(); ++n) {
            if (n) out += ", ";
            // counter is set by the call and read for the next column, so of two counter columns
            // in a table without a key the first becomes the key and the second a plain INTEGER.
            out += ColumnDefinition(t, parts[n].first, parts[n].second, counter, hasKey || counter);
        }
        return out + ")" + Render(t, close + 1, t.size());
    }
    if (Is(t[k], "ALTER")) {
        std::size_t add = FindTop(t, k + 1, {"ADD"});
        if (add >= t.size()) return std::nullopt;
        std::size_t col = Skip(t, add + 1);
        if (col < t.size() && Is(t[col], "COLUMN")) col = col + 1;
        bool counter = false;
        // The last argument is true whatever the table holds, because SQLite cannot add a primary
        // key column to an existing table.
        return Render(t, 0, add) + " ADD COLUMN " + ColumnDefinition(t, col, t.size(), counter, true);
    }
    return std::nullopt;
}

}  // namespace

std::string Translate(std::string_view sql) {
    auto toks = Tokenize(sql);
    // Table definitions are tried first, while the token list is still unchanged.
    if (auto ddl = TranslateDdl(toks)) return *ddl;
    DropDistinctRow(toks);
    std::string limit = TakeTop(toks);
    std::string out = Render(toks, 0, toks.size());
    if (!limit.empty()) {
        // The limit goes before a final ";".
        while (!out.empty() && (out.back() == ';' || out.back() == ' ')) out.pop_back();
        // "SELECT TOP 5 a FROM t;" loses its semicolon above and ends in "FROM t LIMIT 5".
        out += " LIMIT " + limit;
    }
    return out;
}

// Gives nullopt for anything that is not a plain SELECT with a FROM, including SELECT ... INTO.
// Unclosed literals and text after the final semicolon raise instead.
std::optional<SelectShape> AnalyzeSelect(std::string_view sql) {
    auto t = Tokenize(sql);
    DropDistinctRow(t);
    SelectShape shape;
    // This has to come before any index is taken, since it erases tokens.
    shape.limit = TakeTop(t);
    const std::size_t end = StatementEnd(t);
    std::size_t k = Skip(t, 0);
    if (k >= end || !Is(t[k], "SELECT")) return std::nullopt;
    k = Skip(t, k + 1);
    if (k < end && Is(t[k], "DISTINCT")) {
        shape.distinct = true;
        k = Skip(t, k + 1);
    } else if (k < end && Is(t[k], "ALL")) {
        k = Skip(t, k + 1);
    }
    const std::size_t from = FindTop(t, k, {"FROM"});
    if (from >= end) return std::nullopt;
    if (FindTop(t, k, {"INTO"}) < from) return std::nullopt;
    shape.selectList = Render(t, k, from);
    // A search that finds nothing returns t.size(), which lies past a final semicolon; the minimum
    // keeps the semicolon out of the parts.
    const std::size_t fromEnd = std::min(end, FindTop(t, from + 1, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "LIMIT"}));
    shape.fromPart = Render(t, from + 1, fromEnd);
    shape.singleTable = SingleTableOf(t, from + 1, fromEnd);
    std::size_t k2 = fromEnd;
    if (k2 < end && Is(t[k2], "WHERE")) {
        const std::size_t we = std::min(end, FindTop(t, k2 + 1, {"GROUP", "HAVING", "ORDER", "UNION", "LIMIT"}));
        shape.where = Render(t, k2 + 1, we);
        k2 = we;
    }
    // At this point only GROUP, HAVING, ORDER, UNION or LIMIT can follow, so anything but ORDER
    // sets the flag.
    if (k2 < end && !Is(t[k2], "ORDER")) shape.grouped = true;
    const std::size_t order = FindTop(t, k2, {"ORDER"});
    if (order < end) {
        std::size_t by = Skip(t, order + 1);
        if (by >= end || !Is(t[by], "BY")) return std::nullopt;
        const std::size_t oe = std::min(end, FindTop(t, by + 1, {"UNION", "LIMIT"}));
        // The list ended early, so a UNION or LIMIT comes after it.
        if (oe < end) shape.grouped = true;
        shape.orderBy = Render(t, by + 1, oe);
    }
    // TOP limits the rows just as LIMIT does, so it sets the flag even when the query groups
    // nothing.
    if (!shape.limit.empty()) shape.grouped = true;
    return shape;
}

std::optional<SelectInto> ParseSelectInto(std::string_view sql) {
    auto t = Tokenize(sql);
    const std::size_t end = StatementEnd(t);
    std::size_t k = Skip(t, 0);
    if (k >= end || !Is(t[k], "SELECT")) return std::nullopt;
    const std::size_t into = FindTop(t, k + 1, {"INTO"});
    const std::size_t from = FindTop(t, k + 1, {"FROM"});
    // INTO counts only before FROM. Up to here the statement is simply of another kind and gives
    // nullopt; from here on it is a SELECT INTO, and mistakes raise.
    if (into >= end || into > from) return std::nullopt;
    SelectInto r;
    r.selectList = Render(t, k + 1, into);
    std::size_t n = Skip(t, into + 1);
    if (n >= from || (t[n].kind != Token::Word && t[n].kind != Token::Name))
        vb::Raise(vb::err::SyntaxError, "Syntax error in the INTO clause of '" + std::string(sql) + "'.");
    r.target = t[n].text;
    n = Skip(t, n + 1);
    if (n < from && Is(t[n], "IN")) {
        n = Skip(t, n + 1);
        if (n >= from || t[n].kind != Token::Text)
            vb::Raise(vb::err::SyntaxError, "The IN clause needs a quoted file name in '" + std::string(sql) + "'.");
        r.inFile = t[n].text;
        n = Skip(t, n + 1);
    }
    // Only the target and an optional IN part may stand before FROM, so a leftover token such as
    // an alias is an error.
    if (n != from)
        vb::Raise(vb::err::SyntaxError, "Syntax error in the INTO clause of '" + std::string(sql) + "'.");
    r.fromRest = Render(t, from, end);
    const std::size_t fromEnd = std::min(end, FindTop(t, from + 1, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "LIMIT"}));
    r.sourceTable = SingleTableOf(t, from + 1, fromEnd);
    // WHERE is missing from this list on purpose: a filter leaves the order of the remaining rows
    // alone.
    r.keepStoredOrder = !r.sourceTable.empty() &&
                        FindTop(t, from + 1, {"ORDER", "GROUP", "HAVING", "UNION", "LIMIT"}) >= end;
    return r;
}

std::optional<std::string> BareTableName(std::string_view source) {
    std::vector<Token> t;
    try {
        // An unclosed quote or bracket only means that the source is no table name, so the error
        // is turned into nullopt.
        t = Tokenize(source);
    } catch (const vb::Error&) {
        return std::nullopt;
    }
    std::vector<const Token*> parts;
    for (const auto& tok : t)
        if (tok.kind != Token::Space) parts.push_back(&tok);
    // "[Order Details]" is one token and passes, while "a.b" is three and does not.
    if (parts.size() != 1) return std::nullopt;
    if (parts[0]->kind == Token::Name) return parts[0]->text;
    if (parts[0]->kind == Token::Word && !Is(*parts[0], "SELECT")) return parts[0]->text;
    return std::nullopt;
}

namespace {

// The text must be fetched before the length, because fetching it may convert the value and the
// byte count then refers to the converted form. The view points into memory SQLite owns and is
// good only during the callback.
std::string_view ArgText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// SQLite calls this when it discards the cached pattern.
void FreePattern(void* p) { delete static_cast<LikePattern*>(p); }

// like(pattern, text): SQLite calls it for "text LIKE pattern".
void LikeFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Null on either side gives Null rather than false, as SQL comparisons do.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite can keep this data from row to row while the pattern argument is constant, so the
    // pattern is parsed once and not for each row.
    auto* pat = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pat) {
        pat = new LikePattern(ArgText(argv[0]));
        sqlite3_set_auxdata(ctx, 0, pat, FreePattern);
        // SQLite owns the object from the call above on and may already have freed it, so the
        // pointer is fetched again and the old one is not used.
        pat = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pat) {
            // SQLite could not keep it (it freed it); match once without the cache.
            sqlite3_result_int(ctx, LikePattern(ArgText(argv[0])).Matches(ArgText(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pat->Matches(ArgText(argv[1])) ? 1 : 0);
}

// nz(value [, instead]): the value, or the second argument (or "") when it is Null.
void NzFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        sqlite3_result_value(ctx, argv[0]);
    } else if (argc > 1) {
        sqlite3_result_value(ctx, argv[1]);
    } else {
        // The literal outlives the call, so SQLite need not copy it.
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    }
}

// The text comparison of "COLLATE FOLDCASE": the case of every letter the
// pattern match folds is left out, not only that of A to Z (NOCASE).
int FoldCaseCollation(void*, int na, const void* a, int nb, const void* b) {
    // The lengths are passed along because SQLite does not end these texts with a zero byte. Where
    // one text is the start of the other, the shorter sorts first.
    return CompareFolded({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                         {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
}

// shown_text(value): the text a reader sees of a stored text, the plain
// text of rich text and any other text as it is; Null stays Null.
void ShownTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = ArgText(argv[0]);
    if (!rtf::IsRtf(text)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const std::string plain = rtf::PlainTextOf(text);
    // plain is destroyed on return, so SQLite is told to make its own copy.
    sqlite3_result_text(ctx, plain.data(), static_cast<int>(plain.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterFunctions(sqlite3* db) {
    // The functions depend on nothing but their arguments, which is what the deterministic flag
    // promises; SQLite may then compute a call with constant arguments just once.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(db, "FOLDCASE", SQLITE_UTF8, nullptr, FoldCaseCollation, nullptr);
    sqlite3_create_function(db, "shown_text", 1, flags, nullptr, ShownTextFn, nullptr, nullptr);
    // Registering like with two arguments replaces the function behind SQLite's LIKE operator, so
    // * and ? act as wildcards there. The form with ESCAPE takes three arguments and is not
    // affected.
    sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFn, nullptr, nullptr);
    // SQLite tells functions apart by their number of arguments, so both forms are registered, and
    // NzFn looks at argc.
    sqlite3_create_function(db, "nz", 1, flags, nullptr, NzFn, nullptr, nullptr);
    sqlite3_create_function(db, "nz", 2, flags, nullptr, NzFn, nullptr, nullptr);
    words::RegisterTokenizer(db);
}

}  // namespace dao::jet
