// Waiting for a page a capture command has sent its browser to, under the
// page-load watchdog: each time its 15 s run out the user is asked whether
// to keep waiting.
#pragma once

#include <string>
#include <vector>

namespace web {
class WebBrowser;
}

namespace capture {

// How a page capture's wait shows its progress: a capture that saves the
// page shows its progress window from the start of the wait, its stage
// line saying the page is loading, and the wait ends at once when its
// Cancel is pressed (False, the window gone). Once the page has loaded the
// window stays up for the capture to go on in (the page is saved next) or
// goes (the capture asks the user something first). A capture of the
// page's text alone shows none.
enum class LoadShown { NoProgress, ProgressGoes, ProgressStays };

// Lets the message loop run until `browser` has loaded an http(s) or ftp
// page; a browser that has not begun loading yet is not done either. The
// question (`question`, OK and Cancel) comes up every 15 s; False when the user chose
// Cancel. The watchdog is off again on return.
bool WaitForPageLoad(web::WebBrowser& browser, const std::string& question, LoadShown shown);

// The wait of the drop target's captures of another browser's page: the
// watchdog armed anew for each 15 s; when it first runs out the user is asked
// whether to keep trying (OK and Cancel), each later time `stillLoading` asks
// whether to save what has loaded (Yes: the page counts as loaded, No: the
// wait goes on). False when the user chose Cancel. The watchdog is off again
// on return.
bool WaitForPageOrAsk(web::WebBrowser& browser, const std::string& stillLoading, LoadShown shown);

}  // namespace capture
