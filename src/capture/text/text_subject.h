// The subject line of mail, news and forum text ("Subject:", "Thread:",
// "Title:", ...), a better record title than the page title or first line.
#pragma once

#include <string>

namespace capture {

// The record's text has a subject line and is not HTML source.
bool HasSubjectLines();
// The subject of the capture's plain text (the hidden plain-text box):
// to gsSubjectLine during Quick Save, else to the wizard's subject box.
// Nothing found leaves the destination as it was.
void GetSubject();
// The same over a given text: True when a value is to be delivered.
bool SubjectOf(const std::string& text, std::string& value);

}  // namespace capture
