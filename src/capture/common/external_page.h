// The external page window: where the program once read another program's
// browser window, it opens the address that capture handed over in a browser
// of its own, hidden, on the headless engine (which runs no script of the
// page). Its document, address, title and last-modified date (the server's)
// answer the readers of the capture; it is found by its exact address only,
// never by a window title.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/form.h"
#include "platform/web/web_browser.h"

namespace capture {

class ExternalPage : public ui::Form {
public:
    ExternalPage();
    ~ExternalPage() override;

    // Opens `url` in the external page window (made on first use) and waits,
    // with the loop running, until the page is complete or `timeoutMs` has
    // passed. Returns the window; its page may be incomplete after a time-out.
    static ExternalPage& Open(const std::string& url, int timeoutMs = 15000);
    // The window when it is open and shows exactly `url` (scheme and host in
    // any case, an empty path as "/"); null otherwise.
    static ExternalPage* Showing(const std::string& url);
    // The window when it is open; null otherwise.
    static ExternalPage* Current();
    // Closes the window and its page.
    static void Close();

    web::WebBrowser& Browser() { return WebBrowser1; }
    std::string LocationURL() const { return WebBrowser1.LocationURL(); }
    bool Busy() const { return WebBrowser1.Busy(); }

    web::WebBrowser WebBrowser1;
};

}  // namespace capture
