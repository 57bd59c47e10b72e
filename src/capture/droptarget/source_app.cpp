#include "capture/droptarget/source_app.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "capture/droptarget/form4.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/form.h"
#include "platform/ui/data_object.h"
#include "platform/vb/strings.h"

namespace capture {

std::int64_t gLastAppHwnd = 0;
std::vector<std::string> gAllApps;

namespace {

bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool WebAddress(const std::string& s) { return Begins(s, "http") || Begins(s, "ftp:"); }
bool Contains(const std::string& a, const char* b) { return vb::LCase(a).find(vb::LCase(b)) != std::string::npos; }

// The online service's caption, as the page import and the address step
// recognise it.
bool AolCaption(const std::string& cap) {
    const std::string t = vb::Trim(cap);
    for (const char* whole : {"America Online", "America  Online", "AOL", "CompuServe"})
        if (Is(t, whole)) return true;
    for (const char* head : {"America Online -", "America  Online -", "Compuserve -"})
        if (Begins(cap, head)) return true;
    return false;
}

// A window of this program the walk for the source program meets: visible,
// standing alone (no owner, not inside the main window), captioned, neither
// a tool window nor kept on top.
bool WalkedOwnWindow(const ui::Form& f, const ui::Form* main) {
    if (!f.Visible() || f.MDIChild() || f.Owner() != nullptr || f.Caption().empty()) return false;
    if (f.BorderStyle() == ui::vbFixedToolWindow || f.BorderStyle() == ui::vbSizableToolWindow || f.TopMost())
        return false;
    const std::string& cap = f.Caption();
    return &f == main || Is(cap, "eNotra") || Is(cap, " eNotra") || Is(cap, "eNotra Scrivlet") ||
           Begins(cap, "eNotra Scrivlet - ");
}

}  // namespace

void GetLastApp() {
    if (IsImportBusy()) return;
    gUrlCheck.clear();
    gUrl.clear();
    // Only the program's own windows can be seen on this desktop. So many
    // of them in the way means the user has not made the program of
    // interest active.
    int own = 0;
    const ui::Form* main = mainwin::Form1.IfLoaded();
    for (ui::Form* f : ui::Forms()) {
        if (!f || !WalkedOwnWindow(*f, main)) continue;
        if (++own <= 5) continue;
        app::Box(app::Lines({"ENotra could not  determine  which", "browser or other program you are",
                             "trying to retrieve data from.", "", "Please try again  and be  sure to",
                             "make this program  active by, for", "example, clicking the Title Bar of",
                             "the program of interest."}),
                 app::vbOKOnly + app::vbInformation);
        mainwin::Skip([] {
            if (auto* pad = form4.IfLoaded()) pad->Visible(true);
        });
        records::LastApp.clear();
        gLastAppFullCap.clear();
        gLastAppHwnd = 0;
        return;
    }
}

void GetLastApp(const ui::DataObject& drop) {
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
    gUrlCheck = gUrl;
}

bool IsBrowserSource() {
    const std::string& app = records::LastApp;
    for (const char* kind : {"IE", "Netscape", "Opera ", "Mozilla", "Firefox", "Avant", "Chrome"})
        if (Is(app, kind)) return true;
    for (const char* cap : {"America Online", "America  Online", "Compuserve"})
        if (Is(gLastAppFullCap, cap)) return true;
    for (const char* head : {"America Online -", "America  Online -", "Compuserve -"})
        if (Begins(gLastAppFullCap, head)) return true;
    return records::gfOtherBrowser;
}

bool IsOtherBrowser() {
    for (const char* kind : {"Firefox", "Chrome", "Opera ", "Mozilla", "Avant"})
        if (Is(records::LastApp, kind)) return true;
    for (const char* cap : {"America Online", "America  Online", "Compuserve"})
        if (Is(gLastAppFullCap, cap)) return true;
    for (const char* head : {"America Online -", "America  Online -", "Compuserve -"})
        if (Begins(gLastAppFullCap, head)) return true;
    return records::gfOtherBrowser;
}

bool IsAolSource() { return AolCaption(gLastAppFullCap); }

bool FindAolUrl() {
    if (!AolCaption(gLastAppFullCap)) return false;
    // The service's address box would be searched in gLastAppHwnd's
    // controls; no such window is ever known here, so gUrl stays.
    try {
        if (records::Others().CloseMessage) records::Others().CloseMessage();
    } catch (const vb::Error&) {
    }
    return true;
}

int GetAllApps() { return 0; }

bool IsToolWindow(std::int64_t) { return false; }

bool IsIEOpen() {
    bool open = false;
    const int n = GetAllApps();
    for (int i = 1; i <= n && i < static_cast<int>(gAllApps.size()); ++i)
        if (Contains(gAllApps[i], " - Microsoft Internet Explorer") || Contains(gAllApps[i], " - Windows Internet Explorer")) {
            open = true;
            break;
        }
    gAllApps.clear();
    return open;
}

}  // namespace capture
