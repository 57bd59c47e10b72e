// The import wizard's favourites tree: its copy of the favourites, built
// from table tv, in which the user picks the folder the new record is filed
// in, keeps the main window's tree on the same folder, and adds and names
// folders. A folder added or renamed here is added or renamed in the main
// window's tree as well, and the favourites store writes that tree (the
// whole favourites, not this copy, which may lack rows or be older) in one
// transaction, with its own check against losses.
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/waits.h"
#include "capture/wizard/wizard.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

mainwin::Form1Form& F() { return ui::Need(mainwin::Form1.IfLoaded()); }

std::string Text(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }

// A stored text without its leading and trailing blanks, made once.
std::string Trimmed(const vb::Variant& v) {
    if (const std::string* s = v.StringPtr()) return vb::Trim(*s);
    return vb::Trim(Text(v));
}

int ImageOf(const ui::Node& n) { return favorites::ImageOf(n); }

// The main window's node of a key, or null (exact keys only: a similar
// key may name another folder).
ui::Node* MainNode(const std::string& key) {
    if (key.empty()) return nullptr;
    ui::Node* found = nullptr;
    mainwin::Skip([&] { found = &F().TreeView1.Nodes()(key); });
    return found;
}

// The main tree on `key`: selected, marked and in view.
void SelectInMain(const std::string& key) {
    ui::Node* n = MainNode(key);
    if (!n) return;
    mainwin::Skip([&] {
        F().TreeView1.SelectedItem(n);
        n->Selected(true);
        n->EnsureVisible();
    });
}

// The favourites store writes the main tree (which holds the change) in
// one edit, and the main window's tree is read back from what is stored.
void StoreMainTree() {
    mainwin::Skip([] {
        favorites::StoreEdit edit;
        favorites::SaveFavoritesTree();
        edit.Commit();
    });
}

const char* const kNone = " (none)  Left-click a folder to select it.";

}  // namespace

// ---- Loading and display ----

void eWizForm::LoadFromTableWizTV() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    const std::int32_t dirColour = f ? f->txtTVDirColor.ForeColor() : 0;
    const std::int32_t recColour = f ? f->txtTVColor.ForeColor() : 0;
    wizTV.Nodes().Clear();
    const std::vector<favorites::TvRow> rows = favorites::ReadTvRows();
    wizTV.Nodes().Reserve(rows.size());
    for (const favorites::TvRow& row : rows) {
        std::string parent = Trimmed(row.parent);
        try {
            const int image = row.image.IsNull() || row.image.IsEmpty() ? 0 : vb::CInt(row.image);
            const int selImage = row.selectedImage.IsNull() || row.selectedImage.IsEmpty() ? 0 : vb::CInt(row.selectedImage);
            const bool root = vb::bytes::EqualsNoCase(parent, "0_");
            ui::Node& n = wizTV.Nodes().Add(root ? vb::Variant() : vb::Variant(std::move(parent)),
                                            root ? ui::tvwLast : ui::tvwChild, Trimmed(row.key), Trimmed(row.text),
                                            vb::Variant(image), vb::Variant(selImage));
            n.ForeColor(root || image < 3 ? dirColour : recColour);
        } catch (const vb::Error& e) {
            // A row whose parent is not (yet) in the tree, or whose key is
            // taken, is left out; the rest loads.
            if (e.Number() == ui::kErrKeyNotUnique) {
                if (giDebug > 0)
                    ui::MsgBox("The key " + Text(row.key) + " is not unique ", ui::vbOKOnly, "LoadFromTableWizTV");
            } else if (e.Number() != ui::kErrElementNotFound) {
                if (giDebug > 0) ui::MsgBox(e.Description(), ui::vbOKOnly, "LoadFromTableWizTV");
                LogErr("LoadFromTableWizTV", e.Number(), e.Description(), 3,
                       "Node Count = " + std::to_string(wizTV.Nodes().Count()));
            }
        }
    }
    if (!gsKey.empty()) mainwin::Skip([this] { wizTV.SelectedItem(&wizTV.Nodes()(gsKey)); });
}

bool eWizForm::IsItemNodeWizTV() const {
    const ui::Node* n = wizTV.SelectedItem();
    if (!n) return false;
    const int image = ImageOf(*n);
    return image >= 3 && image <= 10;
}

bool eWizForm::IsNodeSelectedWizTV() const { return wizTV.SelectedItem() != nullptr; }

void eWizForm::ShowFolder() {
    ui::Node* n = wizTV.SelectedItem();
    if (n && IsItemNodeWizTV()) n = n->Parent();
    if (!n) {
        lblCurrentFolder.Caption(kNone);
        return;
    }
    lblCurrentFolder.Caption(n->Text());
    gsKey = n->Key();
}

std::string eWizForm::GetKeyFromTextTV(const std::string& text) {
    for (const favorites::TvRow& row : favorites::ReadTvRows())
        if (vb::bytes::EqualsNoCase(Text(row.text), text)) return Text(row.key);
    return {};
}

// ---- Mouse and selection ----

void eWizForm::wizTV_MouseDown(int Button, int, float X, float Y) {
    ui::Node* hit = wizTV.HitTest(X, Y);
    if (Button == ui::vbRightButton) {
        if (hit) {
            hit->Selected(true);
            wizTV.DropHighlight(hit);
        }
        PopupMenu(wiztvPopup);
        return;
    }
    wizTV.DropHighlight(hit);
    if (hit) wizTV.SelectedItem(hit);
    wizTV.DropHighlight(nullptr);
}

void eWizForm::wizTV_NodeClick(ui::Node*) {
    auto step = [](int line, const std::function<void()>& statement) {
        mainwin::Guard(statement, [line](const vb::Error& e) {
            if (giDebug > 0)
                ui::MsgBox("Error #" + std::to_string(e.Number()) + "\r" + e.Description() + "\rLine " +
                           std::to_string(line));
            LogErr("wizTV_NodeClick", e.Number(), e.Description(), line,
                   "gsKey = " + gsKey + "\r\ngiIndex = " + std::to_string(giIndex));
        });
    };
    step(1, [] { F().ShowFavorites(); });
    step(2, [] {
        if (F().TreeView1.Visible()) mainwin::StorePref("Pref15", vb::Variant(true));
    });
    step(3, [this] { chkAddToFavs.Value(ui::vbChecked); });
    step(4, [] { app::DoEventsOnce(); });
    // The key as the store keeps it (cut to 20 characters in a database
    // whose key column is that narrow).
    std::string sKey;
    step(5, [&] {
        sKey = favorites::StoredKey(ui::Need(wizTV.SelectedItem()).Key());
        gsKey = sKey;
    });
    step(7, [this] { ShowFolder(); });
    // The main tree on the same folder, found by its exact key: the folder
    // itself, or for a record the folder holding it.
    step(8, [] {
        if (ui::Node* n = MainNode(gsKey)) {
            F().TreeView1.SelectedItem(n);
            n->Selected(true);
        }
    });
    step(10, [&] {
        ui::Node* clicked = MainNode(sKey);
        if ((!clicked || !clicked->Selected()) && !gsKey.empty()) {
            SelectInMain(gsKey);
            app::DoEventsOnce();
        }
    });
    step(11, [this] {
        ShowFolder();
        app::DoEventsOnce();
    });
}

void eWizForm::wizTV_DblClick() {
    ui::MsgBox("The safest way to expand or collapse\ra Favorites folder is to single-click the \rplus or minus sign "
               "next to the folder.\r\rDouble-clicking a folder can sometimes\rcause an unintentional drag and drop.",
               ui::vbInformation);
}

// ---- The popup's commands ----

void eWizForm::AddFolder(int relation, bool showFolder) {
    ui::Node* anchor = wizTV.SelectedItem();
    const std::string key = favorites::NewNodeKey();
    gsKey = key;
    mainwin::Guard(
        [&] {
            if (!anchor && wizTV.Nodes().Count() == 0) {
                // An empty tree takes its first folder at the top, in both
                // trees, stored at once as the main window's first folder is.
                ui::Node& m = F().TreeView1.Nodes().Add(vb::Variant(), ui::tvwLast, key, "(new folder)",
                                                        vb::Variant(favorites::kFolderImage),
                                                        vb::Variant(favorites::kFolderSelectedImage));
                m.ForeColor(F().txtTVDirColor.ForeColor());
                ui::Node& n = wizTV.Nodes().Add(vb::Variant(), ui::tvwLast, key, "(new folder)",
                                                vb::Variant(favorites::kFolderImage),
                                                vb::Variant(favorites::kFolderSelectedImage));
                n.ForeColor(F().txtTVDirColor.ForeColor());
                favorites::SaveFavoritesTree();
                wizTV.SelectedItem(&n);
                n.Selected(true);
                ShowFolder();
                return;
            }
            ui::Node& a = ui::Need(anchor);
            // The folder goes into the main tree first, beside the same node:
            // the favourites store writes that tree. A wizard tree whose node
            // the main tree no longer has adds nothing.
            ui::Node* mainAnchor = MainNode(a.Key());
            if (!mainAnchor) vb::Raise(ui::kErrElementNotFound);
            ui::Node& m = F().TreeView1.Nodes().Add(vb::Variant(mainAnchor->Key()), relation, key, "(new folder)",
                                                    vb::Variant(favorites::kFolderImage),
                                                    vb::Variant(favorites::kFolderSelectedImage));
            m.ForeColor(F().txtTVDirColor.ForeColor());
            ui::Node& n = wizTV.Nodes().Add(vb::Variant(a.Key()), relation, key, "(new folder)",
                                            vb::Variant(favorites::kFolderImage),
                                            vb::Variant(favorites::kFolderSelectedImage));
            n.ForeColor(F().txtTVDirColor.ForeColor());
            wizTV.SelectedItem(&n);
            n.Selected(true);
            if (showFolder) ShowFolder();
        },
        [](const vb::Error& e) { LogErr("wiztvPopup", e.Number(), e.Description(), 3, ""); });
    chkAddToFavs.Value(ui::vbChecked);
    wizTV.DropHighlight(nullptr);
    if (wizTV.SelectedItem() && wizTV.SelectedItem()->Key() == key) mainwin::Skip([this] { wizTV.StartLabelEdit(); });
    mainwin::Skip([this] { F().txtRecCount.Caption(std::to_string(wizTV.Nodes().Count())); });
}

void eWizForm::mnuPreviousFolder_Click() { AddFolder(ui::tvwPrevious, false); }
void eWizForm::mnuNextFolder_Click() { AddFolder(ui::tvwNext, true); }
void eWizForm::mnuChildFolder_Click() { AddFolder(ui::tvwChild, true); }

void eWizForm::mnuCancel_Click() {
    mainwin::Skip([] { F().ShowFavorites(); });
    mainwin::Skip([] {
        if (F().TreeView1.Visible()) mainwin::StorePref("Pref15", vb::Variant(true));
    });
    chkAddToFavs.Value(ui::vbChecked);
    std::string key;
    mainwin::Skip([&] {
        ui::Node& n = ui::Need(wizTV.SelectedItem());
        key = n.Key();
        gsKey = key;
        n.Selected(true);
    });
    ShowFolder();
    if (!gsKey.empty()) {
        if (ui::Node* n = MainNode(gsKey)) mainwin::Skip([&] {
                F().TreeView1.SelectedItem(n);
                n->Selected(true);
            });
        ui::Node* chosen = MainNode(key);
        if (!chosen || !chosen->Selected()) {
            SelectInMain(gsKey);
            app::DoEventsOnce();
        }
    }
    ShowFolder();
    app::DoEventsOnce();
}

// ---- Naming folders ----

void eWizForm::wizTV_BeforeLabelEdit(int&) {
    mainwin::Skip([this] {
        ui::Node& n = ui::Need(wizTV.SelectedItem());
        msOldText = n.Text();
        msEditKey = n.Key();
        wizTV.LabelEdit(ImageOf(n) <= 2 ? ui::tvwAutomatic : ui::tvwManual);
    });
    if (!vb::bytes::EqualsNoCase(msOldText, "(new folder)")) return;
    // A folder just added: stored at once, still unnamed.
    ui::Screen().MousePointer(ui::vbHourglass);
    StoreMainTree();
    mainwin::Skip([this] {
        ui::Node& n = ui::Need(wizTV.SelectedItem());
        gsKey = n.Key();
        n.Selected(true);
    });
    SelectInMain(gsKey);
    ui::Screen().MousePointer(ui::vbDefault);
}

void eWizForm::wizTV_AfterLabelEdit(int& Cancel, vb::Variant& NewString) {
    // Esc: the edit is abandoned and nothing is renamed.
    if (NewString.IsNull() || NewString.IsEmpty()) {
        wizTV.LabelEdit(ui::tvwAutomatic);
        return;
    }
    const std::string typed = vb::CStr(NewString);
    ui::Node* n = nullptr;
    mainwin::Skip([&] { n = &wizTV.Nodes()(msEditKey); });
    if (n && ImageOf(*n) <= 2) {
        n->Text(typed);
        ui::Screen().MousePointer(ui::vbHourglass);
        // The rename reaches the main tree's node of the same key, and the
        // store writes that tree; a folder the main tree lacks is told.
        ui::Node* m = MainNode(msEditKey);
        if (!favorites::BackupFW(false)) {
            ui::MsgBox("Your Favorites may be out of \rsync with the Import Wizard\rview of Favorites.\r\rCheck the main "
                       "Favorites view \rto verify that the right folder\ris selected.\r\rIf not, try again by "
                       "left-clicking\rthe desired folder in the Import \rWizard view of Favorites.",
                       ui::vbInformation);
            LogErr("wizTV_AfterLabelEdit 1", 0, "", 3, "Ret = False");
        }
        app::DoEventsOnce();
        ShowFolder();
        if (m) {
            m->Text(typed);
            StoreMainTree();
        }
        const std::string sKey = msEditKey;
        gsKey = sKey;
        mainwin::Skip([&] {
            wizTV.SelectedItem(n);
            n->Selected(true);
        });
        ShowFolder();
        app::DoEventsOnce();
        if (!m) {
            LogErr("wizTV_AfterLabelEdit", 0, "", 8, "Folder not in the main tree");
            ui::MsgBox("Your  Favorites  are  not in  sync with   \rthe Import Wizard view of Favorites. \r\rYou may  "
                       "have to add  this record  to\rFavorites manually.\r\rIf  this  occurs  again, look at "
                       "eNotra.log in the eNotra folder:\rit holds the program's error messages, with no record "
                       "titles and no folder names.",
                       ui::vbInformation);
        } else {
            SelectInMain(gsKey);
        }
    } else if (n && !vb::bytes::EqualsNoCase(typed, msOldText)) {
        ui::MsgBox("Folder names can be edited this way. \rHowever, document titles can only be\redited by changing "
                   "the Title field.",
                   ui::vbInformation);
        Cancel = 1;
    }
    ui::Screen().MousePointer(ui::vbDefault);
    wizTV.LabelEdit(ui::tvwAutomatic);
}

}  // namespace capture
