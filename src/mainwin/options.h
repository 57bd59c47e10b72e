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
// The maker's online support and tutorials pages; empty where none is set
// (a copy of the program that has no such site).
std::string OnlineSupportAddress();
std::string OnlineTutorialsAddress();
// Why the Help item `item` ("mnuHelpFlash", "mnuHelpSupport") cannot open
// its page here; empty when it can, or for any other item.
std::string OnlinePageMissing(const std::string& item);

}  // namespace mainwin
