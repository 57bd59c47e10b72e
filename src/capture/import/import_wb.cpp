// The import of the page shown in the program's own browser.
#include <filesystem>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/import/applets.h"
#include "capture/import/browser_files.h"
#include "capture/import/drawn_pictures.h"
#include "capture/import/script_paths.h"
#include "capture/fetch/download.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/import/import_engine.h"
#include "capture/common/import_folder.h"
#include "capture/import/import_frames.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/import/import_steps.h"
#include "capture/import/links_run.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/text/page_dates.h"
#include "capture/common/page_text.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_progress.h"
#include "capture/parse/parse_state.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/bytes.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/engine.h"
#include "platform/web/web_browser.h"

namespace capture {

using namespace importsteps;

ImportHooksTable& ImportHooks() {
    static ImportHooksTable t;
    return t;
}

namespace {

// What one run of the import works on.
struct Run {
    std::string html;
    std::string outerText;
    std::string docNum;
    bool dropOrText = false;
    bool salvage = false;
    bool frameSet = false;
};

bool TextCapture() { return gfRtbDropPadDrop || gfAddSelection || gfSaveAllText; }

// How much text there is, not counting the white space between the words or
// a picture's place: the page's plain text sets an empty line between its
// blocks where its rich copy has none, so their lengths alone always favour
// the plain text.
std::size_t Letters(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || (b & 0xC0) == 0x80) continue;
        if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) continue;  // the picture's place
        ++n;
    }
    return n;
}

// The page's HTML: the URL cache, then the server, then the live document.
// False when the import ends here.
bool AcquireHtml(Run& r) {
    r.dropOrText = gfRtbDropPadDrop || gfDropPadDrop || gfAddSelection || gfSaveAllText;
    r.html = GetHtmlFromCache(&gsPageContentType);
    // A linked page taken as it is while its own copy is still coming, and
    // a page whose document the browser is still receiving (its one request
    // never ends) that the user chose to save as it is: what the browser
    // shows of it is all there is, and asking the server for it again
    // would wait as long.
    if (r.html.empty())
        if (web::WebBrowser* b = PageBrowser(); b && (gbLinksImport ? UnderWay(gUrl) : DocumentStillComing(*b)))
            r.html = HtmlOfBrowser(*b);
    if (TooLarge(r.html)) return false;
    // A frame set goes on to the browser's own save of the whole page with
    // its frames (below), whichever browser showed it.
    // Where the steps below go on: all of them, only the empty-page test, or
    // only the linked pages' error-page test.
    enum class From { Links, Empty, ErrorPages, Cancel } from = From::Links;
    if (!HasHtmlTag(r.html)) {
        Check c = CancelCheck();
        if (c == Check::Stop) return false;
        if (c == Check::Salvage) {
            r.salvage = true;
            from = From::Cancel;
        } else if (vb::Trim(r.html).size() < 20 || IsBinary(r.html.substr(0, 200)) || !HasHtm(r.html)) {
            if (!ServerPage(r.html)) return false;
            if (r.dropOrText) {
                if (!HasHtmlTag(r.html))
                    if (web::WebBrowser* b = PageBrowser()) r.html = HtmlOfBrowser(*b);
                from = From::ErrorPages;
            }
        } else {
            from = From::Empty;
        }
    }
    if (from == From::Links) {
        // Save Page Links does not follow the links of a frame set.
        if (!gsLinksPageUrl.empty() && HoldsFrames(r.html)) {
            BoxNoLinksOnFrames(false);
            if (gbLinksImport) {
                mlBrokenLinks = glSelLinks;
                mbLinkFailed = true;
            }
            return false;
        }
        if (gbLinksImport && gsLinksPageUrl.empty() && HoldsFrames(r.html)) return false;
        if (Blank(r.html) || IsBinary(r.html) || (!Holds(r.html, "<htm") && !Holds(r.html, "<!DOCTYPE html"))) {
            if (!ServerPage(r.html)) return false;
            if (!Holds(r.html, "<htm") && !TextCapture()) {
                web::WebBrowser* shown = PageBrowser();
                records::ChildWindow rec = RecordChild();
                if (shown && shown != rec.WebBrowser1) {
                    r.html = HtmlOfBrowser(*shown);
                } else if (r.html.find('<') == std::string::npos) {
                    if (gbLinksImport) Counted();
                    else
                        app::Box(app::Lines({"Couldn't save this Web page possibly",
                                             "due to its proprietary format,  HTML   ",
                                             "coding errors, or encryption,  or the ",
                                             "eNotra browser may still be busy. Try", "again in a few moments.", "",
                                             "You can also try to save the text of ",
                                             "interest  by dragging it to the eNotra ",
                                             "Drop  Target  (dizevoz)  to  the right ", "of the Address Bar. "}),
                                 app::vbOKOnly + app::vbInformation);
                    return false;
                }
            }
        }
        from = From::Empty;
    }
    if (from == From::Empty) {
        if (r.html.empty() && !TextCapture()) {
            ui::DoEvents();
            if (!gsLinksPageUrl.empty()) Counted();
            else
                app::Box(app::Lines({"Couldn't  retrieve  the  HTML   ", "for this Web page.", "",
                                     "Please refresh the page, ", "and try again.   "}),
                         app::vbOKOnly + app::vbInformation);
            return false;
        }
        from = From::ErrorPages;
    }
    if (from == From::ErrorPages && gbLinksImport && Holds(r.html, "The page cannot be")) {
        Counted();
        return false;
    }
    Check c = CancelCheck();
    if (c == Check::Stop) return false;
    if (c == Check::Salvage) r.salvage = true;
    if (TooLarge(r.html)) return false;
    SetHtmlBox(r.html, gsPageContentType);
    return true;
}

bool FramesStep(Run& r) {
    if (gsLinksPageUrl.empty()) {
        if (frmImportProg.IsLoaded()) frmImportProg->Unload();
        ui::DoEvents();
    } else {
        if (frmImportProg.IsLoaded()) frmImportProg->Unload();
        BoxNoLinksOnFrames(true);
        if (gbLinksImport) Counted();
        return false;
    }
    msFile = MainFileName(msFile, ".htm");
    if (!gbLinksImport && !gfSaveAllText && !gfAddSelection) SetColumn("WebRoot", vb::Variant(msFile));
    web::WebBrowser* page = PageBrowser();
    if (page && page->Busy()) {
        if (!gbLinksImport)
            app::Box(app::Lines({"The eNotra browser appears", "to be busy.", "", "Try again in a few moments."}),
                     app::vbOKOnly + app::vbInformation);
        return false;
    }
    if (!SaveFramesWB(r.docNum, msFile))
        app::Box(app::Lines({"An error may have occurred when saving", gUrl + ".", "",
                             "Try dragging text from this page to ", "the eNotra Drop Target (dizevoz) or ",
                             "choose Save selected text on the ", "Import Menu."}),
                 app::vbOKOnly + app::vbInformation);
    // Only a saved main file counts as a saved frame set.
    if (!FileExist(RecordFolder(r.docNum) + msFile)) return false;
    if (!gbLinksImport) GetHtmlTitle();
    SetRecordText(SaveFrameHtml(r.docNum, msFile));
    if (gfSaveAllText) {
        ui::DoEvents();
        RmTree(gsDataPath + "/Web/" + r.docNum);
        return true;
    }
    if (gfWebImport) ShowSavedCopy(false);
    return true;
}

// Cancelled with "keep what was saved": the page is collected once more
// from what came before the Cancel (the files fetched, the URL cache), with
// nothing downloaded, so that every file kept is named by the page and the
// rest is left out as a file that could not be fetched. The record's notes
// say the copy is partial.
std::string CollectWhatCame(const std::string& html, const std::string& docNum) {
    struct FromWhatCame {
        FromWhatCame() {
            gbFetchedOnly = true;
            gbCancelImport = false;
        }
        ~FromWhatCame() {
            gbFetchedOnly = false;
            gbCancelImport = true;
        }
    } only;
    gsDupes.clear();
    std::string collected = HtmlParse3(html, gUrl, docNum, 0);
    const std::string note = "Partial copy: the import was cancelled; files not yet received were left out.";
    if (records::Header().txtSource) records::Header().txtSource->Text(note);
    SetColumn("ForumName", vb::Variant(note));
    return collected.empty() ? html : collected;
}

// The end of every import that gets this far: the title, the record child's
// view, the saved copy shown.
bool Finish() {
    gbCaptureNav = true;
    if (!gfSaveAllText && !gbLinksImport) GetHtmlTitle();
    gbCaptureNav = false;
    if (!IsPdfUrl(gUrl) && !gfRtbDropPadDrop && !gfWebImport)
        if (records::ChildWindow c = RecordChild(); c.WebBrowser1 && c.WebBrowser1->Visible()) ShowText(true);
    if (!gbLinksImport) RestorePointer();
    // A linked page of a links run: the run goes on to the next page, and
    // its end shows the record's page itself. So does the main page of a
    // links run: the run rewrites its links and then shows it, so it is
    // loaded into the window once (unless Cancel ends the capture here).
    if (gfWebImport && !gbLinksImport) ShowSavedCopy(true, gsLinksPageUrl.empty() || gbCancelImport);
    return true;
}

}  // namespace

namespace {
// The progress window the import put up before it read the page.
bool gProgressShownEarly = false;

bool ImportShownPage();
}  // namespace

bool GetWebDataWB() {
    gProgressShownEarly = false;
    const bool ok = ImportShownPage();
    // An import that fails takes down the progress window it put up; one
    // that ends well closes it with its full bar.
    if (!ok && gProgressShownEarly && frmImportProg.IsLoaded() && !frmImportProg->mbDone) frmImportProg->Unload();
    gProgressShownEarly = false;
    return ok;
}

namespace {

bool ImportShownPage() {
    const records::CaptureMarkScope marked;
    // The page is read once for the whole import: the markup, text, pictures
    // and date all come from that one reading.
    const web::OneReading reading;
    // The record's last steps run while the progress window shows its full bar.
    ProgressHold hold;
    std::optional<KeepFetched> keepShown;
    Run r;
    ui::Screen().MousePointer(ui::vbHourglass);
    try {
        TakeLiveAddress();
        gUrlCheck = gUrl;
        if (Blank(gUrl)) {
            if (TextCapture()) BoxCouldNotRetrieveUrl();
            else if (gbLinksImport) Counted();
            else BoxCouldNotRetrieveUrl();
            return false;
        }
        BoxWebMail(gUrl, gfWebImport || gfSaveAllText, gfWebImport);
        if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) {
            gfPdfUrl = true;
            const bool ok = ImportPdf();
            if (ok) RestorePointer();
            return ok;
        }
        // One of many linked pages in a row: a turn of the loop now and then.
        if (gbLinksImport) app::DoEventsBetweenSteps();
        else ui::DoEvents();
        // A page capture shows its progress, and its Cancel, before it
        // reads the page: a page still coming may keep it a while.
        if (gfWebImport && !gbLinksImport && !TextCapture()) {
            ShowImportProgress("Retrieving Web page.");
            gProgressShownEarly = true;
        }

        if (!AcquireHtml(r)) return false;
        r.frameSet = IsFrameSet(r.html);
        const std::string asReceived = r.html;

        if (!r.salvage) {
            // A linked page keeps no text of its own (the record's is the
            // main page's): all that is asked of its text below is whether
            // there is any, as there is with any markup, and the shown page
            // is not read for it.
            r.outerText = gbLinksImport && !gfSaveAllText ? r.html : OuterTextOf(PageBrowser(), r.html);
            if (gbLinksImport && r.frameSet) {
                Counted();
                return false;
            }
            if (!r.outerText.empty() && !r.frameSet && !TextCapture() && gsLinksPageUrl.empty())
                if (records::ChildWindow c = RecordChild(); c.Text1) c.Text1->Text(r.outerText);
            Check c = CancelCheck();
            if (c == Check::Stop) return false;
            if (c == Check::Salvage) r.salvage = true;
        }
        if (!r.salvage) {
            if (gfSaveAllText && !r.frameSet) {
                // All the text the page shows: its frames' too.
                if (r.outerText != r.html) r.outerText += FramesText(PageBrowser());
                if (!ImportHooks().CopyAllTextWB || !ImportHooks().CopyAllTextWB(r.outerText)) return false;
                gFirstWebLine = GetLineFromHtml(r.outerText);
                GetHtmlTitle();
                // The page's plain text only where the copy missed some of
                // it; stored too, so the window shows the record as stored
                // (the next save of the header would store it anyway, over
                // the rich copy).
                records::ChildWindow c = RecordChild();
                if (c.Text1 && (Blank(c.Text1->Text()) || Letters(r.outerText) > Letters(c.Text1->Text())))
                    SetRecordText(r.outerText);
                return true;
            }
            if (!gfAddSelection && !gbLinksImport) gFirstWebLine = GetLineFromHtml(r.outerText);
            if (gfAddSelection) {
                GetHtmlTitle();
                const bool ok = ImportHooks().CopySelectionOnPageWB && ImportHooks().CopySelectionOnPageWB();
                ShowText(ok);
                return ok;
            }
            if (gfSaveAllText) {
                // Only a frame set comes here: its frames give the text.
                GetHtmlTitle();
                if (!EnsureOwnRecord()) return false;
                ShowText(true);
            }

            // The record folder and the main file's name.
            if (!(r.frameSet && !gfRtbDropPadDrop)) {
                if (!gfWebImport) return Finish();
                if (!gbLinksImport) {
                    if (IsHttpAddress(gUrl) && records::Header().txtURL) records::Header().txtURL->Text(gUrl);
                    SetColumn("SectionName", vb::Variant(vb::Left(gUrl, 254)));
                }
                if (records::ChildWindow c = RecordChild(); c.Text1 && c.Text1->Visible()) ShowText(false);
            }
            if (!gbLinksImport) {
                r.docNum = PrepareWebFolder();
            } else {
                r.docNum = CaptureDocNum();
                SetWebRootName(false);
            }
            if (r.docNum == kFolderNotMade) {
                if (gbLinksImport) Counted();
                return false;
            }
            if (r.docNum.empty() || vb::bytes::EqualsNoCase(r.docNum, "error")) {
                if (gbLinksImport) Counted();
                else
                    app::Box(app::Lines({"Couldn't retrieve Web data.", "", "Check your Internet connection."}),
                             app::vbOKOnly + app::vbInformation);
                return false;
            }
            if (r.frameSet) {
                const bool ok = FramesStep(r);
                if (ok && !gbLinksImport) RestorePointer();
                return ok;
            }

            // The files the browser has shown are taken from it, not asked
            // of their servers again; kept to the end of the import, whose
            // last steps save what the page's scripts placed.
            if (!gbLinksImport) {
                keepShown.emplace();
                TakeFilesTheBrowserHolds(PageBrowser());
            }
            // Every resource saved beside the page, the references rewritten.
            const std::string toCollect = r.html;
            r.html = HtmlParse3(r.html, gUrl, r.docNum, 0);
            if (gbSkipLink) {
                gbSkipLink = false;
                return false;
            }
            if (gbCancelImport && gbSalvageImport && !gbLinksImport) r.html = CollectWhatCame(toCollect, r.docNum);
            else if (!gbLinksImport) NoteFilesLeftOut(r.docNum);
            if (gsLinksPageUrl.empty()) CloseProgress(500);
            r.html = InertApplets(r.html, r.docNum);
            Check c = CancelCheck();
            if (c == Check::Stop) return false;
            if (gbCancelImport && gbLinksImport) Counted();
            if (c == Check::Salvage) r.salvage = true;

            {
                // The record's text and its frames mark reach the disk together.
                const records::WritesTogether together;
                if (Blank(r.outerText) || gsLinksPageUrl.empty() || !gbLinksImport)
                    FillRecordText(r.outerText, r.html, PageBrowser());

                if (records::ChildWindow rc = RecordChild(); rc.WebBrowser1) rc.WebBrowser1->Silent(true);
                if (HasStartTag(r.html, "iframe")) SetColumn("PartNumber", vb::Variant(static_cast<std::int16_t>(1)));
            }
            r.html = MakeInert(r.html, r.frameSet, true, asReceived);
            // What the page's scripts drew while the user saw it, kept too:
            // a linked page is shown in the record's window before its save.
            if (!r.frameSet) {
                r.html = KeepPicturesScriptsPlaced(r.html, asReceived, gUrl, r.docNum, PageBrowser());
                KeepFilesScriptsNameByPath(r.html, gUrl, r.docNum);
                r.html = KeepDataScriptsFetched(std::move(r.html), gUrl, r.docNum, PageBrowser());
                r.html = RootPathsAsTheCopysFolder(std::move(r.html));
            }
            if (!gsLinksPageUrl.empty()) gsLinksPageHtml = r.html;
            r.html = CrLfLineEnds(r.html, true);
        } else if (r.docNum.empty()) {
            // Cancelled before the record folder was prepared: nothing to
            // keep.
            return false;
        }

        // A salvage whose collector gave nothing keeps the page as received.
        if (r.html.empty()) r.html = asReceived;
        // The links run writes the main page again from the text it keeps,
        // which must name the renamed pictures too.
        r.html = FixImageTypes(r.html, r.docNum, gsLinksPageUrl.empty() ? nullptr : &gsLinksPageHtml);
        msFile = MainFileName(msFile, ".html");
        if (!gsLinksPageUrl.empty()) {
            if (gbLinksImport) app::DoEventsBetweenSteps();
            else ui::DoEvents();
            const std::string written = WriteMainFile(r.docNum, msFile, r.html, "index-01.htm", false);
            if (written.empty()) return false;
            msFile = written;
            gsSavedLinkFiles.resize(static_cast<std::size_t>(glSavedLinkCount) + 1);
            gsSavedLinkFiles[static_cast<std::size_t>(glSavedLinkCount)] = msFile;
            ++glSavedLinkCount;
        } else {
            r.html = MendMisdecodedQuoteAndDash(r.html);
            const std::string written = WriteMainFile(r.docNum, msFile, r.html, "index.html", true);
            if (written.empty()) return false;
            msFile = written;
            // The saved copy keeps the date the server gave the page.
            if (web::WebBrowser* b = PageBrowser())
                if (web::DocumentPtr doc = b->Document()) KeepPageDate(RecordPath(r.docNum, written), doc->lastModified());
        }

        return Finish();
    } catch (const vb::Error& e) {
        if (std::to_string(e.Number()).find("-2") == std::string::npos)
            LogErr("GetWebDataWB", e.Number(), e.Description(), 0, "Len(sHtml) = " + std::to_string(r.html.size()));
        return false;
    }
}

}  // namespace

}  // namespace capture
