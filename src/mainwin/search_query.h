// The statements of the search tools: the keyword search (one to three
// keywords) and the text search (one to four phrases, plain or as whole
// words), each optionally limited to a range of record dates. A statement
// carries its values apart from its text: keywords, patterns and dates are
// bound, never written into the SQL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/vb/variant.h"

namespace mainwin {

struct SearchStatement {
    std::string sql;
    dao::Params params;
    bool Empty() const { return sql.empty(); }
    void Clear() {
        sql.clear();
        params.clear();
    }
};

// The statement the last search handed to the results display.
extern SearchStatement gstrSearch;

struct DateRange {
    vb::DateTime from, to;  // both ends included
};

// The records that carry every keyword (the same keyword twice counts once),
// compared without regard to case. The rows hold DocNum and Title.
SearchStatement KeywordStatement(const std::vector<std::string>& keywords, const std::optional<DateRange>& dates);

// The Like pattern of one phrase: anywhere in the text, or (whole words)
// with a character on each side that is neither a letter, a digit nor "!".
std::string PhrasePattern(const std::string& phrase, bool wholeWord);

// The records whose stored text matches every phrase, by record number. With
// `useIndex` the text index narrows the records first (when the phrases
// give it anything to go by); the pattern match decides either way.
SearchStatement TextStatement(const std::vector<std::string>& phrases, bool wholeWord,
                              const std::optional<DateRange>& dates, bool useIndex);

// Runs `run`, which reads the rows of `s`. When `s` goes through the text
// index, the index is first checked (textindex::InStep) and made again from
// the records when it is found out of step; a read that fails there makes
// it again and runs once more. The search finds what a scan finds.
void RunRepairingIndex(dao::Database& db, const SearchStatement& s, const std::function<void()>& run);

}  // namespace mainwin
