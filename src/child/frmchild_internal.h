// What the child window's files share: the tags as text, the size texts of
// the header, the record's saved file, and the end after runaway re-entry.
#pragma once

#include <string>

namespace ui {
class Control;
class Form;
}  // namespace ui

namespace child {

struct CurrentRecord;

namespace detail {

std::string TagOf(const ui::Control& c);
std::string TagOf(const ui::Form& f);
// The size text of a text length: "##,###,###", "0" for none and for one
// character.
std::string TextSize(long length);
// The saved page file of the record.
std::string RecordFile(const CurrentRecord& r);
// A file's size as the header shows it.
std::string FileSize(const std::string& path);
// Ends the program after runaway re-entry, keeping the user's data: pending
// edits are saved and the database closed first.
void EndAfterRunaway();

}  // namespace detail
}  // namespace child
