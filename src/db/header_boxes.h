// Filling the main window's header for the record a move made current.
#pragma once

namespace records {

// The header's boxes filled for the current record at once, as soon as a
// move made it current; ShowFields follows once its window shows it, and
// the keywords with ShowKeys.
void ShowHeaderBoxes();

// The header's boxes and its keyword list for the record a move has just
// made current, before the move asks its window for the record: every way
// to another record calls it, so that the header never shows the record
// left beside a window that already shows the record reached.
void ShowHeaderAndKeys();

}  // namespace records
