// A copy of what the user typed and no save has stored yet, kept beside the
// database where a crash or a kill cannot take it. The record store saves
// an edit as the user leaves the text or the box (or the record); until
// then the edit lives in the window alone. So while an edit is pending the
// copy follows it within a second or two of each key: the changed text
// window's text with its record, and the header boxes with theirs. A save
// that stores everything, or the user letting the edit go, takes the copy
// away. A copy found at the next start is offered back with its records
// and its time, and put only into the records it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb/datetime.h"

namespace records {

// The copy's file in the data folder.
inline constexpr const char* kUnsavedCopy = "eNotra.unsaved";

// What one record lacks of the user's edit.
struct UnsavedEdit {
    std::int32_t docNum = 0;
    // The record's title as stored when the copy was written: the record is
    // still the one the edit was typed in while it has this title (or the
    // edit's own).
    std::string storedTitle;
    std::optional<std::string> title, notes, source;  // the header's boxes
    std::optional<std::string> text;                   // the text window's text (RTF, or plain)
};
struct UnsavedCopy {
    vb::DateTime written;
    std::vector<UnsavedEdit> edits;
};

// The copy's file as written, and read back (nullopt: not a copy).
std::string UnsavedCopyText(const UnsavedCopy& copy);
std::optional<UnsavedCopy> ParseUnsavedCopy(const std::string& text);

// A change of a record's text (`inText`) or of a header box: the copy is
// brought up to date shortly (a second after the typing pauses, every few
// seconds while it goes on) for as long as an edit is pending, and goes
// once none is.
void NoteUnsavedEdit(bool inText);
// Nothing is pending any more and the copy goes now (the close saved all,
// or the user let it go).
void DropUnsavedCopy();
// Where the copy is written: beside the database, or where it could go when
// the database's disk had no room; empty when there is no copy.
std::string UnsavedCopyPath();

// At the start, with the records open and before the record to show is
// chosen (this start's watch begins here): what a copy found holds that its
// records lack is offered back, the records and the time named; a Yes puts
// it into the records it was typed in (a record gone, or become another,
// gets none of it: its text is kept in a file of the data folder, and the
// user told). The copy goes. The record to show (0: none).
std::int32_t OfferUnsavedEdits();

}  // namespace records
