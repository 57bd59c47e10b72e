// The records' text index (see recipe::TextIndexSchema): made when a
// database lacks it, and the query that narrows a text search to the
// records that can match before each is confirmed by the pattern match.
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

// Whether the index holds the records it should, as far as a few of them
// tell: the newest records and some spread over the rest are each looked
// for in it by a piece of their own text. An index that was emptied, filled
// from other text or damaged misses them; it is then made again (Make).
bool InStep(dao::Database& db);

// The index query that every text matching all `patterns` (the engine's Like
// patterns, dao::JetLike) satisfies, or "" when the patterns hold nothing the
// index can answer. Only runs of three or more plain ASCII characters count:
// "*", "?", "#", a [set] and any other character end a run. The index folds
// ASCII letters as the pattern match does, and ASCII bytes read the same in
// text that is not valid UTF-8, which the pattern match reads byte by byte
// while the index does not; so a record the scan finds always holds every
// three-character piece of each run.
std::string PrefilterQuery(const std::vector<std::string>& patterns);

}  // namespace textindex
