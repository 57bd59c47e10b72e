// The live browser's cookies handed to the program's own downloads: a page
// the user sees behind a login is fetched by a capture with the same
// cookies, so it saves as it was seen. The cookies stay in memory; they are
// never logged, stored in a record or written into a saved page.
#pragma once

class QWebEngineProfile;

namespace gui {

// The profile every live browser window shares (so a login in one window
// holds in the others, and for the captures). It keeps nothing on disk.
QWebEngineProfile* SharedBrowserProfile();

// Follows the profile's cookie store and answers the downloads' cookie
// requests from it; the downloads take the profile's user agent too.
void HandCookiesToDownloads(QWebEngineProfile* profile);

}  // namespace gui
