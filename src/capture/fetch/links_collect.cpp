/*
 * Collects the links of the page being shown and fills the link selector with them.
 * PreSavePageLinks first tries to get the HTML of gUrl from the cache, a direct connection and
 * then the browser, and hands on to FillLinksArray. That one reads the anchors from the live
 * document, not from this HTML, keeps them in m_arrLinks and adds a row to frmLinks for each
 * distinct pair. A failure sets gbLinksAbort and then gbLinksChosen, so code waiting for the
 * choice goes on and finds the abort.
 */
#include "capture/fetch/links_collect.h"

#include <set>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/download.h"
#include "capture/common/external_page.h"
#include "capture/common/markup_spans.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/fetch/links_dialog.h"
#include "capture/common/page_text.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "platform/inet/download.h"
#include "platform/ui/services.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace capture {

std::vector<std::pair<std::string, std::string>> m_arrLinks;
std::int32_t mlArrLinksSize = 0;
// FillLinksArray looks at it just to choose between messages D and H when no link was found.
std::string msPreSaveHtml;
bool gbLinksAbort = false;

using nocase::Has;
using records::gfOtherBrowser;
using records::LastApp;

namespace {

const char* const kAbortTitle = "  An Error Occurred.  Aborting ...";

void Message(char which) {
    switch (which) {
    case 'A':
        ui::MsgBox("An unknown error occurred when\rtrying to  retrieve  links  from this\rwebpage. The correct URL "
                   "failed \rto load fully. \r\rThis can happen with certain web\rbrowsers  and certain  "
                   "webpages\rfor unknown reasons. ",
                   ui::vbExclamation, kAbortTitle);
        break;
    case 'B':
        ui::MsgBox("eNotra could not load the URL \ryou  requested  in the  eNotra\rbrowser. \r\rPlease  try again and "
                   "be sure  \rthe browser of interest is the \rLAST  active  application,  so \reNotra can locate it. ",
                   ui::vbInformation);
        break;
    case 'C':
        ui::MsgBox("The HTML was not retrieved  when\rattempting  to save  links from this \rwebpage. \r\rThe  page may "
                   "not have been  fully \rloaded in the eNotra browser,  there\rmay have  been  a server  error,  "
                   "or\rthe HTML may be heavily encrypted.  ",
                   ui::vbExclamation, "    An Error Occurred.  Aborting ...");
        break;
    case 'D':
        ui::MsgBox("The HTML was not retrieved when\rattempting  to save links from this \rwebpage. \r\rThe page may not "
                   "have been fully \rloaded  in  the  eNotra  browser  or \rthere  may  have  been  a  server "
                   "\rerror.",
                   ui::vbExclamation, kAbortTitle);
        break;
    case 'F':
        ui::MsgBox("Could  not  retrieve  the  links\rfor this  webpage.  This issue \rmay occur with some websites "
                   "\rwhen using Internet Explorer\xC2\xAE, \ralthough this is rare.\r\rIt  is  recommended  that  you "
                   "\rimport this  page by using  the  \reNotra  browser or a  different  \rbrowser. ",
                   ui::vbExclamation, kAbortTitle);
        break;
    case 'G':
        ui::MsgBox("Could  not  retrieve  the  links\rfor this  webpage.  This issue \rmay occur with some websites, "
                   "\ralthough this is rare.\r\rIt  is  recommended  that  you \rimport each link separately and  "
                   "\rstore them in the  same  eNotra\rFavorites folder. ",
                   ui::vbExclamation, kAbortTitle);
        break;
    case 'H':
        ui::MsgBox("An unknown error occurred when\rtrying  to retrieve  links  from this\rwebpage.\r\rThe  HTML  was "
                   "retrieved,  but it \rmay be in a non-standard format,\ror encryption or obfuscattion may\rhave been "
                   "used.\r\rAlso, you may not have selected \rany links.",
                   ui::vbExclamation, kAbortTitle);
        break;
    case 'I':
        ui::MsgBox("Could  not  retrieve  the  links\rfor this  webpage.  This issue \rmay occur with some websites "
                   "\rwhen  using  certain  browsers, \ralthough this is rare.\r\rIt  is  recommended  that  you "
                   "\rimport this  page by using the  \reNotra  browser or a  different  \rbrowser. ",
                   ui::vbExclamation, kAbortTitle);
        break;
    default: break;
    }
}

// gbLinksAbort goes up before the message box and gbLinksChosen after it, so code that waits for
// the choice goes on once the message is closed and finds the abort flag already set. A message of
// 0 aborts silently.
void Abort(char message) {
    gbLinksAbort = true;
    if (message) Message(message);
    gbLinksChosen = true;
}

void CloseSelector() {
    if (!frmLinks.IsLoaded()) return;
    frmLinks->Hide();
    frmLinks->Unload();
}

bool IsHtml(const std::string& text) {
    return Has(text, "<htm") || Has(text, "</htm") || Has(text, "<!DOCTYPE html");
}

bool HttpOrFtp(const std::string& s) { return nocase::Begins(s, "http") || nocase::Begins(s, "ftp:"); }

// The page's text read over a direct connection, given up on a cancel.
std::string OpenPage(const std::string& url) { return OpenUrl(url, false, true); }

// Strips blanks only: tabs and line breaks stay, so a text of "\r\n" still counts as non-empty to
// the callers.
std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The runs are removed, not shortened to one blank: five blanks between words vanish, four leave
// one, two stay as they are. Five are tried before three because taking three first would leave
// two of them behind.
std::string CleanText(std::string t) {
    for (const char* cut : {"     ", "   ", "\r", "\n"}) t = nocase::ReplaceAll(t, cut, "");
    std::size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b);
}

// The page the live document comes from: the program's own browser child
// showing gUrlOrig, or the external page window.
web::DocumentPtr SourceDocument(bool external) {
    if (external) {
        ExternalPage* page = ExternalPage::Showing(gsLinksPageUrl);
        return page ? page->Browser().Document() : nullptr;
    }
    auto shows = [](child::frmChildForm* c) {
        if (!c) return false;
        std::string at = c->WebBrowser1.LocationURL();
        return nocase::Same(at, CanonUrl(gsLinksPageUrl)) || nocase::Same(at, gsLinksPageUrl);
    };
    child::frmChildForm* active = child::ActiveChild();
    if (shows(active)) return active->WebBrowser1.Document();
    // The active child doesn't show the page: the first visible frmChild that does gets the focus,
    // and the document is taken from whichever child is active afterwards.
    for (ui::Form* f : ui::Forms()) {
        auto* c = dynamic_cast<child::frmChildForm*>(f);
        if (c && nocase::Same(c->Name(), "frmChild") && c->Visible() && shows(c)) {
            c->SetFocus();
            child::frmChildForm* now = child::ActiveChild();
            return now ? now->WebBrowser1.Document() : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

std::string ImageLinkText(const std::string& innerHtml) {
    std::string h = innerHtml;
    if (Has(h, "_derived") || Has(h, "_cmp")) {
        // The alternative text, cut at its attribute's end.
        std::size_t alt = nocase::Find(h, " alt");
        if (alt == std::string::npos) return {};
        std::size_t eq = h.find('=', alt);
        if (eq == std::string::npos) return {};
        std::size_t v = h.find_first_not_of(' ', eq + 1);
        if (v == std::string::npos) return {};
        std::string value;
        // A quoted value runs to the same kind of quote, so alt="Today's news" isn't cut at the
        // apostrophe; without a closing quote the rest of the text is taken. An unquoted one ends
        // at a blank or ">": alt=Home> gives Home.
        if (h[v] == '"' || h[v] == '\'') {
            std::size_t close = h.find(h[v], v + 1);
            value = h.substr(v + 1, close == std::string::npos ? std::string::npos : close - v - 1);
        } else {
            std::size_t end = h.find_first_of(" >", v);
            value = h.substr(v, end == std::string::npos ? std::string::npos : end - v);
        }
        return Trimmed(StripQuotes(value));
    }
    // The order matters: "src = x" first becomes "src= x" and then "src=x", the one spelling that
    // the search below knows.
    for (const char* from : {"src =", "src= ", "\r\nsrc =", "\r\nsrc = ", "\r\nsrc= "})
        h = nocase::ReplaceAll(h, from, "src=");
    std::size_t im = nocase::Find(h, "<im");
    std::size_t src = im == std::string::npos ? std::string::npos : nocase::Find(h, "src=", im);
    if (src == std::string::npos) return {};
    // For src="/img/home.gif" k steps over the quote, the value ends at the closing quote, and the
    // part after the last slash is home.gif. A value without a slash is returned whole.
    std::size_t k = src + 4;
    if (k < h.size() && (h[k] == '"' || h[k] == '\'')) ++k;
    std::size_t end = h.find_first_of(" \"'>", k);
    std::string value = h.substr(k, end == std::string::npos ? std::string::npos : end - k);
    std::size_t slash = value.rfind('/');
    return slash == std::string::npos ? value : value.substr(slash + 1);
}

void PreSavePageLinks() {
    child::frmChildForm* active = child::ActiveChild();
    // The address shown by the active child must match gUrl in raw or canonical form. A differing
    // http or ftp address aborts; an empty one only brings up a message before the run goes on.
    if (child::IsActiveForm() && active && gfOtherBrowser && HttpOrFtp(gUrl)) {
        std::string at = active->WebBrowser1.LocationURL();
        if (HttpOrFtp(at) && !nocase::Same(at, CanonUrl(gUrl)) && !nocase::Same(at, gUrl)) {
            Abort('A');
            return;
        }
        if (at.empty()) Message('B');
    }
    // Cleared before the selector can appear, so a choice or cancel left from an earlier run isn't
    // taken for this one.
    gbLinksCancel = false;
    gbLinksChosen = false;
    // Each further source is asked only if the one before gave no HTML. With neither
    // gfExternalSave nor gfWebImport set, the run goes on even without HTML, which the collection
    // itself doesn't need.
    msPreSaveHtml = GetHtmlFromCache();
    if (!IsHtml(msPreSaveHtml)) msPreSaveHtml = OpenPage(gUrl);
    if (!IsHtml(msPreSaveHtml)) {
        if (gfExternalSave) {
            msPreSaveHtml = GetHtmlIE();
            if (!IsHtml(msPreSaveHtml)) return Abort('C');
        } else if (gfWebImport) {
            msPreSaveHtml = GetHtmlWB();
            if (!IsHtml(msPreSaveHtml)) return Abort('D');
        }
    }
    FillLinksArray();
}

void FillLinksArray() {
    gsLinksPageUrl = gUrl;
    m_arrLinks.clear();
    mlArrLinksSize = 0;
    std::string domain = GetDomain(gsLinksPageUrl);
    bool external = !gfOtherBrowser && nocase::Same(LastApp, "IE");
    // Looked up before the selector is shown, because the search goes by the active child and may
    // move the focus. The external case can therefore abort here with no selector to close.
    web::DocumentPtr doc = SourceDocument(external);
    if (external && !doc) return Abort('F');
    frmLinksForm& dialog = frmLinks.Get();
    // Over the program's own browser the selector belongs to the main
    // window, which keeps it above it: unowned, one click on the main window
    // while the command waits would bury a window that has no taskbar entry
    // and no close box. Over another program's browser it stands alone.
    dialog.Show(ui::vbModeless, external ? nullptr : ui::FindForm("Form1"));
    if (external) {
        app::DoEventsOnce();
        dialog.SetFocus();
    }
    if (!doc) {
        LogErr("FillLinksArray", 91, "Object variable or With block variable not set", 0, "");
        // external is false here, so LastApp "IE" means that gfOtherBrowser is set too. F
        // therefore has to be tested before I, and G is left for neither.
        Abort(nocase::Same(LastApp, "IE") ? 'F' : gfOtherBrowser ? 'I' : 'G');
        // An empty selector left behind the message would wait for a choice
        // that can never be made.
        CloseSelector();
        return;
    }
    for (const web::ElementPtr& a : doc->links()) {
        // The links collection of a document also holds image-map areas; only anchors are taken.
        if (!a || !nocase::Same(a->localName(), "a")) continue;
        std::string address = a->href();
        if (Trimmed(address).empty()) continue;
        std::string text = a->innerText();
        if (!Trimmed(text).empty()) {
            text = CleanText(text);
        } else {
            // A link around an image only; a bad anchor is passed over alone.
            std::string inner = a->innerHTML();
            if (!Has(inner, "<im")) {
                // Text of line breaks only is a text link whose text is empty;
                // blanks alone are no link at all.
                if (inner.find_first_of("\r\n") == std::string::npos) continue;
                text.clear();
            } else {
                text = ImageLinkText(inner);
            }
        }
        m_arrLinks.emplace_back(text, address);
    }
    mlArrLinksSize = static_cast<std::int32_t>(m_arrLinks.size());
    if (giDebug) Log("FillLinksArray", "", "mlArrLinksSize: " + std::to_string(mlArrLinksSize));
    // The same flags as in Abort, set by hand so that the selector is closed before gbLinksChosen
    // lets a waiting command go on.
    if (mlArrLinksSize == 0) {
        gbLinksAbort = true;
        Message(msPreSaveHtml.empty() ? 'D' : 'H');
        CloseSelector();
        gbLinksChosen = true;
        return;
    }
    // Each text and address pair once, by exact key.
    std::set<std::string> seen;
    // Counts the rows added, not the links: three links of which two are the same give
    // mlArrLinksSize 3 and a shown total of 2.
    int j = 0;
    for (const auto& [text, address] : m_arrLinks) {
        // The key is put in lower case, so pairs that differ in case alone share a row, and the
        // first of them in the document gives its text and address.
        std::string key = text + " " + address;
        if (!seen.insert(vb::bytes::LCase(key)).second) continue;
        // Sorted once, before the first row: each row then goes in at its
        // place. Setting it again for every row sorted the whole list anew
        // each time, and the window built its list again each time.
        if (j == 0) dialog.lvwLinks.Sorted(true);
        ++j;
        ui::ListItem& row = dialog.lvwLinks.ListItems().Add(-1, "K" + std::to_string(j),
                                                            Trimmed(text).empty() ? " (not found)" : text);
        if (!Trimmed(text).empty()) row.ToolTipText = text;
        row.SubItems(1, address);
        row.SubItemToolTip(1, address);
        // Colours are held blue first, so 0xFF0000 is the blue that the selector promises for
        // offsite links. This compares whole domains, while Onsite in the selector searches the
        // start of the address.
        if (!nocase::Same(GetDomain(address), domain)) row.ForeColor(0xFF0000);
    }
    dialog.lblTotalLinks.Caption(std::to_string(j));
}

// Unlike IsHtml, this doesn't accept a doctype alone as HTML. False can also mean that neither the
// cache nor the server gave a page, so it doesn't prove that the page has no frames.
bool IsFramePage() {
    std::string h = GetHtmlFromCache();
    if (!Has(h, "</htm") && !Has(h, "<htm")) {
        h = OpenPage(gUrl);
        if (!Has(h, "</htm") && !Has(h, "<htm")) return false;
    }
    return HoldsFrames(h);
}

}  // namespace capture
