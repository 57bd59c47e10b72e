// The end of every capture: the capture state back to its resting values,
// so that the next capture, the menus and the browser events see a program
// that is not importing.
#pragma once

#include <string>
#include <vector>

#include "capture/text/text_common.h"

namespace capture {

// Every capture flag, address, source, listing, counter and link-saving
// flag cleared (gsTask, gfSaveWebPage and gsDupes stay: their commands clear
// them); the active page's events hooked again, an "http:///" page reloaded,
// record 1's kept notes written back, and mis-decoded dashes and quotation
// marks of a word-processor record repaired and stored. Every step runs even
// when one before it failed.
void ResetCaptureState();

// The five mis-decoded punctuation sequences (UTF-8 read one byte a
// character) replaced by their plain forms, case ignored.
std::string RepairMisdecodedPunctuation(const std::string& text);
// Where they stand in a text, with their plain forms.
std::vector<text::TextEdit> MisdecodedPunctuation(const std::string& text);

}  // namespace capture
