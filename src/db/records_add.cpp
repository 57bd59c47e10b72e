// New records: the common append, a capture's record, the image-only record,
// the record of text from the program's own browser and a dropped PDF.
#include <filesystem>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/own_files.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace records {
using namespace detail;

namespace fs = std::filesystem;

namespace {
bool WebAddress(const std::string& s) {
    return vb::InStr(1, s, "http", vb::vbTextCompare) > 0 || vb::InStr(1, s, "ftp:", vb::vbTextCompare) > 0 ||
           vb::InStr(1, s, "feed:", vb::vbTextCompare) > 0;
}
// An address cut before its "#" part, unless that part carries a query.
std::string StripFragment(const std::string& url) {
    auto p = url.find('#');
    if (p == std::string::npos) return url;
    // The search starts at the "#", so a query before it does not count: "a?x=1#top" becomes
    // "a?x=1", while "a#top?x=1" stays whole.
    if (url.find_first_of("=?&%,", p) != std::string::npos) return url;
    return url.substr(0, p);
}
// Sets the flag and does not clear it, so a PDF found at an earlier step stays known. IsPdfUrl is
// asked after the plain text test has passed.
void PdfTest() {
    if ((vb::InStr(1, gUrl, ".pdf", vb::vbTextCompare) > 0 || vb::InStr(1, gUrl, ":pdf", vb::vbTextCompare) > 0) &&
        IsPdfUrl(gUrl))
        gfPdfSource = true;
}
}  // namespace

// The program's name and the full captions must match as a whole; the last list matches the start
// of a caption, which then goes on with the page's title.
bool SourceIsAnotherBrowser() {
    for (const char* app : {"Netscape", "Opera ", "Mozilla", "Firefox", "Avant"})
        if (SameText(LastApp, app)) return true;
    const std::string& cap = gLastAppFullCap;
    for (const char* whole : {"America Online", "America  Online", "Compuserve"})
        if (SameText(cap, whole)) return true;
    for (const char* head : {"America Online -", "America  Online -", "Compuserve -"})
        if (StartsText(cap, head)) return true;
    return false;
}

namespace {

// A capture's record that hit an error without its source address: the
// address is looked for once more where the capture's kind says it lies,
// so that the record does not end up without one.
void LookForTheSourceAgain() {
    // An address already found is not replaced.
    if (!gUrl.empty()) return;
    try {
        // The order matters, since several flags may be set at once: the first kind that matches
        // decides where to look, and the later ones are not tried even when it finds nothing.
        if (gfExternalSave) {
            if (SameText(LastApp, "Avant")) {
                if (Others().FindUrlInWindows) Others().FindUrlInWindows();
            } else if (Others().GetUrl) {
                Others().GetUrl();
            }
        } else if (gfSaveAllText) {
            if (WebAddress(gUrlWB)) gUrl = StripFragment(gUrlWB);
        } else if (gfWebImport && (SourceIsAnotherBrowser() || gfOtherBrowser)) {
            if (SameText(LastApp, "Avant") && Others().FindUrlInWindows) Others().FindUrlInWindows();
        } else if (gfWebImport) {
            if (gUrlWB.find("//") != std::string::npos) {
                gUrl = StripFragment(gUrlWB);
                PdfTest();
            }
        } else if (gfRtbDropPadDrop) {
            gUrl = StripFragment(gUrlWB);
            PdfTest();
        }
    } catch (const vb::Error&) {
        // The record keeps what the capture wrote; the error is logged.
    }
}
// Makes its own Edit and Update, so it is called while no other edit of the row is open. The text
// is cut to 254 characters to fit the column.
void WriteSource(const std::string& source) {
    auto& rs = Rst();
    rs->Edit();
    rs->Fields("SectionName") = vb::Variant(vb::Left(source, 254));
    rs->Update();
}
void Underline() {
    if (Header().txtURL) Header().txtURL->FontUnderline(WebAddress(Header().txtURL->Text()));
}
// Moves to the last record and leaves it current, so whatever concerns the record being left has
// to be done before. When the last record has no date, the text kept from before is the starting
// value.
std::string LastRecordDate(bool emptyFor1900) {
    auto& rs = Rst();
    std::string result = gsLastRecDate;
    rs->MoveLast();
    vb::Variant d = rs->Value("File Date");
    if (vb::HasValue(d)) {
        vb::DateTime value{};
        try {
            value = vb::CDate(d);
        } catch (const vb::Error& e) {
            LogErr("AddRec", e.Number(), e.Description(), 3, "gUrl = " + gUrl);
        }
        result = FormatLongDateValue(value);
    }
    // Day zero of a VB date is 30 December 1899, so a text with 1899 in it stands for no real date
    // and is emptied. With `emptyFor1900` a text with 1900 goes the same way.
    if (result.find("1899") != std::string::npos || (emptyFor1900 && result.find("1900") != std::string::npos))
        result.clear();
    return result;
}
void ShowRecordCount() {
    auto& H = Header();
    if (H.lstAllRecs && H.lstAllRecs->Visible() && H.SetRecordCount) H.SetRecordCount(std::to_string(Rst()->RecordCount()));
}
// Works on the current row and the header together and leaves a title that is there alone. Record
// 42 with an empty title box becomes "Record #42" in both.
void TitleOfRecordLeft() {
    auto& H = Header();
    if (!H.txtTitle || !H.txtTitle->Text().empty()) return;
    std::string t = "Record #" + std::to_string(CurrentDocNum());
    auto& rs = Rst();
    rs->Edit();
    rs->Fields("Title") = vb::Variant(t);
    rs->Update();
    H.txtTitle->Text(t);
}
}  // namespace

std::int32_t AppendRecordRow(bool title) {
    // Until this append has stored its row, no row is this capture's: a
    // clean-up after a failure removes nothing.
    glAppendedDocNum = 0;
    // When NewRecordRow throws, the assignment does not happen and the 0 stands; AddDroppedPdf
    // reads that as no row added.
    glAppendedDocNum = NewRecordRow(title);
    return glAppendedDocNum;
}

// Stores one row, makes it current and returns its number. Without `title` the Title column is
// left to the caller, as AddRecImageOnly and AddRecWB do. On failure the transaction is undone and
// the error passed on.
std::int32_t NewRecordRow(bool title) {
    auto& rs = Rst();
    if (!rs) vb::Raise(vb::err::ObjectVariableNotSet);
    // The number is one more than the last the table holds as the row is
    // stored, read inside the insert: another program may have added a
    // record since the records were read, and its number is its own. The
    // row and its first title reach the disk together.
    dao::Database& d = *Db();
    d.BeginTrans();
    std::int32_t n = 0;
    // Declared outside the try because the place is needed again after the commit.
    dao::Bookmark added{};
    try {
        rs->AddNew();
        rs->NumberOnUpdate("DocNum");
        rs->Update();
        added = rs->LastModified();
        // Storing a new row does not make it the current one; the bookmark moves there, so that
        // the number read next is the new row's own.
        rs->SetBookmark(added);
        n = vb::CLng(rs->Value("DocNum"));
        if (title) {
            rs->Edit();
            rs->Fields("Title") = vb::Variant("Record #" + std::to_string(n));
            rs->Update();
        }
        d.CommitTrans();
    } catch (...) {
        try {
            // The failure can come at any point, with a row half filled or the transaction already
            // ended, so each undo is tested for first. The pending edit goes before the rollback.
            if (rs->IsOpen() && rs->EditMode() != 0) rs->CancelUpdate();
            if (d.InTransaction()) d.Rollback();
        } catch (const vb::Error&) {
            // The failure that ended the append is the one to tell.
        }
        throw;
    }
    // The rows are read afresh once the commit is through, which loses the place; the bookmark
    // makes the new row current again, as the callers go on to edit it.
    rs->Requery();
    rs->SetBookmark(added);
    return n;
}

// Adds a capture's or a drop's record in numbered steps: title the record left, append the row,
// open a child window, give it its kind, find the source, store source and text. A step that fails
// is logged and the next one runs; a failed append or a window that does not open ends the
// routine. `sText` is used for drops, and the global capture flags choose the path through the
// rest.
void AddRec(std::string sText) {
    auto& H = Header();
    auto& rs = Rst();
    int line = 1;
    // Set when the page's own browser gave an address with "//" in it; step 14 then has nothing
    // left to find.
    bool urlKnown = false;
    auto log = [&](const vb::Error& e) {
        LogErr("AddRec", e.Number(), e.Description(), line, "gUrl = " + gUrl + "\r\ngUrlWB = " + gUrlWB);
        // From the append on, a missing object is also told to the user; in the steps before it,
        // it is just logged.
        if (line >= 4 && e.Number() == vb::err::ObjectVariableNotSet)
            ui::MsgBox("Error #" + std::to_string(e.Number()) + " occurred \rwhen trying to add a new record.\r\rIt is "
                       "recommended that you close\reNotra and then reopen it.",
                       ui::vbInformation);
        LookForTheSourceAgain();
    };
    // Runs one step and records its number for the log. An edit left open by the failure is
    // cancelled first, so that it cannot mix with the Edit of a later step.
    auto step = [&](int l, auto&& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            if (rs && rs->EditMode() != 0) rs->CancelUpdate();
            log(e);
        }
    };
    if (!rs) return;
    step(1, [&] {
        if (!gfOtherBrowser && (gfWebImport || gfRtbDropPadDrop || gfWBCapture)) GetActiveBrowserInfo();
    });
    // Has to come before step 3, whose MoveLast makes another record current; the title would then
    // go to the wrong row.
    step(2, [&] {
        if (Children().IsActiveDBform && Children().IsActiveDBform()) TitleOfRecordLeft();
    });
    step(3, [&] {
        gsLastRecDate = LastRecordDate(true);
        ui::DoEvents();
    });
    bool appended = false;
    std::string refused;
    bool mendable = false;
    // The row comes with its first title: one write, not two.
    step(4, [&] {
        try {
            AppendRecordRow(true);
        } catch (const vb::Error& e) {
            // A missing object has its own message in `log`, so `refused` stays empty and the box
            // further down is not shown as a second one.
            if (e.Number() != vb::err::ObjectVariableNotSet) refused = WhyRefused(e);
            mendable = IsRefusedWrite(e.Number());
            // Passed on so that `step` cancels the open edit and logs the error; `appended` stays
            // false.
            throw;
        }
        appended = true;
    });
    if (!appended) {
        // Said at once and in full: what the user asked for is not there,
        // and a capture that goes on without its record would blame the
        // page or the network for it.
        std::vector<std::string> lines = {"eNotra could not add a new record:", refused, "", "Nothing was saved."};
        if (mendable)
            lines.insert(lines.end(), {"Make room on the disk (or close the", "program that writes to the database)",
                                       "and try again."});
        if (!refused.empty()) app::Box(app::Lines(lines), app::vbOKOnly | app::vbExclamation, "Record Not Added");
        return;
    }
    try {
        ChildWindow a = ActiveChild();
        if (a.Text1) {
            a.Text1->SelBullet(vb::Variant(false));
            a.Text1->SelIndent(vb::Variant(0));
        }
    } catch (const vb::Error&) {
    }
    step(6, [&] { ClearHeaderFields(); });
    step(7, [&] {
        gfRecChanged = false;
        SaveButton(false);
    });
    try {
        // Read now, while the active child is still the window with the captured page. Once the
        // new child is open, ActiveChild would give that one's browser.
        if (!gfOtherBrowser && !gfSaveAllText && !gfSaveSelectedText && (gfWebImport || gfRtbDropPadDrop || gfAddSelection)) {
            ChildWindow a = ActiveChild();
            if (a.WebBrowser1) {
                gUrl = StripFragment(a.WebBrowser1->LocationURL());
                gUrlCheck = gUrl;
                PdfTest();
                urlKnown = gUrl.find("//") != std::string::npos;
            }
        }
    } catch (const vb::Error&) {
    }
    // The new record's child window: five attempts.
    line = 9;
    // The count before the first attempt is the measure for all of them: with 3 windows open, an
    // attempt has worked when there are 4.
    int before = Children().GetTotalChildren ? Children().GetTotalChildren() : 0;
    bool open = false;
    for (int attempt = 1; attempt <= 5 && !open; ++attempt) {
        if (Children().ShowNewChild) Children().ShowNewChild("addrec", false);
        ui::DoEvents();
        int now = Children().GetTotalChildren ? Children().GetTotalChildren() : 0;
        if (now == before + 1) {
            open = true;
            break;
        }
        if (giDebug > 0)
            ui::MsgBox("Addrec FAILED to add a new child.\r trying again   (not DELETING Record #" +
                           std::to_string(glAppendedDocNum),
                       ui::vbCritical);
        if (attempt < 5) {
            ChildWindow a = ActiveChild();
            // Points giMDI back at the window that is really active before the next try. After the
            // fifth try there is no next one, so this is left out.
            if (FormSlot(a.form)) *Slots().giMDI = FormSlot(a.form);
        }
    }
    if (!open) {
        // The row is already stored, so it is removed again; otherwise an empty record would
        // remain. gbCancelImport tells the callers, such as AddDroppedPdf, that there is no record
        // to go on with.
        DelRec(true);
        ui::MsgBox("eNotra  failed  to  create  a new\rwindow for this import.  Please \rtry again. \r\rIf it fails a "
                   "second  time,  then\rreboot your computer and try\rto empty your Temp folder.",
                   ui::vbInformation, "An Error Occurred.  Aborting ...");
        gbCancelImport = true;
        return;
    }
    gfNewRecChild = true;
    step(10, [&] {
        ChildWindow c = ChildAt(*Slots().giNewMDI);
        if (c) c.form->SetFocus();
    });
    step(11, [&] { SetBox(H.txtTitle, "Record #" + std::to_string(CurrentDocNum())); });
    step(12, [&] {
        ChildWindow a = ActiveChild();
        if (!a) return;
        // Keeps the three signs of a window's kind in step: its icon, the word in its state entry,
        // and which of the text box and the browser is visible.
        auto kind = [&](int icon, const char* word, bool page) {
            if (Children().ChildIcon) a.form->Icon(Children().ChildIcon(icon));
            if (Children().fState) {
                auto st = Children().fState(*Slots().giMDI);
                if (st.Icon) *st.Icon = word;
            }
            if (a.Text1) a.Text1->Visible(!page);
            if (a.WebBrowser1) a.WebBrowser1->Visible(page);
        };
        if (gfExternalSave || gfWebImport) {
            // gUrl can be a PDF's address here if it was read from the browser above, so the kind
            // is decided by the address and not by the capture flag.
            bool pdf = IsPdfUrl(gUrl);
            kind(pdf ? 5 : 1, pdf ? "pdf" : "web", true);
            // Keeps the browser control from opening dialogs of its own during the capture.
            if (a.WebBrowser1) a.WebBrowser1->Silent(true);
        } else if (gfAddSelection || gfSaveAllText) {
            // This test comes before those for drops, so a capture of text is shown as text even
            // when a drop flag is set too.
            kind(2, "rtb", false);
        } else if ((gfDropPadDrop || gfRtbDropPadDrop) && vb::InStr(1, gsLocalFile, ".pdf", vb::vbTextCompare) > 0) {
            kind(5, "pdf", true);
        } else if (gfDropPadDrop || gfRtbDropPadDrop) {
            kind(2, "rtb", false);
            if (!a.Text1) return;
            // An empty drop gets a single blank, and the row is not written here; step 16 stores
            // the window's text.
            if (sText.empty()) {
                a.Text1->Text(" ");
                return;
            }
            // Either mark is enough to take the text as RTF; anything else goes in as plain text,
            // so that it is not read as markup.
            if (sText.find("\\par") != std::string::npos || sText.find("\\rtf1") != std::string::npos)
                a.Text1->TextRTF(sText);
            else
                a.Text1->Text(sText);
            if (!gsLocalFile.empty()) SetBox(H.txtURL, gsLocalFile);
            rs->Edit();
            rs->Fields("SectionName") = vb::Variant(vb::Left(gsLocalFile, 255));
            // Stored as the text box gives it back and not as `sText` came in, so the row matches
            // what the window shows.
            rs->Fields("Text1") = vb::Variant(ChildText(a));
            rs->Update();
        }
    });
    // Loading the boxes and bringing the lists up to date must not count as an edit by the user,
    // so the changed mark and the save button are reset after each of the two.
    step(13, [&] {
        ShowFields();
        gfRecChanged = false;
        SaveButton(false);
        ShowRecordCount();
        SyncNavBox(true);
        if (Others().SyncTV) Others().SyncTV();
        gfRecChanged = false;
        SaveButton(false);
        if (!gfSaveAllText) gfNewRecord = true;
        if (Others().UpdateImages) Others().UpdateImages();
    });
    // Looks for the address where the capture's kind says it lies, unless step 8's reading gave
    // one or the record comes from a dropped address. It fills globals and writes nothing to the
    // row; step 15 does that.
    step(14, [&] {
        if (urlKnown || gfUrlDropRecord) return;
        ChildWindow a = ActiveChild();
        if (gfExternalSave) {
            // GetUrl or the window search is run when gUrl holds no web address yet, so that one
            // already found is not overwritten.
            if (!WebAddress(gUrl)) {
                if (SameText(LastApp, "Avant")) {
                    if (Others().FindUrlInWindows) Others().FindUrlInWindows();
                } else if (Others().GetUrl) {
                    Others().GetUrl();
                }
            }
        } else if (gfSaveAllText) {
            if (vb::InStr(1, gUrlWB, "http", vb::vbTextCompare) || vb::InStr(1, gUrlWB, "ftp:", vb::vbTextCompare)) {
                gUrl = StripFragment(gUrlWB);
                gUrlCheck = gUrl;
            }
        } else if (gfWebImport && gfOtherBrowser) {
            if (SameText(LastApp, "Avant") && !StartsText(gUrl, "http") && !StartsText(gUrl, "ftp:")) {
                if (Others().FindUrlInWindows) Others().FindUrlInWindows();
                gUrlCheck = gUrl;
            }
        } else if (gfWebImport) {
            // The address noted at the capture comes first; without "//" in it, the one the active
            // browser shows now is taken.
            if (gUrlWB.find("//") != std::string::npos)
                gUrl = StripFragment(gUrlWB);
            else if (a.WebBrowser1)
                gUrl = StripFragment(a.WebBrowser1->LocationURL());
            gUrlCheck = gUrl;
            PdfTest();
        } else if (gfRtbDropPadDrop && !gUrlWB.empty()) {
            gUrl = StripFragment(gUrlWB);
            gUrlCheck = gUrl;
            PdfTest();
        }
    });
    // The source and the text reach the disk together.
    WritesTogether together;
    // Writes the source to the row and the header. A word processor's text drop is left out, since
    // it has no web source and keeps what step 12 wrote.
    step(15, [&] {
        if (gsTask == "External word processor text drop") return;
        ChildWindow a = ActiveChild();
        // The folder's name is looked for with either separator, as the path may be written in
        // Windows or in Unix style.
        bool savedPage = vb::InStr(1, gUrl, "Notra\\Web", vb::vbTextCompare) > 0 ||
                         vb::InStr(1, gUrl, "Notra/Web", vb::vbTextCompare) > 0;
        if (savedPage && (gfRtbDropPadDrop || gfWebImport || gfWBCapture)) {
            // One of the program's own saved pages: its web address, never
            // the saved file's.
            if (a.WebBrowser1) gUrl = StripFragment(a.WebBrowser1->LocationURL());
            gUrlCheck = gUrl;
            if (WebAddress(gUrl)) {
                WriteSource(gUrl);
                SetBox(H.txtURL, gUrl);
                if (H.txtURL) H.txtURL->FontUnderline(true);
                PdfTest();
            } else if (!gPreUrl.empty()) {
                gUrl = StripFragment(gPreUrl);
                PdfTest();
                // For an external save or a web import, an address that does not begin with http
                // is kept out of the record; for the other kinds it is written as it is.
                if ((gfExternalSave || gfWebImport) && !StartsText(gPreUrl, "http")) {
                    if (giDebug > 0) ui::MsgBox("Non-http string being added to txtURL", ui::vbExclamation, "AddRec");
                } else {
                    WriteSource(gPreUrl);
                    SetBox(H.txtURL, gPreUrl);
                    Underline();
                }
            }
            return;
        }
        // Stricter than WebAddress: the text must begin with the scheme, since this is what goes
        // into the record as its source.
        bool web = StartsText(gUrl, "http") || StartsText(gUrl, "ftp:");
        if (!web && (gfExternalSave || gfWebImport || gfAddSelection || gfSaveAllText)) {
            if (giDebug > 0) ui::MsgBox("gUrl doesn't start with http\rgUrl: " + gUrl, ui::vbCritical, "AddRec");
            // Firefox has a lookup of its own. For the others the windows are searched first, and
            // GetUrl is asked when that still gives no address.
            if (SameText(LastApp, "Firefox")) {
                if (Others().GetFF2) Others().GetFF2();
            } else {
                if (Others().FindUrlInWindows) Others().FindUrlInWindows();
                if (!StartsText(gUrl, "http") && !StartsText(gUrl, "ftp:") && Others().GetUrl) Others().GetUrl();
            }
        }
        // Tested afresh, because the lookups above may have changed gUrl. With no address the
        // source column keeps what it has, such as the dropped file's path from step 12.
        if (StartsText(gUrl, "http") || StartsText(gUrl, "ftp:")) {
            WriteSource(gUrl);
            SetBox(H.txtURL, gUrl);
            gUrlCheck = gUrl;
        }
        gfRecChanged = false;
        SaveButton(false);
        Underline();
    });
    // The last step, so that the text stored is what the window holds after all the others. A
    // window without a text box leaves the column as it is.
    step(16, [&] {
        gfRecChanged = false;
        SaveButton(false);
        ChildWindow a = ActiveChild();
        if (!a || !a.Text1) return;
        rs->Edit();
        rs->Fields("Text1") = vb::Variant(ChildText(a));
        rs->Update();
    });
}

// Adds a record that has a title, today's date and a blank text, in the active window; unlike
// AddRec it opens no child. Once the row is appended, everything for it is written in a single
// edit in step 7.
void AddRecImageOnly() {
    auto& H = Header();
    auto& rs = Rst();
    int line = 1;
    auto step = [&](int l, auto&& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            ui::MsgBox("Error #" + std::to_string(e.Number()) + " occurred \rwhen trying to add a new record.\r\rError: " +
                           e.Description(),
                       ui::vbInformation);
            LogErr("AddRecImageOnly", e.Number(), e.Description(), line, "");
        }
    };
    if (!rs) return;
    bool appended = false;
    step(1, [&] {
        AppendRecordRow();
        appended = true;
    });
    // Without a row of its own the routine would go on to overwrite the record that is current.
    if (!appended) return;
    ShowRecordCount();
    // Stays set while the header and the window are filled for the blank record, and is reset at
    // the end.
    mbAddBlankRec = true;
    ChildWindow a = ActiveChild();
    try {
        if (a.Text1) {
            a.Text1->SelBullet(vb::Variant(false));
            a.Text1->SelIndent(vb::Variant(0));
        }
    } catch (const vb::Error&) {
    }
    if (H.lstKeys) H.lstKeys->Clear();
    // Called after the boxes are set as well as here, so that filling them does not pass for a
    // change by the user.
    auto clear = [] {
        gfRecChanged = false;
        SaveButton(false);
    };
    clear();
    step(7, [&] {
        std::int32_t n = CurrentDocNum();
        // One edit spans the whole step, so title, date and text are stored by the single Update
        // below, or not at all.
        rs->Edit();
        SetBox(H.txtTitle, "Record #" + std::to_string(n));
        clear();
        rs->Fields("Title") = vb::Variant(BoxText(H.txtTitle));
        // Today's date as a date value: nothing is read back in another order.
        rs->Fields("File Date") = vb::Variant(vb::Date());
        SetBox(H.txtDate, FormatShowDateValue(vb::Date()));
        if (!BoxText(H.txtURL).empty()) {
            SetBox(H.txtURL, "");
            rs->Fields("SectionName") = vb::Variant("");
            clear();
        }
        if (!BoxText(H.txtSource).empty()) {
            SetBox(H.txtSource, "");
            rs->Fields("ForumName") = vb::Variant("");
            clear();
        }
        if (a.Text1) a.Text1->Text(" ");
        // The same single blank as in the window, so that the row and the text box agree.
        rs->Fields("Text1") = vb::Variant(" ");
        SetBox(H.txtRecNum, std::to_string(n));
        SetBox(H.txtSize, "0");
        clear();
        rs->Update();
        clear();
        // Set after the Update, so the window carries the number of a row that was really stored.
        if (a.Text1) a.Text1->Tag(vb::Variant(std::to_string(n)));
    });
    ShowRecordCount();
    if (a) a.form->Caption(BoxText(H.txtTitle));
    EnableFields();
    if (a.WebBrowser1) a.WebBrowser1->Visible(false);
    if (a.Text1) a.Text1->Visible(true);
    mbAddBlankRec = false;
    clear();
}

// Adds a record for text taken from the program's own browser. The address is read while the
// page's window is still active, then come the row, a new child shown as text, the title and the
// source. The text itself is not stored here.
void AddRecWB() {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    int line = 1;
    // Its destructor runs at each way out, so the returns below need no reset of their own.
    struct ClearBlank {
        ~ClearBlank() { mbAddBlankRec = false; }
    } clearBlank;  // also when the routine gives up
    auto step = [&](int l, auto&& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            // The steps after a failed one open edits of their own, so a pending one must not be
            // left behind.
            if (rs->EditMode() != 0) rs->CancelUpdate();
            if (e.Number() == vb::err::ObjectVariableNotSet)
                ui::MsgBox("Error #" + std::to_string(e.Number()) + " occurred \rwhen trying to add a new record.",
                           ui::vbInformation);
            LogErr("AddRecWB", e.Number(), e.Description(), line, "");
        }
    };
    // Before step 3 for the same reason as in AddRec: MoveLast leaves the record whose title is
    // meant.
    step(1, [&] { TitleOfRecordLeft(); });
    step(2, [&] {
        ChildWindow a = ActiveChild();
        if (a.WebBrowser1) gUrl = StripFragment(a.WebBrowser1->LocationURL());
        gUrlCheck = gUrl;
        GetActiveBrowserInfo();
    });
    // With false, a date in 1900 is kept and one in 1899 is still emptied.
    step(3, [&] { gsLastRecDate = LastRecordDate(false); });
    bool appended = false;
    int before = 0;
    step(4, [&] {
        std::int32_t n = AppendRecordRow();
        // Set directly after the row is stored, so that it tells of the append alone and not of
        // the header lines that follow.
        appended = true;
        SetBox(H.txtRecNum, std::to_string(n));
        gfRecChanged = false;
        SaveButton(false);
        mbAddBlankRec = true;
        before = Children().GetTotalChildren ? Children().GetTotalChildren() : 0;
    });
    if (!appended) return;
    bool open = false;
    // Counts from 0 and gives up after the try made at 3, which makes four attempts; a try has
    // worked when there is exactly one window more than before.
    for (int retries = 0;; ++retries) {
        if (Children().ShowNewChild)
            Children().ShowNewChild(gsTask.find("Internal") != std::string::npos ? "addrec" : "addrec2", false);
        ChildWindow a = ActiveChild();
        if (a && !StartsText(BoxText(H.txtTitle), "Record #")) a.form->Caption("");
        ui::DoEvents();
        if ((Children().GetTotalChildren ? Children().GetTotalChildren() : 0) == before + 1) {
            open = true;
            break;
        }
        if (giDebug > 0)
            ui::MsgBox("AddrecWB FAILED to add a new child.\r trying again   (not DELETING Record #" +
                           std::to_string(glAppendedDocNum),
                       ui::vbCritical);
        if (retries >= 3) break;
        a = ActiveChild();
        if (FormSlot(a.form)) *Slots().giMDI = FormSlot(a.form);
    }
    if (!open) {
        // The stored row is taken back, as in AddRec. When a series of links is being saved, that
        // series is told to stop as well.
        DelRec(true);
        if (gfLinksSave) gfLinksAbort = true;
        gbCancelImport = true;
        return;
    }
    gfNewRecChild = true;
    step(6, [&] {
        if (Others().EnableBackForward) Others().EnableBackForward(false, false);
        ChildWindow a = ActiveChild();
        if (Children().fState) {
            auto st = Children().fState(*Slots().giMDI);
            // Drops the letters b and f from the window's state, in line with the back and forward
            // buttons switched off above: "bf" becomes an empty text.
            if (st.BF) *st.BF = vb::Replace(vb::Replace(*st.BF, "b", ""), "f", "");
            if (st.Icon) *st.Icon = "rtb";
        }
        if (a.Text1) a.Text1->Visible(true);
        if (a.WebBrowser1) a.WebBrowser1->Visible(false);
        if (a && Children().ChildIcon) a.form->Icon(Children().ChildIcon(2));
    });
    // The row was appended without a title, so its title is written here, through the header box.
    step(7, [&] {
        std::int32_t n = CurrentDocNum();
        rs->Edit();
        SetBox(H.txtTitle, "Record #" + std::to_string(n));
        gfRecChanged = false;
        SaveButton(false);
        rs->Fields("Title") = vb::Variant(BoxText(H.txtTitle));
        SetBox(H.txtRecNum, std::to_string(n));
        if (!BoxText(H.txtSource).empty()) {
            SetBox(H.txtSource, "");
            gfRecChanged = false;
            SaveButton(false);
            rs->Fields("ForumName") = vb::Variant("");
        }
        rs->Update();
    });
    ShowRecordCount();
    // The first of gUrl, gUrlWB and gPreUrl that serves is taken; the first two must look like web
    // addresses, while the last need only be filled. With none, the return also skips the
    // underline.
    step(9, [&] {
        // Every source is cut to what the column holds.
        if (WebAddress(gUrl)) {
            WriteSource(gUrl);
            SetBox(H.txtURL, gUrl);
        } else if (WebAddress(gUrlWB)) {
            // The row and the box get the address with its "#" part; gUrl is cut afterwards for
            // the later comparisons.
            WriteSource(gUrlWB);
            SetBox(H.txtURL, gUrlWB);
            gUrl = StripFragment(gUrlWB);
            gUrlCheck = gUrl;
        } else if (!gPreUrl.empty()) {
            WriteSource(gPreUrl);
            SetBox(H.txtURL, WebAddress(gPreUrl) ? gPreUrl : gUrl);
            gUrl = StripFragment(gPreUrl);
            gUrlCheck = gUrl;
        } else {
            return;
        }
        if (H.txtURL) H.txtURL->FontUnderline(true);
    });
    // Comes after the source is written, so that the header is filled from the finished row.
    step(10, [&] {
        ShowFields();
        ShowKeys();
    });
    gfRecChanged = false;
    SaveButton(false);
}

namespace {
const char* const kPdfNotes = "Can't search for text in PDF files. Be sure to use keywords or eNotra Favorites.";
}

// Makes a record through AddRec, copies the file into the record's own folder and points the
// window at the copy. It goes on only when the current record is the one just appended, because
// the steps after that delete files and overwrite columns.
void AddDroppedPdf(std::string sPath) {
    auto& H = Header();
    gfPdfSource = true;
    bool wasCancelled = gbCancelImport;
    // Cleared for the call, so that a true value afterwards comes from this AddRec and not from an
    // earlier import; the old value is put back once the record is certain.
    gbCancelImport = false;
    auto fail = [&](const std::string& what) {
        ui::MsgBox("An error, " + what + " ,\roccurred when trying to save\r" + sPath, ui::vbExclamation);
    };
    AddRec("");
    // When AddRec gave up its row is gone, and when the row could not be
    // appended there never was one: the record now current is somebody
    // else's and must not be touched.
    if (gbCancelImport) return;
    if (glAppendedDocNum <= 0) {
        // AddRec said why.
        gbCancelImport = true;
        return;
    }
    // A row was added, but another record has become current since. Going on would write the PDF's
    // name and source into that one.
    if (CurrentDocNum() != glAppendedDocNum) {
        fail("no new record could be added");
        gbCancelImport = true;
        return;
    }
    gbCancelImport = wasCancelled;
    auto& rs = Rst();
    std::string docNum = std::to_string(CurrentDocNum());
    // The folder is named after the record's number: record 12 uses "Web/12" below the data
    // folder.
    fs::path folder = fs::path(gsDataPath) / "Web" / docNum;
    std::error_code ec;
    vb::own::MakeFolders(folder.string());
    // A PDF or log left in a folder of this number is removed before the copy; files of other
    // kinds stay. If the folder cannot be read, the loop has nothing to go through.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string ext = vb::LCase(entry.path().extension().string());
        if (entry.is_regular_file() && (ext == ".pdf" || ext == ".log")) fs::remove(entry.path(), ec);
    }
    // The name is the path's last component, on either separator, so the
    // copy stays inside the record folder.
    std::string unquoted = vb::Replace(sPath, "\"", "");
    // "C:\docs\a.pdf" gives "a.pdf"; a path without a separator is the name itself.
    std::string name = unquoted.substr(unquoted.find_last_of("/\\") == std::string::npos ? 0 : unquoted.find_last_of("/\\") + 1);
    // A path that ends in a separator leaves an empty name, and the two dot names mean folders;
    // none of them can name the copy.
    if (name.empty() || name == "." || name == "..") {
        fail("Bad file name");
        return;
    }
    fs::path target = folder / name;
    ec = vb::own::CopyFile(unquoted, target.string());
    if (ec) fail(ec.message());
    gsPageTitle = name;
    {
        std::error_code sec;
        // Measured on the copy and not on the source, so a copy that is not there shows as size 0.
        auto n = fs::file_size(target, sec);
        SetBox(H.txtSize, SizeText(sec ? 0 : static_cast<long>(n)));
    }
    SetBox(H.txtURL, unquoted);
    SetBox(H.txtSource, kPdfNotes);
    try {
        rs->Edit();
        rs->Fields("WebRoot") = vb::Variant(name);
        rs->Fields("ForumName") = vb::Variant(BoxText(H.txtSource));
        // The column takes 255 characters at most; the header box above shows the path in full.
        rs->Fields("SectionName") = vb::Variant(vb::Left(unquoted, 255));
        rs->Update();
    } catch (const vb::Error& e) {
        if (rs->EditMode() != 0) rs->CancelUpdate();
        fail(e.Description());
    }
    ChildWindow a = ActiveChild();
    if (a.Text1) a.Text1->Visible(false);
    if (a.WebBrowser1) {
        a.WebBrowser1->Visible(true);
        try {
            // Opens the copy in the record's folder, so what is shown is what the record keeps,
            // not the file that was dropped.
            a.WebBrowser1->Navigate(target.string());
        } catch (const vb::Error& e) {
            fail(e.Description());
        }
    }
}

}  // namespace records
