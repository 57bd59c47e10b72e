// The capture commands join the main window and the child windows: the
// import popup of the drop pad and its commands.
#include "capture/droptarget/cmd_register.h"

#include "app/program_state.h"
#include "app/startup.h"
#include "capture/droptarget/add_to_current.h"
#include "capture/droptarget/add_url.h"
#include "capture/droptarget/cmd_save_links.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_save_text.h"
#include "capture/droptarget/drop_pad.h"
#include "capture/droptarget/email_filter.h"
#include "capture/droptarget/ext_address.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/ui/loop.h"
#include "platform/vb/strings.h"

namespace capture {

void DropPadClick() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    auto setBoth = [f](bool on) {
        f->AddCopiedToCurrentWB.Enabled(on);
        f->AddSelectionToCurrentWB.Enabled(on);
    };
    mainwin::Skip([] { ui::DoEvents(); });
    mainwin::Skip([] {
        if (gfRecChanged) records::SaveChanges();
    });
    // The add-to-current items follow the child that was current before the
    // pad took the focus, when it shows the current record.
    mainwin::Skip([&] {
        const int prev = child::giPrevMDI;
        if (!child::IsActiveDBform() || prev > child::UBoundMDI() || (prev > 0 && child::fState(prev).Deleted)) {
            setBoth(false);
            return;
        }
        if (prev == 0 || !child::MDI(prev)) return;
        const std::string shown = vb::CStr(child::MDI(prev)->Text1.Tag());
        const std::string current = vb::CStr(records::Rst()->Value("DocNum"));
        if (shown != current) return;
        setBoth(vb::LCase(child::fState(prev).Icon) == "rtb");
    });
    mainwin::Skip([f] { f->PopupMenu(f->mnuImportWB); });
}

void RegisterCommands() {
    mainwin::Hooks& h = mainwin::Links();
    h.SaveWebPageWB = [] { SaveWebPageWB(); };
    h.SavePageLinksWB = [] { SavePageLinksWB(); };
    // The text commands show only once the import engine can copy a page's
    // text (its hooks are filled before these).
    if (ImportHooks().CopyAllTextWB) h.SaveAllTextWB = [] { SaveAllTextWB(); };
    if (ImportHooks().CopySelectionOnPageWB) h.SaveSelectedWB = [] { SaveSelectedWB(); };
    h.DropPadClick = [] { DropPadClick(); };
    h.ShowDropPad = [] { ShowDropPad(); };
    h.DropPadDrop = [](ui::DataObject& data, int& effect, int, int, float, float) { DropPadDrop(data, effect); };
    h.DropPadDragOver = [](ui::DataObject& data, int& effect, int state) { DropPadDragOver(data, effect, state); };
    h.mnuToolsDropTarget = [] { mnuToolsDropTarget(); };
    // The record window's copy of the item forwards to the main window's.
    child::Main().Commands["mnuToolsDropTarget_Click"] = [] { mnuToolsDropTarget(); };
    h.ShowEmailFilter = [] { ShowEmailFilter(); };
    gbEmailFilterCancelled = false;
    h.AddCopiedToCurrentWB = [] { AddCopiedToCurrentWB(); };
    h.AddSelectionToCurrentWB = [] { AddSelectionToCurrentWB(); };
    AddUrlDialog() = [] { ShowAddUrl(); };
    child::Main().UnloadDropTarget = [] { UnloadDropTarget(); };
    app::Startup().ShowDropTarget = [] {
        ShowDropTarget();
        mainwin::Skip([] {
            if (auto* p = form4.IfLoaded()) p->SetFocus();
        });
    };
}

}  // namespace capture
