// A child window's text box: how a record's stored text goes into it, and
// what joins it to the word processor's typing handlers.
#pragma once

#include <functional>
#include <string>

namespace rtf {
class RichTextBox;
}

namespace child {

class frmChildForm;

// A record's stored text into the box: rich text ("{\rtf...", line ends and
// blanks before it allowed, as the search reads it) is read as rich text,
// anything else is plain text. Reading codes as plain text would
// show them and store them back with the next edit.
void ShowRecordText(rtf::RichTextBox& box, const std::string& text);

// Filled by the word processor's Register; empty: the box marks nothing and
// stores nothing by itself.
std::function<void(frmChildForm&)>& WordProcessorAttach();

}  // namespace child
