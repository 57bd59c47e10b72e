// The mark of a page capture under way: written in the data folder when a
// capture starts filling the folder of the record it made, taken away when
// its import ends, however it ends. A mark found at the next start means the
// program was stopped in the middle of a capture (killed, the power lost):
// that capture's record and folder are half made, and the start removes
// them and tells the user so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace records {

// The mark's file in the data folder.
inline constexpr const char* kCaptureMark = "eNotra.cap";

struct UnfinishedCapture {
    std::int32_t docNum = 0;
    std::string address;
};

// Writes the mark for the record `docNum` (on the disk before it returns);
// false when it cannot be written.
bool MarkCaptureBegun(std::int32_t docNum, const std::string& address);
// Takes the mark away; nothing when there is none.
void ClearCaptureMark();
// Held by an import for as long as it runs: when the outermost one ends,
// however it ends, the mark goes (the record is whole, or the import's own
// clean-up has dealt with it).
class CaptureMarkScope {
public:
    CaptureMarkScope();
    // Held by a capture from the moment it made its record `docNum` until
    // the record is filled or gone: a record made for a page still loading
    // is as half made as one whose files are coming in, and the next start
    // after a kill in between must find it.
    CaptureMarkScope(std::int32_t docNum, const std::string& address);
    ~CaptureMarkScope();
    CaptureMarkScope(const CaptureMarkScope&) = delete;
    CaptureMarkScope& operator=(const CaptureMarkScope&) = delete;
};
// The capture the mark names; none when there is no mark or it names no
// record the program may remove (record 1 is the tutorial).
std::optional<UnfinishedCapture> ReadCaptureMark();
// At the start, with the database open and before its records are read:
// removes the record a capture left half made (its row, keywords, pictures,
// favourites links and record folder), tells the user, and takes the mark
// away.
void RemoveUnfinishedCapture();

}  // namespace records
