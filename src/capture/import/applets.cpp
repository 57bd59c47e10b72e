/*
 * Rewrites a page's text so that an applet's code base is absolute. GetAppletRemote finds the
 * first applet element, takes the code base from an attribute or a param element, joins it to the
 * folder of gUrl and puts the result back through the whole page. A page without an applet, or
 * with a code base that is already absolute, keeps its own. Nothing is saved here; the caller gets
 * the new text.
 */
#include "capture/import/applets.h"

#include "app/capture_state.h"
#include "app/errlog.h"
#include "platform/vb/error.h"
#include "platform/vb/bytes.h"

namespace capture {

namespace {

namespace bytes = vb::bytes;
using vb::vbTextCompare;
constexpr std::size_t npos = bytes::npos;

std::size_t Find(const std::string& s, std::string_view what, std::size_t from = 0) {
    return bytes::Find(s, what, from, vbTextCompare);
}

std::string ReplaceAll(const std::string& s, std::string_view find, std::string_view with) {
    return Find(s, find) == npos ? s : bytes::Replace(s, find, with, 1, -1, vbTextCompare);
}

// The page address without its file name: "http://h/a/page.htm" gives
// "http://h/a" and "http://h/a/" stays as it is.
std::string UpOneLevel(const std::string& url) {
    // The result has a closing slash only if the address had one, so the caller adds it before
    // joining.
    if (!url.empty() && url.back() == '/') return url;
    std::size_t slash = url.size() > 1 ? url.rfind('/', url.size() - 2) : npos;
    return slash == npos ? url : url.substr(0, slash);
}

std::string StripQuotesOf(std::string v) {
    auto trim = [](std::string& s) {
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
    };
    trim(v);
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
    if (!v.empty() && v.front() == '\'') v.erase(0, 1);
    if (!v.empty() && v.back() == '\'') v.pop_back();
    return v;
}

}  // namespace

std::string GetAppletRemote(std::string html, const std::string&) {
    std::string applet;
    try {
        // With one spelling, the searches below need only look for the form without the blank.
        html = ReplaceAll(html, "codebase =", "codebase=");
        html = ReplaceAll(html, "archive =", "archive=");
        const std::size_t open = html.size() > 1 ? Find(html, "<applet", 1) : npos;
        if (open == npos) return html;
        const std::size_t close = Find(html, "</applet", open);
        if (close != npos) applet = html.substr(open, close - open);

        std::size_t start = npos;
        bool param = false;
        if (std::size_t at = Find(applet, "codebase="); at != npos) {
            start = at + 9;
        } else if (std::size_t named = Find(applet, "name=\"codebase\""); named != npos) {
            std::size_t value = Find(applet, "value=", named);
            // A value more than 25 characters on is taken to belong to another element, and the
            // code base is left as it is.
            if (value == npos || value - named > 25) return html;
            start = value + 6;
            param = true;
        }
        if (start == npos) {
            // No code base: every applet gets the page's folder.
            return ReplaceAll(html, "<applet", "<applet codebase=\"" + UpOneLevel(gUrl) + "\"");
        }
        // Starting three characters in skips a blank right after the opening quote.
        std::size_t end = applet.find(' ', std::min(start + 3, applet.size()));
        if (end == npos) end = applet.find('>', start);
        if (end == npos) return html;
        std::string value = applet.substr(start, end - start);
        // The blank may lie beyond the tag: "lib"><param is cut back to "lib".
        if (std::size_t gt = value.find('>'); gt != npos) value = value.substr(0, gt);
        value = StripQuotesOf(value);
        if (value.find("//") != npos) return html;

        // Finds how the page wrote the value, quoted forms first, because the replacement at the
        // end needs the exact text.
        const char* forms[2][3] = {{"codebase=\"", "codebase=", "codebase =\""}, {"value=\"", "value=", "value =\""}};
        std::string chosen;
        for (const char* f : forms[param ? 1 : 0]) {
            chosen = std::string(f) + value;
            if (Find(applet, chosen) != npos) break;
        }
        std::string base = UpOneLevel(gUrl);
        // For the page h/a/page.htm and "../lib" the base climbs from h/a to h, the two dots and
        // then the slash go, and h/lib results.
        if (value.find("..") != npos) {
            base = UpOneLevel(base.back() == '/' ? base.substr(0, base.size() - 1) : base);
            value = value.substr(std::min<std::size_t>(2, value.size()));
        }
        if (base.empty() || base.back() != '/') base += '/';
        if (!value.empty() && value.front() == '/') value.erase(0, 1);
        // The quote the page opened is closed when it had none of its own.
        const bool quoted = chosen.find('"') != npos;
        return ReplaceAll(html, chosen,
                          std::string(param ? "value=\"" : "codebase=\"") + base + value + (quoted ? "" : "\""));
    } catch (const vb::Error& e) {
        LogErr("GetAppletRemote", e.Number(), e.Description(), 0, "sApplet = " + applet);
        return html;
    }
}

}  // namespace capture
