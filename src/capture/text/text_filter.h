// The e-mail text filter: the active record's text cut down to the part
// between the two markers the user chose (PrefText12, PrefText13).
#pragma once

#include <string>

namespace capture {

// The active child's text cut and stored in its record when the cut
// changed it; nothing happens without markers or without a change.
void ApplyEmailFilter();
// The cut alone: the text from the start marker (or from an earlier date
// line), without the last end marker and what follows it.
std::string EmailFilterCut(const std::string& text, const std::string& startMarker, const std::string& endMarker);

}  // namespace capture
