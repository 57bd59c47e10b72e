// Removing a failed capture's record, the last record's number, a
// recordset's full count, the tutorial record's guard and closing dialogs.
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace records {
using namespace detail;

void DelRec(bool bNoNewChild) {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    // Whatever way DelRec ends, the header's change handling works again.
    struct Flags {
        ~Flags() {
            gfRecDeleted = false;
            mbAddBlankRec = false;
        }
    } flags;
    std::int32_t current = CurrentDocNum();
    if (current == 1) return;
    if (current == glLastDocNum || current == glLastCurRec) {
        if (giDebug > 0)
            ui::MsgBox("__DELREC__  EXITING to avoid deleting existing record  \rglLastDocNum: " + std::to_string(glLastDocNum) +
                       "\rglLastCurRec: " + std::to_string(glLastCurRec));
        return;
    }
    int line = 4;
    std::int32_t n = 0;
    try {
        // Only the row this capture appended is ever deleted, never an older
        // record, nor one the guards keep.
        std::int32_t target = glAppendedDocNum;
        bool ok = target > 1 && target != glLastDocNum && target != glLastCurRec &&
                  (glLastDocNum == 0 || target > glLastDocNum);
        if (ok && gfSaveAllText) {
            std::string title = vb::Trim(BoxText(H.txtTitle));
            ok = (title.empty() || StartsText(title, "Record #")) && !ReadShownDate(BoxText(H.txtDate));
        }
        if (ok) {
            FindDocNum(*rs, target);
            if (!rs->NoMatch()) {
                // The row goes with its keywords, pictures and favourites
                // links, in one transaction: a number used again inherits
                // nothing.
                dao::Database& d = *Db();
                d.BeginTrans();
                try {
                    DeleteDependents(d, target);
                    rs->Delete();
                    d.CommitTrans();
                } catch (...) {
                    d.Rollback();
                    throw;
                }
                n = target;
                glAppendedDocNum = 0;
            }
        }
        line = 5;
        gfRecDeleted = true;
        gfRecChanged = false;
        SaveButton(false);
        line = 6;
        if (!bNoNewChild) {
            // The window made for the record goes with it, whichever window
            // the user made active meanwhile: the live browser the page was
            // saved from stays, and goes on showing its page.
            ChildWindow a;
            const int made = *Slots().giNewMDI;
            if (made > 0 && Children().UBoundMDI && made <= Children().UBoundMDI()) {
                auto st = Children().fState(made);
                if (!(st.Closed && *st.Closed)) a = ChildAt(made);
            }
            if (!a && Children().IsActiveDBform && Children().IsActiveDBform()) a = ActiveChild();
            if (a) {
                std::string tag = Str(a.form->Tag());
                if (IsDigits(tag) && Children().fState) {
                    auto st = Children().fState(vb::CLng(vb::Variant(vb::Trim(tag))));
                    if (st.Closed) *st.Closed = true;
                }
                // Hidden first: the window that takes its place keeps a
                // maximised workspace maximised.
                a.form->Hide();
                a.form->WindowState(ui::vbNormal);
            }
        }
        line = 7;
        std::int32_t t = 0;
        vb::Variant last;
        try {
            last = Pref("LastCurrentRec");
        } catch (const vb::Error&) {
        }
        if (vb::HasValue(last)) {
            t = vb::CLng(last);
        } else {
            t = Children().GetLastDocNum ? Children().GetLastDocNum(n) : 0;
            if (t == 0) {
                rs->MoveLast();
                t = CurrentDocNum();
                if (giDebug > 0) ui::MsgBox("LastCurrentRec didn't have a value", ui::vbExclamation, "DelRec");
            }
        }
        line = 8;
        FindDocNum(*rs, t);
        if (rs->NoMatch() || rs->EOF_() || rs->BOF()) rs->MoveLast();
        RequeryX(*rs);
        line = 9;
        bool found = false;
        int top = Children().UBoundMDI ? Children().UBoundMDI() : -1;
        for (int i = 1; i <= top && !found; ++i) {
            auto st = Children().fState(i);
            if (st.Closed && *st.Closed) continue;
            ChildWindow c = ChildAt(i);
            if (c && c.Text1 && vb::Trim(Str(c.Text1->Tag())) == std::to_string(t)) {
                found = true;
                try {
                    c.form->SetFocus();
                } catch (const vb::Error&) {
                }
            }
        }
        // No window shows it, and the capture had one of its own in front:
        // it is shown in one (an open record window, or one made for it),
        // so that the header and the list never name a record beside a
        // window that shows another. A capture that opened no window left
        // the windows as they were.
        if (!found && !bNoNewChild) CheckWebRecord();
        else if (!found) DisableFields();
        // A maximised window stays so: the failed capture's record goes,
        // not the state the user left the windows in.
        line = 11;
        ShowFields();
        ShowKeys();
        gfRecChanged = false;
        SaveButton(false);
        line = 12;
        SyncNavBox(true);
        if (Others().SyncTV) Others().SyncTV();
        line = 13;
        if (H.SetRecordCount) {
            if (H.lstAllRecs && H.lstAllRecs->Visible())
                H.SetRecordCount(std::to_string(rs->RecordCount()));
            else if (H.TreeView1 && H.TreeView1->Visible() && H.TreeNodeCount)
                H.SetRecordCount(std::to_string(H.TreeNodeCount()));
        }
        line = 14;
        if (n != 0 && Others().SyncDelRecTV2) Others().SyncDelRecTV2(n);
        gfRecChanged = false;
        SaveButton(false);
    } catch (const vb::Error& e) {
        if (giDebug > 0 && e.Number() != vb::err::NoCurrentRecord) {
            ui::MsgBox("Error #" + std::to_string(e.Number()) + " occurred when\rtrying to delete a record.\r\rError: " +
                           e.Description(),
                       ui::vbInformation);
            LogErr("DelRec", e.Number(), e.Description(), line, "");
        }
        gfRecChanged = false;
        SaveButton(false);
    }
}

std::int32_t GetLastDBRecord() {
    auto& rs = Rst();
    if (!rs) return 0;
    std::int32_t n = 0;
    int line = 1;
    try {
        bool had = !(rs->BOF() || rs->EOF_());
        dao::Bookmark b{};
        if (had) b = rs->GetBookmark();
        line = 2;
        rs->MoveLast();
        n = vb::CLng(rs->Value("DocNum"));
        line = 3;
        if (had) rs->SetBookmark(b);
    } catch (const vb::Error& e) {
        DebugBox("GetLastDBRecord", e.Number(), e.Description(), line, ui::vbExclamation);
    }
    return n;
}

bool RequeryX(dao::Recordset& rs) {
    bool ok = true;
    dao::Bookmark b{};
    bool have = false;
    try {
        b = rs.GetBookmark();
        have = true;
    } catch (const vb::Error&) {
        ok = false;
    }
    try {
        rs.MoveLast();
        rs.MoveFirst();
    } catch (const vb::Error&) {
        ok = false;
    }
    try {
        if (have) rs.SetBookmark(b);
    } catch (const vb::Error&) {
        ok = false;
    }
    return ok;
}

namespace {
std::string DateAsText(const vb::Variant& v) { return vb::HasValue(v) ? vb::CStr(v) : std::string(); }
}  // namespace

void GetRecNotes() {
    auto& rs = Rst();
    if (!rs) return;
    std::int32_t kept = CurrentDocNum();
    try {
        FindDocNum(*rs, 1);
        if (!rs->NoMatch()) {
            gsRec1Notes = vb::HasValue(rs->Value("ForumName")) ? vb::CStr(rs->Value("ForumName")) : std::string();
            vb::Variant d = rs->Value("File Date");
            // Kept in the display order, so it is read back the same way.
            gsRec1Date = d.IsNull() ? std::string() : FormatShowDateValue(vb::CDate(d));
        }
    } catch (const vb::Error& e) {
        DebugBox("GetRecNotes", e.Number(), e.Description(), 0, ui::vbCritical);
    }
    ReturnTo(kept);
}

void RestoreRecNotes() {
    auto& rs = Rst();
    if (!rs) return;
    std::int32_t kept = CurrentDocNum();
    try {
        FindDocNum(*rs, 1);
        if (!rs->NoMatch()) {
            vb::Variant notes = rs->Value("ForumName");
            if (vb::HasValue(notes)) {
                if (giDebug > 0 && !SameText(vb::CStr(notes), gsRec1Notes))
                    ui::MsgBox(" ** Record 1 notes were REPLACED **\r\rOriginal: " + gsRec1Notes + "\rReplaced with: " +
                                   vb::CStr(notes),
                               ui::vbCritical, "RestoreRecNotes");
                if (!gsRec1Notes.empty()) {
                    rs->Edit();
                    rs->Fields("ForumName") = vb::Variant(gsRec1Notes);
                    rs->Update();
                }
            }
            vb::Variant date = rs->Value("File Date");
            if (vb::HasValue(date)) {
                auto keptDate = ReadShownDate(gsRec1Date);
                if (giDebug > 0 && !SameText(FormatShowDateValue(vb::CDate(date)), gsRec1Date))
                    ui::MsgBox(" ** Record 1 Date was REPLACED **\r\rOriginal: " + gsRec1Date + "\rReplaced with: " +
                                   DateAsText(date),
                               ui::vbCritical, "RestoreRecNotes");
                if (keptDate) {
                    rs->Edit();
                    rs->Fields("File Date") = vb::Variant(*keptDate);
                    rs->Update();
                }
            }
        }
    } catch (const vb::Error& e) {
        if (rs->EditMode() != 0) rs->CancelUpdate();
        DebugBox("RestoreRecNotes", e.Number(), e.Description(), 0, ui::vbCritical);
    }
    ReturnTo(kept);
}

void UnloadOtherForms() {
    std::vector<ui::Form*> others;
    for (ui::Form* f : ui::Forms()) {
        const std::string& name = f->Name();
        if (SameText(name, "Form1") || SameText(name, "eWiz") || SameText(name, "frmChild") || SameText(name, "form4") ||
            SameText(name, "Form1a") || f->MDIChild())
            continue;
        others.push_back(f);
    }
    for (ui::Form* f : others) f->Unload();
}

}  // namespace records
