// Small text tools of the text analysers: searches and removals that ignore
// letter case (the markers they look for are plain ASCII, so a byte search
// over UTF-8 text is exact), and the text of the record being finished.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/bytes.h"

namespace capture::text {

inline constexpr std::size_t npos = std::string::npos;

// 0-based position of the first match at or after from, case ignored; npos.
inline std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from = 0) {
    return vb::bytes::Find(hay, needle, from, vb::vbTextCompare);
}
inline bool Has(std::string_view hay, std::string_view needle) { return Find(hay, needle) != npos; }
inline bool StartsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && vb::bytes::EqualsNoCase(s.substr(0, p.size()), p);
}
inline bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && vb::bytes::EqualsNoCase(s.substr(s.size() - p.size()), p);
}
// Every occurrence replaced, case ignored.
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with);
inline std::string RemoveAll(std::string_view s, std::string_view find) { return ReplaceAll(s, find, ""); }
// Blanks (spaces only) off both ends.
std::string Trim(std::string_view s);
inline bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
// A text has a value: neither empty nor a single blank.
inline bool HasValue(std::string_view s) { return !s.empty() && s != " "; }

// The plain text of the active child's word-processor box ("" with none).
std::string ActiveText();

}  // namespace capture::text

namespace rtf {
class RichTextBox;
}
namespace child {
class frmChildForm;
}

namespace capture::text {

// One change of a plain text: `length` bytes at byte `at` become `with`.
struct TextEdit {
    std::size_t at = 0, length = 0;
    std::string with;
};
// `text` with the changes made (sorted, not overlapping).
std::string ApplyEdits(const std::string& text, const std::vector<TextEdit>& edits);
// Makes the changes (sorted, not overlapping, over the box's Text) inside
// the box's rich text, so the formatting around them stays; one change of
// the content. False when nothing was to change.
bool EditRichText(rtf::RichTextBox& box, const std::string& plain, const std::vector<TextEdit>& edits);

// The record a child's text box shows (its Tag names it; the current row
// of the records) receives the box's text: plain while rich text is
// switched off, else its RTF. A current row of another record is left
// alone.
void StoreShownText(child::frmChildForm& c);

}  // namespace capture::text
