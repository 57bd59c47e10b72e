// The files of a page that the browser showing it has loaded already: its
// pictures, and the fonts and other files it shows, as the browser holds
// them. A capture takes them from there, as a capture takes a file from the
// browser's cache, instead of asking their servers for them a second time.
#pragma once

namespace web {
class WebBrowser;
}

namespace capture::importsteps {

// The browser's archive of the page it shows, its files put among the
// capture's fetched files (fetch_cache.h) under the addresses they came
// from, where the page's collector finds them. The archive's style sheets
// and documents are the browser's own writing of them, not what the server
// sent, and are left to the fetchers, as is any file the capture holds
// already. How many files were taken.
int TakeFilesTheBrowserHolds(web::WebBrowser* browser);

}  // namespace capture::importsteps
