/*
 * Answers the mouse, key and drag events of the favourites tree: a click on a record node opens
 * its record, and a drag moves a node under another. A press selects the node and notes it in
 * msDraggedKey and moDragNode, a move starts the drag, DragOver marks the target, and DragDrop
 * moves the node, asks and saves. mbIndrag tells these handlers that a drag is on, so it has to be
 * set before the drag starts and cleared when it ends. gfRecSwitching makes a node click end early
 * while records are being switched. gsKey and giIndex carry the folder of the last click to other
 * commands.
 */
#include "favorites/events.h"

#include <cmath>
#include <utility>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "db/header_boxes.h"
#include "db/recstore.h"
#include "favorites/load.h"
#include "favorites/newnode.h"
#include "favorites/nodes.h"
#include "favorites/register.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace favorites {

namespace {

constexpr int kAlt = ui::vbAltMask;
constexpr int kShift = ui::vbShiftMask;

// Runs one step and passes over its failure, so the steps after it in the same handler still run.
// Handlers that have to log or show an error use their own try block instead.
void Quietly(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

void Box(const std::string& text, int icon = app::vbInformation, const std::string& title = {}) {
    app::Box(text, app::vbOKOnly | icon, title);
}

// Takes a pointer to the timer member rather than the timer, so that getting Form1a happens inside
// Quietly and a failure there is passed over too.
void Arm(ui::Timer mainwin::Form1aForm::*timer, long ms) {
    Quietly([&] { mainwin::Arm(mainwin::Form1a.Get().*timer, ms); });
}

void ClearStatus(mainwin::Form1Form& f) {
    Quietly([&f] {
        ui::Panel& p = f.StatusBar1.Panels(vb::Variant(1));
        p.Text("");
        p.Picture(nullptr);
    });
}

// Selects the node of the key and shows it (nothing when it is gone).
void SelectKey(const std::string& key, bool show) {
    if (key.empty()) return;
    ui::TreeView& tree = Tree();
    if (ui::Node* n = tree.Nodes().Find(key)) {
        tree.SelectedItem(n);
        n->Selected(true);
        if (show) n->EnsureVisible();
    }
}

// The press of a click on the tree told the user to use the wizard's tree;
// the click's node click that follows it says nothing more.
bool gbWizardToldAtPress = false;

// The import wizard's own tree decides while the wizard is open: the main
// tree goes back to the folder chosen there.
bool WizardHolds(bool focusWhenVisible, bool& visible, bool tell = true) {
    // Answers false, with `visible` left as it was, when the wizard is not loaded; callers
    // therefore set it to false first. A loaded wizard gives true even while hidden, and the
    // caller reads `visible` to tell the two apart.
    ui::Form* wiz = ui::FindForm("eWiz");
    if (!wiz || !wiz->Loaded()) return false;
    // A second try is made only after an error. A wizard without a selection ends the loop at once
    // and leaves the main tree's selection alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto* wizTV = dynamic_cast<ui::TreeView*>(wiz->FindControl("wizTV"));
            if (wizTV && wizTV->SelectedItem()) SelectKey(wizTV->SelectedItem()->Key(), false);
            break;
        } catch (...) {
            app::PassOver();
        }
    }
    app::DoEventsOnce();
    if (tell)
        Box(app::Lines({"To modify  eNotra Favorites during", "an import, use the Favorites view   ",
                        "on the Import Wizard."}));
    visible = wiz->Visible();
    if (focusWhenVisible || visible) Quietly([wiz] { wiz->SetFocus(); });
    return true;
}

// The key of a record node whose link row is lost to the cutting of keys in
// older databases: the stored link may go on past the cut.
std::optional<std::int32_t> LinkedRecord(const std::string& sKey, bool& repairFailed) {
    dao::Recordset& links = database::Obj(rstTVDocNum);
    auto find = [&](const std::string& k) {
        links.FindFirst("key = ?", {vb::Variant(k)});
        return !links.NoMatch();
    };
    // The key is tried as the node has it, then in the form StoredKey gives it. The search stops
    // at the first hit, which leaves `links` standing on the matching row.
    bool found = find(sKey) || find(StoredKey(sKey));
    if (!found) {
        // The last character tells what the cut may have taken from a time at the key's end. A key
        // ending in "3:15 P" is tried with "M" added, giving "3:15 PM"; one ending in a blank is
        // tried with "AM" and then with "PM". Case does not matter for this choice.
        const std::string last = vb::LCase(vb::Right(sKey, 1));
        const char* logName = nullptr;
        if (last == "p") {
            found = find(sKey + "M");
            logName = "TreeView1_Click 1";
            if (!found) gfDBNav = false;
        } else if (last == "a") {
            found = find(sKey + "M");
            logName = "TreeView1_Click 2";
        } else if (last == " ") {
            found = find(sKey + "AM") || find(sKey + "PM");
            logName = "TreeView1_Click 3";
        } else {
            // No marker to repair: the record stays unopened (never the
            // row the failed search happened to leave).
            logName = "TreeView1_Click 4";
        }
        if (!found) {
            LogErr(logName, 0, "", 9, "sKey = " + sKey);
            repairFailed = true;
            return std::nullopt;
        }
    }
    // Reads the row the last successful search stopped at, so no other search may be put between
    // the two.
    return vb::CLng(links.Fields("docnum").Value());
}

}  // namespace

// ---------------------------------------------------------------- Click

void TreeView1_NodeClick(ui::Node*) {
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    ui::TreeView& tree = f.TreeView1;
    if (IsImportBusy()) {
        bool visible = false;
        // std::exchange reads the flag and clears it in one go, so one press that has shown the
        // box silences one node click and no more.
        WizardHolds(true, visible, !std::exchange(gbWizardToldAtPress, false));
        return;
    }
    // An edit the disk refused keeps its record: a record node's click
    // shows the record kept again.
    bool refused = false;
    // Comes before anything below can move the recordset to another record. If the save throws
    // instead of answering, `refused` stays false and the click goes on.
    Quietly([&refused] { refused = !records::SaveBeforeLeaving(); });
    if (f.mbIndrag) return;
    if (refused && IsDocTV()) {
        Quietly([] { SyncTV(); });
        return;
    }
    gsTask = "TreeView1_NodeClick";
    f.mbIndrag = false;
    // A click that arrives while a switch is marked is swallowed, but it lowers the flag, so the
    // next click is handled as usual.
    if (records::gfRecSwitching) {
        records::gfRecSwitching = false;
        return;
    }
    bool newWindow = false;
    std::string sKey;
    // Counts the steps reached. It has no effect on the flow and goes into the error log, so keep
    // it in step when moving code.
    int line = 6;
    // The record steps; a missing object ends them at the folder bookkeeping.
    try {
        if (IsDocTV()) {
            line = 7;
            gfDBNav = true;
            Quietly([] { records::EnableFields(); });
            tree.LabelEdit(ui::tvwAutomatic);
            Quietly([] {
                if (Outside().CheckTitle) Outside().CheckTitle();
            });
            f.mfTreeClick = true;
            line = 8;
            sKey = ui::Need(tree.SelectedItem()).Key();
            bool repairFailed = false;
            // Without a linked record the whole record part is skipped, yet the folder bookkeeping
            // further down still runs for the node.
            const std::optional<std::int32_t> doc = LinkedRecord(sKey, repairFailed);
            if (doc) {
                line = 10;
                app::DoEventsOnce();
                dao::Recordset& r = database::Obj(rst);
                r.FindFirst("[DocNum] = ?", {vb::Variant(*doc)});
                const bool missing = r.NoMatch();
                if (missing) {
                    Box("Couldn't find Record #" + std::to_string(*doc) + ". It may\rhave been deleted.");
                } else {
                    line = 12;
                    records::ShowHeaderAndKeys();
                    // A record window that is already active is used again. A new one is opened
                    // when there is none, when the press came with Shift (mfShift, set in
                    // TreeView1_MouseDown) or when gbDocShift is set.
                    const bool activeRecord = records::Children().IsActiveDBform && records::Children().IsActiveDBform();
                    if (activeRecord && !f.mfShift && !gbDocShift) {
                        records::CheckWebRecord();
                    } else {
                        newWindow = true;
                        // Used up here, so the next plain click shows its record in the active
                        // window again.
                        f.mfShift = false;
                        Quietly([] {
                            ui::Timer& t8 = mainwin::Form1a->Timer8;
                            // The Shift press has already armed Timer8 for 2000 ms; a wait still
                            // running is left alone rather than replaced by this shorter one.
                            if (!t8.Enabled()) mainwin::Arm(t8, 1000);
                        });
                        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("shiftfav");
                    }
                    line = 13;
                    records::ShowFields();
                    records::ShowKeys();
                }
                line = 14;
                Quietly([] {
                    if (records::Others().UpdateImages) records::Others().UpdateImages();
                });
                line = 15;
                // Raised round the two syncs: a node click arriving meanwhile ends at the test
                // near the top instead of opening a record inside this one. The catch block and
                // the closing steps lower it too, so an error between here and there does not
                // leave it raised.
                records::gfRecSwitching = true;
                Arm(&mainwin::Form1aForm::Timer15, 3000);
                records::SyncNavBox(true);
                SyncTV();
                records::gfRecSwitching = false;
                line = 19;
                // A changed title is carried to the other places that show it: the tree through
                // SyncTVtitle, and the list behind Data2, which is then put back on this record.
                // The flag is cleared last, so an error before that leaves the title marked as
                // changed.
                if (gfTitleChanged) {
                    records::ChangeDupeTitle(f.txtTitle.Text());
                    if (giDebug > 0) {
                        WaitMs(350);
                        PlaySnd(80);
                        WaitMs(500);
                        PlaySnd(5);
                        WaitMs(350);
                    }
                    SyncTVtitle();
                    Quietly([&f, &doc] {
                        // In DAO a recordset has visited all its rows only after MoveLast; going
                        // to the end and back fills the list before the search.
                        dao::Recordset& list = ui::Need(f.Data2.Recordset().get());
                        list.MoveLast();
                        list.MoveFirst();
                        list.FindFirst("[DocNum] = ?", {vb::Variant(*doc)});
                    });
                    gfTitleChanged = false;
                }
                line = 20;
                // The title box follows the record-number box, so a header the user has hidden
                // stays hidden.
                if (f.txtRecNum.Visible()) f.txtTitle.Visible(true);
            }
        }
    } catch (...) {
        const vb::Error e = Caught();
        // 3420 is DAO's "object invalid or no longer set", and the other is Visual Basic's "object
        // variable not set". Both mean that a recordset or object was lost, so the user is told to
        // restart. Error 424, "object required", is neither shown nor logged; others are logged
        // only.
        if (e.Number() == 3420 || e.Number() == vb::err::ObjectVariableNotSet) {
            LogErr("TreeView1_NodeClick 5", e.Number(), e.Description(), line, "sKey = " + sKey);
            Box(app::Lines({"There was a problem synchronizing", "your  database.   It is very  likely a",
                            "minor problem.  It is recommended", "that you exit eNotra and then open  ", "it again.",
                            "", "Sorry for the inconvenience."}),
                app::vbExclamation);
        } else if (e.Number() != 424) {
            LogErr("TreeView1_NodeClick 6", e.Number(), e.Description(), line, "sKey = " + sKey);
        }
        records::gfRecSwitching = false;
    }
    // Folder bookkeeping: gsKey and giIndex name the folder of the click.
    Quietly([&tree] {
        ui::Node& sel = ui::Need(tree.SelectedItem());
        // A record node's folder is its parent, while a folder node stands for itself. If either
        // node is missing, the step ends before the assignments and the former gsKey and giIndex
        // stay.
        ui::Node& folder = IsDocTV() ? ui::Need(sel.Parent()) : sel;
        giIndex = folder.Index();
        gsKey = folder.Key();
        sel.Selected(true);
    });
    // The record counts as changed after a click only while an edit is still refused; the toolbar
    // button is enabled or disabled to match.
    gfRecChanged = records::EditRefused();
    Quietly([&f] { f.Toolbar1.Buttons(vb::Variant(17)).Enabled(gfRecChanged); });
    if (records::Slots().giChangedMDI) *records::Slots().giChangedMDI = 0;
    records::gfRecSwitching = false;
    f.mfTreeClick = false;
    Quietly([&f] {
        // An open new-folder window keeps the focus, so the user can go on picking a folder in the
        // tree for it; otherwise the focus goes to the active child window.
        if (frmNewNode.IsLoaded()) frmNewNode->SetFocus();
        else if (ui::Form* child = f.ActiveForm()) child->SetFocus();
    });
    gsTask.clear();
    Arm(&mainwin::Form1aForm::Timer5, 2000);
    // Waits until the new window has had half a second, then closes blank child windows.
    // `newWindow` is needed because mfShift was cleared long before this point.
    if (newWindow) {
        WaitMs(500);
        Quietly([] {
            if (mainwin::Children().CloseBlankChildren) mainwin::Children().CloseBlankChildren();
        });
    }
    if (frmNewNode.IsLoaded())
        Quietly([&tree] {
            // The window's label follows the folder or record just selected. The click sounds only
            // after the text was set, so a missing selection makes no sound.
            frmNewNode->lblSelectedFolder.Text(ui::Need(tree.SelectedItem()).Text());
            PlayClick();
        });
    Quietly([] {
        if (app::Startup().FinalIconCheck) app::Startup().FinalIconCheck(false);
    });
}

void TreeView1_DblClick() {
    Quietly([] {
        mainwin::Form1Form& f = Win();
        // Has to be lowered first: TreeView1_NodeClick returns at once while it is raised, and the
        // double-click would open nothing.
        records::gfRecSwitching = false;
        f.mbIndrag = false;
        ui::Node& sel = ui::Need(f.TreeView1.SelectedItem());
        if (IsFolder(sel)) {
            f.mbIndrag = false;
            Box(app::Lines({"The safest way to expand or collapse", "a Favorites folder is to single-click the ",
                            "plus or minus sign next to the folder.", "", "Double-clicking a folder can sometimes",
                            "cause an unintentional drag and drop."}),
                app::vbExclamation);
        } else {
            // The handler ignores its argument and works from the selected node, which is the one
            // looked up here.
            TreeView1_NodeClick(f.TreeView1.Nodes().Find(sel.Key()));
            Arm(&mainwin::Form1aForm::Timer15, 3000);
        }
    });
    records::gfRecSwitching = false;
}

// ---------------------------------------------------------------- Mouse and drag

namespace {

// The node of a plain left press while the button is held: moving off it
// with the button still down drags it, as in every tree on this desktop.
// Alt with the press, the older way, is taken by window managers for moving
// windows, so it cannot be the only way to drag.
std::string gsPlainPressKey;
// Where that press was, in twips: the drag begins only once the pointer has
// gone the desktop's drag distance from it, so a click that slips a pixel
// or two off a row moves nothing.
float gPressX = 0, gPressY = 0;

// Adds the horizontal and vertical way in pixels instead of taking the straight line. At 15 twips
// per pixel, a press at (300, 300) and a pointer at (360, 330) give 4 + 2 = 6, which is enough
// when the desktop's distance is 6 or less.
bool PastDragDistance(float x, float y) {
    const float tpp = ui::Screen().TwipsPerPixelX();
    const float dx = std::abs(x - gPressX) / tpp, dy = std::abs(y - gPressY) / tpp;
    return dx + dy >= static_cast<float>(ui::Screen().DragDistancePx());
}

// Starts the favourites drag of the node pressed: the orange arrow, the
// tree the drag's source.
void BeginTreeDrag(mainwin::Form1Form& f) {
    ui::TreeView& tree = f.TreeView1;
    // In a step of its own, so a missing icon file does not prevent the drag.
    Quietly([&] { tree.DragIcon(ui::LoadPicture(gsAppPath + "/arrow.ico")); });
    // Set before Drag is called, because TreeView1_DragOver marks no target and TreeView1_DragDrop
    // moves nothing while it is false.
    f.mbIndrag = true;
    tree.Drag(1);
}

}  // namespace

void TreeView1_MouseDown(int Button, int Shift, float X, float Y) {
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    ui::TreeView& tree = f.TreeView1;
    auto step = [](const std::function<void()>& s) {
        try {
            s();
        } catch (...) {
            const vb::Error e = Caught();
            DebugBox(std::to_string(e.Number()) + ":   " + e.Description() + "  Line 0", "TV1_MouseDown",
                     app::vbCritical);
        }
    };
    step([&] {
        if (vb::LCase(gsLastFocus) == "treeview1_ble") tree.StartLabelEdit();
    });
    // Each press starts afresh: a drag or a plain press left over from earlier must not be
    // continued by the moves that follow.
    f.mbIndrag = false;
    gsPlainPressKey.clear();
    if (Button == ui::vbRightButton && Shift == kAlt) {
        tree.DropHighlight(nullptr);
        Box(app::Lines({"When dragging and dropping in  ", "eNotra  Favorites,  use  the  left  ", "mouse button.  "}));
        return;
    }
    bool visible = false;
    gbWizardToldAtPress = false;
    if (WizardHolds(false, visible)) {
        gbWizardToldAtPress = true;
        // Only a visible wizard ends the press. With a loaded but hidden one the user is told, and
        // the press then goes on as usual.
        if (visible) return;
    }
    // The hover node is set and cleared by TreeView1_MouseMove, so a press counts as being on a
    // node only if a move has passed over that node before. Without one the press ends here, with
    // a hint for Alt or the right button.
    if (!moHoverNode.Get()) {
        if (Shift == kAlt)
            Box(app::Lines({"To  drag and drop  a folder or a  ", "record, place the mouse pointer ",
                            "over  the  item  to  be  dragged     ", "BEFORE pressing the Alt key. ", "",
                            "Wait for the orange drag arrow ", "to  appear  before  starting  the ", "drag."}));
        else if (Button == ui::vbRightButton)
            Box(app::Lines({"You must right-click a folder ", "or record to open the eNotra  ", "Favorites menu."}));
        return;
    }
    if (Button == ui::vbRightButton) {
        step([&] {
            if (ui::Node* n = tree.HitTest(X, Y)) {
                // A node with a key is fetched again through the node list; one without a key
                // can't be looked up and is used as it is.
                ui::Node& byKey = n->Key().empty() ? *n : tree.Nodes()(n->Key());
                tree.SelectedItem(&byKey);
                tree.DropHighlight(&byKey);
            }
        });
        // Opened after the selection has moved to the node under the pointer, so the menu appears
        // for that node and not for the one selected before.
        step([&f] { f.PopupMenu(f.mnuTV); });
        return;
    }
    if (Shift != kAlt) {
        // A press with Shift opens the record in a new window.
        if (Shift == kShift) {
            // Read by TreeView1_NodeClick, which then opens a new window. Returning here leaves
            // the plain-press key empty, so a Shift press does not turn into a drag when the mouse
            // moves.
            f.mfShift = true;
            Arm(&mainwin::Form1aForm::Timer8, 2000);
            return;
        }
    }
    if (Button != ui::vbLeftButton) {
        f.mbIndrag = false;
        return;
    }
    // With Alt the drag starts at the press itself, with no distance to cover. A press without Alt
    // only has its key and place noted below, and TreeView1_MouseMove decides whether it becomes a
    // drag.
    if (Shift == kAlt) {
        gsPlainPressKey.clear();
        step([&] { tree.DragIcon(ui::LoadPicture(gsAppPath + "/arrow.ico")); });
        app::DoEventsOnce();
        f.mbIndrag = true;
        step([&] { tree.DragIcon(ui::LoadPicture(gsAppPath + "/arrow.ico")); });
        app::DoEventsOnce();
        tree.Drag(1);
        f.mbIndrag = true;
    }
    step([&] {
        ui::Node& n = ui::Need(tree.HitTest(X, Y));
        tree.SelectedItem(&n);
        // Kept as a key besides the node in moDragNode, because TreeView1_DragDrop may load the
        // tree again and then has to find the entry by its key.
        msDraggedKey = n.Key();
        if (Shift == 0) {
            gsPlainPressKey = n.Key();
            gPressX = X;
            gPressY = Y;
        }
    });
    int image = 0;
    Quietly([&] { image = ImageOf(ui::Need(tree.SelectedItem())); });
    if (image != 1 && image != 2) {
        records::gfRecSwitching = false;
        if (Shift != kAlt) {
            // Raised just for the rest of this handler; its last line lowers the flag, so the node
            // click that follows is not swallowed.
            records::gfRecSwitching = true;
            Arm(&mainwin::Form1aForm::Timer15, 1000);
        }
    }
    step([&] {
        tree.DropHighlight(tree.SelectedItem());
        // The drag node is set only if the tree accepted the highlight, which serves as a check
        // and is taken off again below. TreeView1_MouseMove compares the pressed node with this
        // one before it starts a drag.
        if (tree.DropHighlight()) moDragNode.Set(tree.SelectedItem());
    });
    tree.DropHighlight(nullptr);
    records::gfRecSwitching = false;
}

void TreeView1_MouseMove(int Button, int Shift, float X, float Y) {
    try {
        mainwin::Form1Form& f = Win();
        ui::TreeView& tree = f.TreeView1;
        // The hint is written only when the panel does not show it yet, which spares loading the
        // picture again at each mouse move.
        if (!f.mbIndrag &&
            vb::InStr(f.StatusBar1.Panels(vb::Variant(1)).Text(), "Press Left-Shift", vb::vbTextCompare) == 0)
            ShowStatusLed(gsAppPath + "/yellowled2.gif",
                          " Press Left-Shift+Click to open a record in a NEW window"
                          "   |   Drag an item to move it   |   Right-Click for an options menu");
        ui::Node* n = tree.HitTest(X, Y);
        // The button held since a plain press on a node, and the pointer
        // off that node: the drag begins.
        if ((Button & ui::vbLeftButton) == 0) {
            // A move with the button up means that the press is over, so a later press elsewhere
            // can't start a drag of this old node.
            gsPlainPressKey.clear();
        } else if (!f.mbIndrag && !gsPlainPressKey.empty() && (!n || n->Key() != gsPlainPressKey) &&
                   (Shift & kShift) == 0 && PastDragDistance(X, Y)) {
            ui::Node* pressed = tree.Nodes().Find(gsPlainPressKey);
            // Emptied before the drag begins, so one press starts at most one drag. The node must
            // still be in the tree and be the one TreeView1_MouseDown kept.
            gsPlainPressKey.clear();
            if (pressed && moDragNode.Get() == pressed) BeginTreeDrag(f);
        }
        if (!n) {
            // With no node under the pointer the next press is taken as one beside the entries.
            moHoverNode.Clear();
            return;
        }
        moHoverNode.Set(n);
        records::gfRecSwitching = false;
        if (f.mbIndrag) tree.Drag(1);
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description(), "TV1_MouseMove", app::vbCritical);
    }
}

void TreeView1_DragOver(ui::Control*, float X, float Y, int) {
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    ui::TreeView& tree = f.TreeView1;
    Quietly([&] {
        if (f.mbIndrag) tree.DropHighlight(tree.HitTest(X, Y));
    });
    // Kept for Timer42_Timer, which gets no pointer position of its own and goes on scrolling
    // while the pointer rests near an edge.
    msngDragX = X;
    msngDragY = Y;
    Quietly([&] {
        f.Timer42.Interval(50);
        const float h = tree.Height();
        // The scroll zones are the top and bottom 500 twips. In a tree 6000 high, Y = 300 scrolls
        // up, Y = 5700 scrolls down and Y = 3000 stops the timer. It ticks every 50 ms while the
        // pointer stays in a zone.
        if (Y > 0 && Y < 500) {
            miScrollDir = -1;
            f.Timer42.Enabled(true);
        } else if (Y > h - 500 && Y < h) {
            miScrollDir = 1;
            f.Timer42.Enabled(true);
        } else {
            f.Timer42.Enabled(false);
        }
    });
    Quietly([&] {
        ui::Node* n = tree.DropHighlight();
        // A record without entries below it has nothing to expand, so the F2 hint is taken away
        // instead of shown.
        if (!n || (!IsFolder(*n) && n->Children() == 0)) {
            ClearStatus(f);
            return;
        }
        const char* what = IsFolder(*n) ? "folder" : "record";
        ShowStatusLed(gsAppPath + "/yellowled2.gif", std::string(n->Expanded() ? "  Press F2  to COLLAPSE  this "
                                                                                   : "  Press F2  to EXPAND  this ") +
                                                         what + ":  " + n->Text());
    });
    TvDragScroll(tree, X, Y, 3);
}

void TreeView1_DragDrop(ui::Control*, float, float) {
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    ui::TreeView& tree = f.TreeView1;
    int line = 1;
    // Every way out after this point calls it, so no highlight, drag flag, scroll timer or
    // remembered node outlives the drop. It also puts the pointer back when saving fails under the
    // hourglass.
    auto cleanUp = [&] {
        Quietly([] { ui::Screen().MousePointer(ui::vbDefault); });
        Quietly([&] { tree.DropHighlight(nullptr); });
        moDragNode.Clear();
        moHoverNode.Clear();
        ClearStatus(f);
        f.mbIndrag = false;
        Quietly([&] { f.Timer42.Enabled(false); });
        f.mfShift = false;
    };
    auto log = [&](const vb::Error& e) { LogErr("TV_DragDrop", e.Number(), e.Description(), line, ""); };
    // Back to the tree as stored, the dragged node shown.
    auto reload = [&] {
        // The node is moved in the tree before the user is asked, while the store is written only
        // after the answer. Loading from the store therefore undoes the move.
        LoadFromTableTV();
        SelectKey(msDraggedKey, true);
        RestoreTVSelection(tree, 10);
    };
    if (!f.mbIndrag) {
        cleanUp();
        return;
    }
    ui::Node* target = tree.DropHighlight();
    // Dropped beside the nodes: nothing has moved yet, so selecting the dragged entry again is
    // enough and no reload is needed.
    if (!target) {
        f.mbIndrag = false;
        Quietly([&] { SelectKey(msDraggedKey, true); });
        RestoreTVSelection(tree, 11);
        cleanUp();
        return;
    }
    // Opened only once there is a target. Each return below commits it before cleaning up; a new
    // way out has to do the same.
    StoreEdit edit;
    ui::Node* dragged = moDragNode.Get();
    try {
        line = 3;
        // Giving the node a new parent is the move itself. The tree refuses an impossible parent
        // with kErrInvalidParent, and that case ends with a message and no reload. Other errors
        // are logged and the handler goes on to the text check.
        ui::Need(dragged).Parent(target);
    } catch (...) {
        const vb::Error e = Caught();
        if (e.Number() == ui::kErrInvalidParent) {
            const bool folder = dragged && IsFolder(*dragged);
            Box(folder ? "A folder can't be \rdropped on itself." : "A record can't be \rdropped on itself.",
                app::vbInformation, "      Illegal Drag/Drop");
            f.mbIndrag = false;
            Quietly([&] { tree.DropHighlight(nullptr); });
            edit.Commit();
            cleanUp();
            return;
        }
        log(e);
    }
    try {
        line = 4;
        RestoreTVSelection(tree, 12);
        SelectKey(msDraggedKey, false);
        line = 5;
        // A lost drag node gives an empty text here, which leads to the error box and the reload
        // below instead of a save.
        const std::string draggedText = dragged ? dragged->Text() : std::string();
        const std::string targetText = target->Text();
        tree.DropHighlight(nullptr);
        if (draggedText.empty() || targetText.empty()) {
            Box(app::Lines({"An unknown error occurred  ", "during a drag and drop.  ", "", "Please try again.  "}),
                app::vbExclamation, "              Drag/Drop Error");
            // The move the user did not confirm is taken back.
            reload();
            edit.Commit();
            cleanUp();
            return;
        }
        line = 7;
        f.mbIndrag = false;
        bool confirmed = true;
        // When Pref10 reads true the question is skipped and the drop counts as confirmed.
        if (!app::PrefIsTrue(mainwin::PrefValue("Pref10"))) {
            // Texts of up to 44 characters stay whole; one of 50 is cut to its first 41 plus
            // "...", again 44, which keeps the box from growing too wide.
            auto cut = [](const std::string& t) { return vb::Len(t) > 44 ? vb::Left(t, 41) + "..." : t; };
            const int answer = app::Box(
                app::Lines({"The  eNotra  Favorites  entry  ", "  \"" + cut(draggedText) + "\"  ", "",
                            "was dragged  and  dropped on  ", "  \"" + cut(targetText) + "\"  ", "",
                            "Are you sure you want to", "make this drag and drop ?  "}),
                app::vbOKCancel | app::vbQuestion, "            Confirm Drag and Drop ");
            confirmed = answer == app::vbOK;
        }
        line = 8;
        if (!confirmed) {
            reload();
        } else {
            ui::Screen().MousePointer(ui::vbHourglass);
            SaveFavoritesTree();
            ui::Screen().MousePointer(ui::vbDefault);
        }
        line = 9;
        if (IsNodeSelected()) {
            ui::Node& sel = *tree.SelectedItem();
            // After the move or the reload the remembered folder is read anew, as a moved record
            // now has another parent.
            gsKey = IsDocTV() ? ui::Need(sel.Parent()).Key() : sel.Key();
            sel.Selected(true);
        }
    } catch (...) {
        log(Caught());
    }
    edit.Commit();
    cleanUp();
}

void TreeView1_MouseUp(int, int, float, float) {
    gbWizardToldAtPress = false;
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    if (!fp) return;
    mainwin::Form1Form& f = *fp;
    Quietly([&f] { RestoreTVSelection(f.TreeView1, 12); });
    Quietly([&f] {
        // Tree and splitter drawn anew.
        ui::TreeView& t = f.TreeView1;
        // The sizes and the splitter's place end where they began; the change and its reversal are
        // there just to make the controls draw again.
        t.Width(t.Width() - 15);
        t.Width(t.Width() + 15);
        t.Height(t.Height() - 15);
        t.Height(t.Height() + 15);
        f.picSplitter.Left(f.picSplitter.Left() - 30);
        f.picSplitter.Left(f.picSplitter.Left() + 30);
    });
    // Stops the edge scrolling for a button released without a drop on the tree.
    Quietly([&f] { f.Timer42.Enabled(false); });
    f.mfShift = false;
    f.mbIndrag = false;
    Quietly([&f] { f.TreeView1.DragIcon(nullptr); });
}

// ---------------------------------------------------------------- Keys and the rest

void TreeView1_KeyDown(int& KeyCode, int) {
    mainwin::Form1Form* fp = mainwin::Form1.IfLoaded();
    // Key code 113 is F2. It acts only during a drag, when the mouse is busy and can't reach the
    // plus or minus sign.
    if (!fp || !fp->mbIndrag || KeyCode != 113) return;
    mainwin::Form1Form& f = *fp;
    try {
        ui::TreeView& tree = f.TreeView1;
        ui::Node* n = tree.DropHighlight();
        if (n) {
            if (giDebug > 0) f.StatusBar1.Panels(vb::Variant(1)).Text("   TV1_Keydown  - EXPANDING NODE 1");
        } else {
            // With no target marked, the tree is given the focus and asked once more; if there is
            // still none, the key does nothing.
            tree.SetFocus();
            n = tree.DropHighlight();
            if (n && giDebug > 0)
                f.StatusBar1.Panels(vb::Variant(1)).Text("   TV1_Keydown  - EXPANDING NODE AFTER SETFOCUS");
        }
        if (n) n->Expanded(!n->Expanded());
    } catch (...) {
        const vb::Error e = Caught();
        if (giDebug > 0)
            Quietly([&] {
                f.StatusBar1.Panels(vb::Variant(1))
                    .Text("   TV1_Keydown ERROR " + std::to_string(e.Number()) + ":  " + e.Description() + "   Line 0");
            });
    }
}

void TreeView1_KeyPress(int& KeyAscii) {
    // Escape and Enter end a label edit, so they must not begin a new one.
    if (KeyAscii == 27 || KeyAscii == 13) return;
    // Typing on a node begins its rename; the label edit decides.
    Quietly([] { Tree().StartLabelEdit(); });
}

void TreeView1_KeyUp(int&, int Shift) {
    if (Shift == kAlt) Quietly([] { Tree().DragIcon(nullptr); });
}

void TreeView1_Collapse() {
    Quietly([] {
        mainwin::Form1Form& f = Win();
        f.picSplitter.Left(f.picSplitter.Left() - 30);
        f.picSplitter.Left(f.picSplitter.Left() + 30);
    });
}

void TreeView1_GotFocus() { gsLastFocus = "Treeview1"; }

void Timer42_Timer() {
    Quietly([] {
        ui::TreeView& tree = Tree();
        // The target is looked up again at each tick, because the rows move under a pointer that
        // stands still. The tree then scrolls by one line, up for -1 and down otherwise.
        tree.DropHighlight(tree.HitTest(msngDragX, msngDragY));
        tree.ScrollLines(miScrollDir == -1 ? -1 : 1);
    });
}

void mnuTVShift_Click() {
    Quietly([] {
        Box(app::Lines({"Hold down SHIFT when clicking   ", "a  record  to open it in a  NEW    ", "window. "}));
        Win().mnuTVShift.Checked(true);
    });
}

void mnuTVAlt_Click() {
    Quietly([] {
        // Both ways of dragging, as the status bar names them.
        Box(app::Lines({"To  drag and drop  a folder or ", "record, place the cursor OVER ", "the item, press the mouse ",
                        "button and move it, or press ", "ALT before clicking it. "}));
        Win().mnuTVAlt.Checked(true);
    });
}

void mnuTVCancel_Click() {
    Quietly([] { Box("Press ESC to Cancel"); });
}

namespace {
bool TipsOn() {
    try {
        return mainwin::ReadsTrue(mainwin::PrefValue("Pref11"));
    } catch (...) {
        // A preference that can't be read counts as tips off.
        app::PassOver();
        return false;
    }
}
}  // namespace

void cmdAddTV_MouseMove() {
    // The tip's text is kept in the button's Tag. Setting it at each move lets a changed
    // preference take effect without opening the window again.
    Quietly([] { Win().cmdAddTV.ToolTipText(TipsOn() ? vb::CStr(Win().cmdAddTV.Tag()) : ""); });
}

void cmdDelTV_MouseMove() {
    Quietly([] {
        mainwin::Form1Form& f = Win();
        std::string tip;
        // The tip names what a click would remove, so it depends on the kind of node selected now.
        // It stays empty with tips off or while cmdFavorites is not pressed.
        if (TipsOn() && f.cmdFavorites.Value() == 1)
            tip = IsDocTV() ? "Remove This Record from eNotra Favorites" : "Remove This Folder from eNotra Favorites";
        f.cmdDelTV.ToolTipText(tip);
    });
}

void cmdNewTV_MouseMove() {
    Quietly([] {
        // Only takes the tip away when tips are off; unlike the two handlers above, it sets no
        // text.
        if (!TipsOn()) Win().cmdNewTV.ToolTipText("");
    });
}

}  // namespace favorites
