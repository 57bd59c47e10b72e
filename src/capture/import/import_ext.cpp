// The import of a page shown in another program: the address the capture
// was handed (gUrl) is read from the URL cache, the server, or the external
// page window that stands for the other program's browser; the drops and
// text captures take only its address, title and first line, Save Web Page
// the whole page with its files.
#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/common/external_page.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/download.h"
#include "capture/import/import_engine.h"
#include "capture/common/import_folder.h"
#include "capture/import/import_frames.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/import/import_steps.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/common/page_text.h"
#include "capture/parse/parse.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/bytes.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace capture {

using namespace importsteps;
namespace bytes = vb::bytes;

namespace {

bool Equals(const std::string& a, std::string_view b) { return bytes::EqualsNoCase(a, b); }
// The length test must come first: with a tail longer than the text the subtraction would wrap
// round and substr would throw.
bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && bytes::EqualsNoCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// The caption of the online service's own browser window.
bool IsAolCaption(const std::string& cap) {
    // Both spacings of the name are listed, with one blank and with two. The prefix forms need the
    // blank and dash after the name, so "America Online - Mail" counts and "America Online Help"
    // does not.
    return Equals(cap, "America Online") || Equals(cap, "America  Online") || Equals(cap, "Compuserve") ||
           BeginsWith(cap, "America Online -") || BeginsWith(cap, "America  Online -") || BeginsWith(cap, "Compuserve -");
}

// The source program is a browser the capture knows. No other program's
// window is read here, so no browser window is ever found open by looking:
// the capture that hands over an address marks its source as a browser.
bool KnownBrowser() {
    // The window caption is tried first, then the mark the handing capture set, then the program's
    // name. The names in the last list must match whole apart from case, so "Opera " counts only
    // with its trailing blank, while the caption words may stand anywhere in the caption.
    const std::string& cap = gLastAppFullCap;
    if (EndsWith(cap, "Internet Explorer") || BeginsWith(cap, "Compuserve")) return true;
    for (const char* h : {"AOL", "America Online", "America  Online", "Internet Explorer provided", "Opera", "Netscape"})
        if (Holds(cap, h)) return true;
    if (records::gfOtherBrowser) return true;
    for (const char* a : {"Opera ", "Mozilla", "Firefox", "Avant"})
        if (Equals(records::LastApp, a)) return true;
    return false;
}


// Leaves the box as it is when the address is not a web address or the header has no such box at
// the moment, so callers need not test for either.
void SetSourceBox(const std::string& url) {
    if (IsHttpAddress(url) && records::Header().txtURL) records::Header().txtURL->Text(url);
}

// No address for the page: tells why, as far as the source program lets
// one guess.
void BoxNoAddress() {
    const std::string& app = records::LastApp;
    const std::string& cap = gLastAppFullCap;
    const std::string m3 = app::Lines({"Could not retrieve the URL.", "", "Make sure the Web browser  ",
                                       "in which you are  interested", "is selected, i.e., highlighted,",
                                       "before trying to save data."});
    // The same program names as in KnownBrowser, plus the online service's captions and the mark
    // for other browsers. A source outside this list gets the general box only if it is none of
    // the programs excepted further down.
    const bool browser = Equals(app, "Netscape") || Equals(app, "Opera ") || Equals(app, "Mozilla") ||
                         Equals(app, "Firefox") || Equals(app, "Avant") || IsAolCaption(cap) || records::gfOtherBrowser;
    if (browser) {
        // Chrome is not among the names above, so in practice it comes here through
        // gfOtherBrowser; on any other system it gets the general box.
        if (Holds(gOS, "Vista") && Equals(app, "Chrome"))
            app::Box(app::Lines({"Could not retrieve the URL.", "", "This commonly occurs with ",
                                 "Google\u00AE  Chrome\u00AE  when ", "run under Windows Vista\u00AE",
                                 "for unknown reasons. "}),
                     app::vbOKOnly + app::vbInformation);
        else
            app::Box(m3, app::vbOKOnly + app::vbInformation);
    } else if (!(BeginsWith(cap, "Agent") || BeginsWith(cap, "Free Agent") || Holds(cap, "Gravity") ||
                 Holds(cap, "Outlook Express") || records::gbLocalText || Equals(gOS, "Windows NT 4.0"))) {
        // News and mail programs, text without a web source and the online
        // service's pages (never recognised here) get no box.
        app::Box(m3, app::vbOKOnly + app::vbInformation);
    }
}

}  // namespace

// Runs in stages: find the address, get the HTML, take text and first line, then, for a page save
// or a frame set, prepare the folder, save the files and write the main file. False leaves at once
// from whichever stage refused, failed or was stopped; what was already put into the record stays
// there.
bool GetWebData() {
    // Held in a named local so that it lasts for the whole import and ends on each return and on
    // an error alike.
    const records::CaptureMarkScope marked;
    std::string html, text, docNum;
    // Set when CancelCheck answers Salvage: the stages still ahead that fetch or ask are skipped
    // and control falls through to the writing of the page.
    bool salvage = false;
    bool frameSet = false;
    // The kind of capture is read once into locals. The steps below let events run through
    // ui::DoEvents, and a flag changed meanwhile must not move a running import onto another path.
    const bool extSave = gfExternalSave;
    const bool allText = gfSaveAllText;
    const bool selText = gfAddSelection;
    const bool drop = gfDropPadDrop;
    const bool padDrop = gfRtbDropPadDrop;
    try {
        gsImportInfo = vb::CStr(vb::Variant(vb::Now()));
        if (giDebug > 0) gsImportSummary = "GetWebData   gUrl: " + app::AddressForLog(gUrl);

        if (!KnownBrowser()) {
            const int answer = app::Box(
                app::Lines({"Couldn't find an open Web browser.", "", "If you are running a program",
                            "that is made to stay on top,", "this can interfere with eNotra.", "",
                            "Please report such programs to", app::SupportAddress() + ".", "",
                            "If you are sure a browser is open,", "please let us know the name and we",
                            "will try to make it work with eNotra.", "", "Do you want to continue anyway?"}),
                app::vbYesNo + app::vbQuestion);
            // Logged before the answer is looked at, so a source that was not recognised leaves
            // its caption in the log whether or not the user goes on. The fourth argument tells
            // the places in this function apart: 1 to 3 for its own reports, 0 for a caught error.
            LogErr("GetWebData", 0, "", 1, "Last app = " + gLastAppFullCap);
            if (answer != app::vbYes) return false;
        }
        ui::Screen().MousePointer(ui::vbHourglass);

        // The online service's window without an address gives no HTML:
        // only its text is taken.
        const bool aolNoAddress = IsAolCaption(gLastAppFullCap) && Blank(gUrl);
        if (!aolNoAddress) {
            // The address the command kept when it started wins over one
            // that changed since.
            if (!Equals(gUrl, gUrlCheck)) {
                if (giDebug > 0)
                    gsImportSummary += "gUrl <> gUrlCheck   gUrl: " + app::AddressForLog(gUrl) +
                                       "  gUrlCheck: " + app::AddressForLog(gUrlCheck);
                // An empty gUrlCheck means no address was kept, and gUrl stands as it is.
                // Otherwise both end up equal, without the fragment.
                if (!gUrlCheck.empty()) {
                    gUrlCheck = StripUrlFragment(gUrlCheck);
                    gUrl = gUrlCheck;
                }
            }
            // The hook's result is not used: it can only help by filling gUrl, which is why the
            // blank test comes after it. The schemes are looked for anywhere in the address, so a
            // "file:" address or a bare host name is asked for again too.
            if (!Holds(gUrl, "http") && !Holds(gUrl, "ftp:") && !Holds(gUrl, "feed:") && records::Others().GetUrl)
                records::Others().GetUrl();
            if (Blank(gUrl)) {
                BoxNoAddress();
                // Only the save of the whole page cannot do without an address and ends here, with
                // a box of its own because BoxNoAddress stays silent for some programs. Text
                // captures and drops go on with a blank gUrl.
                if (extSave) {
                    app::Box(app::Lines({"Could not retrieve the  URL, ", "possibly due to the use of a ",
                                         "non-standard interface. ", "", "Make sure the Web browser  ",
                                         "in which you are  interested", "is selected, i.e., highlighted,",
                                         "before trying to save data."}),
                             app::vbOKOnly + app::vbInformation);
                    return false;
                }
            }
            GetIETitle();
            BoxWebMail(gUrl, extSave || allText, extSave);
            // The plain text search spares most addresses the call of IsPdfUrl. A PDF leaves the
            // function here with ImportPdf's answer, so none of the HTML stages below may be
            // relied on for it.
            if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) {
                gfPdfUrl = true;
                return ImportPdf();
            }
            // Stop leaves at once; Salvage skips ahead. At this point no record folder exists yet,
            // so a salvage ends at the empty docNum test before the writing and returns False as
            // well.
            switch (CancelCheck()) {
                case Check::Stop: return false;
                case Check::Salvage: salvage = true; break;
                case Check::Go: break;
            }
        }

        if (!salvage && !aolNoAddress) {
            ui::DoEvents();
            if (!drop && IsHttpAddress(gUrl)) {
                SetSourceBox(gUrl);
                // The column gets at most the first 254 characters: an address of 300 loses its
                // last 46 here, while the source box shows it whole.
                SetColumn("SectionName", vb::Variant(vb::Left(gUrl, 254)));
            }

            // The page's HTML: the URL cache, the server, then the page the
            // external window shows; cheapest first.
            const std::string cached = GetHtmlFromCache(&gsPageContentType);
            if (TooLarge(cached)) return false;
            // A cached copy that fails one of these tests is dropped, not repaired: html stays
            // empty, which makes the next test fail and sends the import to the server.
            if (HasHtm(cached) && !IsScriptWrittenHtml(cached) && !IsBinary(cached)) html = cached;
            // A copy under 20 bytes is taken for a stub. "<html></html>" has 13, so the server is
            // asked although the markup is there.
            bool good = html.size() >= 20 && !IsBinary(html) && HasHtm(html);
            if (!good) {
                // ServerPage fills html itself; False from it ends the import rather than trying
                // the external window. The window is tried only when the server answered with
                // something that is not HTML.
                if (!ServerPage(html)) return false;
                good = HasHtm(html);
            }
            if (!good) {
                // Replaces whatever the server gave, even if the window gives less.
                html = GetHtmlIE();
                if (TooLarge(html)) return false;
                good = HasHtm(html);
            }
            // Reached without HTML, a text capture or Drop Target drop simply goes on. For the
            // others a blank page aborts with a box, but content that is merely not recognised as
            // HTML is logged and still imported.
            if (!good && !allText && !selText && !drop) {
                if (Blank(html)) {
                    app::Box(app::Lines({"Had trouble with this  Web page", "possibly due to  encryption or to    ",
                                         "HTML coding errors.  ", "", "Try  importing  it  with  the eNotra",
                                         "Web browser."}),
                             app::vbOKOnly + app::vbInformation, "                   Aborting Import ...");
                    return false;
                }
                LogErr("GetWebData", 0, "", 2,
                       "Len(sHtml) = " + std::to_string(html.size()) + "\r\nBinary data in Html");
            }
            frameSet = IsFrameSet(html);
            // An import of linked pages takes no frame sets, so such a page is refused before
            // anything is written for it.
            if (frameSet && gbLinksImport) return false;
        }

        if (!salvage) {
            SetHtmlBox(html, gsPageContentType);
            ui::DoEvents();
            if (!Blank(html)) text = GetOuterText(html);
            if (!text.empty()) {
                records::ChildWindow c = RecordChild();
                // A frame set saved as a page shows its outer text for now; SetRecordText puts the
                // text of the saved frames in its place later.
                if (frameSet && !selText && !allText && !drop && c.Text1) c.Text1->Text(text);
                if (frameSet && allText) {
                    if (ImportHooks().CopyAllText) ImportHooks().CopyAllText();
                    // The hook may have made a new record with a window of its own, so the child
                    // taken before the call must not be used after it.
                    c = RecordChild();
                    if (c.Text1) {
                        const std::string copied = c.Text1->Text();
                        // The copied text is kept unless it is blank or the page's own text is
                        // more than a tenth longer. With 1000 bytes copied, 1200 bytes of page
                        // text replace it and 1050 do not.
                        if (Blank(copied) || static_cast<double>(text.size()) > 1.1 * static_cast<double>(copied.size()))
                            c.Text1->Text(text);
                    }
                }
                // "re: Budget" becomes "Budget": the mark is removed and the blank left behind is
                // trimmed. A capture of selected text keeps the first line it has, since the
                // page's first line is not that of the selection.
                if (!selText)
                    gFirstWebLine = vb::Trim(ReplaceAll(GetLineFromHtml(text), "re:", ""));
            }
            ui::DoEvents();
            switch (CancelCheck()) {
                case Check::Stop: return false;
                case Check::Salvage: salvage = true; break;
                case Check::Go: break;
            }
        }

        bool toFrames = false;
        if (!salvage) {
            if (selText) {
                SetSourceBox(gUrl);
                // The text box is shown before the hook copies into it. A hook that was never
                // filled counts as a failed copy and ends the import.
                if (records::ChildWindow c = RecordChild(); c.Text1 && !c.Text1->Visible()) ShowText(true);
                bool fromDrop = false;
                if (!ImportHooks().CopySelectionOnPage || !ImportHooks().CopySelectionOnPage(fromDrop)) return false;
            }
            if (allText) {
                SetSourceBox(gUrl);
                ShowText(true);
                // A frame set may pass without text, because its text is gathered from the saved
                // frames further down.
                if (text.empty() && !frameSet) {
                    app::Box(app::Lines({"Couldn't  retrieve all of the  text for  ", gUrl, "",
                                         "Try dragging the text you want to   ", "the eNotra Drop Target."}),
                             app::vbOKOnly + app::vbInformation);
                    LogErr("GetWebData", 0, "", 3,
                           "Len(sHtml) = " + std::to_string(html.size()) + "\r\nCouldn't save the text on this page");
                    return false;
                }
            }
            // Only the two page captures save a frame set: the other
            // captures have no page folder to save it into.
            toFrames = frameSet && (extSave || allText) && !drop && !selText;
            if (!toFrames) {
                ui::DoEvents();
                switch (CancelCheck()) {
                    case Check::Stop: return false;
                    case Check::Salvage: salvage = true; break;
                    case Check::Go: break;
                }
            }
        }

        // The text captures and the drops end with the title and first line.
        const bool pageSteps = salvage || toFrames || extSave;
        if (pageSteps && !salvage) {
            if (!toFrames) {
                SetSourceBox(gUrl);
                records::ChildWindow c = RecordChild();
                if (c.Text1 && c.Text1->Visible()) ShowText(false);
                if (c.WebBrowser1) {
                    c.WebBrowser1->Silent(true);
                    // An empty browser has nothing to load again, so only one that shows an
                    // address is refreshed.
                    if (!c.WebBrowser1->LocationURL().empty()) c.WebBrowser1->Refresh();
                }
                ui::DoEvents();
            }

            if (allText && !EnsureOwnRecord()) return false;
            docNum = PrepareWebFolder();
            // This failure returns without a box, unlike an empty or "error" number below. Past
            // both tests docNum names a real folder, which the deletion and the writing further
            // down depend on.
            if (docNum == kFolderNotMade) return false;
            if (docNum.empty() || BeginsWith(docNum, "error")) {
                app::Box(app::Lines({"Couldn't retrieve Web data.", "", "You may be more successful",
                                     "with the eNotra Web browser.", "", "Enter a URL in the eNotra ",
                                     "Address Bar and press Enter.", "", "When the page is finished",
                                     "loading, a Drop Target/Import", "Menu (dizevoz) will appear to",
                                     "the right of the Address Bar."}),
                         app::vbOKOnly + app::vbInformation);
                return false;
            }

            // Becomes true only when no external window could be had for a frame set. HtmlParse3
            // is then passed over, and the frame set's own HTML, as it was read, is made inert and
            // written as the main file.
            bool framesOpen = false;
            if (toFrames) {
                if (gsLinksPageUrl.empty() && frmImportProg.IsLoaded()) frmImportProg->Unload();
                ui::DoEvents();
                // The external window shows the page whose frames are saved.
                ExternalPage* page = ExternalPage::Showing(gUrl);
                // After opening, the window is looked up by the address it arrived at, since a
                // redirect can make that differ from gUrl.
                if (!page && IsHttpAddress(gUrl)) page = ExternalPage::Showing(ExternalPage::Open(gUrl).LocationURL());
                if (page) {
                    if (page->Busy() &&
                        app::Box(app::Lines({"The browser may still  ", "be downloading this page. ", "",
                                             "Do you  want to continue", "anyway ?"}),
                                 app::vbYesNo + app::vbQuestion) != app::vbYes)
                        return false;
                    msFile = MainFileName(msFile, ".html");
                    if (!allText && !selText) SetColumn("WebRoot", vb::Variant(msFile));
                    // A False here only warns, as some frames may have been saved all the same.
                    // Whether the main file exists decides below if the import can go on.
                    if (!SaveFrames(docNum, msFile))
                        app::Box(app::Lines({"An error may have occurred when saving", gUrl}),
                                 app::vbOKOnly + app::vbInformation);
                    if (!FileExist(RecordFolder(docNum) + msFile)) {
                        app::Box(app::Lines({"Could  not  save  this  Web  page,  ", "possibly due to encryption,  HTML  ",
                                             "coding errors, or other reasons.  ", "",
                                             "Try to  save this page by opening", "it in the  eNotra browser and using",
                                             "the internal Drop Target (dizevoz),  ", "which  will appear  to the  right of ",
                                             "the Address Bar."}),
                                 app::vbOKOnly + app::vbInformation);
                        return false;
                    }
                    GetHtmlTitle();
                    // The text has to be gathered before the next step, which for Save All Text
                    // removes the folder the frames were saved in.
                    SetRecordText(SaveFrameHtml(docNum, msFile));
                    // Relies on docNum having been tested above: an empty one would make this path
                    // the Web folder itself and remove everything in it.
                    if (allText) RmTree(gsDataPath + "/Web/" + docNum);
                    if (extSave) ShowSavedCopy(false);
                    ui::DoEvents();
                    // A saved frame set ends here. Its title, text and shown copy are done above,
                    // and the common ending below is not run for it.
                    return true;
                }
                framesOpen = true;
            }

            if (!framesOpen) {
                // Every resource saved beside the page, the references
                // rewritten.
                html = HtmlParse3(html, gUrl, docNum, 0);
                if (!gbLinksImport) TellFilesWithoutRoom(docNum);
                // While pages linked from one page are imported, gsLinksPageUrl is set and the
                // progress window stays open from page to page.
                if (gsLinksPageUrl.empty()) CloseProgress(700);
                html = InertApplets(html, docNum);
                // The folder is filled and the references rewritten by now, so Salvage goes on to
                // the writing just as Go does; only Stop gives the page up.
                switch (CancelCheck()) {
                    case Check::Stop: return false;
                    case Check::Salvage: salvage = true; break;
                    case Check::Go: break;
                }
                if (extSave) {
                    // The server's refusal is a page like any other to the steps above. The user
                    // is told, and that page is still saved.
                    if (Holds(html, "<title>403 Forbidden"))
                        app::Box(app::Lines({"Had trouble with this Web page.", "Received Error 403: \"Forbidden.\"", "",
                                             "If the page doesn't appear as", "you expected, try importing it",
                                             "with the eNotra Web browser.", "", "After a page is finished loading,   ",
                                             "a  Drop  Target / Import  Menu ", "(dizevoz) will appear to the right ",
                                             "of the Address Bar."}),
                                 app::vbOKOnly + app::vbInformation);
                    FillRecordText(text, html, RecordChild().WebBrowser1);
                }
            }
            html = MakeInert(html, frameSet, false);
            // Looked for after MakeInert, so the mark follows the page as it will be written, not
            // as it came from the server.
            if (HasStartTag(html, "iframe")) SetColumn("PartNumber", vb::Variant(static_cast<std::int16_t>(1)));
            html = CrLfLineEnds(html, false);
        }

        if (pageSteps) {
            // A cancel before the record folder was prepared left nothing to
            // keep.
            if (docNum.empty()) return false;
            html = FixImageTypes(html, docNum);
            msFile = MainFileName(msFile, ".html");
            // These three characters are a curly apostrophe whose UTF-8 bytes E2 80 99 were read
            // as Windows-1252; the next line does the same for the long dash, bytes E2 80 94. Both
            // become plain ASCII.
            html = ReplaceAll(html, "\u00E2\u20AC\u2122", "'");
            html = ReplaceAll(html, "\u00E2\u20AC\u201D", "-");
            const std::string written = WriteMainFile(docNum, msFile, html, "index.htm", !allText && !selText);
            if (written.empty()) return false;
            // The name that came back is kept, not the one asked for, because the two need not be
            // the same.
            msFile = written;
        }

        if (!aolNoAddress) GetHtmlTitle();
        if (!drop && !padDrop && !extSave && !IsPdfUrl(gUrl)) ShowText(true);
        if (!gsLinksPageUrl.empty()) gsLinksPageHtml = html;

        // Comes after the main file is written and msFile holds its final name, so that there is a
        // copy to show.
        if (extSave) ShowSavedCopy(false);
        // The page the current child shows settles before the capture goes
        // on; a page that never completes holds it no longer than 15 s.
        if (web::WebBrowser* b = CurrentChildBrowser()) {
            const std::uint32_t t0 = app::TickCount();
            ui::DoEvents();
            // Ready state 4 is a completed page. A "file:" address is the saved copy or another
            // local file and is not waited for; the short wait in each round keeps the loop from
            // spinning.
            while (b->Busy() && b->ReadyState() != 4 && !BeginsWith(b->LocationURL(), "file:") &&
                   app::TickCount() - t0 < 15000)
                WaitMs(10);
        }
        // Done a second time because a capture of selected text skipped the first cleaning, and
        // steps in between may have set the line anew.
        gFirstWebLine = vb::Trim(ReplaceAll(gFirstWebLine, "re:", ""));
        return true;
    } catch (const vb::Error& e) {
        // Error numbers whose digits contain "-2", such as -2147467259, number 91 and errors on
        // local file addresses are not logged. The import returns False for them all the same.
        // Only vb::Error is caught; any other exception passes to the caller.
        if (std::to_string(e.Number()).find("-2") == std::string::npos && !Holds(gUrl, "file:/") && e.Number() != 91)
            LogErr("GetWebData", e.Number(), e.Description(), 0, "Len(sHtml) = " + std::to_string(html.size()));
        return false;
    }
}

}  // namespace capture
