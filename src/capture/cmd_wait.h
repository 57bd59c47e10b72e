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

// Lets the message loop run until `browser` has loaded an http(s) or ftp
// page; a browser that has not begun loading yet is not done either. The
// question (`question`, OK and Cancel) comes up every 15 s; False when the user chose
// Cancel. The watchdog is off again on return.
bool WaitForPageLoad(web::WebBrowser& browser, const std::string& question);

}  // namespace capture
