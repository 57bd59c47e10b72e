// The program's own pages (help, Tips and Tricks, the shortcut keys) in a
// browser: their scripts do not run, and a link to another site goes to
// the desktop's browser instead of this one.
#pragma once

#include <string>

namespace web {
class WebBrowser;
}

namespace dialogs {

// The address of a page of the program folder as the reading windows build
// it: every "\" a "/", then "%2520" and "%20" as blanks.
std::string ProgramPageAddress(const std::string& path);

// Keeps `browser` to local pages: scripts off, and every navigation to a
// web or mail address handed to the desktop instead.
void KeepToLocalPages(web::WebBrowser& browser);

// Whether an address names a local page (a file address or a plain path).
bool IsLocalAddress(const std::string& url);

}  // namespace dialogs
