// Values of the main window that live in the settings store, each with the
// value the program ships with.
#pragma once

#include <string>

namespace mainwin {

// The text that, typed into the keyword box, unlocks the developer
// diagnostics ("vault81" unless the settings name another; empty: never).
std::string DiagnosticsCode();
// The outside analysis tool the "Record" diagnostic starts; empty: none.
std::string AnalysisToolPath();
// The maker's online support page.
std::string OnlineSupportAddress();

}  // namespace mainwin
