// Whether the current child's page counts as displayed: the test behind the
// main window's and the record store's display checks.
#include "wiring/page_display.h"

#include "app/globals.h"
#include "app/uistate.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"

namespace wiring {

namespace {

int ImageReferences(const std::string& html) {
    const std::string text = vb::LCase(html);
    int n = 0;
    for (const char* ext : {".jpg", ".jpeg", ".gif", ".png"})
        for (std::size_t at = text.find(ext); at != std::string::npos; at = text.find(ext, at + 1)) ++n;
    return n;
}

}  // namespace

bool IsFullPage() {
    if (gfUnloading) return true;
    try {
        if (child::giMDI < 1 || child::giMDI > child::UBoundMDI()) return false;
        child::frmChildForm* c = child::MDI(child::giMDI);
        if (!c) return false;
        if (!c->WebBrowser1.Visible()) return true;
        if (child::fState(child::giMDI).Icon != "web") return true;
        web::DocumentPtr doc = c->WebBrowser1.Document();
        if (!doc || !doc->documentElement()) return false;
        // A small page of one picture is shown whole however short it is;
        // any other saved page must reach below the window's top part.
        const std::string html = doc->documentElement()->outerHTML();
        if (ImageReferences(html) <= 1 && html.size() < 500) return true;
        web::ElementPtr body = doc->body();
        return body && body->scrollHeight() >= 526;
    } catch (...) {
        return false;  // a page that cannot be read does not count as shown
    }
}

bool PageDisplays() { return IsFullPage() && !::IsWBBlank(); }

}  // namespace wiring
