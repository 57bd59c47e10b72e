// The favourites popup's folder commands, moving and sorting, the pane's
// add and new-folder buttons, and renaming a folder in place.
#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/load.h"
#include "favorites/newnode.h"
#include "favorites/nodes.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace favorites {

namespace {

// TreeView1_BeforeLabelEdit compares this with the lower-cased label, so the text must stay in
// lower case or that test stops matching.
constexpr const char* kNewFolder = "(new folder)";

void Info(const std::string& text) { app::Box(text, app::vbOKOnly | app::vbInformation); }

// An error ends f at the step that threw, and the caller goes on. Steps that must run whatever
// happens to an earlier one therefore go into calls of their own, as in mnuSortAll_Click.
void Quietly(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

void SaveWaiting() {
    ui::Screen().MousePointer(ui::vbHourglass);
    SaveFavoritesTree();
    ui::Screen().MousePointer(ui::vbDefault);
}

// gsKey names the folder of the selected node; the node is selected again.
void RememberSelectedFolder() {
    ui::Node& sel = ui::Need(Tree().SelectedItem());
    // A record stands for the folder that holds it, so gsKey gets the parent's key there and the
    // folder's own key otherwise. RestoreTVSelection later looks for this key when nothing is
    // selected.
    gsKey = IsDocTV() ? ui::Need(sel.Parent()).Key() : sel.Key();
    sel.Selected(true);
}

// The popup's three ways of adding a folder: an empty folder whose name the
// user types at once; it is stored when the name has been entered.
void AddFolder(int relationship) {
    Quietly([relationship] {
        mainwin::Form1Form& f = Win();
        ui::TreeView& tree = f.TreeView1;
        ui::Node& sel = ui::Need(tree.SelectedItem());
        const std::string key = NewNodeKey();
        // The node starts with an empty text and nothing is written here: TreeView1_AfterLabelEdit
        // stores the tree once a name arrives, and gives a still empty text kNewFolder when the
        // edit is given up.
        ui::Node& n = tree.Nodes().Add(vb::Variant(sel.Index()), relationship, key, "", vb::Variant(kFolderImage),
                                       vb::Variant(kFolderSelectedImage));
        n.ForeColor(f.txtTVDirColor.ForeColor());
        // The new node has to be the selected one before the edit starts, because
        // TreeView1_BeforeLabelEdit takes the key and text of the edited node from the selection.
        tree.SelectedItem(&n);
        tree.DropHighlight(nullptr);
        tree.StartLabelEdit();
        f.txtRecCount.Caption(std::to_string(tree.Nodes().Count()));
        gsKey = n.Key();
        n.Selected(true);
    });
}

void Move(bool up) {
    // This edit spans the swap's write and the reselection. The StoreEdit inside Rewrite nests in
    // it, so purging links and making the backup wait for the Commit at the end.
    StoreEdit edit;
    auto report = [](const vb::Error& e) {
        Info("Error " + std::to_string(e.Number()) + " occurred:\r" + e.Description());
    };
    try {
        ui::TreeView& tree = Tree();
        if (ui::Node* item = TvGetSelection(tree)) {
            // Null at the end of the row of siblings: the first node cannot go up, nor the last
            // one down. Nothing is swapped then, yet the unchanged tree is still written and the
            // selection restored.
            ui::Node* sibling = up ? TvGetPrevSibling(tree, item) : TvGetNextSibling(tree, item);
            // The two change places, each with its whole subtree; no other
            // node moves.
            if (sibling) tree.SwapSiblings(*item, *sibling);
        }
    } catch (...) {
        report(Caught());
    }
    try {
        if (up) SaveFavoritesTree();
        else SaveWaiting();
    } catch (...) {
        report(Caught());
    }
    // A step of its own, so the selection comes back even when the swap or the write above was
    // reported as failed.
    try {
        RememberSelectedFolder();
        RestoreTVSelection(Tree(), 12);
    } catch (...) {
        report(Caught());
    }
    // Without this call the destructor would count the edit as failed and roll the move back.
    edit.Commit();
}

}  // namespace

// The popup acts on the node the user right-clicked, not on the folder an
// earlier click left remembered.
void mnuAddDocToFolder_Click() {
    Quietly([] { RememberSelectedFolder(); });
    Quietly([] { AddRecToTV(); });
}
void mnuPreviousFolder_Click() { AddFolder(ui::tvwPrevious); }
void mnuNextFolder_Click() { AddFolder(ui::tvwNext); }
void mnuChildFolder_Click() { AddFolder(ui::tvwChild); }
void mnuMoveUp_Click() { Move(true); }
void mnuMoveDown_Click() { Move(false); }
void mnuEditFolder_Click() { Quietly([] { Tree().StartLabelEdit(); }); }
void mnuDeleteFolder_Click() { Quietly([] { cmdDelTV_Click(); }); }

void mnuSortFolder_Click() {
    // Stays raised until the commit is through. The errors in between are caught and shown, so the
    // line that lowers it again is reached after a failed sort too.
    records::gfRecSwitching = true;
    Quietly([] { mainwin::Arm(mainwin::Form1a->Timer15, 3000); });
    StoreEdit edit;
    try {
        ui::Node& sel = ui::Need(Tree().SelectedItem());
        ui::Node& folder = IsFolder(sel) ? sel : ui::Need(sel.Parent());
        folder.Sorted(true);
        SaveWaiting();
    } catch (...) {
        const vb::Error e = Caught();
        Info("Error " + std::to_string(e.Number()) + " occurred while\rtrying to sort this folder.");
    }
    edit.Commit();
    records::gfRecSwitching = false;
}

void mnuSortAll_Click() {
    try {
        if (app::Box(app::Lines({"Are you sure you want to", "sort all root-level folders?", "",
                                 "You CANNOT undo this action."}),
                     app::vbYesNo | app::vbQuestion) != app::vbYes)
            return;
    } catch (...) {
        app::PassOver();
        return;
    }
    // Opened after the question, so no transaction of this routine stands open while the box waits
    // for an answer.
    StoreEdit edit;
    bool failed = false;
    try {
        Tree().Sorted(true);
    } catch (...) {
        app::PassOver();
        failed = true;
    }
    Quietly([] { SyncTV(); });
    if (!failed) Quietly([] { SaveWaiting(); });
    edit.Commit();
}

void cmdAddTV_Click() {
    gsLastFocus.clear();
    if (IsImportBusy()) return;
    Quietly([] { PlayClick(); });
    Quietly([] {
        const app::StartupRoutines& s = app::Startup();
        // The hook may be unset, and the page then goes through unchecked. The return below leaves
        // just this lambda, which skips the add, the scroll and the focus change.
        if (s.CurrentChildKind && vb::LCase(s.CurrentChildKind()) == "online") {
            Info(app::Lines({"This page has not been", "saved yet.", "", "It has to be saved before ",
                             "it can be added to eNotra ", "Favorites."}));
            return;
        }
        AddRecToTV();
        RestoreTVSelection(Tree(), 10);
        Win().Picture1.SetFocus();
    });
}

void cmdNewTV_Click() {
    if (IsImportBusy()) return;
    int line = 2;
    try {
        mainwin::Form1Form& f = Win();
        ui::TreeView& tree = f.TreeView1;
        const std::string key = NewNodeKey();
        line = 3;
        // With folders present, the dialog takes over and this routine adds nothing itself. An
        // empty tree has no folder to place a new one beside, so the first is made directly as a
        // root, with no relative given.
        if (tree.Nodes().Count() >= 1) {
            frmNewNode->Show(ui::vbModeless, &f);
            WaitMs(100);
            Quietly([] { frmNewNode->txtFolderNameTV.SetFocus(); });
        } else {
            line = 4;
            ui::Node& n = tree.Nodes().Add(vb::Variant(), ui::tvwLast, key, kNewFolder, vb::Variant(kFolderImage),
                                           vb::Variant(kFolderSelectedImage));
            n.ForeColor(f.txtTVDirColor.ForeColor());
            // Stored at once, so the first folder is kept even before it is
            // renamed.
            SaveFavoritesTree();
            f.txtRecCount.Caption(std::to_string(tree.Nodes().Count()));
        }
    } catch (...) {
        const vb::Error e = Caught();
        // This error is taken to mean that no folder is selected and gets a plain message; other
        // errors are logged with the step number held in line. Both ways leave before the click
        // sound.
        if (e.Number() == vb::err::ObjectVariableNotSet) {
            Info("You must select an existing folder\rbefore adding a new folder.");
        } else {
            long count = 0;
            Quietly([&] { count = Tree().Nodes().Count(); });
            LogErr("cmdNewTV_Click", e.Number(), e.Description(), line, "Node_Count = " + std::to_string(count));
        }
        return;
    }
    Quietly([] { PlayClick(); });
}

// ---------------------------------------------------------------- Renaming

void TreeView1_BeforeLabelEdit(int&) {
    auto step = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            const vb::Error e = Caught();
            DebugBox(std::to_string(e.Number()) + "  " + e.Description(), "TV1_BeforeLabelEdit");
        }
    };
    step([] { gsLastFocus = "Treeview1_BLE"; });
    step([] {
        if (mainwin::Links().SetDoc) mainwin::Links().SetDoc();
    });
    step([] {
        ui::Node& sel = ui::Need(Tree().SelectedItem());
        // Remembered for the steps below and for TreeView1_AfterLabelEdit, which finds the node by
        // this key whatever is selected by then.
        msLabelText = sel.Text();
        msLabelKey = sel.Key();
    });
    step([] {
        ui::Node& n = Tree().Nodes()(msLabelKey);
        Tree().LabelEdit(IsFolder(n) ? ui::tvwAutomatic : ui::tvwManual);
    });
    step([] {
        // A folder that so far lives only in the tree is stored before it
        // gets its name.
        if (vb::LCase(msLabelText) == kNewFolder) SaveWaiting();
    });
}

void TreeView1_AfterLabelEdit(int& Cancel, vb::Variant& NewString) {
    const std::string typed = NewString.IsNull() ? std::string() : vb::CStr(NewString);
    auto log = [&](const vb::Error& e, int line) {
        // The log holds no folder names: the name typed is logged by its length.
        LogErr("TV_AfterLabelEdit", e.Number(), e.Description(), line, "Len(NewString) = " + std::to_string(vb::Len(typed)));
    };
    StoreEdit edit;
    // Set for a record whose new title was refused or whose edit was left with Esc; the
    // reselecting and ChangeFavBackground below are then skipped.
    bool toEnd = false;
    try {
        ui::TreeView& tree = Tree();
        ui::Node& n = tree.Nodes()(msLabelKey);
        if (IsFolder(n)) {
            if (NewString.IsNull()) {
                // An edit the user left with Esc keeps the folder's name; a
                // new folder that never had one gets the unnamed folder's.
                if (n.Text().empty()) {
                    n.Text(kNewFolder);
                    SaveWaiting();
                }
            } else {
                // Names are trimmed; an empty or over-long one is refused
                // (the store holds 255 characters and no empty text).
                const std::string name = vb::Trim(typed);
                if (name.empty() || vb::Len(name) > 255) {
                    Cancel = 1;
                    Info(name.empty() ? "A folder needs a name." : "A folder name can have at most 255 characters.");
                    // A folder just added has no earlier name to fall back on, so a refused name
                    // leaves it with kNewFolder, stored at once.
                    if (n.Text().empty()) {
                        n.Text(kNewFolder);
                        SaveWaiting();
                    }
                } else {
                    // The trimmed name goes both into the event's argument and into the node,
                    // since the write that follows reads the node's text. For example "  Recipes "
                    // is stored as "Recipes".
                    NewString = vb::Variant(name);
                    n.Text(name);
                    SaveWaiting();
                }
            }
        } else if (!NewString.IsNull() && vb::LCase(typed) != vb::LCase(msLabelText)) {
            Cancel = 1;
            toEnd = true;
            try {
                Info(app::Lines({"Folder names can be edited this way. ", "However, document titles can only be",
                                 "edited by changing the Title field."}));
            } catch (...) {
                app::PassOver();
                Cancel = 1;
            }
        } else if (NewString.IsNull()) {
            toEnd = true;
        }
    } catch (...) {
        log(Caught(), 2);
    }
    if (!toEnd) {
        try {
            RememberSelectedFolder();
            ChangeFavBackground();
        } catch (...) {
            log(Caught(), 4);
        }
    }
    Quietly([] { Tree().LabelEdit(ui::tvwAutomatic); });
    edit.Commit();
}

}  // namespace favorites
