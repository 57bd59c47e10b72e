/*
 * Records which program a capture came from and answers whether that was a browser. A press only
 * empties the page addresses; a drop does the same, then marks the source as "Mozilla" if it
 * carries a web address. IsBrowserSource reads the shared state these calls leave behind.
 */
#include "capture/source_app.h"

#include "app/capture_state.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "db/recstore.h"
#include "platform/ui/data_object.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool WebAddress(const std::string& s) { return Begins(s, "http") || Begins(s, "ftp:"); }

}  // namespace

void GetLastApp() {
    if (IsImportBusy()) return;
    gUrlCheck.clear();
    gUrl.clear();
}

void GetLastApp(const ui::DataObject& drop) {
    // Tested before anything is emptied, so a running capture keeps its addresses.
    if (IsImportBusy()) return;
    GetLastApp();
    if (!drop.GetFormat(ui::vbCFSourceUrl)) return;
    const std::string page = drop.GetText(ui::vbCFSourceUrl);
    if (!WebAddress(page)) return;
    // A browser of the Mozilla family: the drag names its page, so its
    // windows need not be read for the address.
    records::LastApp = "Mozilla";
    gLastAppFullCap = "Mozilla";
    records::gfOtherBrowser = true;
    gUrl = StripUrlFragment(page);
    // Both start out equal, without the fragment.
    gUrlCheck = gUrl;
}

bool IsBrowserSource() {
    const std::string& app = records::LastApp;
    for (const char* kind : {"IE", "Netscape", "Opera ", "Mozilla", "Firefox", "Avant", "Chrome"})
        if (Is(app, kind)) return true;
    for (const char* cap : {"America Online", "America  Online", "Compuserve"})
        if (Is(gLastAppFullCap, cap)) return true;
    // These captions may carry more text after the dash, so only their start is compared.
    for (const char* head : {"America Online -", "America  Online -", "Compuserve -"})
        if (Begins(gLastAppFullCap, head)) return true;
    return records::gfOtherBrowser;
}

}  // namespace capture
