#include "capture/droptarget/other_windows.h"

#include "app/capture_state.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "capture/droptarget/source_app.h"
#include "db/recstore.h"
#include "platform/inet/url.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool Holds(const std::string& a, const char* b) { return vb::LCase(a).find(vb::LCase(b)) != std::string::npos; }
bool HoldsAddress(const std::string& s) { return Holds(s, "http") || Holds(s, "ftp:") || Holds(s, "feed:"); }

}  // namespace

void GetUrl() {}
void FindUrlInWindows() {}
std::string GetWindowUrl(std::int64_t) { return {}; }
std::string GetControlText(std::int64_t) { return {}; }

void GetFF() {}
void GetFF2() {}

void GetNetscape() {
    // The request empties gUrl before it is made; the silent browser leaves
    // it empty and the window search follows.
    gUrl.clear();
    gUrlCheck = StripUrlFragment(gUrl);
    if (!HoldsAddress(gUrl)) GetUrl();
}

void GetOpera() {
    if (!HoldsAddress(gUrl)) GetUrl();
}

void GetMozilla() {
    if (!HoldsAddress(gUrl)) GetUrl();
}

void GetAvant() {
    if (!HoldsAddress(gUrl)) FindUrlInWindows();
}

void GetNonIE() {
    const std::string& app = records::LastApp;
    if (vb::LCase(app) == "netscape") GetNetscape();
    else if (vb::LCase(app) == "firefox") GetFF2();
    else if (vb::LCase(app) == "opera ") GetOpera();
    else if (vb::LCase(app) == "mozilla") GetMozilla();
    if (Begins(gUrl, "http") || Begins(gUrl, "ftp:")) gUrlCheck = gUrl;
}

std::optional<std::string> WebAddressIn(const std::string& text) {
    // A copied address often ends with a line break; nothing else may stand
    // beside it.
    const auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0, b = text.size();
    while (a < b && space(text[a])) ++a;
    while (b > a && space(text[b - 1])) --b;
    if (a == b || b - a > kMaxAddressLength) return std::nullopt;
    const std::string t = text.substr(a, b - a);
    for (const unsigned char c : t)
        if (c <= ' ' || c == 0x7F) return std::nullopt;  // words, lines, controls: no address
    const auto parts = inet::CrackUrl(t);
    if (!parts || !parts->hasAuthority || parts->host.empty()) return std::nullopt;
    if (parts->scheme != "http" && parts->scheme != "https" && parts->scheme != "ftp") return std::nullopt;
    return t;
}

void GetUnknownUrl() {
    ui::DataObject copied, selected;
    try {
        copied = ui::Clipboard().Contents();
        selected = ui::PrimarySelection();
    } catch (const vb::Error&) {
        return;
    }
    if (copied.GetFormat(ui::vbCFText))
        if (const auto address = WebAddressIn(copied.GetText(ui::vbCFText))) {
            gUrl = *address;
            return;
        }
    // The page a browser names beside what was copied from it, else beside
    // what is selected on it now.
    for (const ui::DataObject* d : {&copied, &selected}) {
        if (!d->GetFormat(ui::vbCFSourceUrl)) continue;
        if (const auto address = WebAddressIn(d->GetText(ui::vbCFSourceUrl))) {
            gUrl = *address;
            return;
        }
    }
}

}  // namespace capture
