// The words of a text as the records' word index keeps them, with what
// stands between them: a full-text tokenizer, "words_and_gaps", registered
// on every connection (RegisterFunctions).
//
// A word is a run of ASCII letters and digits and of bytes beyond ASCII,
// its ASCII letters folded to lower case (as the pattern match folds them).
// Between two words the gap (the run of other ASCII bytes) is a token of
// its own unless it is a single space, the common case: two words are
// neighbours in the index exactly where the text has them a space apart,
// and a gap of up to kLongestGap bytes is kept as it is, so a phrase of
// words and gaps found in the index stands in the text byte for byte, but
// for the case of ASCII letters. A longer gap is kept as one marker token
// that no text of kLongestGap bytes or fewer gives: a phrase with such a gap
// cannot be confirmed by the index.
#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace dao::words {

inline constexpr const char* kTokenizer = "words_and_gaps";
inline constexpr std::size_t kLongestGap = 8;
// The engine keeps the first this many bytes of a longer word: only a word
// shorter than that is told apart from every other in the index.
inline constexpr std::size_t kWordKept = 32768;

// An ASCII letter or digit, or any byte beyond ASCII.
inline bool WordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The full-text function words_inside(index): 1 where the row holds the
// query's first phrase with a token of its text on each side (not as the
// text's first token, nor as its last), else 0. It reads the number of the
// text's tokens, which only an index that keeps them (columnsize) knows:
// elsewhere the engine would count the tokens of the stored column instead.
inline constexpr const char* kInsideFunction = "words_inside";

// Makes the tokenizer and words_inside known to the connection's full-text
// engine. Without them the word index cannot be read or written on that
// connection.
void RegisterTokenizer(sqlite3* db);

}  // namespace dao::words
