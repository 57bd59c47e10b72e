// The folder picker: the dialog service asks the user for a folder (a Qt
// dialog on the desktop, a scripted answer in tests).
#pragma once

#include <string>

namespace os {

// The folder chosen, as its canonical path; "" when the user cancelled or
// the answer is not an existing folder (the picker offers file-system
// folders only).
std::string BrowseForFolder(const std::string& title, const std::string& initialFolder = {});

}  // namespace os
