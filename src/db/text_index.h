// The records' text index (see recipe::TextIndexSchema), its pieces of
// three characters and its words: made when a database lacks it, and the
// queries that narrow a text search to the records that can match before
// each is confirmed by the pattern match (or, for a plain word, by its words).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao.h"

namespace textindex {

// Whether the database holds the index with its triggers.
bool Present(dao::Database& db);
// Makes the index (anew, when a part of it is missing) and fills it from
// the records.
void Make(dao::Database& db);

// Whether the index holds the records it should: as many as there are
// numbered records (entries left by a record deleted behind its back, or a
// record it was never given, show as a difference), and the newest records
// and some spread over the rest each found in it by a piece of their own
// text (an index emptied, filled from other text or damaged misses them).
// Out of step, it is to be made again (Make). Once a connection found it in
// step, the records are not counted again while only that connection's own
// queries change the file (dao::Database::OwnChangesMark).
bool InStep(dao::Database& db);
// The same check but for the records' count, which reads the whole of their
// smallest index (some 10 ms a million records): what the start makes, at
// the same cost at any size. Every other client's write is marked (and the
// mark is found here), so only damage escapes it, and InStep still counts
// before a search first reads the index.
bool InStepUncounted(dao::Database& db);

// The index query that every text matching all `patterns` (the engine's Like
// patterns, dao::JetLike) satisfies, or "" when the patterns hold nothing the
// index can answer. Only runs of three or more plain ASCII characters count:
// "*", "?", "#", a [set] and any other character end a run. The index folds
// ASCII letters as the pattern match does, and ASCII bytes read the same in
// text that is not valid UTF-8, which the pattern match reads byte by byte
// while the index does not; so a record the scan finds always holds every
// three-character piece of each run.
std::string PrefilterQuery(const std::vector<std::string>& patterns);

// The word index query that finds the records holding `phrase` as a run of
// their words and gaps (dao::words), each of which holds it as the pattern
// "*phrase*" reads it, without regard to case; "" when the index cannot vouch
// for that: a phrase beginning or ending with anything but an ASCII letter or
// digit (the index keeps no gap at the ends of a text), with a character
// beyond ASCII or one the pattern reads as more than itself ("*", "?", "#",
// "["), a gap longer than the index keeps or a word longer than it keeps
// whole.
std::string PhraseQuery(const std::string& phrase);

// For a whole-word search of a phrase that PhraseQuery takes, two or more
// characters long: the word index query for the phrase (`words`, as
// PhraseQuery) and the index query of pieces for the records that hold an
// "!" beside it (`beside`: "!" and its first two characters, or its last two
// and "!"). A record that the first finds with a word or gap of its text on
// each side of the phrase (dao::words::kInsideFunction) and the second does
// not find holds the phrase with a character before and after it, each an
// ASCII character other than a letter, a digit or "!": the whole-word
// pattern holds. Both "" otherwise.
struct WholeWordQueries {
    std::string words, beside;
};
WholeWordQueries WholeWordQuery(const std::string& phrase);

// For a phrase of two words or more that PhraseQuery takes, whose last word
// has three characters or more: the word index query for the rest of the
// phrase after its first word, its last word as a beginning ("rest" *). In
// a text holding the phrase, every word after the first stands whole but
// the last, which begins a word, with the same gaps: the query finds every
// record that holds the phrase, through the index's words alone, where the
// pieces of three characters of common words would have the index read the
// entries of most records. "" otherwise.
std::string PhraseNarrowing(const std::string& phrase);

}  // namespace textindex
