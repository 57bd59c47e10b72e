// Help > E-mail Support: the error log on the clipboard and a new mail to
// the maker's support address in the user's mail program.
#pragma once

#include <string>

namespace mail {

void EmailSupport();

// The log as it may leave the machine: addresses keep their scheme, host
// and path, without user names, passwords, queries or fragments, and the
// home folder (which names the user) reads "~".
std::string CleanLogForSupport(const std::string& log, const std::string& home);

}  // namespace mail
