/*
 * Decides whether a navigation a child's browser is about to start may go on.
 * WebBrowser1_BeforeNavigate2 hands the address to Rules, which tries its tests in a fixed order;
 * the first one that settles the matter returns a Verdict, and the handler turns that into the
 * Cancel flag. Some rules also act: they send a child back to its saved page, open a live copy
 * through ReopenLive, or pass a mail address to the shell. The rules lean on shared flags such as
 * gbLinkClicked, gbLinkChildPending and gbLinkClickNav, so they have to be set before the browser
 * raises the event. ChkUnrequestedNav judges addresses whose file name also exists in the current
 * record's folder.
 */
#include "child/nav_filter.h"

#include <array>
#include <filesystem>
#include <functional>

#include "app/binary_text.h"
#include "app/boxes.h"
#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/url_forms.h"
#include "app/capture_state.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_internal.h"
#include "child/nav_state.h"
#include "child/pageload_complete.h"
#include "child/showchild.h"
#include "platform/os/shell.h"
#include "platform/inet/file_address.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace nav {

using child::frmChildForm;

namespace {

// Addresses no saved page needs: social buttons and widgets, ad networks and
// servers, audience measurement, tracking pixels. Each entry is tried in
// this order; an entry that goes on only notes the address.
struct BlockEntry {
    // Alternatives of one entry: a single match is enough. Slots left out of an initializer are
    // null, which is why the search tests each pointer before using it.
    std::array<const char*, 4> parts;
    bool cancels;
};
// The first entry that matches decides, so order matters. An address holding both "redirect" and
// "taboola.com" stops at the "redirect" entry and is not cancelled by this list.
const BlockEntry kBlockList[] = {
    {{"facebook.com/plugins"}, true},          // a social network's recommendation button
    {{"doubleclick.net"}, true},               // an ad network
    {{"addthis.com"}, true},                   // a sharing widget
    {{"adserver."}, true},                     // an ad server
    {{"platform.twitter.com"}, true},          // a social network
    {{"platform.linkedin.com"}, true},         // a social network
    {{"adnxs.com"}, false},                    // an ad exchange
    {{"redirect"}, false},                     // redirection addresses
    {{"scorecardresearch.com"}, true},         // audience measurement
    {{"outbrain.com"}, true},                  // content recommendations
    {{"infolinks.com"}, true},                 // in-text advertising
    {{"fbcdn.net"}, true},                     // a social network's content server
    {{"shopzilla.com"}, false},                // a shopping tracker
    {{"spacer.gif", "pixel.gif", "1x1.gif", "clear.gif"}, true},  // invisible one-pixel images
    {{"googlesyndication.com"}, true},         // an ad network
    {{"advertising.com", "adbrite.com"}, true},  // two ad networks
    {{"about:blank"}, true},
    {{"//fb.me/", "//t.co/"}, true},           // short names of two social networks
    {{"amazon-adsystem.com"}, true},           // a web shop's recommendation widget
    {{"images-amazon.com"}, true},             // a web shop's image server
    {{"adsrvr.org"}, true},                    // an ad server
    {{"criteo.com"}, true},                    // an ad network
    {{"taboola.com"}, true},                   // an ad network
    {{"delicious.com"}, true},                 // social bookmarking
    {{"polldaddy.com"}, true},                 // ads and polls
    {{"pagead2."}, true},                      // a search engine's ad server
};
const char* const kTrackerFragment = "quantserve.com";
const char* const kAdHost = "adform.net";

void DebugLog(const std::string& proc, const std::string& mark, const std::string& text,
              const std::string& extra = {}) {
    // Both the address and the extra text go through RedactForLog here, so callers can pass raw
    // addresses.
    if (giDebug > 0) Log(proc, mark, child::RedactForLog(text), 0, 0, child::RedactForLog(extra), "");
}

void EnableCurrentChild() {
    // The index is checked against both ends before the lookup; with no current child (0) nothing
    // happens.
    if (child::giMDI > 0 && child::giMDI <= child::UBoundMDI())
        if (frmChildForm* c = child::MDI(child::giMDI)) c->Enabled(true);
}

void EnableActiveChild() {
    if (frmChildForm* a = child::ActiveChild()) a->Enabled(true);
}

// The kind of the current child; unreadable counts as a saved page, so the
// rules that refuse addresses in saved pages apply.
std::string CurrentKind() {
    try {
        return child::fState(child::giMDI).Icon;
    } catch (...) {
        app::PassOver();
        return "web";
    }
}

std::string RecNumText() {
    // The hook, when set, takes precedence over the current record. Without either the result is
    // empty, and callers that build a folder path from it get no record number in it.
    if (Hook().RecNumText) return Hook().RecNumText();
    child::CurrentRecord r = child::Rec();
    return r.exists ? std::to_string(r.DocNum) : std::string();
}

std::string SourceUrl() { return child::Main().GetSourceUrl ? child::Main().GetSourceUrl() : std::string(); }

// Whether the Skip button of the import progress window is visible; raises
// when the window or its button cannot be read.
bool SkipButtonVisible() {
    ui::Form* f = ui::FindForm("frmImportProg");
    // A missing window or button raises instead of returning false. The caller in Rules runs this
    // inside `refuses`, so an unreadable button ends in a cancelled navigation.
    if (!f) throw vb::Error(91);
    ui::Control* b = f->FindControl("cmdSkipPage");
    if (!b) throw vb::Error(91);
    return b->Visible();
}

bool InSavePageLinks() {
    // Both signs are needed: a page whose links are being saved, and the progress window loaded.
    // This also keeps SkipButtonVisible from being asked when no import window exists.
    std::string orig = Hook().LinksPageUrl ? Hook().LinksPageUrl() : std::string();
    return !orig.empty() && IsFormLoaded("frmImportProg");
}

// The shell opens the address only as a mail address: its scheme must be
// mailto and control characters are dropped.
void OpenMailAddress(const std::string& tail) {
    std::string mail = StripCtrlChars(tail);
    // The prefix alone is 7 characters long, so a bare "mailto:" is dropped while "mailto:a" with
    // its 8 characters goes through. The test runs on the stripped text, the same text the shell
    // receives.
    if (!Begins(mail, "mailto:") || mail.size() <= 7) return;
    os::ShellOpen(mail);
}

// Removes, ignoring case, every occurrence of `what`.
std::string RemoveAll(const std::string& s, const std::string& what) {
    if (what.empty()) return s;
    return vb::Replace(s, what, "", 1, -1, vb::vbTextCompare);
}

// The timer is chosen by a pointer to member, so the caller names which guard of the child to
// start. A null child is ignored, which lets callers pass ActiveChild() directly.
void ArmChildTimer(frmChildForm* c, ui::Timer frmChildForm::*timer, long ms) {
    if (!c) return;
    (c->*timer).Enabled(false);
    (c->*timer).Interval(static_cast<std::uint32_t>(ms));
    (c->*timer).Enabled(true);
}

}  // namespace

// ---- Shared by the handlers of this folder ----

std::string PathOf(const std::string& address) {
    // A file address names its query and fragment apart; after decoding, a
    // "#" or "?" is part of a name ("A#1").
    if (inet::IsFileAddress(address)) return child::FileUrlToPath(address);
    // Anything but a file address is cut at the first "#" or "?", whichever comes first:
    // "C:/a.htm?x#y" becomes "C:/a.htm". Nothing is decoded on this path.
    std::string s = address;
    std::size_t cut = s.find_first_of("#?");
    if (cut != std::string::npos) s = s.substr(0, cut);
    return s;
}

bool InsideFolder(const std::string& address, const std::string& folder) {
    // An empty folder matches nothing. The comparison below works on the path without query and
    // fragment, and the folder itself does not count as being inside.
    if (folder.empty() || !IsLocalAddress(address)) return false;
    const std::string path = PathOf(address);
    return inet::PathWithin(path, folder) && !inet::SamePath(path, folder);
}

std::string SavedPageFolder(const std::string& location) {
    // Without a data path the prefix would shrink to "/Web/" and match unrelated folders, so that
    // case ends here.
    if (!IsLocalAddress(location) || gsDataPath.empty()) return {};
    std::string path = PathOf(location);
    std::string web = gsDataPath + "/Web/";
    if (!Begins(path, web)) return {};
    // With the data path "/d", the path "/d/Web/12/a.htm" leaves "12/a.htm"; the slash is at 2,
    // the number is "12" and the result "/d/Web/12/". A path that ends at "/d/Web/12" has no slash
    // left and gives an empty result, as does a folder name with anything but digits.
    std::string rest = path.substr(web.size());
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string num = rest.substr(0, slash);
    for (char ch : num)
        if (ch < '0' || ch > '9') return {};
    return web + num + "/";
}

bool InRecordFolders(const std::string& text) {
    // This first test looks at plain text and holds for web addresses too; the second one needs a
    // local address below the configured data path.
    if (Has(text, "eNotra/Web/") || Has(text, "Notra\\Web\\")) return true;
    return !gsDataPath.empty() && IsLocalAddress(text) && Begins(PathOf(text), gsDataPath + "/Web/");
}

std::string WithSlash(std::string base) {
    // An empty base becomes "/", because back() may not be called on an empty string.
    if (base.empty() || base.back() != '/') base += "/";
    return base;
}

bool IsVideo(const std::string& address) {
    static const char* const kinds[] = {".mp4", ".m4v", ".mpg", ".mpeg", ".avi", ".wmv", ".mov", ".flv", ".webm",
                                        ".mkv", ".ogv", ".mp3", ".wav", ".wma", ".ogg", ".m4a", ".asf", ".asx",
                                        ".rm", ".ram"};
    std::string path = address.substr(0, address.find_first_of("?#"));
    for (const char* k : kinds) {
        std::string ext(k);
        // The length test keeps the subtraction from wrapping around for names shorter than the
        // extension.
        if (path.size() >= ext.size() && Same(path.substr(path.size() - ext.size()), ext)) return true;
    }
    return false;
}

std::string TextTagOf(const frmChildForm* c) { return c ? vb::ToText(c->Text1.Tag()) : std::string(); }

void ReopenLive(const std::string& live) {
    // Set before the new child is shown, because the saved-page rule tests it: a second clicked
    // web address arriving meanwhile is refused without opening another child. Timer3_Timer clears
    // it after the 3000 ms armed here on the child that is active now.
    gbLinkChildPending = true;
    ArmChildTimer(child::ActiveChild(), &frmChildForm::Timer3, 3000);
    // The address travels in this global, not as an argument, so it has to be set before
    // ShowNewChild runs.
    gsTxtAddress = live;
    child::ShowNewChild("onmousedown");
}

// ---- The block list ----

bool BlockListCancels(const std::string& address) {
    for (const BlockEntry& e : kBlockList) {
        bool hit = false;
        for (const char* p : e.parts)
            if (p && Has(address, p)) hit = true;
        if (!hit) continue;
        // A match has these side effects even when the entry does not cancel.
        EnableCurrentChild();
        if (giDebug > 0) PlaySnd(210);
        DebugLog(" *-- BefNav2", "s", address, std::string("block list: ") + e.parts[0]);
        return e.cancels;
    }
    // The text of the keyword box works as one more entry, but just while debugging is on and the
    // box is not empty. It is reached when no entry of the list matched.
    std::string key = Hook().KeywordBoxText ? Hook().KeywordBoxText() : std::string();
    if (giDebug > 0 && !key.empty() && Has(address, key)) {
        EnableCurrentChild();
        PlaySnd(210);
        return true;
    }
    return false;
}

// ---- The filter ----

namespace {

// Allow and Cancel make the handler write the browser's flag. Stop leaves the flag as the rule
// itself set it, for rules that cancel and also start something else.
enum class Verdict { GoOn, Allow, Cancel, Stop };

// A page shown from a record folder reaches files of that folder only. The
// live browser's own top-level navigations (the address box, the browser
// bar) still go where the user sends them, and a record child may move to
// another record's saved page.
bool SavedPageRequestRefused(frmChildForm& c, const web::FramePtr& pDisp, const std::string& address) {
    // The page shown by the whole child is what counts, so a request from one of its frames is
    // judged by the same folder. An empty folder means no saved page is shown and this rule has
    // nothing to refuse.
    std::string folder = SavedPageFolder(c.WebBrowser1.LocationURL());
    if (folder.empty()) return false;
    if (Same(address, "about:blank") || Begins(address, "javascript:")) return false;
    if (InsideFolder(address, folder)) return false;
    // A request without a frame object counts as top-level.
    bool top = !pDisp || pDisp == c.WebBrowser1.Object();
    if (top) {
        // A tag that is not a number marks the live browser, which may leave; a record child has
        // its document number there and gets no further than the record folders. Frames get
        // neither exception.
        if (!IsNumeric(TextTagOf(&c))) return false;
        if (InsideFolder(address, gsDataPath + "/Web/")) return false;
    }
    return true;
}

// The address is a copy because the file rule rewrites it and later rules judge the rewritten
// text. `step` is a reference, written before each rule, so the handler can log which rule was
// running when something raised. Rules are not independent: many rely on what earlier ones have
// already settled, so moving one changes what reaches the others.
Verdict Rules(frmChildForm& sender, const web::FramePtr& pDisp, std::string address, bool& Cancel,
              int& step) {
    // Tests of rules that refuse count as holding when they fail; tests of
    // rules that let a navigation through count as not holding.
    auto refuses = [](const std::function<bool()>& t) {
        try {
            return t();
        } catch (...) {
            app::PassOver();
            return true;
        }
    };
    auto allows = [](const std::function<bool()>& t) {
        try {
            return t();
        } catch (...) {
            app::PassOver();
            return false;
        }
    };
    // For side effects: a failure here is passed over and leaves the verdict as it is.
    auto act = [](const std::function<void()>& a) {
        try {
            a();
        } catch (...) {
            app::PassOver();
        }
    };

    step = 1;
    if (gfUnloading) {
        ClearBackForward();
        return Verdict::Cancel;
    }
    step = 2;
    // Held only for a moment: Timer2_Timer in the guard timers clears this flag again.
    if (gbLinkClickNav) {
        ClearBackForward();
        return Verdict::Cancel;
    }
    step = 3;
    if (Has(child::gsStatusText, "waiting for") && Has(address, "about:blank")) return Verdict::Cancel;

    step = 300;
    // Runs third from the top of the address tests, before any rule that could allow something, so
    // no later exception opens the web to a saved page. If the child's location cannot be read,
    // the request is refused.
    if (refuses([&] { return SavedPageRequestRefused(sender, pDisp, address); })) {
        ClearBackForward();
        bool top = !pDisp || pDisp == sender.WebBrowser1.Object();
        // The saved page stays where it is, but a web link the user clicked in it is opened live
        // in a new child. Frames, unclicked requests and clicks while a link child is pending are
        // just refused.
        if (top && gbLinkClicked && !gbLinkChildPending && HasWebWord(address) && Begins(address, "http"))
            act([&] { ReopenLive(address); });
        DebugLog(" *-- BefNav2", "s", address, "a saved page stays off the web");
        return Verdict::Cancel;
    }

    step = 4;
    // The saved copy itself has to load even during an import, so this comes before the import
    // test. Query and fragment are left out of the comparison.
    if (allows([&] {
            std::string page = SavedCopyPath();
            return !page.empty() && IsLocalAddress(address) && Same(PathOf(address), page);
        }))
        return Verdict::Allow;

    step = 5;
    // While linked pages are being saved, navigation is held back unless the Skip button is
    // visible. Addresses that contain "eNotra" are exempt.
    if (!Has(address, "eNotra") && refuses([&] { return InSavePageLinks() && !SkipButtonVisible(); }))
        return Verdict::Cancel;

    act(EnableCurrentChild);
    act(EnableActiveChild);

    step = 6;
    if (Begins(address, "file:") || IsLocalPathText(address) || Has(address, "file%3a")) {
        address = vb::Replace(address, "file%3a", "file:", 1, -1, vb::vbTextCompare);
        address = vb::Replace(address, "%2f", "/", 1, -1, vb::vbTextCompare);
        // An address without a dot anywhere is refused before the disk is asked. After this block
        // a local address is known to name an existing file.
        if (!Has(address, ".")) return Verdict::Cancel;
        if (refuses([&] { return !FileExist(child::FileUrlToPath(address)); })) return Verdict::Cancel;
    }

    step = 7;
    // Media files are let through ahead of the block list, so one on a listed host is not stopped
    // by it. Requests leaving a saved page were refused further up and do not get this far.
    if (allows([&] {
            return (Begins(address, "http") || Begins(address, "ftp:") || IsLocalAddress(address)) &&
                   IsVideo(address);
        }))
        return Verdict::Allow;

    step = 8;
    bool savedKind = CurrentKind() == "web";
    // The hook switches off the block list alone; the tracker and ad host tests below still apply
    // to children of the "web" kind.
    bool skip = Hook().SkipCancel && Hook().SkipCancel();
    // The list contains "about:blank", so for a child of this kind that address ends here and does
    // not reach the later rule that allows it.
    if (!skip && savedKind && refuses([&] { return BlockListCancels(address); })) return Verdict::Cancel;

    step = 9;
    if (savedKind && Has(address, kTrackerFragment)) {
        DebugLog(" *-- BefNav2", "s", address, std::string("tracker: ") + kTrackerFragment);
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 10;
    // Schemes not named here are cancelled. "http" also covers "https", and "javascript:" may
    // stand anywhere in the address.
    if (!(IsLocalPathText(address) || Begins(address, "http") || Begins(address, "file:") ||
          Begins(address, "ftp:") || Begins(address, "res:") || Same(address, "about:blank") ||
          Has(address, "javascript:"))) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 11;
    // An address that starts with two slashes or backslashes has to name an existing folder; if
    // the folder cannot be tested, it counts as missing.
    if ((Begins(address, "\\\\") || Begins(address, "//")) && refuses([&] { return !DirExists(address); })) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 12;
    if (savedKind && Has(address, kAdHost)) {
        DebugLog(" *-- BefNav2", "s", address, std::string("ad host: ") + kAdHost);
        act(EnableCurrentChild);
        ClearBackForward();
        return Verdict::Cancel;
    }

    act(EnableCurrentChild);
    act(EnableActiveChild);

    step = 13;
    if (Has(address, "http:///")) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 14;
    // Here the parent folder has to exist. File addresses are decoded to a path first, while bare
    // paths only lose their query and fragment.
    if (refuses([&] {
            if (Has(address, "file://") && !Has(address, "eNotra"))
                return !DirExists(GetParentFolder(child::FileUrlToPath(address)));
            if (!Has(address, "file://") && IsLocalPathText(address) && !Has(address, "eNotra"))
                return !DirExists(GetParentFolder(PathOf(address)));
            return false;
        })) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 15;
    if (Has(address, "http") && Has(address, "eNotra") && Has(address, "file://")) {
        DebugLog(" *-- - - - BefNav2", "s", address, " (NOT) Cancelling - url has both eNotrafile:// AND HTTP");
        ClearBackForward();
        return Verdict::Allow;
    }
    DebugLog("-- BefNav2 2 ", "", address + "   gsStatusText: " + child::gsStatusText);

    step = 16;
    if (Same(address, "about:blank")) return Verdict::Allow;

    step = 17;
    if ((Has(StatusLabelText(), "  Explorer") || child::gfLocalAddressNav) && Begins(address, "http")) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 18;
    // Both the global and the active child's own state note the anchor jump. SlotOf gives 0 when
    // there is no slot, and then the global is set alone. Returning here also keeps anchor
    // addresses away from ChkUnrequestedNav.
    if (Has(address, "#")) {
        gbAnchorNav = true;
        act([] {
            if (std::int16_t s = child::SlotOf(child::ActiveChild())) child::fState(s).AnchorNav = true;
        });
        return Verdict::Allow;
    }

    step = 19;
    // The file's existence was tested when the address was unescaped, so it is allowed without
    // asking again. Addresses that begin this way therefore do not reach the rules below.
    if (Begins(address, "file://")) {
        act([] {
            if (std::int16_t s = child::SlotOf(child::ActiveChild()))
                if (frmChildForm* c = child::MDI(s)) c->Enabled(true);
        });
        act(EnableActiveChild);
        act([] {
            if (child::Main().SetDoc) child::Main().SetDoc();
        });
        return Verdict::Allow;
    }

    step = 20;
    {
        // Declared outside the lambda because the restoring step below uses the same child.
        // `holds` stays false if anything in the test fails, and the rules then go on.
        frmChildForm* prev = nullptr;
        bool holds = false;
        act([&] {
            // The rule concerns a web request made while the previous child belongs to a record
            // but shows something outside the record folders. That child is then sent back to its
            // saved page and the request is dropped.
            if (child::giPrevMDI == 0 || !Begins(address, "http")) return;
            if (child::fState(child::giPrevMDI).Deleted) return;
            prev = child::MDI(child::giPrevMDI);
            if (!prev) return;
            // A window still loading its record's page shows no address
            // yet: what it shows is the page it was sent to.
            std::string at = prev->WebBrowser1.LocationURL();
            if (at.empty() && prev->WebBrowser1.Busy()) at = prev->WebBrowser1.LastNavigated();
            holds = IsNumeric(TextTagOf(prev)) && child::fState(child::giPrevMDI).Icon == "web" && !InRecordFolders(at);
        });
        if (holds) {
            // Set before the restoring step, so the request stays cancelled even if no saved page
            // is found.
            Cancel = true;
            // The previous child goes back to its own record's saved page.
            act([&] {
                std::int32_t doc = static_cast<std::int32_t>(std::stol(TextTagOf(prev)));
                std::string root;
                child::CurrentRecord r = child::Rec();
                // The hook can name the page of any document. Without it the current record's own
                // page name is used, but only if it is the same document; otherwise the root stays
                // empty for SavedPagePath.
                if (Hook().RecordWebRoot)
                    root = Hook().RecordWebRoot(doc);
                else if (r.exists && r.DocNum == doc)
                    root = vb::ToText(r.WebRoot);
                const std::string page = app::SavedPagePath(doc, root);
                if (page.empty()) return;
                prev->WebBrowser1.Navigate2(page);
                // Noted after Navigate2 has returned, so a failed call leaves the previous value
                // in place.
                child::glRestoredDocNum = doc;
            });
            return Verdict::Stop;
        }
    }

    step = 21;
    {
        // A separate flag, because ChkUnrequestedNav resets the one it is given. It counts only
        // when the call returns true; a false result or a failure lets the rules go on.
        bool unrequestedCancel = false;
        if (allows([&] {
                frmChildForm* a = child::ActiveChild();
                return child::IsActiveForm() && a && IsNumeric(TextTagOf(a)) &&
                       ChkUnrequestedNav(*a, address, unrequestedCancel);
            })) {
            if (!unrequestedCancel) return Verdict::Allow;
            DebugLog(" *-- BefNav2", "s", address, "Exiting/Cancelling  after ChkUnrequestedNav");
            ClearBackForward();
            return Verdict::Cancel;
        }
    }

    step = 22;
    if (Hook().ImageViewerClosed && Hook().ImageViewerClosed()) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 23;
    if (Has(address, "javascript:")) return Verdict::Allow;

    step = 24;
    if (Has(address, "file://") && refuses([&] { return !FileExist(child::FileUrlToPath(address)); })) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 25;
    // Gives no verdict: the back and forward state is cleared and the next rule still runs.
    if (Has(address, "file://") && Has(address, "eNotra") && address.size() > 255) ClearBackForward();

    step = 26;
    if (Has(address, "res://")) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 27;
    // Settles the matter either way while this flag is set, so nothing below, including the change
    // to the drop pad, happens for such navigations.
    if (gfDBNav) {
        if (Has(address, "eNotra") && (Has(address, "=") || address.size() > 255)) {
            ClearBackForward();
            return Verdict::Cancel;
        }
        return Verdict::Allow;
    }

    act([] { SetDropPad(false); });

    step = 28;
    if (Has(address, "mailto:")) {
        ClearBackForward();
        Cancel = true;
        act([&] {
            // The position is found in a lower-cased copy and used on the original, so the
            // recipient keeps its capitals.
            std::size_t at = LowerAscii(address).find("mailto:");
            std::string tail = address.substr(at);
            if (!tail.empty()) OpenMailAddress(tail);
        });
        return Verdict::Stop;
    }

    step = 29;
    // The plain address was allowed earlier; what arrives here has other text around it. It is
    // cancelled when the active child shows a web page, and allowed when that child or its
    // location cannot be read.
    if (Has(address, "about:blank")) {
        std::string loc;
        try {
            frmChildForm* a = child::ActiveChild();
            if (!a) throw vb::Error(91);
            loc = a->WebBrowser1.LocationURL();
        } catch (...) {
            app::PassOver();
            return Verdict::Allow;
        }
        if (Has(loc, "http")) {
            ClearBackForward();
            return Verdict::Cancel;
        }
    }

    step = 30;
    if (Has(address, "about:blank") && Has(address, "http")) {
        ClearBackForward();
        return Verdict::Cancel;
    }

    step = 31;
    if (Has(address, "blank.htm")) return Verdict::Allow;

    step = 32;
    if (address.size() == 9 && Same(address.substr(3), "groups")) {
        ClearBackForward();
        Cancel = true;
        act([] {
            if (!child::fState(child::giMDI).Deleted)
                if (frmChildForm* c = child::MDI(child::giMDI)) c->WebBrowser1.Navigate(SourceUrl());
        });
        return Verdict::Stop;
    }

    step = 33;
    // Ordinary web addresses that no rule objected to end here. What is left below names something
    // local or cannot be resolved.
    if (allows([&] { return Has(address, "http") || Has(address, "ftp:") || Has(address, "feed"); }))
        return Verdict::Allow;

    step = 34;
    if (IsLocalPathText(address)) return Verdict::Allow;

    step = 35;
    if (allows([&] { return FileExist(child::FileUrlToPath(address)); })) return Verdict::Allow;

    step = 36;
    // Looks for a file of the same name in the current record's folder. The backslash search
    // starts at index 3, past the one a drive root such as "C:\" has at index 2, so an address
    // with deeper folders does not qualify.
    if (allows([&] {
            return FileExist(gsDataPath + "/Web/" + RecNumText() + "/" + GetFileName(address)) &&
                   (address.size() < 4 || address.find('\\', 3) == std::string::npos);
        }))
        return Verdict::Allow;

    step = 37;
    // Nothing local was found, so the request is cancelled and the address is turned into a live
    // one on the record's source site. The flag is set first and holds even if the rebuilding
    // fails.
    Cancel = true;
    act([&] {
        std::string link = address;
        // Decided before the link is rewritten, since the record folder text it looks for is
        // removed below.
        bool relative = !Has(link, "Notra\\Web\\") && !Has(link, "Notra/Web/");
        const std::string folder = gsDataPath + "/Web/" + RecNumText() + "/";
        if (inet::IsFileAddress(link)) {
            // The address names the file escaped and the folder as it is on
            // disk: the part below the record folder goes to the web
            // escaped again, with its query and fragment.
            std::size_t extra = link.find_first_of("?#");
            std::string path = inet::FileAddressToPath(link);
            if (path.compare(0, folder.size(), folder) == 0)
                link = inet::EscapePath(path.substr(folder.size())) +
                       (extra == std::string::npos ? std::string() : link.substr(extra));
        }
        link = RemoveAll(link, folder);
        if (!link.empty() && link[0] == '/') link = link.substr(1);
        std::string base = WithSlash(relative ? GetBaseUrl(SourceUrl()) : GetFullBaseUrl(SourceUrl()));
        // For a data path on a drive both spellings of its root are removed: with "C:\Data" these
        // are "C:\" and "C:/".
        if (gsDataPath.size() > 2 && gsDataPath[1] == ':') {
            link = RemoveAll(link, gsDataPath.substr(0, 3));
            link = RemoveAll(link, gsDataPath.substr(0, 2) + "/");
        }
        link = RemoveAll(link, "file:///");
        link = RemoveAll(link, "file://");
        // A link that still shows the data folder's names was not reduced to a site path, so no
        // web address is made from it. The return leaves the lambda alone; the navigation stays
        // cancelled.
        if (Has(link, "Notra") && Has(link, "Web") && (Has(base, "http") || Has(base, "ftp:"))) return;
        std::string live = base + link;
        if (!gbLinkClicked) {
            // A saved page never moves to the web by itself.
            frmChildForm* c = child::MDI(child::giMDI);
            if (!child::fState(child::giMDI).Deleted && c && SavedPageFolder(c->WebBrowser1.LocationURL()).empty())
                c->WebBrowser1.Navigate(live);
            return;
        }
        // A clicked link opens in a new child, leaving the saved page in place.
        ReopenLive(live);
    });
    return Verdict::Stop;
}

}  // namespace

void WebBrowser1_BeforeNavigate2(frmChildForm& child, const web::FramePtr& pDisp, const std::string& URL,
                                 bool& Cancel) {
    int step = 0;
    try {
        DebugLog("-- BefNav2 1 ", "s",
                 URL + "      gsStatusText: " + child::gsStatusText + "     gsLastNav: " + gsLastNav);
        // Rules may also write Cancel itself; that value survives only with the verdicts that
        // leave the flag alone.
        switch (Rules(child, pDisp, URL, Cancel, step)) {
            case Verdict::Allow:
                Cancel = false;
                break;
            case Verdict::Cancel:
                Cancel = true;
                break;
            case Verdict::GoOn:
            case Verdict::Stop:
                break;
        }
    } catch (const vb::Error& e) {
        // Something outside the rules failed: the navigation does not go on.
        Cancel = true;
        // These failures are left out of the log, but the navigation is still cancelled.
        if (!Has(e.Description(), "Automation error") && !Has(gUrl, "file://"))
            LogErr("wb_BeforeNavigate2", e.Number(), e.Description(), step, "url = " + child::RedactForLog(URL));
    } catch (const std::exception& e) {
        Cancel = true;
        LogErr("wb_BeforeNavigate2", 5, e.what(), step, "url = " + child::RedactForLog(URL));
    }
}

// ---- Navigations a saved page starts by itself ----

namespace {

// Expects a bare name whose query is already cut off, unlike IsVideo, which cuts it itself.
bool IsImageName(const std::string& name) {
    static const char* const kinds[] = {".gif", ".jpg", ".jpeg", ".png", ".bmp", ".ico", ".webp", ".svg", ".tif",
                                        ".tiff"};
    for (const char* k : kinds) {
        std::string ext(k);
        if (name.size() >= ext.size() && Same(name.substr(name.size() - ext.size()), ext)) return true;
    }
    return false;
}

bool IsHtmlName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // "htm" may stand anywhere in the extension, so "html", "shtml" and "xhtml" count as well.
    return Has(ext, "htm") || Same(ext, "php") || Same(ext, "asp") || Same(ext, "aspx") || Same(ext, "jsp");
}

}  // namespace

// True means the name belongs to a file of the record folder and `Cancel` holds the decision;
// false means this check has no opinion and the caller's rules continue.
bool ChkUnrequestedNav(frmChildForm& child, const std::string& address, bool& Cancel) {
    Cancel = false;
    bool result = false;
    try {
        DebugLog("  ** ChkUnrequestedNav", "s", address);
        if (IsImportBusy()) {
            DebugLog("  ** ChkUnrequestedNav", "s", address, "Tried to run during an IMPORT");
            return false;
        }
        child::CurrentRecord r = child::Rec();
        // Without a record there is no folder to judge the file by.
        if (!r.exists) return false;
        std::string folder = RecordFolder(r.DocNum);
        std::string name = address.substr(0, address.find('?'));
        std::size_t cut = name.find_last_of("/\\");
        if (cut != std::string::npos) name = name.substr(cut + 1);
        // Names a page normally loads are left to the other rules. ".js" and ".css" may stand
        // anywhere in the name, so "a.json" is passed over too.
        if (name.empty() || IsImageName(name) || IsVideo(name) || Same(name, vb::ToText(r.WebRoot)) ||
            Has(name, ".js") || Has(name, ".css") || Same(name, "about:blank") || IsHtmlName(name))
            return false;
        if (!FileExist(folder + name)) return false;
        // The flag is set before the notice, so further requests do not show it again while it
        // stays set.
        if (!gbUnrequestedNavShown) {
            gbUnrequestedNavShown = true;
            NoteWaiting(
                "This page is saved, but it's trying to connect to a\r\n"
                "Web server,  possibly  to refresh  its  banner ads\r\n"
                "or to send or read cookies.\r\n"
                "You may see a brief, but false, \"Not responding\"\r\n"
                "message or screen artifacts.  This is often caused \r\n"
                "by the Web page itself.",
                8500);
        }
        // Set before the file is read, so an error while reading still reports the match, with
        // Cancel as far as it was decided.
        result = true;
        std::string content = ReadFile(folder + name);
        // Either test is enough: a first byte of 31, or the first 200 bytes looking binary. The
        // size test keeps an empty file from being indexed.
        if (!content.empty() && static_cast<unsigned char>(content[0]) == 31) Cancel = true;
        if (IsBinary(content.substr(0, 200))) Cancel = true;
        if (Cancel) DebugLog("  ** ChkUnrequestedNav", "s", address, " CANCELLING Nav - chr(31)");
    } catch (const vb::Error& e) {
        // This error number ends the check without a log entry; others are noted when debugging is
        // on. Both return what was established so far.
        if (e.Number() == 52) return result;
        DebugLog("  ** ChkUnrequestedNav", "s", address, "error " + std::to_string(e.Number()));
    }
    return result;
}

}  // namespace nav
