/*
 * Turns the text of the live browser's page, whole or just the selection, into a record through
 * one shared routine. The routine notes the live slot, raises the flags for the kind of text
 * wanted and lets GetWebDataWB do the import. After a failed import the record it appended is
 * deleted; after a good one the record's child is marked as text, titled and finished. Both
 * outcomes then run the same closing steps, except that a whole-text capture from another browser
 * returns early and leaves the remaining flags to its caller.
 */
#include "capture/droptarget/cmd_save_text.h"

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/common/cmd_state.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using cmd::OpenSlot;
using cmd::SetChildIcon;
using cmd::Step;
using cmd::ValidSlot;

bool IsLive(int slot) { return ValidSlot(slot) && vb::LCase(child::fState(slot).Icon) == "online"; }

// One run of either command: `all` for the whole text.
void SaveText(bool all) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    // Stops before any capture flag is raised, so this exit has nothing to reset.
    if (!cmd::PendingEditsStored()) return;
    Step([] { records::UnloadOtherForms(); });
    Step([] { records::GetRecNotes(); });
    gsTask = all ? "Internal save all Web page text" : "Internal save selected Web page text";
    Step([f] { f->rtbDropPad.Visible(false); });
    Step([] { records::EnableFields(); });
    if (all) gfSaveAllText = true;
    else gfAddSelection = true;
    records::gfWBCapture = true;
    // Only a record this run appends may be removed on failure.
    records::glAppendedDocNum = 0;
    // Kept in a local because giMDI is read again after the import and may then name the record's
    // child instead.
    const int live = child::giMDI;
    if (ValidSlot(live)) child::fState(live).Icon = "online";
    SetChildIcon(live, 4);

    // The text comes from the page the live browser shows.
    cmd::TakeLivePageAddress(*f, live);
    bool ok = false;
    Step([&] { ok = GetWebDataWB(); });
    // Copied ahead of FinishCapture, since the early return after it still depends on this value.
    const bool other = records::gfOtherBrowser;
    if (!ok) {
        if (records::glAppendedDocNum != 0) {
            if (all) Step([] { records::Rst()->MoveLast(); });
            Step([] { records::DelRec(false); });
        }
        Step([] { ui::Screen().MousePointer(ui::vbDefault); });
        gfRecChanged = false;
        if (all) gfSaveAllText = false;
    } else {
        Step([] { ui::Screen().MousePointer(ui::vbDefault); });
        if (all) {
            // A page's list or indent formatting would run on into the text
            // the user types next.
            try {
                if (child::frmChildForm* a = child::ActiveChild()) {
                    a->Text1.SelBullet(vb::Variant(false));
                    a->Text1.SelIndent(vb::Variant(0));
                }
            } catch (const vb::Error&) {
            }
        }
        Step([f] { f->txtAddress.Text(""); });
        const int slot = child::giMDI;
        if (OpenSlot(slot)) {
            SetChildIcon(slot, 2);
            child::fState(slot).Icon = "rtb";
        }
        cmd::ShowSavedStatus(*f);
        Step([f] { f->rtbDropPad.Visible(false); });
        // The early return for another browser's page skips the closing reset of this flag, so the
        // whole-text run clears it here.
        if (all) gfRecChanged = false;
        // The drop target's browser child, which loaded the other browser's
        // page, has done its part: the one the text came from, whatever slot
        // the record's child took.
        if (all && other && live != slot && IsLive(live)) Step([live] { child::MDI(live)->Unload(); });
        Step([] { FinishCapture(); });
        Step([f, all] {
            // A whole-text record with an empty title gets one from its number: DocNum 12 becomes
            // "Record #12". A selection without a title keeps the caption its child already has.
            if (all && f->txtTitle.Text().empty())
                f->txtTitle.Text("Record #" + vb::CStr(records::Rst()->Value("DocNum")));
            if (!f->txtTitle.Text().empty()) child::CaptionActiveChild(f->txtTitle.Text());
        });
        // gsTask, gfWBCapture and gfSaveAllText are not cleared on this path by the steps below;
        // the caller ends the capture.
        if (all && other) return;
    }

    // Closing steps.
    gbCaptureNav = false;
    records::gfWBCapture = false;
    if (!all) {
        gfExternalSave = false;
        gfAddSelection = false;
    }
    records::gsPageTitle.clear();
    gsTask.clear();
    records::gfNewRecord = false;
    gfRecChanged = false;
    records::gfRecDeleted = false;
    if (!all && child::giPrevMDI > 0) SetChildIcon(child::giPrevMDI, 4);
    Step([all] {
        const int maxSlot = child::giMaxMDI;
        if (!IsLive(maxSlot)) return;
        // For a selection, the record's own child takes over the maximised state from the live
        // browser. The whole-text run looks up no child, and k stays 0.
        const int k = all ? 0 : child::FindChildByDocNum(vb::CLng(records::Rst()->Value("DocNum")));
        child::MDI(maxSlot)->WindowState(ui::vbNormal);
        if (ValidSlot(k)) child::MDI(k)->WindowState(ui::vbMaximized);
    });
    Step([] { child::FinalIconCheck(); });
}

}  // namespace

void SaveAllTextWB() { SaveText(true); }
void SaveSelectedWB() { SaveText(false); }

}  // namespace capture
