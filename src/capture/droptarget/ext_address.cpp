/*
 * Finds the web address of the page shown in another program before a Save Web Page or Save Web
 * Page and Links capture, and tells the caller whether to proceed. An address already in gUrl is
 * used first, then its copy in gUrlCheck, then what can be read from the source program, and last
 * what the user types. The route depends on records::LastApp, with paths of their own for Netscape
 * and Firefox. The work is done through shared globals: success leaves the address and browser
 * flags set for the capture that follows, while a refusal or an abandoned attempt clears address
 * and source and shows the drop target again.
 */
#include "capture/droptarget/ext_address.h"

#include <string>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/form4.h"
#include "capture/fetch/links_collect.h"
#include "capture/droptarget/other_windows.h"
#include "capture/droptarget/source_app.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/vb/strings.h"

namespace capture {

// Returns a reference to one function object that lasts for the run, so the dialog is installed by
// assigning to the result. Until then it is empty, and ManualEntry tests for that before the call.
std::function<void()>& AddUrlDialog() {
    static std::function<void()> dialog;
    return dialog;
}

namespace {

const std::string kQuote = "\"";

bool Begins(const std::string& a, const char* b) {
    const std::string head(b);
    return vb::LCase(vb::Left(a, static_cast<int>(head.size()))) == vb::LCase(head);
}
bool Holds(const std::string& a, const char* b) { return vb::LCase(a).find(vb::LCase(b)) != std::string::npos; }
bool Is(const std::string& a, const char* b) { return vb::LCase(a) == vb::LCase(b); }
bool HttpOrFtp(const std::string& s) { return Begins(s, "http") || Begins(s, "ftp:"); }
bool AnyScheme(const std::string& s) { return HttpOrFtp(s) || Begins(s, "feed:"); }
// Unlike AnyScheme, this accepts a scheme anywhere in the text, not just at its start.
bool HoldsAddress(const std::string& s) { return Holds(s, "http") || Holds(s, "ftp:") || Holds(s, "feed:"); }

// This can only raise gfPdfUrl; an address that is no PDF leaves the flag as it was.
void PdfTest() {
    if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) gfPdfUrl = true;
}
// Here gUrl is the source and gUrlCheck is overwritten with it. NormaliseFromCheck goes the other
// way, so the choice between them decides which of two differing addresses survives.
void Normalise() {
    gUrl = StripUrlFragment(gUrl);
    gUrlCheck = gUrl;
    PdfTest();
}
void NormaliseFromCheck() {
    gUrlCheck = StripUrlFragment(gUrlCheck);
    gUrl = gUrlCheck;
    PdfTest();
}
// FrameTest and OtherWithAddress read gfOtherBrowser later, so marking changes the route taken and
// must come before the frame test.
void BrowserMark() {
    gbCaptureNav = true;
    records::gfOtherBrowser = true;
}
void CheckCopyWhenEmpty() {
    if (gUrlCheck.empty()) gUrlCheck = gUrl;
}

void ShowDropTargetAgain() {
    try {
        if (auto* pad = form4.IfLoaded()) pad->Visible(true);
    } catch (const vb::Error&) {
    }
}

// The source program is forgotten along with the address, so anything that needs its name or
// caption, such as UnknownBrowserNote, must run before this.
void ClearSource() {
    gUrl.clear();
    gUrlCheck.clear();
    records::LastApp.clear();
    gLastAppFullCap.clear();
    gLastAppHwnd = 0;
}

int Ask(std::initializer_list<std::string> lines) {
    return app::Box(app::Lines(lines), app::vbOKCancel + app::vbQuestion);
}
void Tell(std::initializer_list<std::string> lines, const std::string& title = {}) {
    app::Box(app::Lines(lines), app::vbOKOnly + app::vbInformation, title);
}

// Asked only of a program this desktop could name: where no source program
// was found at all (any other program's window here), a browser to add to
// the list is not what went wrong.
void UnknownBrowserNote() {
    if (vb::Trim(gLastAppFullCap).empty()) return;
    Tell({"If you want us to add  your  browser to", "our list of known browsers, please write",
          "to " + app::SupportAddress() + "."});
}

// The user copies the address and pastes it into Add URL Manually; it
// succeeds when the dialog left a web or ftp address in gUrl.
bool ManualEntry() {
    gbAddUrlClosed = false;
    if (AddUrlDialog()) {
        try {
            // The first pair of brackets fetches the stored function, the second runs it. An error
            // inside the dialog is dropped, and gUrl alone decides the result.
            AddUrlDialog()();
        } catch (const vb::Error&) {
        }
        // The dialog is modal: it has closed when the call returns; its
        // flag only says so.
        ui::DoEvents();
    }
    gbAddUrlClosed = false;
    // A feed address does not count as success here, though AnyScheme would accept it.
    return HttpOrFtp(gUrl);
}

// Holds one search for an address on behalf of one command. links_ is set for Save Web Page and
// Links, and it changes both the checks made and the flags raised on nearly every route.
class Step {
public:
    explicit Step(PageCommand command) : links_(command == PageCommand::SavePageLinks) {}

    AddressOutcome Run();

private:
    // A frame page is refused; Save Web Page and Links leaves the test of a
    // page of another browser to its route choice, which makes it anyway.
    AddressOutcome FrameTest() {
        if (links_ && records::gfOtherBrowser) return AddressOutcome::Proceed;
        if (IsFramePage()) {
            RefuseFramePage(links_ ? PageCommand::SavePageLinks : PageCommand::SavePage);
            return AddressOutcome::Refused;
        }
        return AddressOutcome::Proceed;
    }
    AddressOutcome Abandon() {
        AbandonExternalCapture();
        return AddressOutcome::Abandoned;
    }
    AddressOutcome ManualOrAbandon(bool normalise) {
        if (!ManualEntry()) return Abandon();
        if (normalise) Normalise();
        // The mark comes before the frame test on purpose: with gfOtherBrowser set, the links
        // command proceeds at once, and Save Web Page alone goes on to IsFramePage.
        BrowserMark();
        return FrameTest();
    }
    // Raises the flags of an external page save, for Save Web Page only. It runs once an address
    // or a named browser is in hand, so the NoAddressYet route goes without it.
    void Marking() {
        gfExternalSave = true;
        if (auto* f = mainwin::Form1.IfLoaded()) f->rtbDropPad.Visible(false);
        gsTask = "External save Web page";
        gfSaveWebPage = true;
    }

    AddressOutcome NoAddressYet();
    AddressOutcome Netscape();
    AddressOutcome Firefox();
    AddressOutcome OtherWithoutAddress();
    AddressOutcome OtherWithAddress();

    bool links_;
};

AddressOutcome Step::Run() {
    // This is a reference, so the tests further down see any change made to LastApp by the calls
    // in between.
    const std::string& app = records::LastApp;
    // Firefox and Netscape skip this search even with no address, because their own routes ask the
    // browser for it.
    if (!(AnyScheme(gUrl) || Is(app, "Firefox") || Is(app, "Netscape"))) {
        if (!gUrlCheck.empty()) {
            NormaliseFromCheck();
        } else {
            GetUrl();
            ui::DoEvents();
            if (Begins(gUrl, "http") || (Begins(gUrl, "ftp:") && gUrl.size() > 9)) Normalise();
            else return NoAddressYet();
        }
    }
    if (!links_) Marking();
    if (Is(app, "Netscape")) return Netscape();
    if (Is(app, "Firefox")) return Firefox();
    // A feed address gets this far because AnyScheme accepts it, but it is neither http nor ftp
    // and so takes the route without an address.
    if (!HttpOrFtp(gUrl)) return OtherWithoutAddress();
    return OtherWithAddress();
}

// Nothing found from the source: an address the user copied, else the
// question whether to enter it by hand.
AddressOutcome Step::NoAddressYet() {
    GetUnknownUrl();
    if (HttpOrFtp(gUrl)) {
        gUrl = StripUrlFragment(gUrl);
        gUrlCheck = gUrl;
        BrowserMark();
        // Save Web Page proceeds from here without a frame test; the links command passes through
        // FrameTest, which lets it go on because the browser was just marked.
        return links_ ? FrameTest() : AddressOutcome::Proceed;
    }
    int answer;
    if (Is(records::LastApp, "Chrome")) {
        answer = links_ ? Ask({"Could not get the  URL from  Google", "Chrome\u00AE, which is often revised.", "",
                               "eNotra will soon be updated to reflect", "any changes in Chrome.", "",
                               "Do you want to copy the URL and", "enter it manually ?"})
                        : Ask({"Could not get the URL from  Google\u00AE", "Chrome\u00AE, which is revised very often",
                               "for enhancement.", "", "An  attempt  will  soon  be  made  to",
                               "update  eNotra to  reflect any recent", "changes in Chrome.", "",
                               "Do you  want to  copy  the  URL and", "enter it manually ?"});
    } else {
        answer = Ask({"Couldn't get the URL from your", "browser, which may use a non-", "standard technology.", "",
                      "Do you want to copy the URL", "and enter it manually ?"});
    }
    if (answer == app::vbOK) return ManualOrAbandon(true);
    // The note comes before Abandon, which clears the program name tested here and the caption
    // that UnknownBrowserNote needs.
    if (!IsOtherBrowser() && !Is(records::LastApp, "IE")) UnknownBrowserNote();
    return Abandon();
}

AddressOutcome Step::Netscape() {
    if (HoldsAddress(gUrl)) {
        const int answer =
            Ask({"Due  to  the  way  Netscape\u00AE is", "programmed,  eNotra  can  only", "retrieve  the  URL  of  the  last",
                 "tab  opened.", "", "The URL of this tab is:", gUrl, "", "You  can  save  any  Web  page",
                 "in   Netscape   by  dragging  the", "URL  from  the  Address  Bar  to",
                 "the eNotra Drop Target (dizevoz).", "", "Do you want to continue saving", "the page with the above URL ?"});
        if (answer != app::vbOK) return Abandon();
        // A copy already in gUrlCheck is kept as it is. When it is empty, the links command copies
        // gUrl unchanged, while Save Web Page also strips the fragment and tests for a PDF.
        if (gUrlCheck.empty()) {
            if (links_) {
                gUrlCheck = gUrl;
            } else {
                Normalise();
            }
        }
        BrowserMark();
        return FrameTest();
    }
    // Netscape is asked for its address only when none was in hand, and then the user is not asked
    // to confirm it.
    GetNetscape();
    if (HoldsAddress(gUrl)) {
        BrowserMark();
        return FrameTest();
    }
    Tell({"Couldn't retrieve the URL", "from Netscape\u00AE."});
    return Abandon();
}

AddressOutcome Step::Firefox() {
    GetFF2();
    // An address equal to the one in the main window, while the drop pad is visible there, is
    // taken as eNotra's own page and not Firefox's, so the import stops.
    if (auto* f = mainwin::Form1.IfLoaded(); f && f->txtAddress.Text() == gUrl && f->rtbDropPad.Visible()) {
        Tell({"eNotra  is  trying  to  import  the  wrong", "Web  page,   probably  because  the",
              "internal  Drop Target (dizevoz) is open.", "", "Please  either  close  the  online  eNotra",
              "browser  or  make  an  offline  browser", "window active by clicking it."},
             std::string(22, ' ') + "Import Error");
        return Abandon();
    }
    if (HoldsAddress(gUrl)) {
        if (links_) gUrlCheck = gUrl;
        else Normalise();
        BrowserMark();
        return FrameTest();
    }
    const int answer = Ask({"Couldn't get the URL from Firefox\u00AE,", "which uses a proprietary interface.", "",
                            "Do you want to copy the URL and", "enter it manually ?"});
    if (answer == app::vbOK && ManualEntry()) {
        if (!links_) Normalise();
        BrowserMark();
        return FrameTest();
    }
    // The links command does not raise gfExternalSave in this class, but it lowers the flag here
    // before the attempt is abandoned.
    if (links_) gfExternalSave = false;
    return Abandon();
}

AddressOutcome Step::OtherWithoutAddress() {
    // One more attempt to read the address from the source comes before the user is troubled with
    // a question.
    GetUnknownUrl();
    if (HttpOrFtp(gUrl)) {
        if (links_) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
        } else {
            Normalise();
        }
        BrowserMark();
        return FrameTest();
    }
    const int answer = Ask({"Couldn't get the URL from your browser,", "which may use a proprietary interface.", "",
                            "Do you want to copy the URL and enter", "it manually ?"});
    if (answer == app::vbOK && ManualEntry()) {
        BrowserMark();
        return FrameTest();
    }
    if (!IsOtherBrowser() && !Is(records::LastApp, "IE")) UnknownBrowserNote();
    return Abandon();
}

// An address is known and the source is not one of the browsers named
// above.
AddressOutcome Step::OtherWithAddress() {
    if (!links_) {
        // The frame test for Save Web Page is made here, ahead of the branches, so those below can
        // return Proceed for it directly.
        if (IsFramePage()) {
            RefuseFramePage(PageCommand::SavePage);
            return AddressOutcome::Refused;
        }
        if (gOS == "Windows NT 4.0") return AddressOutcome::Proceed;
    }
    if (Is(records::LastApp, "IE") || records::gfOtherBrowser) {
        if (links_ && records::gfOtherBrowser) return FrameTest();
        gbCaptureNav = true;
        // FindAolUrl changes the result for the links command alone: when it finds nothing, that
        // command proceeds without the browser mark. Save Web Page proceeds either way, and on
        // success just makes sure gUrlCheck is filled.
        const bool aol = FindAolUrl();
        if (!links_) {
            if (aol) CheckCopyWhenEmpty();
            return AddressOutcome::Proceed;
        }
        if (!aol) return AddressOutcome::Proceed;
        CheckCopyWhenEmpty();
        BrowserMark();
        return FrameTest();
    }
    // A program not recognised: its windows would be read again for the
    // address. None can be read here, so the address in hand stands and the
    // page is loaded by the program's own browser.
    if (IsIEOpen()) {
        if (links_) return AddressOutcome::Proceed;
        FindUrlInWindows();
        // The windows are read a second time only if the first reading left no address with a
        // known scheme in gUrl.
        if (!AnyScheme(gUrl)) FindUrlInWindows();
        if (!AnyScheme(gUrl)) {
            // The fallback takes the copy first and then GetUrl. An empty result is not
            // normalised, and the outcome is still Proceed, so Proceed by itself does not prove
            // that gUrl holds an address.
            if (!gUrlCheck.empty()) NormaliseFromCheck();
            else {
                GetUrl();
                if (!gUrl.empty()) Normalise();
            }
            return AddressOutcome::Proceed;
        }
        gUrl = StripUrlFragment(gUrl);
        BrowserMark();
        CheckCopyWhenEmpty();
        PdfTest();
        return AddressOutcome::Proceed;  // the frame test was made above
    }
    // Save Web Page relies on the address it came with here; the links command reads the windows
    // first, which may change gUrl before the test below.
    if (links_) FindUrlInWindows();
    if (AnyScheme(gUrl)) {
        if (!links_) gUrl = StripUrlFragment(gUrl);
        BrowserMark();
        CheckCopyWhenEmpty();
        // Save Web Page made the frame test above; the links command's route
        // choice makes it for a page of another browser.
        return AddressOutcome::Proceed;
    }
    if (!gUrlCheck.empty()) NormaliseFromCheck();
    else {
        GetUrl();
        if (!gUrl.empty()) Normalise();
    }
    return AddressOutcome::Proceed;
}

}  // namespace

// Explains the refusal, then drops the capture state and the source so that the next capture
// starts afresh. The command only changes the menu entry named in the last line of the advice.
void RefuseFramePage(PageCommand command) {
    const std::string last = command == PageCommand::SavePageLinks ? "Save Web Page and Links." : "Save Web Page.";
    app::Box(app::Lines({"Frame  pages  cannot  be  saved  in", "this version of  eNotra.  This is  now",
                         "under development.", "", "To save the frame itself in this eNotra", "version:",
                         "   1. Shift-click the LINK to the frame", "       of  interest.  This will  open  the",
                         "       frame in your default browser.", "   2. Make the newly created  frame",
                         "       active by clicking it.", "   3. Click the Drop Target and select",
                         "        " + kQuote + last + kQuote}),
             app::vbOKOnly + app::vbInformation + app::vbSystemModal, std::string(16, ' ') + "Aborting Import ...");
    ResetCaptureState();
    ClearSource();
    ShowDropTargetAgain();
    gfSaveWebPage = false;
}

// Used when the user declines or no address can be had. It shows no box of its own, so a route
// that wants to explain the failure must do so before the call.
void AbandonExternalCapture() {
    ClearSource();
    gfSaveWebPage = false;
    ResetCaptureState();
    ShowDropTargetAgain();
}

AddressOutcome ResolveExternalAddress(PageCommand command) {
    const AddressOutcome outcome = Step(command).Run();
    // The flag is lowered on every outcome, so a closed Add URL dialog from this search is not
    // seen by the next one.
    gbAddUrlClosed = false;
    return outcome;
}

}  // namespace capture
