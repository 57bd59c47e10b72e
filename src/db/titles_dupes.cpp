// Clean, distinct titles.
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace records {
using namespace detail;

namespace {
std::string Cleaned(const std::string& t) { return vb::Replace(vb::Replace(t, "\"", "'"), "|", " "); }

// The windows that show record `docNum` bear its new title: a mark given
// to tell it from another record's title is what the user must see there.
void CaptionRecordWindows(std::int32_t docNum, const std::string& title) {
    const ChildHooks& c = Children();
    if (!c.UBoundMDI || !c.MDI || !c.GetChildDocNum) return;
    for (int slot = 0; slot <= c.UBoundMDI(); ++slot) {
        try {
            ChildWindow w = c.MDI(slot);
            if (!w || c.GetChildDocNum(slot) != docNum) continue;
            if (c.fState) {
                ChildStateRef st = c.fState(slot);
                if (st.Closed && *st.Closed) continue;
                if (st.Caption) *st.Caption = title;
            }
            w.form->Caption(title);
        } catch (const vb::Error&) {
            // A slot without its window has no caption to change.
        }
    }
}
}  // namespace

std::string DupeMark(std::int32_t docNum) { return "  #" + std::to_string(docNum); }

bool CleanTitle() {
    auto* box = Header().txtTitle;
    if (!box) return true;
    try {
        if (vb::Trim(box->Text()).empty()) {
            bool pending = gfRecChanged;
            box->Text("Record #" + std::to_string(CurrentDocNum()));
            if (!pending) {
                gfRecChanged = false;
                SaveButton(false);
            }
        }
        box->Text(vb::Trim(box->Text()));
        box->Text(Cleaned(box->Text()));
    } catch (const vb::Error&) {
    }
    return true;
}

void ChangeDupeTitle(std::string sNewTitle) {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    std::string T = Cleaned(sNewTitle);
    std::int32_t N = 0;
    int line = 1;
    bool marked = false;
    try {
        line = 2;
        N = vb::CLng(vb::Variant(vb::Trim(BoxText(H.txtRecNum))));
        // The row the title is for: the header's record, or during a
        // capture the capture's new record, the last row.
        line = 5;
        FindDocNum(*rs, N);
        if (AnyCaptureFlag6()) rs->MoveLast();
        const std::int32_t W = CurrentDocNum();
        line = 3;
        rs->FindFirst("Title = ? AND DocNum <> ?", {vb::Variant(T), vb::Variant(W)});
        if (!rs->NoMatch()) {
            // Another record already has this title. The record being titled
            // now takes its own number as its mark: a title stored earlier is
            // what the user knows that record by (in the list, the tree,
            // searches and exports) and is never changed behind their back.
            line = 4;
            gfDupeTitleFixed = true;
            marked = true;
            const std::string mark = DupeMark(W);
            // Cut before the mark, so the two titles always differ.
            T = vb::Left(T, 245 - vb::Len(mark)) + mark;
            gfRecChanged = false;
            SaveButton(false);
        }
        line = 5;
        FindDocNum(*rs, W);
        line = 6;
        SetBox(H.txtTitle, T);
        line = 7;
        rs->Edit();
        rs->Fields("Title") = vb::Variant(vb::Left(T, 245));
        rs->Update();
        if (marked) CaptionRecordWindows(W, vb::Left(T, 245));
    } catch (const vb::Error& e) {
        if (rs->EditMode() != 0) rs->CancelUpdate();
        if (giDebug > 0)
            ui::MsgBox("Error: " + std::to_string(e.Number()) + ":  " + e.Description() + "\r\rLine " + std::to_string(line),
                       ui::vbCritical, "ChangeDupeTitle");
        LogErr("ChangeDupeTitle", e.Number(), e.Description(), line, "Len(NewTitle) = " + std::to_string(T.size()));
        // The header's record stays the current row.
        try {
            if (N && CurrentDocNum() != N) FindDocNum(*rs, N);
        } catch (const vb::Error&) {
        }
    }
}

}  // namespace records
