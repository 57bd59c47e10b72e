/*
 * Turns dropped text into a record, from a Web page or from another program. WebTextRoute picks
 * the richest form on offer, and each importing branch makes the record, fills the active child's
 * document, stores it with StoreDocument and then finishes the capture. That order matters,
 * because StoreDocument writes to the record NewRecord made. If the data's format cannot be read,
 * the first such error leaves the route and Run starts WebTextRoute again with selection_ set,
 * reusing the record if it is still current.
 */
#include "capture/droptarget/drop_router.h"

#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/page_copy.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/drop_images.h"
#include "capture/droptarget/drop_route.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace capture {
namespace droproute {

// ---- Text and rich text ----

void Drop::WebTextRoute() {
    // Cuts the #part from a Web or ftp address and copies the result to gUrlCheck, so both globals
    // name the same page. Other addresses are left alone.
    Do(301, [] {
        if (Begins(gUrl, "http") || Begins(gUrl, "ftp:")) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
        }
    });
    // Rich text is preferred to plain text. A drop with only a link in it ends quietly, without a
    // record or a message.
    if (HasRich()) {
        RichTextBranch();
    } else if (HasText()) {
        PlainTextBranch();
    } else if (data_.GetFormat(ui::vbCFLink)) {
        gfDropPadDrop = false;
        EndDrop();
    } else {
        NoDataNotes();
    }
}

void Drop::NoDataNotes() {
    // This is a reference to the global, not a copy. EndDrop clears LastApp, so it has to stay
    // after the tests.
    const std::string& app = records::LastApp;
    Do(303, [&] {
        if (Is(app, "Netscape")) {
            Info({"Images can't be dragged", "and dropped from Netscape.", "", "Try using the eNotra Web", "browser."});
        } else if (!Is(app, "IE")) {
            // Other programs get the browser note only when gfOtherBrowser is not set, while
            // Netscape and IE have texts of their own.
            if (!records::gfOtherBrowser) NonStandardBrowserNote();
        } else {
            Info({"If you use  " + kQuote + "Accelerators" + kQuote + "  in  Internet  ",
                  "Explorer® 8 or 9, you may not be able ", "to retrieve any data by drag and drop.  ", "",
                  "Better  alternatives include saving all ", "or selected text on the Web page by  ",
                  "using the Import Menu  OR  by using  ", "the eNotra browser."},
                 "                        Drag/Drop Note");
        }
    });
    effect_ = ui::vbDropEffectNone;
    Do(304, [this] { Release(); });
    gfDropPadDrop = false;
    // Nothing was made: nothing of the drop may shape the next capture.
    ResetCaptureState();
    EndDrop();
}

// The first attempt fills the document from the dropped RTF or HTML; a retry goes through the
// selection hook. Later steps fall back to plain text if that failed or left nothing, and
// StoreDocument then saves what the document holds.
void Drop::RichTextBranch() {
    Do(311, [this] {
        records::GetRecNotes();
        effect_ = ui::vbDropEffectCopy;
        gsTask = "External Web text drop";
        gbCaptureNav = true;
    });
    Do(312, [] {
        RaiseMainWindow();
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(313, [this] {
        // The page must be read before the record is made: ReadSourcePage returns at once when
        // record_ is not zero, so the reverse order would never read it.
        ReadSourcePage();
        NewRecord();
    });
    // While this is set, Handle's error message adds the hint about images or links in the
    // selection.
    pasting_ = true;
    Do(314, [this] {
        if (selection_) {
            bool fromDrop = true;
            if (ImportHooks().CopySelectionOnPage) ImportHooks().CopySelectionOnPage(fromDrop);
        } else {
            // A format error here on the first attempt does not continue below. Handle sets
            // selection_ and throws, and the route then runs again through the branch above.
            SetDocumentRich(Rich());
        }
    });
    bool finished = false;
    Do(315, [&] {
        // The messages below belong to the selection path only. Showing either sets finished,
        // which skips the alignment, the plain text fallback and the table question.
        if (!selection_) return;
        if (DocumentEmpty())
            Info({"You dropped  an unknown  data  type on   ", "the eNotra Drop Target.", "",
                  "The program you dragged it from may  ", "offer it in a form eNotra cannot read.", "",
                  "You can try to save selected text or all text   ", "on  the  Web  page  with  the  Import Menu  ",
                  "or you can use the eNotra browser."},
                 "                   Unknown Data Type");
        else
            Info({"The program you dragged the text from ", "may not have given all of it.  ", "",
                  "Better alternatives include saving all ", "or selected text on the Web page by  ",
                  "using the Import Menu OR using the  ", "eNotra browser."});
        finished = true;
    });
    if (!finished) {
        Do(316, [this] {
            ui::DoEvents();
            pasting_ = false;
            if (rtf::RichTextBox* d = Document()) {
                // Selects the whole text, sets its alignment to 0 and removes the selection again.
                // The start has to be 0 before the length is set, or the selection would not cover
                // everything.
                d->SelStart(0);
                d->SelLength(static_cast<int>(d->Text().size()));
                d->SelAlignment(vb::Variant(0));
                d->SelLength(0);
            }
        });
        // Repeated outside the step, because an error in DoEvents would skip the same assignment
        // inside it.
        pasting_ = false;
        // Any error recorded so far in this drop makes the rich result doubtful, so the plain text
        // replaces it when there is some. The flag is cleared once that is done.
        if (errorSeen_) {
            Do(317, [&] {
                if (!selection_ && HasText()) SetDocumentText(Plain());
                errorSeen_ = false;
                finished = true;
            });
        }
        if (!finished) {
            Do(318, [&] {
                // A document holding nothing but blanks counts as empty. Rich text that produced
                // nothing visible is therefore replaced by the plain form, and no table question
                // follows.
                if (DocumentEmpty()) {
                    if (HasText()) SetDocumentText(Plain());
                    finished = true;
                }
            });
        }
        // Asked only when the rich text arrived without an error and left something in the
        // document.
        if (!finished) TableQuestion();
    }
    pasting_ = false;
    Do(319, [this] { StoreDocument(); });
    Finish();
}

void Drop::TableQuestion() {
    // The other program's selection is the dropped HTML here: it holds
    // table data from four cells on (a cell or two is mostly layout).
    std::string html;
    mainwin::Skip([&] {
        if (data_.GetFormat(ui::vbCFHTML)) html = data_.GetText(ui::vbCFHTML);
    });
    // Three cells end here without a question; four lead to it.
    if (TableCells(html) < 4) return;
    Do(320, [this] {
        // The first callback puts the plain text in place, the second restores the rich text and
        // falls back to plain if that leaves nothing. Both hold this, and the Drop is a local of
        // RouteDrop, so they may not be called after the route has returned.
        AskTableQuestions([this] { if (HasText()) SetDocumentText(Plain()); },
                          [this] {
                              SetDocumentRich(Rich());
                              if (DocumentEmpty() && HasText()) SetDocumentText(Plain());
                          });
    });
}

// Used when no rich text is offered, and directly by Classify for Chrome on Vista. It repeats
// Finish's steps itself, because the IE note has to come between finishing the capture and
// releasing the data.
void Drop::PlainTextBranch() {
    Do(331, [this] {
        gsTask = "External Web text drop";
        records::GetRecNotes();
        effect_ = ui::vbDropEffectCopy;
        gbCaptureNav = true;
    });
    Do(332, [] {
        RaiseMainWindow();
        if (mainwin::Form1Form* f = Main()) f->Toolbar1.Visible(true);
    });
    Do(333, [this] {
        // As in RichTextBranch, the page has to be read while record_ is still zero.
        ReadSourcePage();
        NewRecord();
    });
    Do(334, [] {
        mainwin::Form1Form* f = Main();
        const int slot = child::giMDI;
        // The slot is checked against 1 and the upper bound before it is used as an index. This
        // comes before the test of f, so the child's state is updated even when the main window is
        // not loaded.
        if (slot > 0 && slot <= child::UBoundMDI()) child::fState(slot).Icon = "rtb";
        if (!f) return;
        if (child::frmChildForm* a = child::ActiveChild())
            a->Icon(f->ChildImageList.ListImages(vb::Variant(2)).Picture);
        f->Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif"));
    });
    Do(335, [] {
        if (mainwin::Form1Form* f = Main()) f->lblImportStatus.Caption("  Offline  (saved)");
    });
    Do(336, [this] {
        if (!selection_) {
            SetDocumentText(Plain());
            return;
        }
        bool fromDrop = true;
        if (ImportHooks().CopySelectionOnPage) ImportHooks().CopySelectionOnPage(fromDrop);
        // A missing hook, or one that copied nothing, still leaves the plain text to use. The note
        // in the next step appears only if that gave nothing either.
        if (DocumentEmpty() && HasText()) SetDocumentText(Plain());
    });
    Do(337, [this] {
        if (DocumentEmpty() && selection_)
            Info({"You dropped  an unknown  data  type on   ", "the eNotra Drop Target.", "",
                  "The program you dragged it from may  ", "offer it in a form eNotra cannot read.", "",
                  "You can try to save selected or all text on",
                  "the  Web page  from the  Import Menu  or ", "you can use the eNotra browser."},
                 "               Unknown Data Type");
    });
    Do(338, [this] { StoreDocument(); });
    // Taken before FinishCapture and DoEvents, since either could change the shared LastApp before
    // the note is due.
    const bool fromIE = Is(records::LastApp, "IE");
    Do(339, [] {
        FinishCapture();
        ui::DoEvents();
    });
    if (fromIE)
        Do(340, [] { LinksAndImagesNote(); });
    Do(341, [this] { Release(); });
    gsTask.clear();
    Do(342, [] { child::FinalIconCheck(); });
    EndDrop();
}

// Takes text from a program that is no known Web source, so no page is read. A format error while
// the document is filled leaves this route, and Run goes on with WebTextRoute instead.
void Drop::OtherProgramRoute() {
    Do(351, [this] {
        effect_ = ui::vbDropEffectCopy;
        RaiseMainWindow();
    });
    // With neither rich nor plain text there is nothing to store, so the drop ends before a record
    // is made.
    if (!HasRich() && !HasText()) {
        Do(352, [] {
            if (!records::gfOtherBrowser) NonStandardBrowserNote();
        });
        effect_ = ui::vbDropEffectNone;
        Do(353, [this] { Release(); });
        gfDropPadDrop = false;
        ResetCaptureState();
        EndDrop();
        return;
    }
    Do(353, [this] { NewRecord(); });
    // The plain text wins whenever the drop offers it: a word processor's
    // rich text carries its own page layout.
    Do(354, [this] {
        if (HasText()) SetDocumentText(Plain());
        else SetDocumentRich(Rich());
    });
    Do(355, [] {
        // Classify has marked the drop as having no source address, so one left in the field from
        // earlier must not appear beside it.
        if (mainwin::Form1Form* f = Main()) f->txtAddress.Text("");
    });
    Do(356, [this] { StoreDocument(); });
    Finish();
    // The source program is told that nothing was taken although the text was stored. The two Web
    // text branches leave the effect at copy.
    effect_ = ui::vbDropEffectNone;
}

// Has to follow StoreDocument. Release empties the dropped data, so nothing after it can read the
// drop, and EndDrop comes last because it clears LastApp.
void Drop::Finish() {
    Do(391, [] { FinishCapture(); });
    Do(392, [this] { Release(); });
    gsTask.clear();
    Do(393, [] { child::FinalIconCheck(); });
    EndDrop();
}

}  // namespace droproute
}  // namespace capture
