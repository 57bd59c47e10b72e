/*
 * Opens child windows and moves the program back to a child's record. ShowNewChild takes a word
 * that decides the kind of child: it reserves a slot, creates the window, makes it current, and
 * then follows either the record path or the live-web path to a shared finish. GotoMDI makes a
 * record current again and refreshes the header. The parts share globals: gsTxtAddress and
 * gsTxtAddressSave bring the address in and are emptied afterwards, giMDI is the current slot, and
 * a child's Text1.Tag holds a record number or "online".
 */
#include "child/showchild.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/nocase.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild_internal.h"
#include "child/steps.h"
#include "child/text_hooks.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "platform/inet/download.h"
#include "platform/inet/file_address.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace child {

using detail::IconOfKind;
using detail::WebOrAsGiven;

namespace {

// Compares exactly, so the word must already be in lower case, as ShowNewChild makes it. An empty
// word matches only where the list contains "".
bool IsWord(const std::string& w, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* x) { return w == x; });
}
std::string TagOf(const ui::Control& c) { return vb::CStr(c.Tag()); }

// The source program's window caption is the online service's own program;
// `anyService` also counts the second service's captions that carry a page
// name after a dash.
bool IsServiceCaption(bool anyService) {
    // The longer name is matched with one blank and with two, since both spellings are accepted as
    // the service's caption.
    const std::string& cap = gLastAppFullCap;
    return nocase::Same(cap, "America Online") || nocase::Same(cap, "America  Online") ||
           nocase::Same(cap, "Compuserve") ||
           Begins(cap, "America Online -") || Begins(cap, "America  Online -") ||
           (anyService && Begins(cap, "Compuserve -"));
}

// The capture came from another browser or from the online service's own
// program.
bool FromOtherProgram() { return records::SourceIsAnotherBrowser() || gfOtherBrowserCapture; }

std::string ServiceEmailHint() {
    return app::Lines({"If you are trying to save  e-mail", "in AOL,  the best  method  is  to  ",
                       "highlight  the body of the e-mail,", "including the  Subject, Date and ",
                       "From  and  To names,  and drag ", "the highlighted text to the eNotra   ",
                       "Drop Target (dizevoz).", "", "If you need to save e-mail as a ",
                       "Web page, navigate to www.aol.com ", "and access your e-mail there."});
}

// The pattern has no fixed digit, so zero formats as an empty text and is shown as "0"; a length
// of 1 is shown as "0" too. 1234567 becomes "1,234,567".
std::string SizeText(long n) {
    std::string s = vb::Format(vb::Variant(static_cast<std::int32_t>(n)), "##,###,###");
    if (s.empty() || s == "1") return "0";
    return s;
}

// Settings of this installation for the maker's pages (section "Options").
std::string OptionAddress(const char* key) { return GetSetting("Options", key, ""); }

// The last call that passed the one-call guard: its word and address. A
// second call within the guard time is turned away only when it repeats
// both (the page's mouse-down and the navigation filter both report one
// link click); any other request goes through.
std::string gLastGuardWord, gLastGuardAddress;

// The clean-up of a browser address for the address box.
std::string AddressText(const std::string& url) { return CleanAddress(url); }

// fIndex below 1 means the failure came before a slot existed, so the target is logged instead of
// the window. The value in line is the step number ShowNewChild had reached, not a line of the
// source.
void LogShowNewChild(const vb::Error& e, const std::string& sTarget, int fIndex, int line) {
    std::string info;
    if (fIndex < 1) {
        info = "sTarget = " + sTarget + "\r\ngiMDI = " + std::to_string(giMDI);
    } else {
        frmChildForm* c = nullptr;
        try {
            c = MDI(fIndex);
        } catch (...) {
            app::PassOver();
        }
        // A page's name and a child's caption are the user's titles: only
        // their lengths go into the log.
        info = "Len(MDI(fIndex).WebBrowser1.LocationName) = " +
               std::to_string(c ? c->WebBrowser1.LocationName().size() : 0) +
               "\r\nLen(MDI(fIndex).Caption) = " + std::to_string(c ? c->Caption().size() : 0) + "\r\ngiMdi = " +
               std::to_string(giMDI) + "\r\ngiPrevMDI = " + std::to_string(giPrevMDI) + "\r\nfIndex = " +
               std::to_string(fIndex);
    }
    LogErr("ShowNewChild", e.Number(), e.Description(), line, info);
}

// The kind word of a record word's child, from the current record.
std::string KindOfRecord(const CurrentRecord& r) {
    if (!vb::HasValue(r.WebRoot)) return "rtb";
    return Has(vb::CStr(r.WebRoot), ".pdf") ? "pdf" : "web";
}

}  // namespace

// 0 stands for a kind without a picture, such as "tmp" or an empty kind; the "addrec" branch of
// ShowNewChild then leaves the window's picture alone.
int detail::IconOfKind(const std::string& kind) {
    std::string k = Lower(kind);
    return k == "web" ? 1 : k == "rtb" ? 2 : k == "online" ? 4 : k == "pdf" ? 5 : 0;
}

namespace {

// A new capture's kind word for "addrec", from the capture flags.
std::string KindOfCapture() {
    // The order decides when several flags are set: a PDF wins over the rest, and a saved web page
    // wins over a selection or a drop.
    if (IsPdfUrl(gUrl) || gfPdfImport) return "pdf";
    if (gfExternalSave || gfWebImport) return "web";
    if (gfAddSelection || gfDropPadDrop || gfRtbDropPadDrop) return "rtb";
    if (gfSaveAllText) {
        // A save of all text from another browser has no kind yet and gives an empty word. The
        // next call of ShowNewChild settles it from what the window then shows.
        std::string k = gfOtherBrowserCapture ? "" : "online";
        if (Has(gsTask, "Internal")) k = "rtb";
        return k;
    }
    return "";
}

// The folder a local address names, on the real disk.
bool LocalFolderExists(const std::string& address) {
    // Only the folder is tested, so a missing page in an existing folder still passes. A drive
    // path comes back from FileUrlToPath with backslashes and is turned to slashes before its
    // parent is taken.
    std::string path = FileUrlToPath(address);
    if (path.size() > 1 && path[1] == ':') path = vb::Replace(path, "\\", "/");
    return DirExists(GetParentFolder(path));
}

// Accepts a file address, a path that starts with a slash and a drive path such as "C:\x" or
// "C:/x". A bare "C:" is too short to count.
bool IsLocalAddress(const std::string& a) {
    return Has(a, "file://") || Begins(a, "/") || (a.size() > 2 && a[1] == ':' && (a[2] == '/' || a[2] == '\\'));
}

// Loads the record now current into the child: its text, its saved page or
// its text view. The record is the one the child's Text1.Tag names.
void LoadRecordIntoChild(int slot) {
    frmChildForm* c = MDI(slot);
    CurrentRecord r = Rec();
    if (!c || !r.exists) return;
    // The text is loaded for a record with a saved page as well, because the size shown for such a
    // page is the length of this text.
    if (!r.Text1.IsNull()) ShowRecordText(c->Text1, vb::CStr(r.Text1));
    if (vb::HasValue(r.WebRoot)) {
        // A stored name that is no plain file name shows nothing: it would
        // lead the window out of the record's folder.
        std::string file = app::SavedPagePath(r.DocNum, vb::CStr(r.WebRoot));
        // A PDF shows the length of its file instead, or "0" when its stored name gave no path.
        bool pdf = Has(vb::CStr(r.WebRoot), ".pdf");
        c->Icon(ChildIcon(pdf ? 5 : 1));
        if (Main().SetSize)
            Main().SetSize(pdf && !file.empty()
                               ? vb::Format(vb::Variant(static_cast<std::int32_t>(vb::FileLen(file))), "##,###,###")
                               : SizeText(pdf ? 0 : vb::Len(c->Text1.Text())));
        c->WebBrowser1.Visible(true);
        c->Text1.Visible(false);
        c->WebBrowser1.Navigate(file.empty() ? "about:blank" : file);
    } else {
        if (Main().SetSize) Main().SetSize(SizeText(vb::Len(c->Text1.Text())));
        // The slot keeps the length of the text with its RTF codes, while the main window is given
        // the length of the plain text.
        fState(slot).Size = static_cast<std::int32_t>(c->Text1.TextRTF().size());
        c->WebBrowser1.Visible(false);
        c->Text1.Visible(true);
    }
    fState(slot).ChildNum = static_cast<std::int16_t>(slot);
}

// The update page, fetched as data over HTTPS; nothing of it runs. Returns
// false when it could not be had within the wait.
bool FetchUpdatePage(frmChildForm& c) {
    gsPageHtml.clear();  // no answer of an earlier check may stand for this one's
    std::string address = app::UpdateCheckAddress();
    if (!Begins(address, "https://")) return false;
    // The start time is copied into the progress callback, which answers false once 10000 ms have
    // passed. The subtraction is unsigned and stays right when the tick counter wraps around.
    // Running events in the callback keeps the windows alive during the download.
    const std::uint32_t t0 = app::TickCount();
    inet::Request req;
    req.httpsOnly = true;
    req.progress = [t0](std::int64_t, std::int64_t) {
        app::DoEventsOnce();
        return app::TickCount() - t0 < 10000;
    };
    inet::Response resp = inet::SharedSession().Get(address, req);
    if (!resp.ok()) return false;
    gsPageHtml = resp.body;
    c.Caption("update");
    return true;
}

// Shows the child as a tiny window far to the side, fetches the page into gsPageHtml, and reports
// a failure in a box. The child's browser is not used for this.
void CheckForUpdates(int fIndex) {
    frmChildForm* c = MDI(fIndex);
    Step([&] {
        c->Left(14000);
        c->Height(5);
        c->Width(5);
        c->Visible(true);
        app::DoEventsOnce();
    });
    gfUpdate = true;
    // Starts as false, so a fetch that breaks off is reported like one that was refused.
    bool ok = false;
    Step([&] { ok = FetchUpdatePage(*c); });
    gfUpdate = false;
    gfImportTimedOut = false;
    if (!ok) {
        app::Box(app::Lines({"Couldn't  connect  to  our  server", "to check for free updates.", "",
                             "Please try  again  later using  the ", "Help menu.  Your firewall may be ",
                             "blocking our server request.", "",
                             "If you are sure of your Internet connection,", "please tell us through the",
                             "Help menu's E-mail Support."}),
                 app::vbInformation);
    } else {
        // With the check done, the header goes back to the previous child's record. A child whose
        // tag is no record number has no fields to show and is skipped.
        Step([] {
            if (giPrevMDI > 0 && MDI(giPrevMDI) && IsNumberText(TagOf(MDI(giPrevMDI)->Text1))) {
                EnableFields();
                if (Main().SetSize)
                    Main().SetSize(vb::Format(vb::Variant(static_cast<std::int32_t>(vb::Len(MDI(giPrevMDI)->Text1.Text()))),
                                              "##,###,###"));
                if (Main().ShowKeys) Main().ShowKeys();
            }
        });
    }
    // ShowNewChild returns straight after this call and does not reach its finish, so these flags
    // have to be reset here.
    gfHideLoadingChild = true;
    gfAddressSetByCode = false;
    gfShowingNewChild = false;
}

}  // namespace

// A web address as the browser is sent it (a feed over http); anything else
// as it is.
std::string detail::WebOrAsGiven(const std::string& address) {
    std::string web = app::WebAddressToOpen(address);
    return web.empty() ? address : web;
}

namespace {

// The live-web words: what the new child's browser loads.
bool NavigateByWord(const std::string& w, frmChildForm& c) {
    // Each branch gives the browser its address before it empties the globals, so the address
    // cannot be used a second time by a later word.
    web::WebBrowser& wb = c.WebBrowser1;
    if (w == "txturl") {
        std::string src = Main().GetSourceUrl ? Main().GetSourceUrl() : "";
        if (!src.empty()) wb.Navigate(WebOrAsGiven(src));
    } else if (w == "search") {
        wb.GoSearch();
    } else if (w == "newwindow" || w == "onmousedown") {
        wb.Navigate2(WebOrAsGiven(gsTxtAddress));
        gsTxtAddress.clear();
    } else if (w == "web") {
        wb.Navigate(gsTxtAddress);
        app::DoEventsOnce();
        gsTxtAddress.clear();
    } else if (w == "frmaddress") {
        wb.Navigate(WebOrAsGiven(gsTxtAddress));
        c.Text1.Tag(vb::Variant(std::string("online")));
        // Must be tested before gsTxtAddress is emptied below. The flag makes ShowNewChild name
        // the window by its address instead of by the page's title.
        if (Has(Address(), "file") || Has(gsTxtAddress, "file")) gfLocalAddressNav = true;
        gsTxtAddressSave.clear();
        gsTxtAddress.clear();
    } else if (w == "home") {
        vb::Variant home = Pref("PrefText01");
        if (home.IsNull() || home.IsEmpty()) {
            app::Box(app::Lines({"Couldn't obtain your home page.", "", "You can set one in the",
                                 "Preferences."}),
                     app::vbInformation);
            // The only false result. ShowNewChild then neither marks the child as a live page nor
            // waits for its browser.
            return false;
        }
        std::string h = vb::CStr(home);
        if (inet::IsFileAddress(h)) {
            h = inet::FileAddressToPath(h);
        } else {
            h = vb::Replace(h, "%2520", " ", 1, -1, vb::vbTextCompare);
            h = vb::Replace(h, "%20", " ", 1, -1, vb::vbTextCompare);
        }
        // The home page may be stored as a Windows path; it goes to the browser with forward
        // slashes, so "C:\a.htm" becomes "C:/a.htm".
        h = vb::Replace(h, "\\", "/");
        wb.Navigate2(h);
        app::DoEventsOnce();
    } else if (w == "support") {
        wb.Navigate2(OptionAddress("Support Page"));
        gsTxtAddress.clear();
    } else if (w == "iefavs") {
        wb.Navigate2(gsTxtAddressSave);
        gsTxtAddressSave.clear();
        gsTxtAddress.clear();
    } else if (w == "flash") {
        wb.Navigate2(OptionAddress("Tutorials Page"));
        gsTxtAddressSave.clear();
        gsTxtAddress.clear();
    } else if (!IsImportBusy()) {
        // Reached by "droptarget" and "update", the live words without a branch of their own. If
        // the address box shows no saved record page, the waiting address is used and otherwise
        // the home page.
        std::string box = Address();
        std::string home = vb::CStr(Pref("PrefText01"));
        if (!Has(box, "eNotra\\Web") && !Has(box, "eNotra/Web")) {
            if (!gsTxtAddress.empty()) {
                wb.Navigate(gsTxtAddress);
                gsTxtAddress.clear();
            } else {
                wb.Navigate(home);
            }
        } else {
            // Beside a saved record page the choice falls in turn on the record's source address,
            // the home page, the installation's start address and a blank page.
            std::string src = Main().GetSourceUrl ? Main().GetSourceUrl() : "";
            if (!src.empty())
                wb.Navigate(src);
            else if (vb::HasValue(Pref("PrefText01")))
                wb.Navigate(home);
            else
                wb.Navigate(OptionAddress("Start Address").empty() ? "about:blank" : OptionAddress("Start Address"));
        }
    }
    return true;
}

}  // namespace

std::string RedactForLog(const std::string& text) { return app::AddressesForLog(text); }

// "C:/My%20Docs/a%20b.htm" gives "C:\My Docs\a b.htm". With bKeepName the name stays encoded,
// "C:\My Docs\a%20b.htm", for files stored under such a name. With bFolderOnly the result is
// "C:\My Docs\", with its last separator.
std::string FileUrlToPath(const std::string& sUrl, bool bFolderOnly, bool bKeepName) {
    std::string s;
    if (inet::IsFileAddress(sUrl)) {
        if (bKeepName) {
            // The folder decoded, the file name as the address writes it.
            std::string a = sUrl.substr(0, sUrl.find_first_of("?#"));
            // Without a slash k + 1 wraps to 0, so the folder part is empty and the whole text
            // counts as the name.
            std::size_t k = a.rfind('/');
            s = inet::FileAddressToPath(a.substr(0, k + 1)) + a.substr(k + 1);
        } else {
            s = inet::FileAddressToPath(sUrl);
        }
    } else {
        // Not an address: a path whose blanks may still stand as "%20".
        auto unescape = [](std::string t) {
            t = vb::Replace(t, "%2520", " ", 1, -1, vb::vbTextCompare);
            return vb::Replace(t, "%20", " ", 1, -1, vb::vbTextCompare);
        };
        std::size_t k = sUrl.find_last_of("/\\");
        s = bKeepName && k != std::string::npos ? unescape(sUrl.substr(0, k + 1)) + sUrl.substr(k + 1)
                                                : unescape(sUrl);
    }
    // A drive path takes the drive separator; a path of this system keeps
    // its slashes.
    const bool drive = s.size() > 1 && s[1] == ':';
    const char sep = drive ? '\\' : '/';
    if (drive) s = vb::Replace(s, "/", "\\");
    if (bFolderOnly) {
        std::size_t k = s.rfind(sep);
        // A name without a separator has no folder, and the answer is empty rather than the name
        // itself.
        return k == std::string::npos ? "" : s.substr(0, k + 1);
    }
    return s;
}

// ---- The factory ----

bool ShowNewChild(const std::string& target, bool fSetSize) {
    const std::string w = Lower(target);
    // fIndex stays 0 until a slot is reserved, and line is raised step by step; the handler at the
    // end logs both to show how far the call came.
    int fIndex = 0;
    int line = 0;
    try {
        // Entry guards.
        if ((Has(gsTxtAddress, "about:blank") || Has(gsTxtAddressSave, "about:blank")) &&
            (Has(gsTxtAddress, "http") || Has(gsTxtAddressSave, "http")) && !IsImportBusy())
            return false;
        // During an import only the words that make a record's window may pass, so a click on a
        // link cannot open another child in the middle of it.
        if (IsImportBusy() && !IsWord(w, {"addrec", "addrec2", "image", "savealltext"})) return false;
        CurrentRecord r = Rec();
        // AbsolutePosition counts from zero: of 5 records the last stands at 4. The test comes
        // before a slot is taken, so a refusal leaves nothing to undo.
        if (w == "next" && r.exists && r.AbsolutePosition == r.RecordCount - 1) {
            app::Box("You're on the last record.", app::vbInformation);
            return false;
        }
        if (w == "prev" && r.exists && r.DocNum == 1) {
            app::Box("You're on the first record.", app::vbInformation);
            return false;
        }
        line = 4;
        gfHideLoadingChild = false;
        // Kept apart from giPrevMDI, which serves other purposes on the way and is set to this
        // value only at the end.
        const std::int16_t iEntryMDI = giMDI;
        line = 5;
        const bool liveWord =
            IsWord(w, {"onmousedown", "frmaddress", "web", "flash", "iefavs", "droptarget", "newwindow"});
        // Chooses the address in the same order as the load further down. For other words it is
        // empty, so the word alone decides whether a call is a repeat.
        std::string guardAddress = liveWord ? (gsTxtAddress.empty() ? gsTxtAddressSave : gsTxtAddress) : "";
        // A repeat is turned away once. Clearing the flag lets the next one in: of three equal
        // calls in quick succession the first opens a child, the second is refused and the third
        // opens one. "addrec2" is never held back.
        if (w != "addrec2" && gfNewChildRecent && w == gLastGuardWord && guardAddress == gLastGuardAddress) {
            gfNewChildRecent = false;
            return false;
        }
        gfNewChildRecent = true;
        gLastGuardWord = w;
        gLastGuardAddress = guardAddress;
        ArmTimer("Timer11", 3000);
        gfAddressSetByCode = true;
        // Undoes the flags set since entry and gives the false that the caller returns.
        auto refuse = [] {
            gfHideLoadingChild = true;
            gfDontRunActivate = false;
            gfAddressSetByCode = false;
            return false;
        };
        if (w == "onmousedown" && gfDBNav) return refuse();
        line = 6;
        if (liveWord && gsTxtAddress.empty()) {
            if (gsTxtAddressSave.empty()) return refuse();
            gsTxtAddress = gsTxtAddressSave;
        }
        line = 7;
        // A link that resolved to a local address is opened only if it makes sense on this disk.
        // One with "http" inside is refused, and so is one whose folder does not exist; addresses
        // containing "eNotra" skip the folder test.
        if (w == "onmousedown" && IsLocalAddress(gsTxtAddress)) {
            bool ambiguous = false;
            if (Has(gsTxtAddress, "http")) {
                ambiguous = true;
            } else {
                const std::string& a = gsTxtAddressSave.empty() ? gsTxtAddress : gsTxtAddressSave;
                if (!Has(a, "eNotra") && !LocalFolderExists(a)) ambiguous = true;
            }
            if (ambiguous) {
                // Called for its resets, before the box, so that the flags are already in order
                // while the box is open and events run.
                refuse();
                app::Box("Couldn't navigate    \rto this page.", app::vbExclamation, "        Ambiguous URL");
                return false;
            }
        }
        line = 8;
        int iShiftPrevSlot = 0;
        std::int32_t lShiftPrevDocNum = 0;
        if (w == "nodocsopen" && CountOnlineChildren() > 0) {
            if (frmChildForm* a = ActiveChild()) a->Icon(ChildIcon(4));
        } else {
            // Without open children there is no previous one, and 0 makes the later steps skip it.
            giPrevMDI = GetTotalChildren() > 0 ? giMDI : 0;
            if (giPrevMDI != 0 && !gfStartup) {
                gfDontRunActivate = true;
                if (giPrevMDI > 0 && w == "shiftfav" && !fState(giPrevMDI).Deleted && MDI(giPrevMDI)) {
                    std::string t = TagOf(MDI(giPrevMDI)->Text1);
                    // Only a child tagged with a record number has a record to return to after a
                    // Shift-click.
                    if (IsNumberText(t)) {
                        lShiftPrevDocNum = std::stoi(t);
                        iShiftPrevSlot = giPrevMDI;
                    }
                }
            }
        }
        line = 9;
        fIndex = AddChildSlot();
        giNewChildIndex = giNewChildIndexWB = giLastOpenedChild = static_cast<std::int16_t>(fIndex);
        // A maximised child stays as its user left it: the new child,
        // made active, takes its place maximised in front of it.
        line = 10;
        // For a move the kind comes from the record being left, because the move has not happened
        // yet; shownKind corrects this in the finish.
        std::string kind;
        if (IsWord(w, {"", "shiftfav", "last", "prev", "next", "first"})) {
            kind = KindOfRecord(r);
            fState(fIndex).Caption = vb::CStr(r.Title);
        } else if (IsWord(w, {"onmousedown", "home", "frmaddress", "web", "txturl", "support", "flash", "iefavs",
                              "search", "droptarget", "newwindow"})) {
            kind = "online";
            if (!gbDropTargetUrl && IsFormLoaded("form4") && Main().UnloadDropTarget) Main().UnloadDropTarget();
        } else if (IsWord(w, {"blank", "image", "savealltext", "addrec2"})) {
            kind = "rtb";
        } else if (w == "addrec") {
            kind = KindOfCapture();
        } else {
            kind = "tmp";
        }
        fState(fIndex).Icon = kind;
        line = 11;
        gfShowingNewChild = true;
        auto form = NewChild();
        // The window is entered in its slot before it is loaded, so that handlers run by the load
        // find it there with its kind already set.
        SetMDI(fIndex, form);
        frmChildForm& c = *form;
        c.Load();
        c.Tag(vb::Variant(std::to_string(fIndex)));
        fState(fIndex).ChildNum = static_cast<std::int16_t>(fIndex);
        line = 12;
        // Settles a previous child whose kind is not one of the five known words, for example an
        // empty one left by "addrec". Without a record number in its tag it becomes "online" if it
        // shows an address; with one, a visible browser means "web" or "pdf" and a hidden one
        // "rtb".
        Step([&] {
            if (giPrevMDI <= 0 || gfStartup || gfUpdate || fState(giPrevMDI).Deleted) return;
            ChildState& ps = fState(giPrevMDI);
            if (IsWord(Lower(ps.Icon), {"web", "rtb", "online", "tmp", "pdf"})) return;
            frmChildForm* p = MDI(giPrevMDI);
            if (!p) return;
            if (!IsNumberText(TagOf(p->Text1))) {
                std::string u = p->WebBrowser1.LocationURL();
                if (Has(u, "http") || Has(u, "file://") || Has(u, "ftp:") || Has(u, "feed:")) {
                    giLastBrowser = giPrevMDI;
                    ps.Icon = "online";
                    p->Icon(ChildIcon(4));
                }
            } else if (p->WebBrowser1.Visible()) {
                bool pdf = IsPdfUrl(p->WebBrowser1.LocationURL());
                ps.Icon = pdf ? "pdf" : "web";
                p->Icon(ChildIcon(pdf ? 5 : 1));
            } else {
                ps.Icon = "rtb";
                p->Icon(ChildIcon(2));
            }
        });
        line = 13;
        // Needed when the move or the new record is refused further down and the old child has to
        // become current again.
        const std::int16_t iOldMDI = giMDI;
        giMDI = static_cast<std::int16_t>(fIndex);
        line = 14;
        if (w == "checkforupdates") {
            // The result is true even when no page could be fetched; CheckForUpdates has told the
            // user by then.
            CheckForUpdates(fIndex);
            return true;
        }
        c.Show();
        // The number of the record current on entry, not of one reached by a command further down.
        const std::string docText = std::to_string(r.DocNum);
        bool navigation = false;
        bool fFlash = false;
        auto tagRecord = [&] { c.Text1.Tag(vb::Variant(docText)); };
        if (IsWord(w, {"first", "prev", "next", "last"})) {
            gfNewChildSetup = true;
            tagRecord();
            auto& cmd = w == "first" ? Main().cmdFirstRec
                        : w == "prev" ? Main().cmdPrevRec
                        : w == "next" ? Main().cmdNextRec
                                      : Main().cmdLastRec;
            // Set only around the command, so that during this time the move can be recognised as
            // one made for a new child.
            gfChildNav = true;
            if (cmd) cmd();
            gfChildNav = false;
            if (gfNavAtEnd) {
                // The move ran off the table: the window opened for it goes.
                gfNavAtEnd = false;
                gfRecNavRefused = true;
            }
        } else if (w == "blank" || w == "image") {
            gfNewChildSetup = true;
            auto& cmd = w == "blank" ? Main().cmdAddNewRec : Main().AddRecImageOnly;
            // An unchanged number after the command is the sign that no record was added. If
            // record 12 is still current, writing the title would rename record 12.
            const std::int32_t before = Rec().DocNum;
            if (cmd) cmd();
            if (Rec().DocNum == before) {
                // No record could be added (the command said why): the
                // window made for it goes, and no title is written anywhere.
                gfRecNavRefused = true;
            } else {
                std::string title = TitleBox();
                c.Caption(title);
                fState(fIndex).Caption = title;
                fState(fIndex).Size = 0;
                if (Main().SetRecordTitle) Main().SetRecordTitle(title);
                gfRecChanged = false;
                SetSaveButton(false);
                // A new text record's window carries the text windows' picture
                // as every text record's window does once it is opened again.
                c.Icon(ChildIcon(2));
                if (w == "image") {
                    EnableFields();
                    SetAddress("");
                }
            }
        } else if (w == "savealltext") {
            // This word ends here with an empty window and skips the finish, so the flags are
            // reset on the spot.
            gfHideLoadingChild = true;
            gfDontRunActivate = false;
            gfAddressSetByCode = false;
            gfShowingNewChild = false;
            return true;
        } else if (w == "addrec") {
            CurrentRecord now = Rec();
            // A new record is first titled by its number, such as "Record #12". A save of all text
            // leaves the titles alone.
            if (!gfSaveAllText) {
                std::string title = "Record #" + std::to_string(now.DocNum);
                if (Main().SetTitle) Main().SetTitle(title);
                c.Caption(title);
                fState(fIndex).Caption = title;
            }
            // A save of all text counts as a live window and is tagged "online"; other captures
            // are tied to their record by its number.
            c.Text1.Tag(vb::Variant(gfSaveAllText ? std::string("online") : std::to_string(now.DocNum)));
            if (int icon = IconOfKind(kind)) c.Icon(ChildIcon(icon));
        } else if (w == "addrec2") {
            c.Icon(ChildIcon(2));
            c.Text1.Tag(vb::Variant(std::to_string(Rec().DocNum)));
        } else if (w == "shiftfav") {
            tagRecord();
            gfNewChildSetup = true;
        } else if (IsWord(w, {"web", "txturl", "search", "newwindow", "frmaddress", "home", "onmousedown",
                              "droptarget", "update", "support", "iefavs", "flash"})) {
            navigation = true;
            fFlash = w == "flash";
        } else {
            // The empty word and words without a branch of their own open a window for the current
            // record.
            gfNewChildSetup = true;
            tagRecord();
        }

        if (!navigation) {
            line = 15;
            gfNewChildSetup = false;
            if (gfRecNavRefused) {
                // The refusal is cleared so that it cannot close the next window too. giMDI goes
                // back to the old slot before the unload, so handlers run by it do not take the
                // closing window for the current one.
                gfRecNavRefused = false;
                gfDontRunActivate = false;
                giMDI = iOldMDI;
                c.Unload();
                gfHideLoadingChild = true;
                gfAddressSetByCode = false;
                gfShowingNewChild = false;
                return false;
            }
            // Growing and shrinking by 10 makes the window lay itself out again and leaves its
            // size as it was. VB allows this only for a window that is neither maximised nor
            // minimised.
            Step([&] {
                if (c.WindowState() != ui::vbNormal || fFlash) return;
                c.Height(c.Height() + 10);
                c.Width(c.Width() + 10);
                c.Height(c.Height() - 10);
                c.Width(c.Width() - 10);
            });
            // Second stage, record path.
            line = 16;
            Step([&] {
                c.SetFocus();
                // Taking the focus can run activation handlers that change giMDI, so it is set
                // again.
                giMDI = static_cast<std::int16_t>(fIndex);
            });
            if (w == "shiftfav") {
                // The new child shows the record it is tagged with: the
                // Shift-clicked one, still current here. The previous
                // child's record is made current again only afterwards.
                Step([&] { LoadRecordIntoChild(fIndex); });
                // If the previous child shows record 12 and record 30 was Shift-clicked, the new
                // child keeps 30 and record 12 becomes current again. With the same number in both
                // there is nothing to switch.
                if (iShiftPrevSlot && lShiftPrevDocNum > 0 && lShiftPrevDocNum != std::stoi(docText)) {
                    Step([&] {
                        if (MDI(iShiftPrevSlot)) MDI(iShiftPrevSlot)->SetFocus();
                    });
                    Step([&] { GotoMDI(lShiftPrevDocNum); });
                    giMDI = static_cast<std::int16_t>(fIndex);
                }
            }
            if (fSetSize) fState(fIndex).Size = static_cast<std::int32_t>(c.Text1.TextRTF().size());
            // "addrec" and "blank" have dealt with their titles above. The others take the
            // record's title, or the title box when the record has none.
            if (w != "addrec" && w != "blank") {
                CurrentRecord now = Rec();
                if (vb::HasValue(now.Title)) {
                    c.Caption(vb::CStr(now.Title));
                    fState(fIndex).Caption = c.Caption();
                } else if (!TitleBox().empty()) {
                    c.Caption(TitleBox());
                    fState(fIndex).Caption = c.Caption();
                }
            }
            if (w == "addrec" || w == "addrec2") {
                giChangedMDI = static_cast<std::int16_t>(fIndex);
                Step([&] {
                    frmChildForm* a = ActiveChild();
                    if (gfLinksHandover && a && SlotOf(a) == fIndex) {
                        a->Text1.Visible(false);
                        a->WebBrowser1.Visible(true);
                    }
                });
                if (!gfOtherBrowserCapture) ShowOffline();
            }
            if (FromOtherProgram()) {
                // The online service's own program gives no address: its
                // users are told how to keep their e-mail.
                if (IsServiceCaption(false) && gUrl.empty() && (Has(gOS, "XP") || !gfDropPadDrop))
                    Step([] { app::Box(ServiceEmailHint(), app::vbInformation); });
                // The child of a capture from another browser loads the
                // captured page from the web.
                Step([&] {
                    // "addrec2" shows its record as text and loads no page.
                    if (w != "addrec2" && !gUrl.empty())
                        if (frmChildForm* a = ActiveChild()) a->WebBrowser1.Navigate(gUrl);
                });
            }
        } else {
            // Second stage, live-web path.
            line = 20;
            c.Text1.Visible(false);
            c.WebBrowser1.Visible(true);
            giLastBrowser = static_cast<std::int16_t>(fIndex);
            if (fFlash) {
                Step([&] {
                    // Another child that is maximised goes back to normal size first, so that the
                    // new one can take its place.
                    if (giMaxMDI != 0 && giMaxMDI != fIndex && MDI(giMaxMDI)) MDI(giMaxMDI)->WindowState(ui::vbNormal);
                });
                c.WindowState(ui::vbMaximized);
            }
            // Turns false only when NavigateByWord found no home page set.
            bool loaded = true;
            Step([&] { loaded = NavigateByWord(w, c); });
            // Until its page has a title the window is named by the address
            // it opens, as a browser names a page still loading.
            Step([&] {
                const std::string asked = AddressText(c.WebBrowser1.LastNavigated());
                if (!asked.empty()) c.Caption(asked);
            });
            if (loaded) {
                // Kind and tag are set before the wait, because browser events run during it:
                // WebBrowser1_CommandStateChange looks for "online", and
                // WebBrowser1_NavigateComplete2 takes a tag that is no number as a live page.
                fState(giMDI).Icon = "online";
                if (app::PrefIsTrue(Pref("Pref18"))) MaximizeBrowser(false, fIndex, w == "home");
                c.Text1.Tag(vb::Variant(std::string("online")));
                // Wait for the browser to start, at most 7000 ms.
                const std::uint32_t t0 = app::TickCount();
                // Waits for the load to get going, not for its end. It stops once the location is
                // a web address, the browser is complete or idle, the time is up, or
                // WebBrowser1_StatusTextChange has reported a finished saved page. Running events
                // in each round is what lets the browser get on.
                while (true) {
                    frmChildForm* a = ActiveChild();
                    web::WebBrowser& wb = a ? a->WebBrowser1 : c.WebBrowser1;
                    if (wb.ReadyState() == 4) break;
                    app::DoEventsOnce();
                    app::PauseMs(10);
                    std::string u = wb.LocationURL();
                    if (Begins(u, "http") || Begins(u, "ftp:") || wb.ReadyState() == 4 || !wb.Busy() ||
                        app::TickCount() - t0 >= 7000 || gbIndexDocComplete)
                        break;
                }
                gfImportTimedOut = false;
                StopTimer("Timer6");
                // Marks the change of the address box as the program's own, and is taken back
                // right after it.
                gfAddressSetByCode = true;
                std::string text = AddressText(c.WebBrowser1.LocationURL());
                SetAddress(text);
                gfAddressSetByCode = false;
                // Events have run during the wait, so both tags are written again.
                c.Tag(vb::Variant(std::to_string(fIndex)));
                c.Text1.Tag(vb::Variant(std::string("online")));
                Step([&] {
                    if (!gfLocalAddressNav) {
                        web::DocumentPtr doc = c.WebBrowser1.Document();
                        // Without a document, or with an untitled one, the browser's own name for
                        // the location is used.
                        std::string t = doc ? doc->title() : c.WebBrowser1.LocationName();
                        if (t.empty()) t = c.WebBrowser1.LocationName();
                        c.Caption(t);
                    } else {
                        c.Caption(text);
                    }
                    fState(fIndex).Caption = c.Caption();
                });
                c.Icon(ChildIcon(4));
                fState(fIndex).Icon = "online";
                // A new window has no pages to go back to. The letters are cleared with the
                // buttons so that Timer33_Timer agrees with them.
                fState(fIndex).BF.clear();
                SetBackForward(false, false);
                FinalIconCheck();
            }
        }

        // Finish.
        line = 30;
        // An address left here would be picked up by the next live word, which falls back on
        // gsTxtAddressSave when gsTxtAddress is empty.
        gsTxtAddress.clear();
        gsTxtAddressSave.clear();
        gfDontRunActivate = false;
        gfHideLoadingChild = true;
        gfAddressSetByCode = false;
        // A window that came up without a title in this case is hidden and its slot marked
        // deleted; it is not unloaded here.
        if (gfPageDblClick && c.Caption().empty()) {
            c.Visible(false);
            fState(fIndex).Deleted = true;
        }
        if (w.empty() || w == "shiftfav") gfNewChildSetup = true;
        // A move shows the record it reached, whose kind may not be that
        // of the record it started from: a saved page shows its page, a
        // text record its text.
        auto shownKind = [&] {
            return IsWord(w, {"first", "prev", "next", "last"}) ? KindOfRecord(Rec()) : kind;
        };
        // Exactly one of browser and text box is left visible. Drops, selections and "addrec2"
        // show text, and so does a text record; the rest show the browser. A "next" from a saved
        // page to a text record has kind "web", but shownKind gives "rtb", so the text appears.
        if (gfDropPadDrop || gfRtbDropPadDrop || gfAddSelection || w == "addrec2") {
            c.WebBrowser1.Visible(false);
            c.Text1.Visible(true);
        } else if (!(IsWord(w, {"first", "prev", "next", "last", "", "shiftfav", "blank", "image"}) &&
                     shownKind() == "rtb")) {
            c.WebBrowser1.Visible(true);
            c.Text1.Visible(false);
        } else {
            c.WebBrowser1.Visible(false);
            c.Text1.Visible(true);
        }
        // Comes last because a PDF import must show the browser even if one of the drop flags
        // chose the text box above.
        if (gfPdfImport) {
            c.WebBrowser1.Visible(true);
            c.Text1.Visible(false);
        }
        Step([&] {
            // The document is handed on only from a visible browser that has finished its work.
            if (c.WebBrowser1.Visible() && !c.WebBrowser1.Busy() && Main().SetDoc) Main().SetDoc();
        });
        gfShowingNewChild = false;
        giMDI = static_cast<std::int16_t>(fIndex);
        Step([&] {
            if (c.Visible()) c.SetFocus();
        });
        // The slot current on entry becomes the previous child only now, since giPrevMDI was still
        // needed above to settle the old child's kind.
        giPrevMDI = iEntryMDI;
        giPrevMDIPending = iEntryMDI;
        ArmTimer("Timer31", 500);
        return true;
    } catch (const vb::Error& e) {
        // The flags are put back after logging, or later calls and handlers would take a new child
        // to be still in the making.
        LogShowNewChild(e, target, fIndex, line);
        gfHideLoadingChild = true;
        gfDontRunActivate = false;
        gfAddressSetByCode = false;
        gfShowingNewChild = false;
        return false;
    }
}

// ---- Record child activation ----

void GotoMDI(std::int32_t lDocNum) {
    // Returns before the switching mark is set, so a call during startup or an import leaves
    // nothing to end.
    if (gfStartup || IsImportBusy()) return;
    // A record switch is under way for the other windows' handlers until it
    // ends here; the timer form's Timer15 ends it too, should this not.
    records::gfRecSwitching = true;
    Step([] { ArmTimer("Timer15", 3000); });
    // The title edited on the record being left is settled first: made
    // unique and given to its favourites, while that row is still current.
    if (gfTitleChanged || records::gfNewRecord) {
        // The title is made unique before the favourites receive it; the other way round they
        // would keep the duplicate.
        Step([] {
            if (Main().ChangeDupeTitle) Main().ChangeDupeTitle(TitleBox());
        });
        Step([] {
            if (records::Others().SyncTVtitle) records::Others().SyncTVtitle();
        });
        records::gfNewRecord = false;
        gfTitleChanged = false;
    }
    std::string strRecNum;
    try {
        // Without a number the active child's tag names the record. A live window's "online" is no
        // number, so nothing is looked up for it.
        if (lDocNum > 0) {
            strRecNum = std::to_string(lDocNum);
        } else if (frmChildForm* a = ActiveChild()) {
            strRecNum = TagOf(a->Text1);
        }
        // Remembered because a failed find leaves a DAO recordset without a defined current
        // record; the row current before is then looked up again.
        CurrentRecord before = Rec();
        // The number test also guards std::stoi, whose own exceptions the handler below does not
        // catch.
        bool found = IsNumberText(strRecNum) && Main().FindRecord && Main().FindRecord(std::stoi(strRecNum));
        if (found) {
            // Checked only when the caller named the record, and before the fields are shown.
            if (lDocNum > 0 && Main().CheckWebRecord) Main().CheckWebRecord();
            if (Main().ShowFields) Main().ShowFields();
            if (Main().ShowKeys) Main().ShowKeys();
            // Reset after the fields are filled, so that filling them does not stand as an edit by
            // the user.
            gfRecChanged = false;
            SetSaveButton(false);
            if (app::Startup().SyncNavBox) app::Startup().SyncNavBox(true);
            if (app::Startup().SyncTV) app::Startup().SyncTV();
        } else if (before.exists && Main().FindRecord) {
            Main().FindRecord(before.DocNum);
        }
    } catch (const vb::Error& e) {
        frmChildForm* a = ActiveChild();
        LogErr("GotoMDI", e.Number(), e.Description(), 0,
               "Form1.ActiveForm.Text1.tag = " + (a ? TagOf(a->Text1) : std::string()) + "\r\nstrRecNum = " + strRecNum);
    }
    Step([] {
        if (Main().UpdateImages) Main().UpdateImages();
    });
    // Repeated for the paths on which no record was found or an error was logged, and after the
    // images are updated.
    gfRecChanged = false;
    SetSaveButton(false);
    giChangedMDI = 0;
    // Cleared last, so the steps above run with the switch still marked as under way.
    records::gfRecSwitching = false;
}

}  // namespace child
