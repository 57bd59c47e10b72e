/*
 * Connects the main window with the database routines and the start routine by filling tables of
 * functions, so that those sides reach the window without knowing its form. Calls from the
 * database come in through Form1Link, which looks the window up on each call and does nothing, or
 * gives a neutral answer, while it is not loaded. Register fills the database links first, then
 * lets navigation, search, word processor and browser bar add their own hooks, and last sets the
 * start routines. Three of those are set only where no other routine is installed yet.
 */
#include "mainwin/register.h"

#include "app/geometry.h"
#include "app/startup.h"
#include "db/backup.h"
#include "db/compact.h"
#include "db/dblife.h"
#include "db/dbtest.h"
#include "platform/ui/services.h"
#include "app/globals.h"
#include "mainwin/browser_bar.h"
#include "mainwin/common.h"
#include "mainwin/browser_bar.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/navigation.h"
#include "mainwin/search_dialog.h"
#include "mainwin/wire_records.h"
#include "mainwin/wp_commands.h"

namespace mainwin {

namespace {

// Which settings row holds a column: the second table when it has it.
bool InSecond(const std::string& column) {
    try {
        // The lookup is made for its error alone: a column the second table lacks raises one, and
        // that is the answer false. Any other failure answers false as well, so the caller then
        // turns to the first table.
        Prefs2().Fields(column);
        return true;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// What the database's routines do on the main window (after a reopen, a
// compaction or a failed open).
class Form1Link : public database::MainWindow {
public:
    void CloseMainWindow() override {
        if (Form1Form* f = Form1.IfLoaded()) f->CloseMainWindow();
    }
    void SetLoadFailed() override {
        if (Form1Form* f = Form1.IfLoaded()) f->mfLoadFailed = true;
    }
    void EndProgram() override { EndNow(); }
    void SetPaneColor(std::int32_t c) override {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        for (ui::Control* x : std::initializer_list<ui::Control*>{&f->picHeader, &f->Shape3, &f->Picture1, &f->txtRecCount,
                                                                  &f->rtbDropPad, &f->Picture2, &f->picNav,
                                                                  &f->picSearchBar})
            x->BackColor(c);
    }
    void SetWorkspaceColor(std::int32_t c) override {
        if (Form1Form* f = Form1.IfLoaded()) f->BackColor(c);
    }
    void SaveGeometry() override {
        // A minimised or maximised window's size is not the one to come back to.
        if (Form1Form* f = Form1.IfLoaded(); f && f->WindowState() == ui::vbNormal) SaveFormGeometry(*f);
    }
    void RestoreGeometry() override {
        if (Form1Form* f = Form1.IfLoaded()) RestoreFormGeometry(*f);
    }
    std::string RecNumText() override {
        Form1Form* f = Form1.IfLoaded();
        // An unloaded window gives the same empty text as an empty number box.
        return f ? f->txtRecNum.Text() : std::string();
    }
    void SaveChanges() override {
        // A hook is tested before the call, here and below, because an empty one cannot be called;
        // until it is filled the request simply has no effect.
        if (Links().SaveChanges) Links().SaveChanges();
    }
    void UnloadOtherForms() override {
        if (Links().UnloadOtherForms) Links().UnloadOtherForms();
    }
    void ReleaseDataControls() override {
        if (Form1Form* f = Form1.IfLoaded()) f->ReleaseDataControls();
    }
    void LoadFromTableTV() override {
        if (Links().LoadFromTableTV) Links().LoadFromTableTV();
    }
    void ResetDropPadAndEditButtons() override {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        f->rtbDropPad.Visible(false);
        // A missing or unreadable icon is passed over, so the buttons and menu items below are
        // still reset.
        Skip([f] { f->rtbDropPad.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico")); });
        f->Toolbar1.Buttons(vb::Variant(7)).Enabled(false);
        f->Toolbar1.Buttons(vb::Variant(8)).Enabled(false);
        f->mnuEditCut.Enabled(false);
        f->mnuEditCopy.Enabled(false);
        // Button 9 follows the clipboard and not the record: it is on when plain or rich text is
        // there, and off when, say, only a picture is.
        f->Toolbar1.Buttons(vb::Variant(9))
            .Enabled(ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF));
    }
    // The count under "Total" counts what the pane shows: the records while
    // the records list is up, the favourites tree's entries while the tree
    // is; the search results keep theirs.
    void ShowRecordCount(long n) override {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        if (f->lstAllRecs.Visible()) f->txtRecCount.Caption(std::to_string(n));
        else if (f->TreeView1.Visible()) f->txtRecCount.Caption(std::to_string(f->TreeView1.Nodes().Count()));
    }
    void BindRecordsList(const std::string& path, const std::string& source) override {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        f->Data2.DatabaseName(path);
        f->Data2.RecordSource(source);
        // The data control is refreshed with the new path and source before the list is bound to
        // it. An error here is not caught, so it goes to the caller and the binding below is not
        // made.
        f->Data2.Refresh();
        f->lstAllRecs.RowSource(&f->Data2);
    }
    void SetImageButtonState(std::int32_t doc) override {
        if (Links().SetImageButtonState) Links().SetImageButtonState(doc);
    }
    void DisableSaveButton() override {
        if (Form1Form* f = Form1.IfLoaded()) f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false);
    }
    bool TitleBoxEnabled() override {
        Form1Form* f = Form1.IfLoaded();
        // Without a loaded window the title box counts as enabled.
        return !f || f->txtTitle.Enabled();
    }
    void HideBrowserControls() override {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        for (ui::Control* c : std::initializer_list<ui::Control*>{&f->Picture1, &f->lblImportStatus, &f->cmdRefreshWB,
                                                                  &f->cmdBackWB, &f->cmdForwardWB, &f->cmdStopWB,
                                                                  &f->cmdHomeWB, &f->cmdGoWB, &f->rtbDropPad,
                                                                  &f->txtAddress})
            c->Visible(false);
    }
    void EnableFields() override {
        if (app::Startup().EnableFields) app::Startup().EnableFields();
    }
    void ShowProgress(const std::string& caption) override {
        if (app::Startup().ShowMessage) app::Startup().ShowMessage(caption, true);
        // The routine pauses next without handling events (a backup, at the
        // exit too): its notice is on the screen, drawn, before that.
        if (ui::Form* m = ui::FindForm("frmMessage")) m->ShowNow();
    }
    void CloseProgress() override {
        // The notice is looked up by name, so closing one that was never shown, or is already
        // gone, does nothing.
        if (ui::Form* m = ui::FindForm("frmMessage")) {
            m->Hide();
            m->Unload();
        }
    }
};

}  // namespace

void Register() {
    // The database's globals and routines.
    DatabaseLink& d = Database();
    // The links hold the addresses of the globals, not their values, so a database or recordset
    // opened again later is seen through the same link.
    d.db = &::db;
    d.rst = &::rst;
    d.rstPrefs = &::rstPrefs;
    d.rstPrefs2 = &::rstPrefs2;
    d.rstTV = &::rstTV;
    d.rstTVDocNum = &::rstTVDocNum;
    d.rstImages = &::rstImages;
    d.gsDBPath = &::gsDBPath;
    d.FirstOpenDB = [] { return ::FirstOpenDB(); };
    d.CloseDB = [] { ::CloseDB(); };
    d.CompactDB2 = [] { ::CompactDB2(); };
    d.RepairDatabase = [] { ::RepairDatabase(); };
    d.BackupDB = [](const std::string& target) { return ::BackupDB(target); };
    d.TestDatabase = [] { ::TestDatabase(); };
    d.CreateTableTV = [] { ::CreateTableTV(); };
    Links().StopAllTimers = [] { ::StopAllTimers(); };
    ConnectRecordStore();
    // The record moves, the lists' clicks and the deletion.
    RegisterNavigation();
    RegisterSearch();
    RegisterWordProcessor();
    RegisterBrowserBar();
    // Static because its address is handed over on the next line and used long after this function
    // has returned.
    static Form1Link window;
    database::SetMainWindow(&window);

    app::StartupRoutines& s = app::Startup();
    s.LoadMainWindow = [] { Form1.Get(); };
    s.BringMainWindowForward = [] {
        Form1Form* f = Form1.IfLoaded();
        // A window that is loaded but not yet visible is left alone, so this call never shows it
        // early.
        if (!f || !f->Visible()) return;
        // Out of the task bar in the state the user left it in.
        f->Unminimize();
        f->BringToFront();
    };
    s.LoadTimerForm = [] {
        Form1aForm& a = Form1a.Get();
        a.txtHtml.Enabled(true);
        a.txtPlain.Enabled(true);
        a.txtTmp.Enabled(true);
    };
    s.HideHeader = [] { Form1->HideHeader(); };
    s.ShowFavorites = [] {
        if (Form1Form* f = Form1.IfLoaded()) f->ShowFavorites();
    };
    // The settings rows, while the database's own entries are not there.
    if (!s.Pref)
        s.Pref = [](const std::string& column) -> vb::Variant {
            try {
                // InSecond picks the table first. A read that fails gives an Empty value in place
                // of an error, so a caller can ask before the settings are open.
                return PrefValue(column, InSecond(column));
            } catch (...) {
                app::PassOver();
                return vb::Variant();
            }
        };
    if (!s.SetPref)
        s.SetPref = [](const std::string& column, const vb::Variant& value) { StorePref(column, value, InSecond(column)); };
    if (!s.CurrentWebRoot)
        s.CurrentWebRoot = []() -> vb::Variant {
            try {
                // With no record to read from, the answer is Null and not an error.
                return Rst().Fields("WebRoot").Value();
            } catch (...) {
                app::PassOver();
                return vb::Variant::Null();
            }
        };
}

}  // namespace mainwin
