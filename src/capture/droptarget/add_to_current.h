// Text added to the word-processor record the user has open, instead of a
// new record: a dated header naming the source page, then the text.
#pragma once

#include <string>

namespace rtf {
class RichTextBox;
}

namespace capture {

// The drop target's "Add Copied Text to Current Document": the clipboard's
// text into the current word-processor record.
void AddCopiedToCurrentFromDropTarget();

// The drop target's "Add Web Page Selection to Current Document": the
// selection of the page shown in another browser, which this desktop never
// lets the program read; the user is told so and nothing is added.
void AddSelectionToCurrentFromDropTarget();

// The import popup's "Add Copied Text to Current Document": the clipboard's
// text into the word-processor record shown before the live browser.
void AddCopiedToCurrentWB();

// The import popup's "Add Web Page Selection to Current Document": the live
// page's selection into the word-processor record shown before the live
// browser.
void AddSelectionToCurrentWB();

// The address of the page in the active child (gUrl), without its fragment;
// a PDF address sets gfPdfUrl.
void GetActiveBrowserUrl();

// The block added at the end of a document: the header (four blanks, the
// date, and four blanks and the address when there is one) in bold dark
// blue 11 points, then the text: plain text after two blanks in black 8
// points, rich text as it comes.
void AppendAddedText(rtf::RichTextBox& box, const std::string& address, const std::string& text, bool plain);

}  // namespace capture
