#include "mainwin/search_query.h"

#include "db/text_index.h"

namespace mainwin {

SearchStatement gstrSearch;

namespace {

void AddDates(SearchStatement& s, const std::optional<DateRange>& dates, const std::string& column) {
    if (!dates) return;
    s.sql += " AND " + column + " Between ? And ?";
    s.params.push_back(vb::Variant(dates->from));
    s.params.push_back(vb::Variant(dates->to));
}

}  // namespace

SearchStatement KeywordStatement(const std::vector<std::string>& keywords, const std::optional<DateRange>& dates) {
    SearchStatement s;
    const std::size_t n = keywords.size();
    if (n == 0 || n > 3) return s;
    if (n == 1) {
        s.sql = dates ? "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] " : "SELECT Imports.Title, Imports.DocNum ";
        s.sql += "FROM Imports INNER JOIN KeyWords ON Imports.DocNum = KeyWords.DocNum "
                 "WHERE KeyWords.KeyWord = ? COLLATE NOCASE";
        s.params.push_back(vb::Variant(keywords[0]));
        AddDates(s, dates, "Imports.[File Date]");
        return s;
    }
    // The first keyword through c, the second through b, the third through d.
    s.sql = "SELECT a.DocNum, a.Title FROM Imports a, KeyWords b, KeyWords c";
    if (n == 3) s.sql += ", KeyWords d";
    s.sql += " WHERE a.DocNum = b.DocNum AND a.DocNum = c.DocNum";
    if (n == 3) s.sql += " AND a.DocNum = d.DocNum";
    s.sql += " AND c.KeyWord = ? COLLATE NOCASE AND b.KeyWord = ? COLLATE NOCASE";
    s.params.push_back(vb::Variant(keywords[0]));
    s.params.push_back(vb::Variant(keywords[1]));
    if (n == 3) {
        s.sql += " AND d.KeyWord = ? COLLATE NOCASE";
        s.params.push_back(vb::Variant(keywords[2]));
    }
    AddDates(s, dates, "a.[File Date]");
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
    std::vector<std::string> patterns;
    s.sql += "(";
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        patterns.push_back(PhrasePattern(phrases[i], wholeWord));
        // The text the user sees: rich text without its codes.
        s.sql += std::string(i ? " AND " : "") + "(shown_text(Imports.[Text1]) Like ?)";
        s.params.push_back(vb::Variant(patterns.back()));
    }
    s.sql += ")";
    if (useIndex) {
        const std::string match = textindex::PrefilterQuery(patterns);
        if (!match.empty()) {
            s.sql += " AND Imports.DocNum IN (SELECT rowid FROM ImportsText WHERE ImportsText MATCH ?)";
            s.params.push_back(vb::Variant(match));
        }
    }
    s.sql += " ORDER BY Imports.DocNum";
    return s;
}

}  // namespace mainwin
