#include "mainwin/search_query.h"

#include <algorithm>

#include "db/text_index.h"
#include "platform/dao/word_tokens.h"

namespace mainwin {

SearchStatement gstrSearch;

namespace {

void AddDates(SearchStatement& s, const std::optional<DateRange>& dates, const std::string& column) {
    if (!dates) return;
    s.sql += " AND " + column + " Between ? And ?";
    s.params.push_back(vb::Variant(dates->from));
    s.params.push_back(vb::Variant(dates->to));
}

bool Ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The test that a keyword row holds `keyword`. Letters outside ASCII never
// fold to ASCII ones, so an ASCII keyword is FOLDCASE-equal exactly where it
// is NOCASE-equal: the column's own comparison, which the keyword index
// serves, decides alone, without a call of FOLDCASE for each row found.
std::string KeywordTest(const std::string& column, const std::string& keyword) {
    return column + (Ascii(keyword) ? " = ?" : " = ? COLLATE FOLDCASE");
}

// Any other keyword shares its ASCII beginning with every keyword it equals:
// the rows are narrowed to that beginning (NOCASE, through the index) and
// FOLDCASE decides among them.
void NarrowKeyword(SearchStatement& s, std::string& sql, const std::string& column, const std::string& keyword) {
    if (Ascii(keyword)) return;
    std::size_t ascii = 0;
    while (ascii < keyword.size() && static_cast<unsigned char>(keyword[ascii]) < 0x80) ++ascii;
    std::string from = keyword.substr(0, ascii);
    for (char& c : from)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (from.empty() || from.back() == 0x7F) return;
    std::string to = from;
    to.back() = static_cast<char>(to.back() + 1);
    sql += " AND " + column + " >= ? AND " + column + " < ?";
    s.params.push_back(vb::Variant(from));
    s.params.push_back(vb::Variant(to));
}

}  // namespace

// Keywords match without regard to the case of any letter ("ÉTÉ" finds
// "été"): the database's FOLDCASE comparison, not SQLite's ASCII-only NOCASE.
// The keyword rows are matched apart, in a subquery, and the records taken
// from the numbers it gives: the results are the rows of one table, which
// the results list reads by key (only the titles it shows are read, however
// many records carry a common keyword), and a record is listed once even
// where it carries a keyword in two spellings.
SearchStatement KeywordStatement(const std::vector<std::string>& keywords, const std::optional<DateRange>& dates) {
    SearchStatement s;
    const std::size_t n = keywords.size();
    if (n == 0 || n > 3) return s;
    // The first keyword through c, the second through b, the third through d.
    const char* const alias[] = {"c", "b", "d"};
    std::string rows = "SELECT c.DocNum FROM KeyWords c";
    for (std::size_t i = 1; i < n; ++i) rows += std::string(", KeyWords ") + alias[i];
    rows += " WHERE ";
    for (std::size_t i = 1; i < n; ++i) rows += std::string(alias[i]) + ".DocNum = c.DocNum AND ";
    for (std::size_t i = 0; i < n; ++i) {
        rows += (i ? " AND " : "") + KeywordTest(std::string(alias[i]) + ".KeyWord", keywords[i]);
        s.params.push_back(vb::Variant(keywords[i]));
    }
    for (std::size_t i = 0; i < n; ++i) NarrowKeyword(s, rows, std::string(alias[i]) + ".KeyWord", keywords[i]);
    if (n == 1)
        s.sql = dates ? "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] " : "SELECT Imports.Title, Imports.DocNum ";
    else
        s.sql = "SELECT Imports.DocNum, Imports.Title ";
    s.sql += "FROM Imports WHERE Imports.DocNum IN (" + rows + ")";
    AddDates(s, dates, "Imports.[File Date]");
    s.sql += " ORDER BY Imports.DocNum";
    return s;
}

std::string PhrasePattern(const std::string& phrase, bool wholeWord) {
    return wholeWord ? "*[!a-z!0-9]" + phrase + "[!a-z!0-9]*" : "*" + phrase + "*";
}

SearchStatement TextStatement(const std::vector<std::string>& phrases, bool wholeWord,
                              const std::optional<DateRange>& dates, bool useIndex) {
    SearchStatement s;
    if (phrases.empty()) return s;
    s.sql = "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] FROM Imports WHERE ";
    if (dates) {
        s.sql += "(Imports.[File Date] Between ? And ?) AND ";
        s.params.push_back(vb::Variant(dates->from));
        s.params.push_back(vb::Variant(dates->to));
    }
    // A phrase of several plain words is narrowed through the word index
    // (textindex::PhraseNarrowing); the others through the index's pieces
    // of three characters, when they give any.
    std::vector<std::string> patterns, byPieces, narrowing;
    for (const auto& phrase : phrases) {
        patterns.push_back(PhrasePattern(phrase, wholeWord));
        // Whole words too: the words after the first stand whole in a text
        // that holds the phrase as whole words, and the last begins a word.
        const std::string n = useIndex ? textindex::PhraseNarrowing(phrase) : std::string();
        if (!n.empty()) narrowing.push_back(n);
        else byPieces.push_back(patterns.back());
    }
    const std::string match = useIndex ? textindex::PrefilterQuery(byPieces) : std::string();
    const bool narrowed = !match.empty() || !narrowing.empty();
    s.sql += "(";
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        s.sql += i ? " AND " : "";
        // A phrase of plain words that is a run of a candidate's words (with
        // the same gaps) is in its text: the word index says so without the
        // text being read. The text is read for the other candidates (the
        // phrase beginning or ending inside a longer word).
        const std::string byWords = !narrowed || wholeWord ? std::string() : textindex::PhraseQuery(phrases[i]);
        if (!byWords.empty()) {
            s.sql += "(Imports.DocNum IN (SELECT rowid FROM ImportsWords WHERE ImportsWords MATCH ?) OR ";
            s.params.push_back(vb::Variant(byWords));
        }
        // As whole words: a run of the candidate's words with a word or gap
        // on each side, and no "!" beside the phrase anywhere in the text
        // (textindex::WholeWordQuery). Only an index that keeps each text's
        // number of words can tell the last words of a text from others; with
        // an index of an earlier form every candidate is read.
        const textindex::WholeWordQueries whole =
            narrowed && wholeWord ? textindex::WholeWordQuery(phrases[i]) : textindex::WholeWordQueries();
        if (!whole.words.empty()) {
            s.sql += std::string("((EXISTS (SELECT 1 FROM sqlite_master WHERE name = 'ImportsWords_docsize') AND "
                                 "Imports.DocNum IN (SELECT rowid FROM ImportsWords WHERE ImportsWords MATCH ? AND ") +
                     dao::words::kInsideFunction +
                     "(ImportsWords)) AND "
                     "Imports.DocNum NOT IN (SELECT rowid FROM ImportsText WHERE ImportsText MATCH ?)) OR ";
            s.params.push_back(vb::Variant(whole.words));
            s.params.push_back(vb::Variant(whole.beside));
        }
        // The text the user sees: rich text without its codes.
        s.sql += !byWords.empty() || !whole.words.empty() ? "shown_text(Imports.[Text1]) Like ?)"
                                                          : "(shown_text(Imports.[Text1]) Like ?)";
        s.params.push_back(vb::Variant(patterns[i]));
    }
    s.sql += ")";
    if (!match.empty()) {
        s.sql += " AND Imports.DocNum IN (SELECT rowid FROM ImportsText WHERE ImportsText MATCH ?)";
        s.params.push_back(vb::Variant(match));
    }
    if (!narrowing.empty()) {
        std::string all;
        for (const auto& n : narrowing) all += (all.empty() ? "" : " AND ") + n;
        s.sql += " AND Imports.DocNum IN (SELECT rowid FROM ImportsWords WHERE ImportsWords MATCH ?)";
        s.params.push_back(vb::Variant(all));
    }
    s.sql += " ORDER BY Imports.DocNum";
    return s;
}

void RunRepairingIndex(dao::Database& db, const SearchStatement& s, const std::function<void()>& run) {
    const bool indexed = s.sql.find(" MATCH ") != std::string::npos;
    if (indexed && !textindex::InStep(db)) textindex::Make(db);
    try {
        run();
    } catch (const vb::Error&) {
        if (!indexed) throw;
        textindex::Make(db);
        run();
    }
}

}  // namespace mainwin
