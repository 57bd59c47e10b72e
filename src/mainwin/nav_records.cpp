// The navigation pane's record views, a new word-processor record, the
// deletion of the current record, and the navigation joining the main
// window.
#include <cmath>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/nav_internal.h"
#include "mainwin/navigation.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

using namespace nav;

// ---- The pane's record views ----

void ShowAllRecs() {
    Form1Form* f = F();
    if (!f) return;
    Skip([f] { f->cmdFavorites.Value(0); });
    Skip([f] { f->cmdSearchResults.Value(0); });
    Skip([f] { f->cmdIEFavs.Value(0); });
    Skip([f] { f->TreeView1.Visible(false); });
    Skip([f] { f->lstSearchResults.Visible(false); });
    Skip([f] { f->lstAllRecs.Visible(true); });
    Skip([f] { f->TV.Visible(false); });
    Skip([f] { f->txtRecCount.Caption(std::to_string(R().RecordCount())); });
}

void cmdAllRecs_Click() {
    Form1Form* f = F();
    if (!f) return;
    // The button stayed pressed while the pane showed another view (a start
    // with an empty favourites tree shows the tree): the user's press asks
    // for the records list, which it then shows.
    if (f->cmdAllRecs.Value() == 0 && !f->lstAllRecs.Visible()) {
        Skip([f] { f->cmdAllRecs.Value(1); });
        return;
    }
    Skip([] { PlayClick(); });
    if (f->cmdAllRecs.Value() == 0) {
        Skip([f] { f->lstAllRecs.SetFocus(); });
        return;
    }
    Skip([f] { f->cmdFavorites.Value(0); });
    Skip([f] { f->cmdSearchResults.Value(0); });
    Skip([f] { f->cmdIEFavs.Value(0); });
    ShowAllRecs();
    Skip([f] { f->lstAllRecs.SetFocus(); });
    Skip([] { StorePref("Pref15", vb::Variant(false)); });
    records::gfRecSwitching = false;
}

void cmdSearchResults_Click() {
    Form1Form* f = F();
    if (!f) return;
    Skip([] { PlayClick(); });
    if (f->cmdSearchResults.Value() == 0) {
        Skip([f] { f->lstSearchResults.SetFocus(); });
        return;
    }
    Skip([f] { f->cmdAllRecs.Value(0); });
    Skip([f] { f->cmdFavorites.Value(0); });
    Skip([f] { f->cmdIEFavs.Value(0); });
    Skip([f] { f->lstAllRecs.Visible(false); });
    Skip([f] { f->TreeView1.Visible(false); });
    Skip([f] { f->lstSearchResults.Visible(true); });
    Skip([f] { f->TV.Visible(false); });
    f->txtRecCount.Caption(std::to_string(f->lstSearchResults.RowCount()));
    if (f->lstSearchResults.RowCount() == 0)
        app::Box(std::string("There are no search results. ") + kCr + kCr + "To  do  a  search,  click  the" + kCr +
                     "search  button  (binoculars)" + kCr + "on the  upper toolbar.",
                 app::vbOKOnly | app::vbInformation);
    Skip([f] { f->lstSearchResults.SetFocus(); });
}

// ---- A new word-processor record ----

void mnuEditAddRecord_Click() {
    if (IsImportBusy()) return;
    Skip([] { records::EnableFields(); });
    Skip([] {
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("blank");
    });
}

void cmdAddNewRec() {
    Form1Form* f = F();
    std::int32_t n = 0;
    auto step = [&](int line, const std::function<void()>& fn) {
        Guard(fn, [&](const vb::Error& e) {
            if (e.Number() == vb::err::ObjectVariableNotSet)
                app::Box("Error # " + std::to_string(e.Number()) + " occurred\rwhen trying to add a new record.",
                         app::vbOKOnly | app::vbInformation);
            LogErr("cmdAddNewRec", e.Number(), e.Description(), line, "lngRecNum = " + std::to_string(n));
        });
    };
    auto child = [] {
        return records::Children().ActiveChild ? records::Children().ActiveChild() : records::ChildWindow{};
    };
    // The edits pending are stored first, as before a move: one the database
    // refused stays with its record unless the user lets it go, and then no
    // record is added (nothing typed there may land in the new one).
    bool stays = false;
    step(1, [&] { stays = !records::SaveBeforeLeaving(); });
    if (stays || records::EditRefused()) {
        records::mbAddBlankRec = false;
        return;
    }
    // The number is the table's as the row is stored (another program may
    // have added records since they were read), and the new row is current
    // at once: a row that could not be added leaves every other row as it
    // was, and no step below writes into one.
    bool added = false;
    step(3, [&] {
        n = records::NewRecordRow();
        added = true;
    });
    if (!added) {
        records::mbAddBlankRec = false;
        CleanState();
        return;
    }
    step(4, [&] {
        if (f && f->lstAllRecs.Visible()) f->txtRecCount.Caption(std::to_string(R().RecordCount()));
    });
    step(6, [f] {
        if (f) f->lstKeys.Clear();
    });
    Skip([&] {
        records::ChildWindow c = child();
        if (c && c.Text1) {
            c.Text1->SelBullet(vb::Variant(false));
            c.Text1->SelIndent(vb::Variant(0));
        }
    });
    CleanState();
    records::mbAddBlankRec = true;
    step(9, [&] {
        dao::Recordset& r = R();
        r.Edit();
        const std::string title = "Record #" + std::to_string(CurrentDocNum());
        // The header names the record it now shows.
        if (f) records::ShowRecordNumber(std::to_string(CurrentDocNum()));
        if (f) f->txtTitle.Text(title);
        CleanState();
        r.Fields("Title").SetValue(vb::Variant(title));
        // Stored as a date, so the date searches compare it as one.
        r.Fields("File Date").SetValue(vb::Variant(vb::Date()));
        if (f) f->txtDate.Text(records::FormatShowDateValue(vb::Date()));
        if (f && !f->txtURL.Text().empty()) {
            f->txtURL.Text("");
            CleanState();
            r.Fields("SectionName").SetValue(vb::Variant(std::string()));
        }
        if (f && !f->txtSource.Text().empty()) {
            f->txtSource.Text("");
            CleanState();
            r.Fields("ForumName").SetValue(vb::Variant(std::string()));
        }
        records::ChildWindow c = child();
        if (c && c.Text1) {
            c.Text1->Text(" ");
            CleanState();
            c.Text1->Text("");
            CleanState();
        }
        r.Update();
    });
    step(10, [&] {
        records::ChildWindow c = child();
        const int slot = records::Slots().giMDI ? *records::Slots().giMDI : 0;
        if (slot > 0 && records::Children().fState) {
            records::ChildStateRef st = records::Children().fState(slot);
            if (st.Icon) *st.Icon = "rtb";
            if (st.Size) *st.Size = 0;
        }
        if (c) {
            c.form->Tag(vb::Variant(std::to_string(slot)));
            if (c.Text1) c.Text1->Tag(vb::Variant(std::to_string(n)));
        }
    });
    Skip([f] {
        if (f && f->txtTitle.Visible()) {
            f->txtSource.SetFocus();
            f->txtTitle.SetFocus();
        }
    });
    step(12, [] {
        records::SyncNavBox(true);
        SyncTV();
        CleanState();
        records::EnableFields();
    });
    step(13, [&] {
        records::ChildWindow c = child();
        if (c && c.WebBrowser1) c.WebBrowser1->Visible(false);
        if (c && c.Text1) c.Text1->Visible(true);
    });
    records::mbAddBlankRec = false;
}

// ---- Deleting the current record ----

std::int32_t NeighbourAfterDelete(std::int32_t deleted) {
    dao::Database& d = *records::Db();
    auto one = [&](const std::string& sql, const dao::Params& p) -> std::int32_t {
        dao::RecordsetPtr rs = d.OpenRecordset(sql, dao::dbOpenSnapshot, p);
        vb::Variant v = rs->EOF_() ? vb::Variant() : rs->Fields("M").Value();
        rs->Close();
        return vb::HasValue(v) ? vb::CLng(v) : 0;
    };
    std::int32_t n = one("SELECT MAX(DocNum) AS M FROM Imports WHERE DocNum < ?", {vb::Variant(deleted)});
    if (n == 0) n = one("SELECT MIN(DocNum) AS M FROM Imports", {});
    return n;
}

namespace {

// The record's rows in one transaction: its keywords, pictures and
// favourites links go with it, so a number used again inherits nothing.
void DeleteRecordRows(std::int32_t docNum) {
    dao::Database& d = *records::Db();
    d.BeginTrans();
    bool committed = false;
    try {
        const dao::Params p{vb::Variant(docNum)};
        d.Execute("DELETE FROM KeyWords WHERE DocNum = ?", 0, p);
        d.Execute("DELETE FROM Images WHERE DocNum = ?", 0, p);
        R().Delete();
        // Its nodes and links leave the tree inside the same transaction:
        // the next record is given this number, and a link kept a moment
        // longer (or for good, had the program stopped there) would file
        // that record in this one's folders.
        if (records::Others().SyncDelRecTV2) records::Others().SyncDelRecTV2(docNum);
        d.CommitTrans();
        committed = true;
    } catch (...) {
        Skip([&d] { d.Rollback(); });
        Skip([] {
            if (Links().FavoritesTransactionEnded) Links().FavoritesTransactionEnded(false);
        });
        throw;
    }
    Skip([committed] {
        if (Links().FavoritesTransactionEnded) Links().FavoritesTransactionEnded(committed);
    });
}

// Takes every open window that shows record `docNum` out of use, as a
// closed slot the manager may use again.
void TakeOutWindowsOf(std::int32_t docNum) {
    records::ChildHooks& ch = records::Children();
    if (!ch.UBoundMDI || !ch.MDI || !ch.fState) return;
    const std::string number = std::to_string(docNum);
    for (int slot = 1; slot <= ch.UBoundMDI(); ++slot) {
        records::ChildStateRef st = ch.fState(slot);
        if (st.Closed && *st.Closed) continue;
        records::ChildWindow c = ch.MDI(slot);
        if (!c || !c.Text1 || vb::Trim(vb::CStr(c.Text1->Tag())) != number) continue;
        if (st.Closed) *st.Closed = true;
        // Hidden first: the window that takes its place keeps a maximised
        // workspace maximised.
        Skip([&c] { c.form->Visible(false); });
        Skip([&c] { c.form->WindowState(ui::vbNormal); });
    }
}

}  // namespace

void mnuEditDeleteRecord_Click() {
    if (CaptureBusy()) return;
    Skip([] { records::EnableFields(); });
    cmdDel_Rec();
}

void cmdDel_Rec() {
    Form1Form* f = F();
    int line = 0;
    std::int32_t docNum = 0;
    auto onError = [&](const vb::Error& e) {
        if (e.Number() == vb::err::NoCurrentRecord && giDebug > 0)
            app::Box(std::string("NO CURRENT RECORD") + kCr + "Line " + std::to_string(line),
                     app::vbOKOnly | app::vbCritical, "cmdDel_Rec");
        LogErr("cmdDel_Rec", e.Number(), e.Description(), line, "lDocNum: " + std::to_string(docNum));
        if (giDebug >= 2)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + kCr + "Line " + std::to_string(line),
                     app::vbOKOnly | app::vbCritical, "cmdDel_Rec");
    };
    gsTask = "Delete current record";
    records::gfRecSwitching = true;
    Skip([] { ArmTimer15(3000); });
    line = 2;
    bool read = false;
    Guard([&] {
        dao::Recordset& r = R();
        if (r.BOF() || r.EOF_()) vb::Raise(vb::err::NoCurrentRecord);
        docNum = CurrentDocNum();
        read = true;
    }, onError);
    if (!read) return;
    if (docNum == 1) {
        app::Box(std::string("This record is a help file ") + kCr + "and cannot be deleted.",
                 app::vbOKOnly | app::vbInformation);
        return;
    }
    int answer = app::vbOK;
    if (ReadsTrue(PrefValue("Pref07"))) {
        answer = app::Box("Delete Record #" + std::to_string(docNum) + " ?" + kCr + kCr + "You CANNOT undo this action.",
                          app::vbOKCancel | app::vbQuestion);
        FocusStatusLight();
    }
    if (answer != app::vbOK) {
        records::gfRecSwitching = false;
        gsTask.clear();
        Skip([] { StopTimer15(); });
        return;
    }
    std::string webRoot;
    Skip([&] {
        vb::Variant v = R().Fields("WebRoot").Value();
        if (vb::HasValue(v)) webRoot = vb::CStr(v);
    });
    // The rows go first; the folder only once they are gone, so a failed
    // delete leaves a record whose files are all there.
    line = 7;
    bool deleted = false;
    Guard([&] {
        DeleteRecordRows(docNum);
        deleted = true;
        records::gfRecDeleted = true;
    }, onError);
    // Before the requery: with no row current the folder guard, which keeps
    // the tutorial's current record's files, lets this record's go.
    if (deleted && !webRoot.empty()) Skip([&] { RmTree(gsDataPath + "/Web/" + std::to_string(docNum)); });
    if (deleted) Guard([] { R().Requery(); }, onError);
    if (!deleted) {
        // The record is still there: it stays current and keeps its
        // favourites entries.
        Skip([&] { FindDocNum(docNum); });
        records::gfRecSwitching = false;
        gsTask.clear();
        return;
    }
    // Every window that showed the record is taken out of use, whichever
    // window is active (the live browser the user opened over it stays, as
    // it shows no record): none is left holding a record that is gone.
    Skip([docNum] { TakeOutWindowsOf(docNum); });
    line = 9;
    Guard([&] {
        std::int32_t next = records::Children().GetLastDocNum ? records::Children().GetLastDocNum(docNum) : 0;
        if (next == 0 || !FindDocNum(next)) {
            next = NeighbourAfterDelete(docNum);
            if (next != 0) FindDocNum(next);
        }
    }, onError);
    // The record now current is shown whole, in its window (one that shows
    // it already, else one made for it) as in the header and the list.
    line = 10;
    Guard([] { records::CheckWebRecord(); }, onError);
    Guard([] { ShowViews(false); }, onError);
    FocusStatusLight();
    long treeNodes = -1;
    Skip([&] {
        if (f) treeNodes = f->TreeView1.Nodes().Count();
    });
    Skip([&] {
        if (!f) return;
        if (f->lstAllRecs.Visible())
            f->txtRecCount.Caption(std::to_string(R().RecordCount()));
        else if (f->TreeView1.Visible() && treeNodes >= 0)
            f->txtRecCount.Caption(std::to_string(treeNodes));
    });
    // The records list follows the table, and so do the search results: a
    // record that is gone is no result to click.
    Guard([] { records::SyncNavBox(true); }, onError);
    Skip([f] {
        if (!f || f->Data1.RecordSource().empty()) return;
        f->Data1.Refresh();
        if (f->lstSearchResults.Visible()) f->txtRecCount.Caption(std::to_string(f->lstSearchResults.RowCount()));
    });
    gsTask.clear();
    Skip([f] {
        if (f) f->Toolbar1.Visible(true);
    });
    records::gfRecSwitching = false;
    records::gfRecDeleted = false;
    Skip([] { FinalIconCheck(); });
    Skip([f] {
        if (!f || !IsActiveDBform()) return;
        ui::Form* active = f->ActiveForm();
        vb::Variant t = R().Fields("Title").Value();
        if (active && !t.IsNull()) active->Caption(vb::CStr(t));
    });
    Skip([] {
        RememberFolder();
        if (app::Startup().ReselectSelectedNode) app::Startup().ReselectSelectedNode();
    });
    Skip([f] {
        if (f) f->txtAddress.Text("");
    });
}

// ---- Joining the main window ----

void AttachNavigation(Form1Form& f) {
    f.lstAllRecs.Click = [] { lstAllRecs_Click(); };
    f.lstSearchResults.Click = [] { lstSearchResults_Click(); };
    f.cmdAllRecs.Click = [] { cmdAllRecs_Click(); };
    f.cmdSearchResults.Click = [] { cmdSearchResults_Click(); };
    // Shift at a list's key or mouse press: the click opens a new window.
    auto shiftDown = [&f](int shift) {
        if (f.mfShift || gbDocShift) return;
        if (shift == 1) {
            f.mfShift = true;
            Skip([] { Arm(Form1a->Timer8, 3000); });
        }
    };
    f.lstAllRecs.KeyDown = [shiftDown](int&, int shift) { shiftDown(shift); };
    f.lstSearchResults.KeyDown = [shiftDown](int&, int shift) { shiftDown(shift); };
    f.lstAllRecs.MouseDown = [&f](int, int shift, float, float) {
        if (f.mfShift) return;
        if (shift == 1) {
            f.mfShift = true;
            Skip([] { Arm(Form1a->Timer8, 3000); });
        }
    };
    f.lstAllRecs.KeyUp = [&f](int&, int) { f.mfShift = false; };
    f.lstSearchResults.KeyUp = [&f](int&, int) { f.mfShift = false; };
    // The pointer over a list: the status bar tells of Shift+Click, and the
    // list's tip is the title of the row under the pointer (whatever the
    // tips setting); below the last row the tip stays as it was.
    auto hover = [](ui::DBList& list, const char* hint, float y) {
        Skip([hint] { ShowStatusLed("yellowled2.gif", hint); });
        Skip([&list, y] {
            const int shown = list.VisibleCount();
            const float h = list.Height();
            if (h <= 0 || shown <= 0 || y < 0) return;
            const int n = static_cast<int>(std::floor(y / h * static_cast<float>(shown)));
            const int row = list.TopRow() + n;
            if (n < shown && row < list.RowCount()) list.ToolTipText(list.RowText(row));
        });
    };
    f.lstAllRecs.MouseMove = [&f, hover](int, int, float, float y) {
        hover(f.lstAllRecs, "Press Left-Shift+Click to open a record in a NEW window", y);
    };
    f.lstSearchResults.MouseMove = [&f, hover](int, int, float, float y) {
        hover(f.lstSearchResults, " Press Left-Shift+Click to open a record in a NEW window", y);
    };
    // "Total" and its count say what the count counts: that of the pane
    // shown, which the count follows (a start with an empty favourites tree
    // shows the tree while the records list's button stays pressed).
    auto totalTip = [&f](int, int, float, float) {
        Skip([&f] {
            std::string tip;
            if (ReadsTrue(PrefValue("Pref11"))) {
                const std::pair<ui::Control*, const char*> panes[] = {
                    {&f.lstAllRecs, "Total records in database"},
                    {&f.TreeView1, "Total eNotra Favorites entries, including folders"},
                    {&f.lstSearchResults, "Total search results"},
                    {&f.TV, "Total Web Shortcuts entries, including folders"}};
                for (const auto& [pane, text] : panes)
                    if (tip.empty() && pane->Visible()) tip = text;
            }
            f.lblSearchTotal.ToolTipText(tip);
            f.txtRecCount.ToolTipText(tip);
        });
    };
    f.lblSearchTotal.MouseMove = totalTip;
    f.txtRecCount.MouseMove = totalTip;
    f.cmdAllRecs.GotFocus = [] { gsLastFocus = "cmdAllRecs"; };
    f.cmdSearchResults.GotFocus = [] { gsLastFocus = "cmdSearchResults"; };
    f.mnuEditAddRecord.Click = [] { mnuEditAddRecord_Click(); };
}

void RegisterNavigation() {
    Hooks& h = Links();
    h.cmdFirstRec = [] { cmdFirstRec(); };
    h.cmdPrevRec = [] { cmdPrevRec(); };
    h.cmdNextRec = [] { cmdNextRec(); };
    h.cmdLastRec = [] { cmdLastRec(); };
    h.cmdDel_Rec = [] { cmdDel_Rec(); };
    app::StartupRoutines& s = app::Startup();
    if (!s.ShowAllRecs) s.ShowAllRecs = [] { ShowAllRecs(); };
}

}  // namespace mainwin
