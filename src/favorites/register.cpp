/*
 * Connects the favourites routines to the rest of the program. Register fills four hook tables,
 * for the main window, the start routine, the record store and the child windows, and hands Attach
 * and Detach to the main window. Attach then clears the shared state and sets the handlers on the
 * window's controls; Detach closes the new-folder dialog and clears the state again. The hooks
 * capture nothing, and those that need the window or its tree look it up when called, so Register
 * can run before a window exists.
 */
#include "favorites/register.h"

#include "app/boxes.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/main_hooks.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/events.h"
#include "favorites/iefaves.h"
#include "favorites/load.h"
#include "favorites/newnode.h"
#include "favorites/nodes.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/ui/tree_view.h"

namespace favorites {

OutsideHooks& Outside() {
    // Made on the first call and handed out by reference, so another subsystem can fill the table
    // in place whatever the order of start-up.
    static OutsideHooks hooks;
    return hooks;
}

namespace {

// The handlers join the main window's controls.
void Attach(ui::Form& form) {
    auto* fp = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    // Done before the handlers are set, so that the first event cannot see a drag, hover node or
    // label key left from an earlier window.
    ResetState();
    ui::TreeView& t = f.TreeView1;
    t.NodeClick = [](ui::Node* n) { TreeView1_NodeClick(n); };
    t.DblClick = [] { TreeView1_DblClick(); };
    t.MouseDown = [](int b, int s, float x, float y) { TreeView1_MouseDown(b, s, x, y); };
    t.MouseMove = [](int b, int s, float x, float y) { TreeView1_MouseMove(b, s, x, y); };
    t.MouseUp = [](int b, int s, float x, float y) { TreeView1_MouseUp(b, s, x, y); };
    t.DragOver = [](ui::Control* c, float x, float y, int st) { TreeView1_DragOver(c, x, y, st); };
    t.DragDrop = [](ui::Control* c, float x, float y) { TreeView1_DragDrop(c, x, y); };
    t.KeyDown = [](int& k, int s) { TreeView1_KeyDown(k, s); };
    t.KeyPress = [](int& k) { TreeView1_KeyPress(k); };
    t.KeyUp = [](int& k, int s) { TreeView1_KeyUp(k, s); };
    t.Collapse = [](ui::Node*) { TreeView1_Collapse(); };
    t.GotFocus = [] { TreeView1_GotFocus(); };
    t.BeforeLabelEdit = [](int& cancel) { TreeView1_BeforeLabelEdit(cancel); };
    t.AfterLabelEdit = [](int& cancel, vb::Variant& text) { TreeView1_AfterLabelEdit(cancel, text); };
    f.Timer42.Tick = [] { Timer42_Timer(); };

    f.TV.MouseUp = [](int b, int s, float x, float y) { TV_MouseUp(b, s, x, y); };
    f.cmdIEFavs.Tag(vb::Variant("Web Shortcuts"));
    f.cmdIEFavs.Click = [] { cmdIEFavs_Click(); };
    f.cmdIEFavs.MouseMove = [](int, int, float, float) { cmdIEFavs_MouseMove(); };

    f.cmdAddTV.Tag(vb::Variant("Add This Record to eNotra Favorites"));
    f.cmdNewTV.Tag(vb::Variant("Add New Folder to eNotra Favorites"));
    f.cmdNewTV.ToolTipText("Add New Folder to eNotra Favorites");
    f.cmdAddTV.Click = [] { cmdAddTV_Click(); };
    f.cmdDelTV.Click = [] { cmdDelTV_Click(); };
    f.cmdNewTV.Click = [] { cmdNewTV_Click(); };
    f.cmdAddTV.MouseMove = [](int, int, float, float) { cmdAddTV_MouseMove(); };
    f.cmdDelTV.MouseMove = [](int, int, float, float) { cmdDelTV_MouseMove(); };
    f.cmdNewTV.MouseMove = [](int, int, float, float) { cmdNewTV_MouseMove(); };
    f.cmdAddTV.GotFocus = [] { gsLastFocus = "cmdAddTV"; };
    f.cmdDelTV.GotFocus = [] { gsLastFocus = "cmdDelTV"; };
    f.cmdNewTV.GotFocus = [] { gsLastFocus = "cmdNewTV"; };
    f.cmdFavorites.GotFocus = [] { gsLastFocus = "cmdFavorites"; };

    f.mnuTVShift.Click = [] { mnuTVShift_Click(); };
    f.mnuTVAlt.Click = [] { mnuTVAlt_Click(); };
    f.mnuAddDocToFolder.Click = [] { mnuAddDocToFolder_Click(); };
    f.mnuPreviousFolder.Click = [] { mnuPreviousFolder_Click(); };
    f.mnuNextFolder.Click = [] { mnuNextFolder_Click(); };
    f.mnuChildFolder.Click = [] { mnuChildFolder_Click(); };
    f.mnuMoveUp.Click = [] { mnuMoveUp_Click(); };
    f.mnuMoveDown.Click = [] { mnuMoveDown_Click(); };
    f.mnuEditFolder.Click = [] { mnuEditFolder_Click(); };
    f.mnuDeleteFolder.Click = [] { mnuDeleteFolder_Click(); };
    f.mnuSortFolder.Click = [] { mnuSortFolder_Click(); };
    f.mnuSortAll.Click = [] { mnuSortAll_Click(); };
    f.mnuTVCancel.Click = [] { mnuTVCancel_Click(); };

    // While the new-folder dialog is open, the focus the main window takes
    // back goes on to the dialog.
    f.Picture1.GotFocus.Connect([] {
        // Both the flag and the loaded state are tested, so that the focus is not sent to a dialog
        // that is gone.
        if (!gfNewNodeOpen || !frmNewNode.IsLoaded()) return;
        try {
            frmNewNode->SetFocus();
        } catch (...) {
            app::PassOver();
        }
    });
}

void Detach(ui::Form&) {
    // The dialog goes first, and an error while it unloads is passed over so that the state is
    // still cleared.
    if (frmNewNode.IsLoaded()) {
        try {
            frmNewNode->Unload();
        } catch (...) {
            app::PassOver();
        }
    }
    ResetState();
}

}  // namespace

void Register() {
    // Start values of flags the store code reads; gfFavsRestored in particular has to be false for
    // StoreEdit::Finish to be able to start a restore.
    gfFolderRemoved = gfFavsRestored = gfFavAddCancelled = false;
    mainwin::Hooks& h = mainwin::Links();
    h.LoadFromTableTV = [] { LoadFromTableTV(); };
    h.GetFaves = [] {
        // Without a loaded window there is no list to fill, and the call does nothing.
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) GetFaves(&f->TV);
    };
    h.BackupFW = [](bool fav03) { BackupFW(fav03); };
    h.SyncTVGoto = [] { SyncTVGoto(); };
    // Reports the end of a transaction that was opened outside the favourites. A backup held back
    // by StoreEdit::Finish is made then if the transaction was committed, and dropped if not.
    h.FavoritesTransactionEnded = [](bool committed) { OuterTransactionEnded(committed); };
    h.AttachFavorites = Attach;
    h.DetachFavorites = Detach;

    app::StartupRoutines& s = app::Startup();
    s.SyncTV = [] { SyncTV(); };
    s.IsNodeSelected = [] { return IsNodeSelected(); };
    s.IsDocTV = [] { return IsDocTV(); };
    s.FavoritesNodeCount = [] { return static_cast<long>(Tree().Nodes().Count()); };
    // No selection gives an empty Variant, so a caller can tell it from an index. With parent set,
    // the index is that of the selected node's parent.
    s.SelectedNodeIndex = [](bool parent) -> vb::Variant {
        ui::Node* sel = Tree().SelectedItem();
        if (!sel) return vb::Variant();
        if (parent) return vb::Variant(ui::Need(sel->Parent()).Index());
        return vb::Variant(sel->Index());
    };
    s.SelectedNodeKey = [](bool parent) -> std::string {
        ui::Node& sel = ui::Need(Tree().SelectedItem());
        return parent ? ui::Need(sel.Parent()).Key() : sel.Key();
    };
    s.ReselectSelectedNode = [] {
        if (ui::Node* sel = Tree().SelectedItem()) sel->Selected(true);
    };
    s.RestoreTVSelection = [](int n) { RestoreTVSelection(Tree(), n); };
    // The hook has to return a number while FavsIntegrityCheck is used for its effect alone, so
    // the 0 carries no result.
    s.FavsIntegrityCheck = [](const std::string& kind) {
        FavsIntegrityCheck(kind);
        return 0;
    };

    records::OtherHooks& o = records::Others();
    o.SyncTV = [] { SyncTV(); };
    o.SyncTVtitle = [] { SyncTVtitle(); };
    o.SyncDelRecTV2 = [](std::int32_t doc) { SyncDelRecTV2(doc); };
    o.SyncDelRecsTV = [](const std::vector<std::int32_t>& docs) { SyncDelRecsTV(docs); };

    child::MainWindowHooks& c = child::Main();
    c.FavoritesDragging = [] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        return f && f->mbIndrag;
    };
    c.CancelFavoritesDrag = [] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        // The flag is lowered before Drag is called, so a handler run by that call finds no drag
        // under way.
        f->mbIndrag = false;
        f->TreeView1.DragIcon(nullptr);
        f->TreeView1.Drag(2);
    };
}

}  // namespace favorites
