/*
 * Turns a page's HTML, or the live page a browser shows, into a title, keywords, a first line and
 * body text, and judges whether the page drew in full. Body text comes down a ladder: a live
 * document, a parsed copy, the HTML with its tags cut out, then the HTML itself; a step gives way
 * when its result is empty or blanks. Title and keywords come from the hidden HTML box, so
 * SetHtmlBox has to fill it before GetHtmlTitle or GetHtmlKeywords runs. The titles found are left
 * in shared state in records, and gUrl selects the external page to read.
 */
#include "capture/common/page_text.h"

#include <functional>

#include <algorithm>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "capture/common/external_page.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/form1a.h"
#include "platform/ui/loop.h"
#include "platform/vb/bytes.h"
#include "platform/vb/encoding.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/html_parser.h"
#include "platform/web/web_browser.h"

namespace capture {

namespace {

using vb::vbTextCompare;
namespace bytes = vb::bytes;

// ASCII-only patterns compare the same byte-wise and character-wise, and the
// byte functions are much quicker over long pages.
std::string ReplaceAscii(const std::string& text, std::string_view find, std::string_view with) {
    // Both calls ignore case, so "&NBSP;" is matched by "&nbsp;". The search first spares a
    // rebuild of a long text that holds no match.
    if (bytes::Find(text, find, 0, vbTextCompare) == bytes::npos) return text;
    return bytes::Replace(text, find, with, 1, -1, vbTextCompare);
}

bool HoldsAscii(std::string_view text, std::string_view part) {
    return bytes::Find(text, part, 0, vbTextCompare) != bytes::npos;
}

// Cuts blanks (0x20) alone; tabs and line breaks stay, which is why GetLineFromHtml strips leading
// line breaks itself.
std::string TrimBlanks(std::string s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// True for an empty string too, as nothing but blanks is found in it. A text of line breaks alone
// does not count as blank, so it ends the fallback chain of the text readers.
bool IsBlankText(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Gives "" when the form is not loaded or the read fails; GetHtmlTitle then falls back on the
// title already held or on gUrl.
std::string HtmlBoxText() {
    try {
        if (mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded()) return a->txtHtml.Text();
    } catch (const vb::Error&) {
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Text utilities

std::string FixHtml(std::string t) {
    try {
        // An entity needs both characters, so text lacking either skips the whole table.
        if (t.find('&') != std::string::npos && t.find(';') != std::string::npos) {
            // The pairs run from top to bottom, each over the result of the one before, so their
            // order matters. "&#0" goes first and drops a leading zero: "&#039;" becomes "&#39;"
            // and a later pair makes it "'". "&amp;" stands ahead of "&lt;", so a doubly escaped
            // "&amp;lt;" becomes "&lt;" and then "<".
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&#0", "&#"},        {"&nbsp;", " "},     {"&amp;", "&"},      {"&lt;", "<"},
                {"&gt;", ">"},        {"&quot;", "'"},     {"&copy;", "\u00A9"}, {"&reg;", "\u00AE"},
                {"&trade;", "\u2122"}, {"&apos;", "'"},    {"&laquot;", "'"},   {"&raquot;", "'"},
                {"&#62;", ">"},       {"&#39;", "'"},      {"&#8217;", "'"},    {"&#8216;", "'"},
                {"&#8220;", "'"},     {"&#8221;", "'"},    {"&#0174;", "\u00AE"}, {"&#151;", "--"},
                {"&#155;", ">"},      {"&#149;", "*"},     {"&#91;", "["},      {"&#93;", "]"},
                {"&#150;", "-"},      {"&ndash;", "-"},    {"&mdash;", "--"},   {"&#153;", "\u2122"},
                {"&#174;", "\u00AE"}, {"&#47;", "/"},      {"&bull;", "\u2022"}, {"&#039;", "'"},
                {"&laquo;", "'"},     {"&#38;", "-"},      {"&#171;", "\u00AB"},
            };
            for (const auto& [find, with] : kEntities) t = ReplaceAscii(t, find, with);
        }
        // Characters of text that was decoded with the wrong code page.
        static const std::pair<const char*, const char*> kRepairs[] = {
            {"\u00A0", " "},
            {"\u00AB", ""},
            {"\u00BB", ""},
            {"\u00E2\u20AC\u201D", "-"},
            {"\u00E2\u20AC\u2122", "'"},
            {"\u00E2\u20AC\u0153", "\""},
            {"\u00E2\u20AC\u009D", "\""},
        };
        // These patterns are not ASCII, so the character-wise vb::Replace is used instead of
        // ReplaceAscii. The no-break space has to become a blank here, because the loop below
        // tests for a plain blank after the stray letter.
        for (const auto& [find, with] : kRepairs)
            if (t.find(find) != std::string::npos) t = vb::Replace(t, find, with, 1, -1, vbTextCompare);
        // The lead byte of a two-byte sequence read as its own character
        // ("Â" before a no-break space, now a blank, or before another
        // character of the Latin-1 supplement): only there, so a word that
        // is written with the letter keeps it.
        for (std::size_t at = t.find("\u00C2"); at != std::string::npos; at = t.find("\u00C2", at)) {
            // U+00C2 takes two bytes in UTF-8, so the following character starts at `at` + 2. At
            // the end of the text the letter counts as garbled as well.
            std::size_t next = at + 2;
            bool garbled = next >= t.size() || t[next] == ' ';
            if (!garbled && next + 1 < t.size() && static_cast<unsigned char>(t[next]) == 0xC2) {
                unsigned char c = static_cast<unsigned char>(t[next + 1]);
                garbled = c >= 0x80 && c <= 0xBF;
            }
            // After an erase `at` stays put, since the next character has moved into its place;
            // otherwise the search steps over the two bytes of the letter.
            if (garbled) t.erase(at, 2);
            else at += 2;
        }
        // Any other entity followed later by a blank becomes one blank.
        for (std::size_t p = t.find('&'); p != std::string::npos; p = t.find('&', p + 1)) {
            // The ";" must come before the next blank, so the "&" in "salt & pepper; more" is left
            // alone. "a&hellip;b c" becomes "a b c", but "a&hellip;b" stays, having no blank after
            // the entity.
            std::size_t blank = t.find(' ', p + 1);
            std::size_t semi = t.find(';', p + 1);
            if (semi == std::string::npos || blank == std::string::npos || semi > blank) continue;
            const std::string entity = t.substr(p, semi - p + 1);
            t = ReplaceAscii(t, entity, " ");
        }
    } catch (const vb::Error& e) {
        if (giDebug != 0) LogErr("FixHtml", e.Number(), e.Description(), 0, "");
    }
    // After an error this is the text with the replacements finished up to then.
    return t;
}

void GetHtmlTitle() {
    const std::string html = HtmlBoxText();
    const std::size_t open = bytes::Find(html, "<title>", 0, vbTextCompare);
    const std::size_t close = bytes::Find(html, "</title>", 0, vbTextCompare);
    if (open != bytes::npos && close != bytes::npos) {
        // A closing tag ahead of the end of the opening one would make the length below wrap to a
        // huge unsigned number. This case is logged and the title held so far stays.
        if (close < open + 7) {
            LogErr("GetHtmlTitle", 5, "Invalid procedure call or argument", 2,
                   "Len(Title) = " + std::to_string(records::gsPageTitle.size()));
        } else {
            // 7 is the length of "<title>". For "<title>Home</title>", open is 0 and close is 11,
            // so four characters from position 7 are taken: "Home".
            std::string title = html.substr(open + 7, close - open - 7);
            title.erase(std::remove(title.begin(), title.end(), '\r'), title.end());
            title.erase(std::remove(title.begin(), title.end(), '\n'), title.end());
            title = FixHtml(title);
            // The form of "\tab " with two backslashes is removed before the one with a single
            // backslash; the other way round, one backslash would be left behind in the title.
            for (const char* code : {"\\par", "\\ \\ \\ \\ ", "\\ \\ \\ ", "\\ \\ ", "\\ ", "\\\\tab ", "\\tab ", "\\\\"})
                title = ReplaceAscii(title, code, "");
            records::gsPageTitle = title;
        }
    }
    if (!records::gsPageTitle.empty() && !bytes::EqualsNoCase(records::gsPageTitle, "403 Forbidden")) return;
    records::gsPageTitle = gUrl;
    // For a PDF address the part after the last "/" replaces the address just set: one ending in
    // "docs/report.pdf" gives "report.pdf".
    if (IsPdfUrl(gUrl)) {
        std::size_t slash = gUrl.rfind('/');
        if (slash != std::string::npos) records::gsPageTitle = gUrl.substr(slash + 1);
    }
}

std::string GetHtmlKeywords() {
    const std::string html = HtmlBoxText();
    if (IsBlankText(html)) return {};
    std::string keywords;
    for (std::size_t p = bytes::Find(html, "<META ", 0, vbTextCompare); p != bytes::npos;
         p = bytes::Find(html, "<META ", p + 1, vbTextCompare)) {
        // The box holds just the start of a page, so its last tag may lack the ">"; it is then
        // read to the end of the text.
        std::size_t end = html.find('>', p);
        std::string tag = end == std::string::npos ? html.substr(p) : html.substr(p, end - p + 1);
        if (!HoldsAscii(tag, "keywords") || !HoldsAscii(tag, "name")) continue;
        // Strips the tag's own syntax and leaves the list: name="keywords" content="cats, dogs"
        // inside a META tag comes down to "cats, dogs" once the outer blanks are trimmed.
        for (const char* word : {"<", ">", "name", "keywords", "meta", "\"", "=", "/", "\r", "\n", "content"})
            tag = ReplaceAscii(tag, word, "");
        // Overwritten on each match, which is how the last keywords tag wins.
        keywords = TrimBlanks(tag);
    }
    return keywords;
}

std::string GetLineFromHtml(std::string text) {
    try {
        if (IsBlankText(text)) return {};
        // "FRAME 1" goes before the leading line breaks are stripped, because removing it from the
        // top of a text leaves its own line break in front. "FRAME 1\r\nHello\r\nWorld" thus ends
        // as "Hello".
        text = ReplaceAscii(TrimBlanks(text), "FRAME 1", "");
        while (text.compare(0, 2, "\r\n") == 0) text = TrimBlanks(text.substr(2));
        std::size_t br = text.find("\r\n");
        // A text of one line is returned here trimmed, without passing through StripCtrlChars or
        // FixHtml.
        if (br == std::string::npos) return text;
        return FixHtml(StripCtrlChars(text.substr(0, br)));
    } catch (const vb::Error& e) {
        if (giDebug != 0) LogErr("GetLineFromHtml", e.Number(), e.Description(), 0, "");
        return text;
    }
}

std::string GetOuterText2(const std::string& html) {
    if (html.empty()) return {};
    std::string t = html;
    const std::size_t body = bytes::Find(html, "<body", 0, vbTextCompare);
    // Narrows the work to the body, up to the end of the text when no closing tag follows. Without
    // a body tag the whole HTML is used.
    if (body != bytes::npos) {
        const std::size_t end = bytes::Find(html, "</body", body, vbTextCompare);
        std::string piece = end == bytes::npos ? html.substr(body) : html.substr(body, end - body);
        if (!piece.empty()) t = piece;
    }
    // Each tag, in the order the text first shows it, becomes a line break
    // wherever it stands; a stray ">" ahead of the next tag ends the work.
    while (true) {
        const std::size_t lt = t.find('<');
        const std::size_t gt = t.find('>');
        if (lt == std::string::npos || gt == std::string::npos || gt < lt) break;
        const std::string tag = t.substr(lt, gt - lt + 1);
        // Equal tags go in one pass: in "<p>One</p><p>Two</p>" the first round replaces both "<p>"
        // and the second both "</p>". The replacement holds no "<", so each round leaves fewer
        // tags and the loop ends.
        t = bytes::Replace(t, tag, "\r\n", 1, -1, vbTextCompare);
    }
    // Entities are decoded after the tags are gone; decoded earlier, "&lt;b&gt;" would turn into a
    // tag and be lost from the text.
    return FixHtml(t);
}

void SetHtmlBox(const std::string& htmlBytes, const std::string& contentType) {
    try {
        mainwin::Form1aForm& a = mainwin::Form1a.Get();
        // The bytes are cut before decoding to keep a large page cheap. A UTF-8 character takes at
        // most 4 bytes, so 40000 bytes still hold 10000 of them.
        std::string text = web::DecodeToUtf8(htmlBytes.substr(0, 40000), contentType);
        a.txtHtml.Text(vb::Left(text, 10000));
    } catch (const vb::Error& e) {
        LogErr("SetHtmlBox", e.Number(), e.Description(), 1, "");
    }
}

// ---------------------------------------------------------------------------
// Page readers

web::WebBrowser* CurrentChildBrowser() {
    try {
        // Slots count from 1, so 0 means no current child. The pointer returned leads into the
        // child's form, which owns the browser; do not keep it beyond the life of that form.
        if (child::giMDI < 1 || child::giMDI > child::UBoundMDI()) return nullptr;
        child::frmChildForm* c = child::MDI(child::giMDI);
        return c ? &c->WebBrowser1 : nullptr;
    } catch (const vb::Error&) {
        return nullptr;
    }
}

web::WebBrowser* ActiveChildBrowser() {
    child::frmChildForm* c = child::ActiveChild();
    return c ? &c->WebBrowser1 : nullptr;
}

bool DocumentStillComing(web::WebBrowser& browser) {
    if (!browser.Busy()) return false;
    web::DocumentPtr doc = browser.Document();
    // "loading" is the state in which markup is still being parsed. From "interactive" on, the
    // document is complete and only its files may be missing, so the answer is false even while
    // the browser is busy.
    return doc && doc->readyState() == "loading";
}

std::string HtmlOfBrowser(web::WebBrowser& browser) {
    web::DocumentPtr doc = browser.Document();
    if (!doc) return {};
    web::ElementList html = doc->getElementsByTagName("HTML");
    if (html.empty()) return {};
    std::string s = html.front()->outerHTML();
    if (s.empty()) return {};
    s = web::DeclareUtf8(std::move(s));
    // The outer HTML of the html element does not include the doctype. Without it put back in
    // front, a browser would lay out the copy in quirks mode.
    if (!doc->doctype().empty()) s = doc->doctype() + "\r\n" + s;
    return s;
}

std::string GetHtmlWB() {
    try {
        const std::uint32_t t0 = app::TickCount();
        if (!IsImportBusy()) {
            // The browser is looked up again in each round, so no pointer is held across the wait
            // and the loop ends if the child has gone.
            while (web::WebBrowser* b = CurrentChildBrowser()) {
                if (!b->Busy() || b->ReadyState() == 4 || app::TickCount() - t0 > 5000) break;
                WaitMs(10);
            }
        }
        if (records::Others().SetDoc) records::Others().SetDoc();
        ui::DoEvents();
        // Looked up after DoEvents, since events handled there can change which child is active.
        web::WebBrowser* b = ActiveChildBrowser();
        return b ? HtmlOfBrowser(*b) : std::string();
    } catch (const vb::Error&) {
        return {};
    }
}

std::string OuterTextOf(web::WebBrowser* browser, const std::string& html) {
    std::string text;
    try {
        if (browser)
            if (web::DocumentPtr doc = browser->Document())
                if (web::ElementPtr body = doc->body()) text = body->innerText();
    } catch (const vb::Error& e) {
        // Error 91 (object variable not set) is treated as a page without a document and goes
        // unlogged. In either case the fallback below still runs.
        if (e.Number() != 91) LogErr("GetOuterTextWB", e.Number(), e.Description(), 2, "Len(sHtml) = " + std::to_string(html.size()));
    }
    if (IsBlankText(text)) text = GetOuterText3(html);
    return IsBlankText(text) ? html : text;
}

void ForEachFrameDocument(const web::DocumentPtr& doc, const std::function<void(const web::DocumentPtr&)>& visit,
                          int depth) {
    // The depth limit stops runaway nesting: calls at depths 0 to 8 do their work, so nine levels
    // of frames below `doc` are reached. `doc` itself is not passed to `visit`.
    if (!doc || depth > 8) return;
    for (const web::FramePtr& frame : doc->frames()) {
        web::DocumentPtr inner = frame ? frame->document() : nullptr;
        if (!inner) continue;
        visit(inner);
        ForEachFrameDocument(inner, visit, depth + 1);
    }
}

std::string FramesText(web::WebBrowser* browser) {
    std::string text;
    try {
        ForEachFrameDocument(browser ? browser->Document() : nullptr, [&](const web::DocumentPtr& d) {
            if (web::ElementPtr body = d->body()) {
                const std::string words = body->innerText();
                if (!IsBlankText(words)) text += "\r\n\r\n" + words;
            }
        });
    } catch (const vb::Error& e) {
        // An error ends the walk, but the text gathered from earlier frames is still returned.
        if (e.Number() != 91) LogErr("FramesText", e.Number(), e.Description(), 0, "");
    }
    return text;
}

std::string GetOuterTextWB(const std::string& html) { return OuterTextOf(ActiveChildBrowser(), html); }

std::string GetOuterText3(std::string html) {
    if (IsFormLoaded("eWiz")) return {};
    if (html.empty()) {
        if (IsImportBusy()) return {};
        // Reads the active child instead, which may wait and handles pending events, so callers
        // passing an empty string should expect other code to run meanwhile.
        html = GetHtmlWB();
        if (html.empty()) return {};
    }
    std::string utf8;
    std::string text;
    try {
        // A document that is only parsed: nothing of the page runs.
        utf8 = web::DecodeToUtf8(html);
        web::DocumentPtr doc = web::ParseHtml(utf8, "about:blank");
        if (web::ElementPtr body = doc ? doc->body() : nullptr) text = body->innerText();
    } catch (const vb::Error& e) {
        if (giDebug > 0) LogErr("GetOuterText3", e.Number(), e.Description(), 4, "Len(sHtml) = " + std::to_string(html.size()));
    }
    if (!IsBlankText(text)) return text;
    // When decoding itself failed, `utf8` is still empty and the bytes as given are stripped
    // instead.
    text = GetOuterText2(utf8.empty() ? html : utf8);
    return IsBlankText(text) ? html : text;
}

bool IsScriptWrittenHtml(const std::string& html) {
    const std::size_t p = bytes::Find(html, "<html", 0, vbTextCompare);
    // Guards the subtraction below, which would wrap for a tag nearer the start than 17
    // characters.
    if (p == bytes::npos || p < 17) return false;
    // The window is the 17 characters before the tag and its first three. "document.write" is 14
    // long, which leaves room for three more, such as a bracket, a quote and a blank. Just the
    // first "<html" is tested.
    return HoldsAscii(std::string_view(html).substr(p - 17, 20), "document.write");
}

// ---------------------------------------------------------------------------
// The external page window

std::string GetOuterText(std::string html) {
    // Done before anything else, so the fallback to `html` at the end also returns the text
    // without NUL characters.
    std::replace(html.begin(), html.end(), '\0', ' ');
    std::string text;
    if (ExternalPage* page = ExternalPage::Showing(gUrl))
        if (web::DocumentPtr doc = page->Browser().Document())
            if (web::ElementPtr body = doc->body()) text = body->innerText();
    if (!IsBlankText(text)) return text;
    text = GetOuterText3(html);
    return IsBlankText(text) ? html : text;
}

std::string GetHtmlIE() {
    ExternalPage* page = ExternalPage::Showing(gUrl);
    return page ? HtmlOfBrowser(page->Browser()) : std::string();
}

void GetIETitle() {
    ExternalPage* page = ExternalPage::Showing(gUrl);
    if (!page) return;
    web::DocumentPtr doc = page->Browser().Document();
    if (!doc) return;
    std::string title = ReplaceAscii(doc->title(), "Microsoft Internet Explorer", "");
    title = ReplaceAscii(title, "Windows Internet Explorer", "");
    // A title made up of nothing but a browser's name is empty by now, and the earlier gsIETitle
    // is kept.
    if (!title.empty()) records::gsIETitle = title;
}

// ---------------------------------------------------------------------------
// Full-page test

bool IsFullPage() {
    // True also stands for "nothing to judge": while the program unloads, for a hidden browser and
    // for a child whose icon is not "web".
    if (gfUnloading) return true;
    try {
        web::WebBrowser* b = CurrentChildBrowser();
        if (!b) return false;
        if (!b->Visible()) return true;
        if (!bytes::EqualsNoCase(child::fState(child::giMDI).Icon, "web")) return true;
        // What the browser can tell of the page as the user sees it: drawn
        // with content, the page shows; out of the user's sight, there is
        // nothing a refresh could bring; still coming (a page still loading
        // shows only what has come so far), it is judged once it has come.
        const web::Drawing drawing = b->PageDrawing();
        if (drawing == web::Drawing::Drawn || drawing == web::Drawing::Unseen) return true;
        if (drawing == web::Drawing::Coming || (drawing == web::Drawing::Unknown && b->Busy())) return false;
        // Left until the cheaper tests have failed to decide, because this call can wait for
        // seconds and handles events.
        const std::string s = GetHtmlWB();
        long n = 0;
        for (const char* ext : {".jpg", ".jpeg", ".gif", ".png"})
            for (std::size_t at = bytes::Find(s, ext, 0, vbTextCompare); at != bytes::npos;
                 at = bytes::Find(s, ext, at + std::char_traits<char>::length(ext), vbTextCompare))
                ++n;
        if (n > 32767) return false;
        // A page this small promises too little to be judged cut short, even if it painted blank.
        // One image reference in 300 bytes ends here with true; two in the same 300 bytes go on to
        // the tests below.
        if (n <= 1 && s.size() < 500) return true;
        // Loaded and painted with nothing of it: the page did not draw.
        if (drawing == web::Drawing::Blank) return false;
        // A browser that cannot tell: a page promising more than its body's
        // height holds counts as cut short.
        web::DocumentPtr doc = b->Document();
        web::ElementPtr body = doc ? doc->body() : nullptr;
        if (!body) return false;
        // A body 525 high gives false, 526 gives true.
        return body->scrollHeight() > 525;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace capture
