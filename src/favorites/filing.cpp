// Filing the current record in the favourites tree, and removing nodes.
#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "favorites/commands.h"
#include "favorites/nodes.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace favorites {

namespace {

bool Same(const std::string& a, const std::string& b) { return vb::LCase(a) == vb::LCase(b); }

void Info(const std::string& text, const std::string& title = {}) {
    app::Box(text, app::vbOKOnly | app::vbInformation, title);
}

void FocusSink() {
    try {
        Win().Picture1.SetFocus();
    } catch (...) {
        app::PassOver();
    }
}

// The pictures of a record node by the kind of record, as the tree's
// picture list numbers them: 6 and 5 the PDF sheet, 9 the web page.
std::pair<int, int> RecordIcons(const vb::Variant& webRoot) {
    if (vb::HasValue(webRoot)) {
        if (vb::InStr(vb::CStr(webRoot), ".pdf", vb::vbTextCompare) > 0) return {6, 5};
        return {9, 9};
    }
    if (IsImageRecord()) return {8, 7};
    return {3, 4};
}

// While the pointer shows the hourglass.
template <class F>
void Waiting(F&& f) {
    ui::Screen().MousePointer(ui::vbHourglass);
    try {
        f();
    } catch (...) {
        ui::Screen().MousePointer(ui::vbDefault);
        throw;
    }
    ui::Screen().MousePointer(ui::vbDefault);
}

}  // namespace

bool IsImageRecord() {
    int line = 1;
    try {
        const std::int32_t doc = vb::CLng(database::Obj(rst).Fields("DocNum").Value());
        line = 2;
        dao::Recordset& images = database::Obj(rstImages);
        images.FindFirst("DocNum = ?", {vb::Variant(doc)});
        return !images.NoMatch();
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line),
                 "IsImageRecord", app::vbCritical);
        return false;
    }
}

namespace {

// The two ways a record is filed: the main window's (its add button, the
// tree's popup, Quick Save) and the import wizard's at its close, which
// files the record it has just made in the folder chosen in it and tells
// nothing where that cannot be done: the user has left the wizard already.
struct Filing {
    bool wizard = false;
};

bool AsksBeforeHelpFolder(const Filing& how, const ui::Node& sel) {
    const std::string t = sel.Text();
    const std::string p = sel.Parent() ? sel.Parent()->Text() : std::string();
    if (Same(t, "Help") && Same(p, "eNotra")) return true;
    // The main window keeps the tutorial's own folders for the program's
    // records too.
    return !how.wizard && (Same(t, "eNotra Scrivlet Tutorial") || Same(t, "eNotra Tutorial"));
}

// The tutorial's Help folder is kept for the program's own records: the
// user says OK first. False when the user cancelled.
bool HelpFolderAgreed(const Filing& how) {
    const std::string last = how.wizard ? "\"OK\", otherwise click \"Cancel\"." : "\"OK\", otherwise click \"Cancel.\"";
    const int answer = app::Box(app::Lines({"This  record is about to be  added    ",
                                            "to the eNotra/Help Favorites folder.   ", "",
                                            "If this is what you want, then click ", last}),
                                app::vbOKCancel | app::vbInformation | app::vbDefaultButton2);
    if (answer == app::vbOK) return true;
    Info(app::Lines({"To add this record  to another folder,  ", "first  select a folder  or create  a new",
                     "one by right-clicking an existing folder.  ", "Then click the  Add  button (plus sign) ",
                     "just above eNotra Favorites.", "", "To avoid this in the future, select the ",
                     "Favorites folder before beginning the  ", "import."}),
         "                    eNotra Mini-Tutorial");
    if (!how.wizard) gfFavAddCancelled = true;
    return false;
}

void FileCurrentRecord(const Filing& how) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    ui::TreeView& tree = f->TreeView1;
    const bool busy = IsImportBusy();
    if (!IsNodeSelected()) {
        if (how.wizard) return;
        if (!busy) {
            Info("No eNotra Favorites folder is selected.  \r\rTo add this record to Favorites, first  \r"
                 "select the folder of interest.  ");
            return;
        }
        bool fileImports = false;
        try {
            fileImports = app::PrefIsTrue(mainwin::PrefValue("Pref24"));
        } catch (...) {
            app::PassOver();
        }
        if (fileImports) {
            Info(app::Lines({"Your preferences call for adding", "imports to eNotra Favorites,  but ",
                             "no Favorites  folder is selected.  ", "", "To  add  this  record  to  another  ",
                             "folder, select the folder and then   ", "click the  Add  button   (plus sign)  ",
                             "just above  eNotra Favorites."}));
            return;
        }
    } else if (AsksBeforeHelpFolder(how, *tree.SelectedItem()) && !HelpFolderAgreed(how)) {
        return;
    }

    int line = 3;
    std::string sKey;
    bool changed = false;
    StoreEdit edit;
    try {
        sKey = NewNodeKey();
        dao::Recordset& r = database::Obj(rst);
        const std::int32_t doc = vb::CLng(r.Fields("DocNum").Value());
        line = 4;
        dao::Recordset& links = database::Obj(rstTVDocNum);
        links.FindFirst("DocNum = ?", {vb::Variant(doc)});
        if (!links.NoMatch()) {
            if (ui::Node* there = NodeOfLinkKey(vb::CStr(links.Fields("Key").Value()))) {
                std::string path = there->FullPath();
                const long cut = vb::InStrRev(path, "\\");
                if (cut > 0) path = vb::Left(path, cut - 1);
                if (how.wizard) {
                    if (giDebug > 0) app::Box("Duplicate record found in Fav's\r\r" + path, app::vbOKOnly);
                } else if (!busy) {
                    Info(app::Lines({"You already added Record #" + std::to_string(doc), "to eNotra Favorites. ", "",
                                     "It was added to: ", path, "", "You  must  remove it from  this",
                                     "location before adding it again."}));
                }
                edit.Commit();
                return;
            }
            // A link whose node is gone does not block filing the record:
            // it is left from a deleted record of the same number.
            links.Delete();
        }
        line = 6;
        const vb::Variant title = r.Fields("Title").Value();
        const auto [image, selImage] = RecordIcons(r.Fields("WebRoot").Value());
        line = 7;
        if (gsKey.empty() && !how.wizard) {
            ui::Node& sel = ui::Need(tree.SelectedItem());
            gsKey = IsDocTV() ? ui::Need(sel.Parent()).Key() : sel.Key();
        }
        line = 8;
        // The node first, then its link row: a record is never linked to a
        // node that is not there.
        ui::Node& node = tree.Nodes().Add(vb::Variant(gsKey), ui::tvwChild, sKey, title.IsNull() ? "" : vb::CStr(title),
                                          vb::Variant(image), vb::Variant(selImage));
        changed = true;
        try {
            tree.SelectedItem(&node);
            node.Selected(true);
            ui::Need(node.Parent()).EnsureVisible();
        } catch (...) {
            app::PassOver();
        }
        line = 5;
        links.AddNew();
        try {
            links.Fields("Key") = vb::Variant(StoredKey(sKey));
        } catch (const vb::Error& e) {
            if (e.Number() != vb::err::FieldTooSmall) throw;
            links.Fields("Key") = vb::Variant(vb::Left(sKey, 20));
        }
        links.Fields("DocNum") = vb::Variant(doc);
        links.Update();
        line = 9;
        node.ForeColor(f->txtTVColor.ForeColor());
        node.Selected(true);
        node.EnsureVisible();
        line = 10;
        RestoreTVSelection(tree, how.wizard ? 8 : 10);
        line = 11;
        Waiting([] { SaveFavoritesTree(); });
        line = 12;
        f->txtRecCount.Caption(std::to_string(tree.Nodes().Count()));
    } catch (...) {
        const vb::Error e = Caught();
        const bool noFolder = e.Number() == vb::err::ObjectVariableNotSet || e.Number() == ui::kErrElementNotFound ||
                              (how.wizard && e.Number() == ui::kErrInvalidKey);
        if (noFolder) {
            // No folder to file in (nothing selected, or the remembered
            // folder is gone): nothing was added. The wizard's filing ends
            // there without a word.
            if (!how.wizard) Info("You must select a folder to\radd a record to Favorites.");
        } else if (how.wizard) {
            const ui::Node* sel = tree.SelectedItem();
            LogErr("AddRecToTV2", e.Number(), e.Description(), line,
                   "Node Count = " + std::to_string(tree.Nodes().Count()) + "\r\nFolder name = " +
                       (sel ? sel->Text() : std::string()));
        } else {
            LogErr("AddRecToTV", e.Number(), e.Description(), line,
                   "Node Count = " + std::to_string(tree.Nodes().Count()) + "\r\n gsKey = \r\n" + gsKey +
                       " sKey = " + sKey);
        }
        // What was done goes back with the edit; an edit that changed nothing
        // keeps the tree as it is.
        if (!changed) edit.Commit();
        return;
    }
    edit.Commit();
}

}  // namespace

void AddRecToTV() { FileCurrentRecord(Filing{}); }

void AddRecToTV2() { FileCurrentRecord(Filing{true}); }

void cmdDelTV_Click() {
    gsLastFocus.clear();
    if (IsImportBusy()) return;
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    ui::TreeView& tree = f->TreeView1;
    PlayClick();
    ui::Node* sel = tree.SelectedItem();
    if (!sel) {
        Info("First select a folder or record to \rremove from eNotra Favorites.");
        mlChildNodes = 0;
        return;
    }
    mlChildNodes = 0;
    GetChildNodes(*sel);
    const auto count = static_cast<std::int16_t>(mlChildNodes);
    mlChildNodes = 0;
    sel = tree.SelectedItem();
    if (!sel) return;
    if (count != 0) {
        const int answer = app::Box(
            "The \"" + sel->Text() + "\"  folder \rhas at least " + std::to_string(count) +
                (count == 1 ? " entry." : " entries.") + "\r\rAre you sure you want to remove  \rit from eNotra Favorites ?",
            app::vbYesNo | app::vbQuestion);
        if (answer != app::vbYes) {
            FocusSink();
            return;
        }
    }
    const std::string key = sel->Key();
    const int index = sel->Index();
    StoreEdit edit;
    int line = 7;
    // Each step goes on after an error but a missing object, which ends it.
    auto step = [&](int l, const std::function<void()>& body) {
        line = l;
        try {
            body();
            return true;
        } catch (...) {
            const vb::Error e = Caught();
            if (e.Number() == vb::err::ObjectVariableNotSet) return false;
            Info("Error #" + std::to_string(e.Number()) + " occurred when trying to delete this folder or record:  \r\r" +
                 e.Description());
            LogErr("cmdDelTV", e.Number(), e.Description(), line,
                   "Node Count = " + std::to_string(tree.Nodes().Count()) + "\r\nDel Count = " + std::to_string(count));
            return true;
        }
    };
    const bool ok = step(7, [&] {
        dao::Recordset& links = database::Obj(rstTVDocNum);
        links.FindFirst("key = ?", {vb::Variant(StoredKey(key))});
        if (!links.NoMatch()) links.Delete();
    }) && step(8, [&] {
        if (count > 0) {
            gfFolderRemoved = true;
            DelChildTVDocNum(index);
        }
    }) && step(9, [&] { tree.Nodes().Remove(vb::Variant(key.empty() ? vb::Variant(index) : vb::Variant(key))); }) &&
                    step(10, [&] { Waiting([] { SaveFavoritesTree(); }); }) && step(11, [] { SyncTV(); }) &&
                    step(12, [&] {
                        ui::Node& now = ui::Need(tree.SelectedItem());
                        gsKey = IsDocTV() ? ui::Need(now.Parent()).Key() : now.Key();
                        now.Selected(true);
                    }) &&
                    step(13, [&] { f->txtRecCount.Caption(std::to_string(tree.Nodes().Count())); });
    if (ok) {
        FocusSink();
        mlChildNodes = 0;
    }
    edit.Commit();
}

}  // namespace favorites
