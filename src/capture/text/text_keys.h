// Keyword candidates cut from a capture's title and the page's declared
// keywords, and where they go: the import wizard's "Available Keywords"
// list while it finishes the capture, the record's keyword rows during
// Quick Save. The record's e-mail header names and addresses join them.
#pragma once

#include <string>
#include <vector>

namespace ui {
class ListBox;
}

namespace capture {

// The words that never become keywords on their own, joined into one text
// (every test searches the joined text, so a word inside a listed one, such
// as "copy" inside "&copy", is refused before the last separator).
const std::string& StopWords();

// A word without the punctuation around it ("(Hello)," -> "Hello",
// "John's" -> "John"); marks inside a word whose ends are letters stay.
std::string TrimPunc(std::string word);

// Cuts the text at the separator (" " or ",") into words, drops the stop
// words and hands the survivors, with the whole text as a phrase in the
// wizard, to the wizard's list or (Quick Save) to the record.
void GetKeys(std::string text, std::string separator);
// The page's keywords and the title (followed by one blank) in one run.
void GetBothKeys(const std::string& keywords, const std::string& title);
// The candidates GetKeys and GetBothKeys would deliver, index 0 empty.
std::vector<std::string> KeyCandidates(std::string text, std::string separator);

// ---- Keyword lists and e-mail headers ----
// The value of a header ("From:", "To:" ...) of the text: the rest of its
// line, or the next line when that rest is blank. False when the header
// word does not occur.
bool HeaderValue(const std::string& text, const std::string& word, std::string& value);
std::string GetEmailName(const std::string& value);
std::string GetEmailAddress(const std::string& value);
std::string TrimEmailWord(const std::string& word);

// Offers a candidate to the wizard's list: no duplicate (case ignored) and
// nothing already selected; the record's header names and addresses first,
// once per keyword run.
void NoDupesInList(ui::ListBox* list, const std::string& candidate);
// An item of the wizard's "Selected Keywords" list equals the candidate,
// case ignored.
bool IsSelectedKeyword(const std::string& candidate);
// Quick Save: the candidates (from index 1) and the header names and
// addresses become keyword rows of the record shown; the keyword list is
// shown again.
void AddKeysSW(const std::vector<std::string>& candidates);

}  // namespace capture
