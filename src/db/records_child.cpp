// Showing the current record in its child window, and what the active
// child's browser shows.
#include <filesystem>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "db/shown_page_check.h"
#include "platform/ui/tree_view.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/inet/file_address.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace records {
using namespace detail;

// Sorts a record by its stored web root. No value means a text record, "rtb". The search for
// ".pdf" ignores case and accepts it anywhere in the name, so "Report.PDF" and "a.pdf.html" both
// give "pdf"; the rest give "web".
std::string RecordKind(const vb::Variant& webRoot) {
    if (!vb::HasValue(webRoot)) return "rtb";
    return vb::InStr(1, vb::CStr(webRoot), ".pdf", vb::vbTextCompare) > 0 ? "pdf" : "web";
}

// Looks the web root up by record number, apart from the current record. No database, no matching
// row, a row without a value and a failed query all come back as an empty string, so a caller
// can't tell them apart.
std::string WebRootOf(std::int32_t docNum) {
    try {
        if (!db) return {};
        auto row = db->OpenRecordset("SELECT WebRoot FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot,
                                     {vb::Variant(docNum)});
        if (row->EOF_()) return {};
        const vb::Variant root = row->Fields("WebRoot").Value();
        return vb::HasValue(root) ? vb::CStr(root) : std::string();
    } catch (...) {
        app::PassOver();
        return {};
    }
}

// Builds the address the browser is sent to. With data path C:\Data, record 12 and "My%20Page.htm"
// it gives "C:/Data/Web/12/My Page.htm". Backslashes are turned only in the data path, not in the
// stored name.
std::string SavedFileAddress(const std::string& dataPath, std::int32_t docNum, const std::string& webRoot) {
    // Only the stored name may hold escapes for its blanks: the data folder's
    // own name is taken as it stands, "%" and all.
    std::string name = vb::Replace(webRoot, "%2520", " ", 1, -1, vb::vbTextCompare);
    name = vb::Replace(name, "%20", " ", 1, -1, vb::vbTextCompare);
    return vb::Replace(dataPath, "\\", "/") + "/Web/" + std::to_string(docNum) + "/" + name;
}

namespace detail {
// Without a PageDisplays hook the page counts as showing, so the wait in CheckWebRecord ends at
// once instead of running to its limit.
bool PageShows() { return !Children().PageDisplays || Children().PageDisplays(); }
}  // namespace detail

// Brings the current record into a child window. It settles the record's own fields first, then
// finds or opens a child slot, fills it as a saved page or as text, and last resets the change
// flags and the back and forward marks. Does nothing without an open recordset. Most of the work
// runs in numbered steps, so one that raises a vb::Error doesn't stop those after it.
void CheckWebRecord() {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    int line = 0;
    // Runs one stage and absorbs a vb::Error from it; other exception types pass through. The
    // number given is what the log reports as the line, so keep it distinct for each stage.
    auto step = [&](int l, auto&& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            // A stage can fail between Edit and Update; dropping the pending edit keeps a
            // half-made change from reaching later stages.
            if (rs->EditMode() != 0) rs->CancelUpdate();
            int n = e.Number();
            // Unset objects and missing files go unlogged, as does a number whose text contains
            // "-2", for example -2147467259.
            if (n != vb::err::ObjectVariableNotSet && n != vb::err::FileNotFound && std::to_string(n).find("-2") == std::string::npos)
                LogErr("CheckWebRecord 1", n, e.Description(), line, "");
        }
    };
    std::int32_t docNum = CurrentDocNum();
    vb::Variant webRoot;
    step(1, [&] {
        webRoot = rs->Value("WebRoot");
        if (docNum != 1) return;
        // The tutorial's date, written as a date value.
        vb::Variant d = rs->Value("File Date");
        // Null is tested first because CDate can't convert it. The row is written only when the
        // date differs, so showing the record again leaves it alone.
        if (d.IsNull() || vb::CDate(d) != vb::DateSerial(2012, 6, 1)) {
            rs->Edit();
            rs->Fields("File Date") = vb::Variant(vb::DateSerial(2012, 6, 1));
            rs->Update();
        }
    });
    gbIndexDocComplete = false;
    EnableFields();
    if (Others().ResetFinderStart) Others().ResetFinderStart();
    if (H.txtURL) H.txtURL->MousePointer(ui::vbDefault);
    std::string root = Str(webRoot);
    bool hasRoot = vb::HasValue(webRoot);
    std::string savedPath = app::SavedPagePath(docNum, root);
    // The disk is asked only when there is both a web root and a path to look for.
    bool fileThere = hasRoot && !savedPath.empty() && FileExist(savedPath);
    // The flag serves one showing. It skips the long error and the early return below, so the
    // record goes on to get a child window even if its file is missing.
    if (gfShowAfterDelete) {
        gfShowAfterDelete = false;
    } else if (hasRoot && !fileThere) {
        ChildWindow a = ActiveChild();
        step(6, [&] {
            if (a.WebBrowser1) a.WebBrowser1->Navigate("about:blank");
        });
        ShowFields();
        ShowKeys();
        // Caption, size and date are blanked after ShowFields and ShowKeys, so these values are
        // the last ones written.
        if (a) a.form->Caption("");
        SetBox(H.txtSize, "0");
        SetBox(H.txtDate, "");
        ui::MsgBox("Couldn't find " + root + ".\r\rRecord  #" + std::to_string(docNum) +
                       " may be corrupt, and it is   \rrecommended  that  you  delete  it  and\rre-import it.\r\rThis record "
                       "may not be corrupt, but may  \rsimply be the result of a failed import.",
                   ui::vbExclamation, "     Error - Possibly  Corrupt  Record");
        // Leaves before LastCurrentRec is stored and before a child slot is sought, so the
        // remembered record stays the earlier one.
        return;
    }
    step(7, [&] {
        ChildWindow a = ActiveChild();
        if (a) a.form->Enabled(true);
        if (Others().SetDoc) Others().SetDoc();
    });
    step(8, [&] {
        if (!rs->Value("Text1").IsNull() || *Slots().gfChildRecSwitch) return;
        if (!webRoot.IsNull()) {
            if (giDebug > 0)
                ui::MsgBox("/////// Record " + std::to_string(docNum) + " HAS NO TEXT ! //////\r\rTitle: " +
                               Str(rs->Value("Title")),
                           ui::vbCritical, " CheckWebRecord ");
            // A record with a web root but Null text is only logged, with a message box as well
            // when giDebug is above zero; its row isn't changed.
            LogErr("CheckWebRecord", 0, "", 971, "");
        } else {
            // A text record with Null text is given a single space, so Text1 is no longer Null
            // when it is loaded further down.
            rs->Edit();
            rs->Fields("Text1") = vb::Variant(" ");
            rs->Update();
        }
    });
    step(9, [&] {
        // While an import is busy the stored last record is left as it was.
        if (IsImportBusy() || !RstPrefs()) return;
        RstPrefs()->Edit();
        RstPrefs()->Fields("LastCurrentRec") = vb::Variant(docNum);
        RstPrefs()->Update();
    });
    // A record node picked in the favourites tree turns label editing to
    // manual; a record shown by any other way gives the folders back their
    // rename by a slow click.
    if (auto* tree = dynamic_cast<ui::TreeView*>(H.TreeView1)) tree->LabelEdit(ui::tvwAutomatic);
    ToolbarButton(7, false);
    ToolbarButton(8, false);
    if (H.txtRecNum && H.txtRecNum->Visible() && H.txtTitle) H.txtTitle->Visible(true);
    // Raised before a child window is focused or opened, and lowered in the branches below once
    // the child has been filled.
    gfDontRunActivate = true;
    bool isActive = false;
    int slot = Children().FindOpenRecordChild ? Children().FindOpenRecordChild(isActive) : 0;
    step(12, [&] {
        // Slot 0 means no open child holds this record. A slot marked closed is not focused
        // either, nor is anything while gfChildRecSwitch is set.
        if (slot == 0 || *Slots().gfChildRecSwitch || *Children().fState(slot).Closed) return;
        // Made active, the record's window takes a maximised window's
        // place maximised: the workspace stays as its user left it.
        try {
            FocusRecordWindow(*ChildAt(slot).form);
        } catch (const vb::Error&) {
        }
    });
    if (H.ShowOffline) H.ShowOffline();
    bool asked = false;
    // Opens a new child at most once per call, and not during startup or an import. The result
    // that matters is the captured slot, taken from whichever child is active afterwards; the
    // callers test that and ignore the return value.
    auto askForChild = [&](bool sizeFlag) {
        if (gfStartup || asked || !Children().ShowNewChild || IsImportBusy()) return false;
        asked = true;
        Children().ShowNewChild("", sizeFlag);
        ChildWindow a = ActiveChild();
        slot = FormSlot(a.form);
        return slot > 0;
    };
    auto kindTo = [&](int s, const std::string& word) {
        if (s > 0 && Children().fState) {
            auto st = Children().fState(s);
            if (st.Icon) *st.Icon = word;
        }
    };
    if (hasRoot) {
        std::string kind = RecordKind(webRoot);
        if (slot <= 0) askForChild(false);
        kindTo(slot, kind);
        // Only the case after a delete gets here with the file missing, since the other one
        // returned above.
        if (!fileThere) {
            ui::MsgBox("Couldn't find " + root, ui::vbInformation);
        } else if (slot > 0) {
            ChildWindow a = ActiveChild();
            step(41, [&] {
                // A slot whose window has gone (the bulk tools close every
                // window) shows nothing.
                if (!a) vb::Raise(vb::err::ObjectVariableNotSet, "Object variable not set");
                if (a.Text1) a.Text1->Visible(false);
                if (a.WebBrowser1) {
                    // Silent is set before the navigation below, so the page's script errors don't
                    // raise dialogs.
                    a.WebBrowser1->Silent(true);
                    a.WebBrowser1->Visible(true);
                }
                std::string title = vb::CStr(rs->Value("Title"));
                a.form->Caption(title);
                auto st = Children().fState(slot);
                if (st.Caption) *st.Caption = title;
                if (a.Text1) a.Text1->Tag(vb::Variant(std::to_string(docNum)));
                // The hidden text box is this record's from now on, as a text
                // record's is: the header's size and anything that reads the
                // window's text must never meet the record left there.
                if (!*Slots().gfChildRecSwitch) LoadChildText(a, Str(rs->Value("Text1")));
                // Icon 5 marks a pdf and 1 a web page; the text branch uses 2.
                if (Children().ChildIcon) a.form->Icon(Children().ChildIcon(kind == "pdf" ? 5 : 1));
            });
            *Slots().giMDI = static_cast<std::int16_t>(slot);
            if (H.SetAddress) H.SetAddress(savedPath);
            gfDontRunActivate = true;
            step(45, [&] {
                if (a.WebBrowser1) a.WebBrowser1->Navigate(SavedFileAddress(gsDataPath, docNum, root));
            });
            ui::DoEvents();
            // The page is given its time to show, and no more than it takes;
            // the check itself is made after the move (its refreshes take
            // seconds, and the user may go on meanwhile).
            WaitUntil(1500, [] { return PageShows(); });
            step(46, [&] {
                ShownPageCheck how;
                how.defer = true;
                CheckShownPage(std::move(how));
            });
            gfDontRunActivate = false;
        }
    } else {
        if (slot <= 0) askForChild(true);
        if (slot > 0) {
            *Slots().giMDI = static_cast<std::int16_t>(slot);
            kindTo(slot, "rtb");
            if (H.SetAddress) H.SetAddress("");
            ChildWindow a = ActiveChild();
            // Failures here are swallowed without a log entry, and the first one skips the rest of
            // the block. The flag is still lowered after it.
            try {
                if (!a) vb::Raise(vb::err::ObjectVariableNotSet, "Object variable not set");
                if (a.Text1) a.Text1->Visible(true);
                if (a.WebBrowser1) a.WebBrowser1->Visible(false);
                if (!*Slots().gfChildRecSwitch) LoadChildText(a, Str(rs->Value("Text1")));
                gfDontRunActivate = false;
                vb::Variant title = rs->Value("Title");
                auto st = Children().fState(slot);
                // With a Null title the window and its slot keep the caption they had.
                if (!title.IsNull()) {
                    a.form->Caption(vb::CStr(title));
                    if (st.Caption) *st.Caption = vb::CStr(title);
                }
                if (a.Text1) a.Text1->Tag(vb::Variant(std::to_string(docNum)));
                if (Children().ChildIcon) a.form->Icon(Children().ChildIcon(2));
                // Measured after loading, and on the RTF source, so formatting codes count towards
                // the size.
                if (st.Size && a.Text1) *st.Size = static_cast<std::int32_t>(vb::Len(a.Text1->TextRTF()));
            } catch (const vb::Error&) {
            }
            gfDontRunActivate = false;
        }
    }
    step(151, [&] {
        // A child shown at its own size lays its text box or browser out
        // again over its whole area, whichever of the two was just shown.
        ChildWindow a = ActiveChild();
        if (!a || a.form->WindowState() != ui::vbNormal || *Slots().giMaxChild != 0) return;
        // Widening by 10 and narrowing again, say 6000 to 6010 to 6000, makes the form resize yet
        // end at its old width.
        a.form->Width(a.form->Width() + 10);
        a.form->Width(a.form->Width() - 10);
    });
    // The change marks are cleared after the child is filled, so whatever loading did to them
    // isn't taken for an edit.
    gfRecChanged = false;
    SaveButton(false);
    *Slots().giChangedMDI = 0;
    step(153, [&] {
        if (H.txtRecNum && H.txtRecNum->Visible() && H.txtTitle) H.txtTitle->Visible(true);
        if (H.Toolbar1) H.Toolbar1->Visible(true);
    });
    step(154, [&] {
        ChildWindow a = ActiveChild();
        int s = FormSlot(a.form);
        std::string* bf = s > 0 && Children().fState ? Children().fState(s).BF : nullptr;
        // A record reached other than by back or forward starts afresh: both buttons off and the
        // slot's letters cleared. This must come before the marks below, or it would wipe them.
        if (!gfBackFwdNav) {
            if (Others().EnableBackForward) Others().EnableBackForward(false, false);
            if (bf) bf->clear();
            if (Others().ArmTimer && !(Others().TimerEnabled && Others().TimerEnabled("Timer33")))
                Others().ArmTimer("Timer33", 1000);
        }
        if (mfBackWB) {
            if (Others().EnableForward) Others().EnableForward(true);
            // The old "f" is removed before one is appended, so the letter occurs once and stands
            // last: "fb" becomes "bf". The forward case does the same with "b".
            if (bf) *bf = vb::Replace(*bf, "f", "") + "f";
        } else if (mfForwardWB) {
            if (Others().EnableBack) Others().EnableBack(true);
            if (bf) *bf = vb::Replace(*bf, "b", "") + "b";
        }
    });
}

// Copies the active browser's title and address into globals. A part that can't be read keeps its
// previous value, so the globals may still describe an earlier page.
void GetActiveBrowserInfo() {
    ChildWindow a = ActiveChild();
    if (a.WebBrowser1) {
        try {
            auto doc = a.WebBrowser1->Document();
            // Raising here sends a missing document down the same path as a failed title read,
            // which falls back to LocationName.
            if (!doc) vb::Raise(vb::err::ObjectVariableNotSet);
            gsIETitle = doc->title();
        } catch (const vb::Error&) {
            try {
                gsIETitle = a.WebBrowser1->LocationName();
            } catch (const vb::Error&) {
            }
        }
        try {
            gPreUrl = a.WebBrowser1->LocationURL();
        } catch (const vb::Error&) {
        }
    }
    // Runs even when there is no browser or the address couldn't be read; gUrlCheck then takes the
    // older gPreUrl.
    gUrlCheck = gPreUrl;
}

}  // namespace records
