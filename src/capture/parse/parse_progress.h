// The percentage bar of the import progress window and the step every
// scanner takes per reference: the capture's progress state lives in
// parse_state.h, the bar's painting (PaintProgBar) with the window in
// import_prog.h.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// The progress window's bar, in blue, at n percent.
void ShowProgressPercent(const std::int16_t& n);
// Shows the resource in work and takes one step.
void AdvanceProgress(const std::string& text, bool alreadySaved);
// One step without showing a name: the percentage grows by the step (at
// most 100) and is painted unless another scanner has painted more.
void ProgressStep();
// Sets the step for a page that expects `expected` references and paints
// the first step.
void SetUpProgress(std::int32_t expected);

}  // namespace capture
