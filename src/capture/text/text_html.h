// HTML removal from a captured text that turned out to be HTML source.
#pragma once

#include <string>
#include <vector>

#include "capture/text/text_common.h"

namespace capture {

// The text without its <...> tags (an anchor's opening tag leaves one
// blank) and with its character references decoded. Each distinct tag goes
// everywhere it occurs, case ignored; removal stops at a ">" that stands
// before the next "<", and at a "<" that no ">" closes. A text that would
// come out empty comes back unchanged (with a beep).
std::string RemTags(const std::string& text);
// The tag removals RemTags makes, over the text's bytes; `decode` tells
// whether the character references are to be decoded afterwards.
std::vector<text::TextEdit> TagEdits(const std::string& text, bool& decode);

// Offers to remove the HTML from the active record's text (three "<" and
// three ">" at least): the tags go from the text runs, so the record keeps
// its formatting, and the record stores the result; a second question lets
// the user put the original back, kept in memory (the clipboard is not
// touched).
void RemHtml();

}  // namespace capture
