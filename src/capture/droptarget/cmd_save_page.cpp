#include "capture/droptarget/cmd_save_page.h"

#include <functional>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/url_forms.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/common/cmd_state.h"
#include "capture/common/import_prog.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/import/import_engine.h"
#include "capture/import/import_steps.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/navigation.h"
#include "platform/ui/loop.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"

namespace capture {

namespace {

using cmd::BeginsWebAddress;
using cmd::ChildIcon;
using cmd::Step;
using cmd::ValidSlot;

// The import failed: its record and folder go, unless the user kept what
// was saved; the capture state is reset either way. Without a record of its
// own (the database refused it) the record shown stays as it was.
void FailureCleanUp(bool recordMade = true) {
    if (recordMade) Step([] { records::Rst()->MoveLast(); });
    if (recordMade && !gbSalvageImport) {
        const std::int32_t doc = records::glAppendedDocNum;
        if (doc > 1) Step([doc] { RmTree(gsDataPath + "/Web/" + std::to_string(doc)); });
        Step([] { records::DelRec(!gbRecAdded); });
        gfWebImport = false;
        gfRecChanged = false;
    }
    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
    ResetCaptureState();
    gfSaveWebPage = false;
    gsDupes.clear();
    ClearFetchCounters();
    gsTask.clear();
    records::gfRecDeleted = false;
    Step([] { child::FinalIconCheck(); });
}

// The page was an image address the drop target opened for dragging its
// picture: the user is taken to the new record, shown by its own window as
// a saved page with nothing left to save.
void FinishImageDragPage(mainwin::Form1Form& f) {
    Step([] { mainwin::cmdLastRec(); });
    ui::DoEvents();
    Step([] {
        const int opened = child::giLastOpenedChild;
        if (!ValidSlot(opened) || child::fState(opened).Deleted) return;
        child::frmChildForm* c = child::MDI(opened);
        if (!c) return;
        c->SetFocus();
        c->WebBrowser1.Visible(true);
        c->Text1.Visible(false);
    });
    Step([&] { f.Toolbar1.Buttons(vb::Variant(17)).Enabled(false); });
    child::giChangedMDI = 0;
    gfRecChanged = false;
    child::giLastOpenedChild = 0;
}

}  // namespace

void SaveWebPageWB() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    // The progress window a caller put up over the page's load, or the
    // import put up, goes when the command ends without the import's full
    // bar (refused, declined, failed).
    struct Unfinished {
        ~Unfinished() {
            mainwin::Skip([] {
                if (frmImportProg.IsLoaded() && !frmImportProg->mbDone) frmImportProg->Unload();
            });
        }
    } unfinished;
    // The command saves a shown live page; with the current slot closed
    // there is no page, and the import would fill whatever record is current.
    const int slot = child::giMDI;
    if (!IsOtherBrowser() && (!ValidSlot(slot) || child::fState(slot).Deleted)) return;
    // Read now: the finish resets the capture state, and an image address
    // the drop target opened still needs its own finish after that.
    const bool imageDragPage = gbImageDragPage;

    // A caller that made the record already stored the edits before it.
    if (!gbRecAlreadyAdded && !cmd::PendingEditsStored()) return;
    Step([] { records::UnloadOtherForms(); });
    Step([] { records::GetRecNotes(); });
    gsTask = "Internal Web page import";
    // The records that existed before the capture; a caller that made the
    // capture's record already noted them before it did.
    if (!gbRecAlreadyAdded)
        Step([] {
            if (glLastDocNum == 0) glLastDocNum = records::GetLastDBRecord();
            glLastCurRec = vb::CLng(records::Rst()->Value("DocNum"));
        });
    if (gbImageDragPage) {
        records::LastApp.clear();
        gLastAppFullCap.clear();
        records::gfOtherBrowser = false;
    }
    if (!records::gfOtherBrowser && giDebug > 0) gsImportStart = vb::CStr(vb::Variant(vb::Now()));
    if (IsOtherBrowser()) {
        gsTask = "Non-IE Web page import";
    } else {
        bool busy = true;
        Step([&] { busy = child::MDI(slot)->WebBrowser1.Busy(); });
        if (busy && app::Box(app::Lines({"The eNotra browser is still", "downloading this page.", "",
                                         "Do you want to continue ", "anyway?"}),
                             app::vbYesNo + app::vbQuestion) == app::vbNo) {
            gsTask.clear();
            return;
        }
    }
    // From here to the import's end the page is read as it is now, once:
    // its markup, as the browser last had it; the record takes nothing of
    // its selection.
    std::optional<web::OneReading> reading(std::in_place, web::OneReading::kMarkupAlone);
    // The browser shows its error page: nothing of the page is saved, and a
    // record its caller made for it goes as after a failed import.
    if (cmd::RefusePageNotLoaded(slot)) {
        if (gbRecAlreadyAdded) {
            gbSalvageImport = false;
            FailureCleanUp();
        } else {
            gsTask.clear();
        }
        return;
    }
    Step([&] { f->rtbDropPad.Visible(false); });
    Step([] { records::EnableFields(); });

    records::gfWBCapture = true;
    gfWebImport = true;
    giLastLiveBrowser = static_cast<std::int16_t>(slot);
    gfSaveWebPage = true;
    gsDupes.clear();
    // The progress window counts this page's files, not the last capture's.
    ClearFetchCounters();
    const bool otherBrowser = IsOtherBrowser();
    if (ValidSlot(slot)) child::fState(slot).Icon = "online";
    bool madeHere = false;
    if (ValidSlot(slot) && !child::fState(slot).Deleted) {
        Step([&] { child::MDI(slot)->Icon(ChildIcon(*f, 4)); });
        if (!otherBrowser && !gbRecAlreadyAdded) {
            Step([] { records::AddRec(""); });
            gbRecAdded = records::gfNewRecChild;
            madeHere = true;
        }
    }
    // The database refused the record (the box said why): nothing to save
    // the page into.
    if (madeHere && records::glAppendedDocNum <= 1) {
        gbSalvageImport = false;
        gfWebImport = false;
        FailureCleanUp(false);
        return;
    }

    cmd::TakeLivePageAddress(*f, slot);
    // The record made here is half made until the capture has filled it.
    std::optional<records::CaptureMarkScope> marked;
    if (madeHere && records::glAppendedDocNum > 1) marked.emplace(records::glAppendedDocNum, gUrl);

    // The progress window's full bar stays its time while the record is
    // finished, and goes then, whether or not the command is over.
    importsteps::ProgressHold fullBar(true);
    bool ok = false;
    Step([&] { ok = GetWebDataWB(); });
    reading.reset();
    Step([&] { f->SetFocus(); });
    if (!ok) {
        FailureCleanUp();
        return;
    }

    // The finished capture names no row any more (a later failure must not
    // take this record for its own): its number is read before.
    const std::int32_t savedDoc = records::glAppendedDocNum;
    FinishCapture();
    marked.reset();
    Step([] { ui::Screen().MousePointer(ui::vbDefault); });
    // The live browser keeps its icon; the saved copy takes a maximised
    // browser's place.
    Step([&] {
        if (!otherBrowser && ValidSlot(child::giPrevMDI) && !child::fState(child::giPrevMDI).Deleted)
            child::MDI(child::giPrevMDI)->Icon(ChildIcon(*f, 4));
    });
    Step([&] {
        const int maxSlot = child::giMaxMDI;
        if (maxSlot == 0 || !ValidSlot(maxSlot) || child::fState(maxSlot).Icon != "online") return;
        const int saved = child::FindChildByDocNum(savedDoc);
        child::MDI(maxSlot)->WindowState(ui::vbNormal);
        if (ValidSlot(saved)) child::MDI(saved)->WindowState(ui::vbMaximized);
    });
    if (otherBrowser) {
        gfSaveWebPage = false;
        return;
    }
    gsTask.clear();
    records::gfWBCapture = false;
    gfWebImport = false;
    records::gfNewRecord = false;
    gfSaveWebPage = false;
    gsDupes.clear();
    if (imageDragPage) FinishImageDragPage(*f);
    Step([] { child::FinalIconCheck(); });
}

}  // namespace capture
