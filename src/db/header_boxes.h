// Filling the main window's header for the record a move made current.
#pragma once

namespace records {

// The header's boxes filled for the current record at once, as soon as a
// move made it current; ShowFields follows once its window shows it, and
// the keywords with ShowKeys.
void ShowHeaderBoxes();

}  // namespace records
