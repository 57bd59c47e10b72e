/*
 * Turns the paths of the program's pages into browser addresses and fences a browser in:
 * KeepToLocalPages hooks its two navigation events, and IsLocalAddress decides there whether an
 * address stays in the browser or goes to the desktop.
 */
#include "dialogs/local_page.h"

#include "app/boxes.h"
#include "platform/os/shell.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace dialogs {

std::string ProgramPageAddress(const std::string& path) {
    // For example, "C:\eNotra\My%20Tips.htm" becomes "C:/eNotra/My Tips.htm".
    std::string s = vb::Replace(path, "\\", "/");
    s = vb::Replace(s, "%2520", " ");
    return vb::Replace(s, "%20", " ");
}

bool IsLocalAddress(const std::string& url) {
    const std::string lower = vb::LCase(url);
    return lower.rfind("file:", 0) == 0 || lower.rfind("about:", 0) == 0 || lower.rfind("/", 0) == 0;
}

namespace {

// A link out of the program's pages: web and mail addresses open on the
// desktop; anything else (scripts, data) goes nowhere.
void HandOut(const std::string& url) {
    try {
        os::ShellOpen(url);
    } catch (...) {
        app::PassOver();
    }
}

}  // namespace

void KeepToLocalPages(web::WebBrowser& browser) {
    browser.ScriptsEnabled(false);
    browser.Silent(true);
    browser.BeforeNavigate2 = [](const web::FramePtr&, const std::string& url, int, const std::string&,
                                 const std::string&, const std::string&, bool& cancel) {
        if (IsLocalAddress(url)) return;
        // Cancelled before the hand-over, so this browser stays on its page whatever the desktop
        // does.
        cancel = true;
        HandOut(url);
    };
    // The handler keeps a plain pointer, so the browser must outlive it.
    web::WebBrowser* b = &browser;
    browser.NewWindow3 = [b](web::FramePtr&, bool& cancel, int, const std::string&, const std::string& url) {
        cancel = true;
        if (IsLocalAddress(url)) b->Navigate(url);
        else HandOut(url);
    };
}

}  // namespace dialogs
