/*
 * Supplies the steps an import is put together from: finding the page's browser and the record,
 * making the HTML inert, correcting picture names, writing and showing the main file, and closing
 * the progress window. The steps share state more than they pass arguments: gUrl names the page,
 * records::glAppendedDocNum the record this capture made, and SetColumn writes only while that
 * record is the current row. EnsureOwnRecord therefore has to succeed before anything can be
 * stored. FixImageTypes renames files on the disk and returns HTML that names them, so its result
 * is what WriteMainFile has to be given.
 */
#include "capture/import/import_steps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/waits.h"
#include "app/windows.h"
#include "capture/import/applets.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/import_prog.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_state.h"
#include "capture/import/import_engine.h"
#include "capture/import/links_run.h"
#include "capture/common/import_folder.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_guard.h"
#include "capture/common/write_file.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "platform/inet/file_address.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/bytes.h"
#include "platform/vb/strings.h"
#include "app/url_forms.h"
#include "platform/vb/format.h"
#include "platform/web/web_browser.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

namespace capture::importsteps {

namespace bytes = vb::bytes;
using vb::vbTextCompare;

// Ignores case, so callers may write the part in whichever case they like; MakeInert finds
// "xmoveTo" by asking for "xmoveto".
bool Holds(const std::string& text, std::string_view part) {
    return bytes::Find(text, part, 0, vbTextCompare) != bytes::npos;
}

// The length is tested first, so a text shorter than `head` is simply no match.
bool BeginsWith(const std::string& text, std::string_view head) {
    return text.size() >= head.size() && bytes::EqualsNoCase(std::string_view(text).substr(0, head.size()), head);
}

// Finds each occurrence whatever its case and writes `with` exactly as given: ".JSP" and ".jsp"
// both become ".htm".
std::string ReplaceAll(const std::string& text, std::string_view find, std::string_view with) {
    return Holds(text, find) ? bytes::Replace(text, find, with, 1, -1, vbTextCompare) : text;
}

// The UTF-8 bytes of a curly apostrophe and of a long dash, read as Windows-1252, turn into these
// three-character runs. Each run is replaced with its plain ASCII counterpart.
std::string MendMisdecodedQuoteAndDash(const std::string& html) {
    return ReplaceAll(ReplaceAll(html, "\u00E2\u20AC\u2122", "'"), "\u00E2\u20AC\u201D", "-");
}

// Only spaces count as blank, and so does an empty text; a tab or a line end makes it not blank.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool IsFrameSet(const std::string& html) { return HasStartTag(html, "frameset", 5000); }

// "http" also covers "https", and FTP addresses are accepted along with them despite the name.
bool IsHttpAddress(const std::string& url) { return BeginsWith(url, "http") || BeginsWith(url, "ftp:"); }

// The salvage flag matters only once a cancel was asked for; without a cancel the answer is Go
// whatever it holds.
Check CancelCheck() {
    if (!gbCancelImport) return Check::Go;
    return gbSalvageImport ? Check::Salvage : Check::Stop;
}

bool HasHtmlTag(const std::string& h) { return Holds(h, "<html") || Holds(h, "</html"); }
// Wider than HasHtmlTag: the shorter text matches whatever that one matches, and a cut-off or
// misspelt tag besides.
bool HasHtm(const std::string& h) { return Holds(h, "<htm") || Holds(h, "</htm"); }

void RestorePointer() { ui::Screen().MousePointer(ui::vbDefault); }

// A hook not yet set, or one that raises a vb::Error, gives an empty ChildWindow. Callers
// therefore test each member before they use it.
records::ChildWindow RecordChild() {
    records::ChildHooks& h = records::Children();
    try {
        return h.ActiveChild ? h.ActiveChild() : records::ChildWindow{};
    } catch (const vb::Error&) {
        return {};
    }
}

// Looks first at the browser used last, then at each slot from 1 up, and takes the first that is
// not deleted and shows gUrl or its canonical form. If none does, or a vb::Error breaks off the
// search, the record's own browser is the answer, and that may be null. A result is thus no proof
// that it shows gUrl.
web::WebBrowser* PageBrowser() {
    const std::string canon = CanonUrl(gUrl);
    auto shows = [&](child::frmChildForm* c) {
        if (!c) return false;
        const std::string at = c->WebBrowser1.LocationURL();
        return !at.empty() && (bytes::EqualsNoCase(at, gUrl) || (!canon.empty() && bytes::EqualsNoCase(at, canon)));
    };
    try {
        if (child::giLastBrowser > 0 && child::giLastBrowser <= child::UBoundMDI() &&
            !child::fState(child::giLastBrowser).Deleted && shows(child::MDI(child::giLastBrowser)))
            return &child::MDI(child::giLastBrowser)->WebBrowser1;
        for (int slot = 1; slot <= child::UBoundMDI(); ++slot)
            if (!child::fState(slot).Deleted && shows(child::MDI(slot))) return &child::MDI(slot)->WebBrowser1;
    } catch (const vb::Error&) {
    }
    records::ChildWindow r = RecordChild();
    return r.WebBrowser1;
}

// False for a missing or empty recordset, for one standing before its first or after its last row,
// and when the current row has another number than the record this capture made.
bool OnCaptureRecord() {
    auto& rs = records::Rst();
    try {
        if (!rs || rs->EOF_() || rs->BOF()) return false;
        return records::glAppendedDocNum > 0 && vb::CLng(rs->Value("DocNum")) == records::glAppendedDocNum;
    } catch (const vb::Error&) {
        return false;
    }
}

// Does nothing when the current row is not the capture's own, so a user who moved to another
// record doesn't get it overwritten. A failure is logged and not passed on: callers can't tell
// whether the value was stored.
void SetColumn(const std::string& column, const vb::Variant& value) {
    if (!OnCaptureRecord()) return;
    auto& rs = records::Rst();
    try {
        rs->Edit();
        rs->Fields(column) = value;
        rs->Update();
    } catch (const vb::Error& e) {
        // An edit left open would stay pending on the shared recordset, so it is dropped before
        // the error is logged.
        if (rs->EditMode() != 0) rs->CancelUpdate();
        LogErr("GetWebDataWB", e.Number(), e.Description(), 0, "column = " + column);
    }
}

// The text is read back from the box when there is one, so the column holds exactly what the box
// holds, with whatever the control made of it.
void SetRecordText(const std::string& text) {
    records::ChildWindow c = RecordChild();
    std::string shown = text;
    if (c.Text1) {
        c.Text1->Text(text);
        shown = c.Text1->Text();
    }
    SetColumn("Text1", vb::Variant(shown));
}

void ShowText(bool textVisible) {
    records::ChildWindow c = RecordChild();
    if (c.WebBrowser1) c.WebBrowser1->Visible(!textVisible);
    if (c.Text1) c.Text1->Visible(textVisible);
}

// Three sources in falling order: the page text given, the visible text of the shown browser's
// document, and last the raw HTML. If all of them are blank or missing, the record's text stays as
// it was.
void FillRecordText(const std::string& pageText, const std::string& html, web::WebBrowser* shown) {
    if (!Blank(pageText)) {
        SetRecordText(pageText);
        return;
    }
    std::string copied;
    if (shown)
        if (web::DocumentPtr doc = shown->Document())
            if (web::ElementPtr body = doc->body()) copied = body->innerText();
    if (!Blank(copied)) SetRecordText(copied);
    else if (!html.empty()) SetRecordText(html);
}

// A record is added only when the current row isn't the capture's already, so a second call adds
// none. The test is repeated after AddRec, because adding may fail or leave another row current.
bool EnsureOwnRecord() {
    if (records::glAppendedDocNum > 0 && OnCaptureRecord()) return true;
    records::AddRec({});
    return records::glAppendedDocNum > 0 && OnCaptureRecord();
}

// ---------------------------------------------------------------------------
// Boxes

void BoxCouldNotRetrieveUrl() {
    app::Box(app::Lines({"Couldn't retrieve the URL.", "Please try again."}), app::vbOKOnly + app::vbInformation);
}

namespace {
// The two web-mail services whose pages cannot be saved for their log-ins.
constexpr const char* kMailDomain = kWebMailDomain;
constexpr const char* kMailHost2 = "mail.yahoo.com";
}  // namespace

void BoxWebMail(const std::string& url, bool pageOrAllText, bool page) {
    const std::string tail = "fields, and drag it to the eNotra \rDrop Target.\r\rYou can also choose \"Save \r"
                             "Selected Text on Web Page\"  \ron the Import Menu.";
    // The domain must follow a dot or a slash, so a host whose longer name merely ends in the same
    // letters doesn't raise the box.
    if ((Holds(url, std::string(".") + kMailDomain) || Holds(url, std::string("/") + kMailDomain)) && pageOrAllText)
        app::Box("May not be able to save pages\rat " + std::string(kMailDomain) +
                     " due to log-in issues.\r\rThe best way to save " + kMailDomain +
                     "\re-mail is to highlight the body\rof the e-mail, including the \rFrom,  To,  Date, and  "
                     "Subject\r" + tail,
                 app::vbOKOnly + app::vbInformation);
    // Tested on its own and under the narrower condition: this box is for saving the page, not for
    // saving all text.
    if (Holds(url, kMailHost2) && page)
        app::Box("May not be able to save pages\rat yahoo mail due to log-in \rissues. \r\rThe best way to save "
                 "yahoo\re-mail is to highlight the body\rof the e-mail, including the \rFrom, To, Date, and "
                 "Subject\r" + tail,
                 app::vbOKOnly + app::vbInformation);
}

void BoxFramesRefused() {
    app::Box(app::Lines({"Frame  pages  cannot  be  saved  in  ", "this  version  of  eNotra.  This  is  now ",
                         "under development.", "", "To save the frame itself in this eNotra   ", "version: ",
                         "   1. Shift-click the LINK to the  frame", "        of  interest in the eNotra browser.   ",
                         "        This will  open  the frame in your ", "        default browser. ",
                         "   2. CLOSE the eNotra browser. ", "   3. Open  the  external  eNotra  Drop ",
                         "        Target. ", "   4. Click the Drop Target and select",
                         "        one of the import options.", "", "Note: there may be occasions when ",
                         "shift-clicking  a frame  link  will open ", "the frame in the eNotra browser.  If",
                         "this occurs,  click the internal Drop", "target and select an import option."}),
             app::vbOKOnly + app::vbInformation, "                    Aborting Import ...");
}

void BoxNoLinksOnFrames(bool second) {
    if (second)
        app::Box(app::Lines({"The current version of eNotra", "will not save links on Web ", "pages with frames.", "",
                             "This feature is currently under", "development."}),
                 app::vbOKOnly + app::vbInformation);
    else
        app::Box(app::Lines({"This version  of eNotra will not", "save links on Web pages with   ", "frames.", "",
                             "This feature is currently under", "development."}),
                 app::vbOKOnly + app::vbInformation);
}

void BoxPdfNotRetrieved() {
    app::Box(app::Lines({"Couldn't retrieve this PDF file", "from the cache or the server. ", "",
                         "To import this file into eNotra: ", " 1. Save the PDF to the Desktop    ",
                         "      using the PDF Save button. ", "", " 2. Drag the PDF to the eNotra ",
                         "      Drop Target (dizevoz). "}),
             app::vbOKOnly + app::vbInformation);
}


// Both are kept because they answer different questions: the counter runs on over the links, while
// the flag tells that a link failed.
void Counted() {
    ++mlBrokenLinks;
    mbLinkFailed = true;
}

namespace {
void BoxTooLarge() {
    app::Box(app::Lines({"This Web page is too large to save:", "eNotra saves pages of up to 32 MB of HTML."}),
             app::vbOKOnly + app::vbInformation);
}
}  // namespace

namespace {
// Returns true in both cases, so callers can chain it behind their size test with && and get
// "refused" as the value. A run over links counts the page instead of halting at a box.
bool Refuse() {
    if (gbLinksImport) Counted();
    else BoxTooLarge();
    return true;
}
}  // namespace

// A page of exactly kMaxPageBytes still passes. The user is told, or the link counted, as part of
// the test, so calling it twice for one page reports it twice.
bool TooLarge(const std::string& html) { return html.size() > kMaxPageBytes && Refuse(); }

// False means only that the page went over the limit, which has then been reported. `html` is
// overwritten in each case, and an empty answer still returns true, so the caller has to look at
// the text itself.
bool ServerPage(std::string& html) {
    bool over = false;
    html = OpenUrl(gUrl, false, true, kMaxPageBytes, &over, &gsPageContentType);
    return !(over && Refuse());
}


// ---------------------------------------------------------------------------
// Steps

void TakeLiveAddress() {
    // When gUrl points into the program's own Web folder, the browser is showing a saved copy, and
    // the live address kept in gUrlWB takes its place. Without a live address nothing changes.
    if (records::gUrlWB.empty()) return;
    const std::string path = inet::FileAddressToPath(gUrl);
    // The folder is recognised by its usual name with either kind of slash, or by lying under the
    // data path. An address that isn't a file address is compared as it stands.
    if (!(Holds(gUrl, "Notra/Web") || Holds(gUrl, "Notra\\Web") ||
          (!gsDataPath.empty() && inet::PathWithin(path.empty() ? gUrl : path, gsDataPath + "/Web"))))
        return;
    gUrl = StripUrlFragment(records::gUrlWB);
    if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) gfPdfUrl = true;
    // Set last, so the two agree on the address after its fragment was removed.
    gUrlCheck = gUrl;
}

// Cuts the name at the first ';' or '?', then makes sure it ends as an HTML file. With ".htm" as
// `ext`, "view.php;id=3" becomes "view.htm", "a.b.asp" becomes "a.b.htm" and "page" becomes
// "page.htm", while "Index.HTML" stays as written.
std::string MainFileName(std::string name, const char* ext) {
    if (std::size_t cut = name.find_first_of(";?"); cut != std::string::npos) name.erase(cut);
    const std::string lower = bytes::LCase(name);
    auto ends = [&](std::string_view e) {
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (!ends(".html") && !ends(".htm")) {
        if (std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        name += ext;
    }
    return name;
}

namespace {

// A sandboxed frame of the live page took its parts from its own site; saved,
// those parts are local files, which a frame of no origin may not read. The
// copy lets the frame keep the folder's origin, with every other restriction
// of the sandbox left as the page set it (a frame without scripts still runs
// none).
std::string OpenSandboxes(std::string h) {
    if (!Holds(h, "sandbox")) return h;
    const MarkupSpans spans(h);
    // From the last frame back, so the places of the earlier ones stay.
    const std::vector<MarkupSpans::TagSpan> frames = spans.StartTags("iframe");
    for (auto t = frames.rbegin(); t != frames.rend(); ++t) {
        const auto a = MarkupSpans::AttributeOf(h, *t, "sandbox");
        if (!a) continue;
        // A bare `sandbox` has no value to add to, so it becomes `sandbox="allow-same-origin"`.
        if (!a->hasValue) {
            h.insert(a->valueBegin, "=\"allow-same-origin\"");
            continue;
        }
        // The view is made anew for each frame: an insert may move the string's storage and leave
        // an older view dangling.
        const std::string_view value = std::string_view(h).substr(a->valueBegin, a->valueEnd - a->valueBegin);
        // A value without quotes ends at the first space, so the word and its space can't be put
        // in there. With quotes, `sandbox="allow-forms"` becomes `sandbox="allow-same-origin
        // allow-forms"`.
        if (bytes::Find(value, "allow-same-origin", 0, vbTextCompare) != bytes::npos || !a->quote) continue;
        h.insert(a->valueBegin, "allow-same-origin ");
    }
    return h;
}

}  // namespace

namespace {

// A link whose address the page's base decides: neither absolute nor one of
// the page's own places ("#name"), nor a script's.
bool BaseRelative(std::string_view v) {
    if (v.empty() || v[0] == '#') return false;
    const std::size_t colon = v.find(':');
    // A colon marks a scheme only if it comes before any '/', '?' or '#'. "mailto:x" is thus
    // absolute, while "a/b:c" and "page.htm" are relative.
    return colon == std::string_view::npos || v.find_first_of("/?#") < colon;
}

// The page's links given the addresses the live page gave them, where its
// <base href> pointed them elsewhere than the page's own folder: the copy's
// base is put out of use (its files are local names now), and a link left
// relative would lead from the copy's place instead.
std::string LinksAsTheBaseResolvedThem(std::string h, const std::string& received) {
    // The base is read from the page as received when there is one, since `h` may have been
    // changed on its way here. With no base, or one equal to gUrl, the links already resolve
    // correctly and stay.
    const std::string base = PageBase(received.empty() ? h : received);
    if (base.empty() || base == gUrl) return h;
    return RewriteAnchorHrefs(h, [&](const std::string& value) -> std::string {
        const std::string v(vb::Trim(value));
        // An absolute address or an in-page place gets an empty answer, not a new address.
        if (!BaseRelative(v)) return {};
        return ResolveUrl(base, v);
    });
}

}  // namespace

namespace {

// A script of the server's own page maker among the page's first two
// script tags written "<script src=": such a page's script tags are turned
// off, each of them.
bool NamesPageMakerScript(const std::string& page) {
    const MarkupSpans spans(page);
    int examined = 0;
    for (const MarkupSpans::TagSpan& t : spans.StartTags("script")) {
        const std::string_view tag = std::string_view(page).substr(t.begin, t.end - t.begin);
        // The 12 characters are the length of "<script src=". A tag with another attribute first
        // is skipped without being counted, so the two examined may stand further down the page.
        if (!BeginsWith(std::string(tag.substr(0, 12)), "<script src=")) continue;
        if (bytes::Find(tag, ".php", 0, vbTextCompare) != bytes::npos) return true;
        if (++examined == 2) break;
    }
    return false;
}

}  // namespace

// The order matters. Links are resolved while the page's <base> can still be read, because the
// markup pass below disables that tag. Frame sets skip both steps and keep their base. Whether the
// page maker's scripts are turned off is decided on the whole page beforehand, since the callback
// sees only the piece of markup it is handed.
std::string MakeInert(std::string h, bool frameSet, bool ownBrowser, const std::string& received) {
    if (!frameSet) h = LinksAsTheBaseResolvedThem(std::move(h), received);
    h = OpenSandboxes(std::move(h));
    // A site whose main script turns a saved copy back into the live site
    // (the host the packager names) has that script renamed, so the copy
    // stays what was saved.
    const std::string heldBack = app::HeldBackScriptHost();
    const bool pageMaker = ownBrowser && Holds(h, "<script src=") && NamesPageMakerScript(received.empty() ? h : received);
    // Each change reaches the page's markup alone: an article about pop-ups
    // or window.moveTo keeps its words.
    h = ChangeMarkup(h, [&](std::string m) {
        // The altered tag name is unknown to browsers, so they ignore it and resolve the copy's
        // local names against its own folder.
        if (!frameSet) m = ReplaceAll(m, "<base ", "<bas- ");
        m = ReplaceAll(m, ".adPopup", ".XadPopup");
        m = ReplaceAll(m, "adsPopup", "XadsPopup");
        if (!heldBack.empty() && Holds(gUrl, heldBack)) m = ReplaceAll(m, "main.js", "Xmain.js");
        m = ReplaceAll(m, "document.location.href=", "document.location.Xhref=");
        m = ReplaceAll(m, "moveTo(", "xmoveTo(");
        m = ReplaceAll(m, "moveTo (", "xmoveTo (");
        // Has to follow the two moveTo replacements, because their result is what the test finds.
        if (Holds(m, "xmoveto")) m = ReplaceAll(m, "xifr", "ifr");
        // With no `src` attribute left, the browser has no script file to load for the tag.
        if (pageMaker) m = ReplaceAll(m, "<script src=", "<script Xsrc=");
        return m;
    });
    return GuardSavedPage(DeclareCharset(std::move(h), gsPageCharset));
}

// A page without an applet in its markup is returned as it came. Otherwise the script calls are
// renamed first, and GetAppletRemote works on the result.
std::string InertApplets(std::string html, const std::string& docNum) {
    if (!InMarkup(html, "<applet")) return html;
    return ChangeMarkup(html, [&](std::string m) { return GetAppletRemote(ReplaceAll(m, ".moveto", ".Xmoveto"), docNum); });
}

namespace {

// The number of ProgressHold objects alive. While it is above zero, CloseProgress puts the closing
// off instead of pausing on the spot.
int gHolds = 0;
// The one closing of the progress window that was put off. Either the timer started by
// CloseProgress or the end of the last hold carries it out; whichever comes first clears
// `pending`, and the other then does nothing.
struct PendingClose {
    bool pending = false;
    std::uint32_t at = 0;  // the tick count when the full bar has shown long enough
    // The value of ProgressShowings when the close was asked for, so that a later showing can be
    // told apart.
    int showing = 0;
    int number = 0;        // counts the closes asked for, so a timer knows its own
} gClose;

void CloseNow(int showing) {
    try {
        // If the window was shown again since the close was asked for, the count differs and the
        // newer showing stays open.
        if (!frmImportProg.IsLoaded() || ProgressShowings() != showing) return;
        frmImportProg->Hide();
        ui::DoEvents();
        frmImportProg->Unload();
    } catch (...) {
        app::PassOver();
    }
}

void EndPendingClose() {
    if (!gClose.pending) return;
    // Cleared before the pause, so the timer, should it fire meanwhile, finds nothing pending and
    // doesn't close the window early.
    gClose.pending = false;
    const std::uint32_t now = app::TickCount();
    // Waits only for what is left of the time. A close asked for at tick 5000 with 1000 ms is due
    // at 6000; reached at 5400, the pause is 600.
    if (now < gClose.at) app::PauseMs(gClose.at - now);
    CloseNow(gClose.showing);
}

}  // namespace

ProgressHold::ProgressHold(bool endsOnItsTime) : endsOnItsTime_(endsOnItsTime) { ++gHolds; }

ProgressHold::~ProgressHold() {
    // Holds may be nested, and only the end of the last one acts. If that one was made with
    // endsOnItsTime, the pending close is left to the timer and the code goes on without a pause.
    if (--gHolds == 0 && !endsOnItsTime_) EndPendingClose();
}

// Fills the bar and closes the window after `ms`. Under a hold the closing is put off and the call
// returns at once; without one the call itself waits. If the window isn't loaded, nothing happens.
void CloseProgress(std::uint32_t ms) {
    if (!frmImportProg.IsLoaded()) return;
    try {
        ShowProgressPercent(100);
        frmImportProg->mbDone = true;
    } catch (...) {
        app::PassOver();
    }
    const int showing = ProgressShowings();
    if (gHolds > 0) {
        // The full bar stays in sight for `ms` while the record is finished.
        const int number = gClose.number + 1;
        // A new close replaces an older pending one. The older timer still fires, but it carries
        // another number and so returns without closing.
        gClose = {true, app::TickCount() + ms, showing, number};
        ui::PostAfter(ui::PauseAsRun(ms), [number] {
            if (!gClose.pending || gClose.number != number) return;
            gClose.pending = false;
            CloseNow(gClose.showing);
        });
        return;
    }
    app::PauseMs(ms);
    CloseNow(showing);
}

// Gives the page CR LF line ends if at least one LF stands alone. A page in which none is found
// comes back unchanged.
std::string CrLfLineEnds(std::string h, bool ownBrowser) {
    // An LF counts as bare when the character before it is in this list. CR is not in it, so an LF
    // already paired is never taken for one. The program's own browser gets a longer list of
    // letters.
    const std::string_view chars = ownBrowser ? ";>,}etrsdglmnopwy \n." : ";>,}etrs \n.";
    bool bare = false;
    for (std::size_t at = h.find('\n'); at != std::string::npos && !bare; at = h.find('\n', at + 1)) {
        if (at == 0) continue;
        char c = h[at - 1];
        // Only ASCII capitals are lowered; the lists hold small letters alone.
        char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        bare = chars.find(lower) != std::string_view::npos;
    }
    if (!bare) return h;
    std::string out;
    // Room for one added CR in every twenty characters, which spares most pages a second
    // allocation.
    out.reserve(h.size() + h.size() / 20);
    for (char c : h) {
        if (c == '\n') out += '\r';
        out += c;
    }
    // A CR LF already there became CR CR LF: one CR again.
    std::string fixed;
    fixed.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The first CR of CR CR LF is dropped: "a CRLF b LF c" became "a CR CRLF b CRLF c" above
        // and ends as "a CRLF b CRLF c".
        if (out[i] == '\r' && i + 2 < out.size() && out[i + 1] == '\r' && out[i + 2] == '\n') continue;
        fixed += out[i];
    }
    return fixed;
}

namespace {

// The characters taken as part of a file name within a reference. Bytes from 0x80 up belong to it,
// so the parts of a UTF-8 letter don't pass for a name's edge.
bool RefChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           c == '.' || c == '%' || static_cast<unsigned char>(c) >= 0x80;
}

// Every whole reference to `from` (not a longer name that ends with it)
// becomes `to`.
std::string ReplaceName(const std::string& html, const std::string& from, const std::string& to) {
    // `pos` is the end of what was copied so far. For "a.jpg", the reference "img/a.jpg" is
    // changed because a slash is no name character, while "data.jpg" is left since a 't' stands
    // before the match.
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = bytes::Find(html, from, 0, vbTextCompare); at != bytes::npos;
         at = bytes::Find(html, from, at + from.size(), vbTextCompare)) {
        const bool startOk = at == 0 || !RefChar(html[at - 1]);
        const std::size_t end = at + from.size();
        const bool endOk = end >= html.size() || !RefChar(html[end]);
        if (!startOk || !endOk) continue;
        out.append(html, pos, at - pos);
        out += to;
        pos = end;
    }
    // `pos` moves only on a replacement, so 0 means nothing matched.
    if (pos == 0) return html;
    out.append(html, pos, std::string::npos);
    return out;
}

// The folder's plain files by ending, one sorted list for each of `exts`,
// from one listing of the folder.
std::vector<std::vector<std::string>> FilesEnding(const std::string& folder,
                                                  std::initializer_list<std::string_view> exts) {
    // The lists stand in the order of `exts`, which FixImageTypes relies on when it picks them by
    // index. Endings match whatever their case.
    std::vector<std::vector<std::string>> names(exts.size());
    ListFolder(folder, [&](std::string_view name, EntryKind kind) {
        // The ending first: a page's folder holds thousands of files, few of
        // them of the type asked for.
        std::size_t which = 0;
        for (std::string_view ext : exts) {
            if (name.size() >= ext.size() && bytes::EqualsNoCase(name.substr(name.size() - ext.size()), ext)) break;
            ++which;
        }
        if (which == exts.size() || !PlainFile(folder, name, kind, true)) return;
        names[which].emplace_back(name);
    });
    for (auto& list : names) std::sort(list.begin(), list.end());
    return names;
}

std::vector<std::string> FilesEnding(const std::string& folder, std::string_view ext) {
    return std::move(FilesEnding(folder, {ext}).front());
}

// Renames a saved picture to its true type under a free name; the page is
// pointed at the new name afterwards (`renamed`). Nothing changes when the
// rename fails.
void Retype(std::vector<std::pair<std::string, std::string>>& renamed, const std::string& docNum,
            const std::string& folder, const std::string& name, std::string_view from, const std::string& to) {
    // Cuts `from` off by its length, so `name` has to end with it: "photo.jpg" with ".jpg" and
    // ".png" gives "photo.png".
    std::string wanted = name.substr(0, name.size() - from.size()) + to;
    std::error_code ec;
    if (fs::exists(folder + wanted, ec)) wanted = GetUniqueFileIn(wanted, folder);
    fs::rename(folder + name, folder + wanted, ec);
    if (ec) return;
    renamed.emplace_back(name, wanted);
    // The address this file was fetched from is tied to the new name, so a later lookup by address
    // doesn't lead to a file that is gone.
    if (const std::string address = AddressOfName(docNum, name); !address.empty())
        RememberAddressName(docNum, address, wanted);
}

// The page's references to the renamed pictures (in its markup: a name the
// page's words mention stays as written).
std::string Renamed(const std::string& html, const std::vector<std::pair<std::string, std::string>>& renamed) {
    return ChangeMarkup(html, [&](std::string m) {
        for (const auto& [from, to] : renamed) m = ReplaceName(m, from, to);
        return m;
    });
}

}  // namespace

// Servers may send a picture under the wrong ending, so the files' content decides. `alsoIn`, if
// given, is a second text that gets the same new names; both stay untouched when nothing was
// renamed.
std::string FixImageTypes(std::string html, const std::string& docNum, std::string* alsoIn) {
    const std::string folder = RecordFolder(docNum);
    // One listing for both endings, taken before any rename: a picture
    // renamed to .gif here is a GIF, which the second loop leaves alone.
    const std::vector<std::vector<std::string>> found = FilesEnding(folder, {".jpg", ".gif"});
    const std::vector<std::string>& jpgs = found[0];
    std::vector<std::pair<std::string, std::string>> renamed;
    for (const std::string& n : jpgs)
        if (IsSavedGif(n, docNum)) Retype(renamed, docNum, folder, n, ".jpg", ".gif");
    for (const std::string& n : found[1])
        if (IsSavedJpeg(n, docNum)) Retype(renamed, docNum, folder, n, ".gif", ".jpg");
    for (const std::string& n : jpgs) {
        std::error_code ec;
        // The list dates from before the renames, so a picture the first loop turned into a .gif
        // may no longer be there.
        if (!fs::exists(folder + n, ec)) continue;
        if (IsSavedBmp(n, docNum)) Retype(renamed, docNum, folder, n, ".jpg", ".bmp");
        else if (IsSavedPng(n, docNum)) Retype(renamed, docNum, folder, n, ".jpg", ".png");
    }
    if (renamed.empty()) return html;
    if (alsoIn) *alsoIn = Renamed(*alsoIn, renamed);
    return Renamed(html, renamed);
}

namespace {

// Drops the query or fragment and closing slashes, then keeps what follows the last slash:
// "pics/a.gif?x=1" gives "a.gif" and "pics/" gives "pics".
std::string LeafOf(const std::string& address) {
    std::string a = address.substr(0, address.find_first_of("?#"));
    while (!a.empty() && a.back() == '/') a.pop_back();
    const std::size_t slash = a.rfind('/');
    return slash == std::string::npos ? a : a.substr(slash + 1);
}

// The notes column holds 255 characters.
void SetNotes(std::string note) {
    // 252 characters and the three dots make exactly 255.
    if (vb::Len(note) > 255) note = vb::Left(note, 252) + "...";
    if (records::Header().txtSource) records::Header().txtSource->Text(note);
    SetColumn("ForumName", vb::Variant(note));
}

// Which disk is full, and what of the page it refused.
void BoxNoRoom(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"The disk that holds your eNotra data folder", gsDataPath, "is full.", ""};
    all.insert(all.end(), lines.begin(), lines.end());
    app::Box(app::Lines(all), app::vbOKOnly + app::vbExclamation, "Disk Full");
}

}  // namespace

// The disk-full note has priority: if TellFilesWithoutRoom wrote one, a second note would replace
// it in the same column. With nothing missed the notes stay as they are.
void NoteFilesLeftOut(const std::string& docNum) {
    if (TellFilesWithoutRoom(docNum)) return;
    const std::vector<std::string>& missed = capture::Capture().missed;
    if (missed.empty()) return;
    std::string note = "Not saved: ";
    for (std::size_t i = 0; i < missed.size(); ++i) note += (i ? ", " : "") + missed[i];
    SetNotes(note);
}

// True only if it wrote the note and showed the box, which takes both a full disk and at least one
// missed file. The note lists the full addresses as far as the column allows, the box only short
// names.
bool TellFilesWithoutRoom(const std::string& docNum) {
    const std::vector<std::string>& missed = capture::Capture().missed;
    if (!NoRoomNoted() || missed.empty()) return false;
    std::string note = "Partial copy: the disk was full; not saved: ";
    for (std::size_t i = 0; i < missed.size(); ++i) note += (i ? ", " : "") + missed[i];
    SetNotes(note);
    std::vector<std::string> lines = {std::to_string(missed.size()) + (missed.size() == 1 ? " file" : " files") +
                                      " of the page could not be saved:"};
    // The box stays small: of seven missed files it names five and adds "and 2 more."
    const std::size_t shown = std::min<std::size_t>(missed.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) lines.push_back("   " + LeafOf(missed[i]));
    if (missed.size() > shown) lines.push_back("   and " + std::to_string(missed.size() - shown) + " more.");
    lines.insert(lines.end(), {"", "Record #" + docNum + " keeps the rest as a partial copy,", "and its notes say so.",
                               "Make room on the disk and save the page", "again for a whole copy."});
    BoxNoRoom(lines);
    return true;
}

// Returns the name the page was really stored under, which may differ from `name`, or an empty
// string when both tries failed. Callers must use the returned name for whatever refers to the
// file.
std::string WriteMainFile(const std::string& docNum, const std::string& name, const std::string& html,
                          const std::string& fallback, bool setWebRoot) {
    const std::string folder = RecordFolder(docNum);
    std::string written = name;
    std::string path = RecordPath(docNum, LeafName(name, fallback));
    if (path.empty() || !WriteFileQuick(path, html)) {
        // A name the file system refuses: a free name after the fallback,
        // never over another file of the page.
        std::string free = fallback;
        std::error_code ec;
        if (fs::exists(folder + free, ec)) free = GetUniqueFileIn(free, folder);
        path = RecordPath(docNum, free);
        if (path.empty() || !WriteFileQuick(path, html)) {
            LogErr("GetWebDataWB", 75, "Path/File access error", 11, "msFile = " + name);
            if (NoRoomNoted())
                BoxNoRoom({"The page could not be saved: the capture", "keeps nothing of it. Make room on the disk",
                           "and save the page again."});
            return {};
        }
        written = free;
    } else {
        // Taken from the path, as LeafName may have changed the name that was asked for.
        written = path.substr(folder.size());
    }
    // Stored only after the file was written, so WebRoot doesn't name a file that failed.
    if (setWebRoot) SetColumn("WebRoot", vb::Variant(written));
    return written;
}

// Returns quietly if the current row isn't the capture's, WebRoot is empty or the file is missing.
// With `load` false the address is still set, but the browser stays where it is; `caption` fills
// in a title only where there is none.
void ShowSavedCopy(bool caption, bool load) {
    auto& rs = records::Rst();
    std::string webRoot, doc;
    try {
        if (!OnCaptureRecord()) return;
        webRoot = vb::ToText(rs->Value("WebRoot"));
        doc = vb::CStr(rs->Value("DocNum"));
    } catch (const vb::Error&) {
        return;
    }
    const std::string path = RecordFolder(doc) + webRoot;
    if (webRoot.empty() || !FileExist(path)) return;
    if (records::Header().SetAddress) records::Header().SetAddress(path);
    // Lets waiting window messages run between setting the address and starting the navigation.
    ui::DoEvents();
    records::ChildWindow c = RecordChild();
    if (c.WebBrowser1 && load) c.WebBrowser1->Navigate(path);
    if (caption && c.form && c.form->Caption().empty()) c.form->Caption("Record # " + doc);
    ui::DoEvents();
}

// Fetches the PDF into the record's folder, shows it and fills in the record. False means it was
// not retrieved and the user has been told.
bool ImportPdf() {
    const std::string doc = CaptureDocNum();
    if (doc.empty()) {
        BoxPdfNotRetrieved();
        return false;
    }
    const std::string folder = RecordFolder(doc);
    std::error_code ec;
    vb::own::MakeFolder(folder);
    // Earlier .pdf and .log files go first, so that none is left beside the file fetched now.
    for (const char* ext : {".pdf", ".log"})
        for (const std::string& n : FilesEnding(folder, ext)) fs::remove(folder + n, ec);
    std::string local;
    bool refused = false;
    if (!GetWebCache(gUrl, doc, "", local, refused) || local.empty()) {
        BoxPdfNotRetrieved();
        return false;
    }
    // The browser is made visible in place of the text box before it is sent to the file.
    ShowText(false);
    records::ChildWindow c = RecordChild();
    if (c.WebBrowser1) c.WebBrowser1->Navigate(folder + local);
    records::gsPageTitle = local;
    const std::string note = "Can't search for text in PDF files. Be sure to use keywords or eNotra Favorites.";
    records::RecordHeader& H = records::Header();
    std::error_code sc;
    const auto size = fs::file_size(folder + local, sc);
    // If the size can't be read, 0 is formatted instead; that doesn't stop the import.
    if (H.txtSize) H.txtSize->Text(vb::Format(vb::Variant(static_cast<double>(sc ? 0 : size)), "##,###,###"));
    if (H.txtURL) H.txtURL->Text(gUrl);
    if (H.txtSource) H.txtSource->Text(note);
    // The source address is kept to the column's width, so the note and the
    // file name are stored with it.
    SetColumn("WebRoot", vb::Variant(local));
    SetColumn("ForumName", vb::Variant(note));
    SetColumn("SectionName", vb::Variant(vb::Left(gUrl, 254)));
    return true;
}

}  // namespace capture::importsteps
