/*
 * Turns a typed name and one of three placements into a new folder node in the main window's tree
 * and has the tree saved. cmdNewNodeTV_Click checks the input and calls AddPreviousTV, AddNextTV
 * or AddChildTV, which differ only in what they pass to AddFolder. A StoreEdit spans both the new
 * node and the save and is committed after them. The tree's selection is the state shared between
 * adds: AddFolder places the node relative to it and then moves it to the new node.
 */
#include "favorites/newnode.h"

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "favorites/sync.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace favorites {

bool gfNewNodeOpen = false;
ui::FormRef<frmNewNodeForm> frmNewNode;

namespace {

constexpr const char* kNothingSelected = "[Nothing is selected. Select a folder or record in Favorites.]";

// Runs a step whose failure must not stop the ones after it. An error skips the rest of that one
// function, so steps that should not depend on each other get a call each.
void Quietly(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

void Info(const std::string& text, const std::string& title = {}) {
    app::Box(text, app::vbOKOnly | app::vbInformation, title);
}

}  // namespace

frmNewNodeForm::frmNewNodeForm()
    : ui::Form("frmNewNode"),
      Shape1(this, "Shape1"),
      lblNewFolder(this, "lblNewFolder", nullptr, "Enter a name and location for the new folder"),
      lblNodeName(this, "lblNodeName", nullptr, "&Name"),
      txtFolderNameTV(this, "txtFolderNameTV"),
      Label2(this, "Label2", nullptr, "Selected item:"),
      lblSelectedFolder(this, "lblSelectedFolder"),
      Shape2(this, "Shape2"),
      Label1(this, "Label1", nullptr, "Where to place the new folder"),
      oBeforeFolderTV(this, "oBeforeFolderTV"),
      oAfterFolderTV(this, "oAfterFolderTV"),
      oSubFolderTV(this, "oSubFolderTV"),
      cmdNewNodeTV(this, "cmdNewNodeTV"),
      cmdCloseNewNodeTV(this, "cmdCloseNewNodeTV") {
    Caption(" Add New eNotra Favorites Folder");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // The design's size taken as the window's inside, a little taller for
    // the selected item's two lines and the options' full height.
    Move(0, 0, 3855, 3525);
    // Comes after Move and so has the last word on the window's size.
    SizeInside(*this, 3855, 3765);
    Shape1.Move(0, 0, 3855, 330);
    Shape1.BackStyle(1);
    Shape1.BackColor(static_cast<std::int32_t>(0x00F0C8A4));
    lblNewFolder.Move(60, 60, 3735, 255);
    lblNewFolder.Alignment(2);
    lblNewFolder.BackStyle(0);
    lblNodeName.Move(120, 420, 615, 255);
    txtFolderNameTV.Move(120, 660, 3615, 315);
    txtFolderNameTV.FontName("Arial");
    txtFolderNameTV.FontSize(8.25f);
    txtFolderNameTV.TabIndex(0);
    Label2.Move(120, 1035, 1215, 255);
    lblSelectedFolder.Move(120, 1275, 3615, 720);
    // A text box made to look like a label: no border, the colour of the window, locked and out of
    // the tab order. As a multi-line box it can wrap a long node text.
    lblSelectedFolder.BorderStyle(0);
    lblSelectedFolder.MultiLine(true);
    lblSelectedFolder.Locked(true);
    lblSelectedFolder.BackColor(ui::vbButtonFace);
    lblSelectedFolder.ForeColor(static_cast<std::int32_t>(0x00C00000));
    lblSelectedFolder.FontName("Arial");
    lblSelectedFolder.FontSize(8.25f);
    lblSelectedFolder.TabStop(false);
    // The frame reaches down to 2055 + 1125 = 3180 and has to enclose the last option, which ends
    // at 2865 + 255 = 3120.
    Shape2.Move(120, 2055, 3615, 1125);
    Shape2.BorderColor(static_cast<std::int32_t>(0x00C0C0C0));
    Label1.Move(240, 2115, 2895, 255);
    Label1.ForeColor(ui::vbHighlight);
    oBeforeFolderTV.Caption("&Before the selected folder or record");
    oBeforeFolderTV.Move(240, 2355, 3435, 255);
    oAfterFolderTV.Caption("&After the selected folder or record");
    oAfterFolderTV.Move(240, 2610, 3435, 255);
    oSubFolderTV.Caption("&Subfolder of the selected folder or record");
    oSubFolderTV.Move(240, 2865, 3435, 255);
    cmdNewNodeTV.Caption("&OK");
    cmdNewNodeTV.Move(1500, 3270, 1095, 375);
    cmdCloseNewNodeTV.Caption("&Close");
    // The buttons end 120 short of both edges: 3270 + 375 = 3645 of 3765 down, and 2640 + 1095 =
    // 3735 of 3855 across.
    cmdCloseNewNodeTV.Move(2640, 3270, 1095, 375);

    // The handlers capture `this`; they belong to controls that are members of the form and so do
    // not outlive it.
    cmdNewNodeTV.Click = [this] { cmdNewNodeTV_Click(); };
    cmdCloseNewNodeTV.Click = [this] { cmdCloseNewNodeTV_Click(); };
    // Moving the focus onto Close with the keyboard closes as a click does.
    cmdCloseNewNodeTV.GotFocus = [this] { cmdCloseNewNodeTV_Click(); };
    lblSelectedFolder.MouseMove = [this](int, int, float, float) {
        if (vb::Len(lblSelectedFolder.Text()) >= 37) lblSelectedFolder.ToolTipText(lblSelectedFolder.Text());
    };
    txtFolderNameTV.MouseMove = [this](int, int, float, float) {
        if (vb::Len(txtFolderNameTV.Text()) >= 24) txtFolderNameTV.ToolTipText(txtFolderNameTV.Text());
    };
}

// Reached by a click, by the button taking the focus and by Esc in Form_KeyPress. An error while
// unloading is passed over.
void frmNewNodeForm::cmdCloseNewNodeTV_Click() {
    Quietly([this] { Unload(); });
}

void frmNewNodeForm::cmdNewNodeTV_Click() {
    try {
        if (!IsNodeSelected()) {
            Info(app::Lines({"You have to select a  folder  or  record", "in eNotra Favorites before adding a new",
                             "folder."}),
                 "Nothing Selected in eNotra Favorites");
            return;
        }
        // A name of blanks only would be stored as an empty text, which the
        // store cannot hold; one over 255 characters does not fit.
        const std::string name = vb::Trim(txtFolderNameTV.Text());
        if (name.empty()) {
            Info("You didn't enter a name for the new folder.");
            Quietly([this] { txtFolderNameTV.SetFocus(); });
            return;
        }
        if (vb::Len(name) > 255) {
            Info("A folder name can have at most 255 characters.");
            Quietly([this] { txtFolderNameTV.SetFocus(); });
            return;
        }
        // Opened only after the checks, so refused input starts no edit. An exception from the
        // save leaves this scope without reaching the commit.
        StoreEdit edit;
        if (oBeforeFolderTV.Value()) {
            AddPreviousTV();
        } else if (oAfterFolderTV.Value()) {
            AddNextTV();
        } else if (oSubFolderTV.Value()) {
            AddChildTV();
        } else {
            Info("You didn't select where to place the new folder");
            // Nothing has been changed on this path; the commit closes an empty edit.
            edit.Commit();
            return;
        }
        ui::Screen().MousePointer(ui::vbHourglass);
        SaveFavoritesTree();
        ui::Screen().MousePointer(ui::vbDefault);
        edit.Commit();
        // AddFolder has made the new folder the selected node, so its name now belongs in the box
        // for the selected item.
        Quietly([this] { lblSelectedFolder.Text(vb::Trim(txtFolderNameTV.Text())); });
        // RestoreTVSelection finds the node again by gsKey if the tree loses its selection.
        Quietly([] { gsKey = ui::Need(Tree().SelectedItem()).Key(); });
        gsLastFocus.clear();
        Quietly([this] { SetFocus(); });
        // The name stays for another folder of the same name, chosen, so
        // that the next name typed replaces it rather than running on
        // from it.
        Quietly([this] {
            txtFolderNameTV.SetFocus();
            txtFolderNameTV.SelStart(0);
            txtFolderNameTV.SelLength(static_cast<int>(vb::Len(txtFolderNameTV.Text())));
        });
    } catch (...) {
        app::PassOver();
    }
}

// Works in two stages: the first creates the node, the second colours, shows and selects it. The
// result tells whether the node exists, so it is true even when the second stage failed.
// `goOnAfterError` decides whether the second stage is tried after a logged error in the first.
bool frmNewNodeForm::AddFolder(int relationship, const char* logName, bool goOnAfterError) {
    ui::Node* added = nullptr;
    // The number of the step under way, written to the error log to show where it stopped: 1 to 3
    // create the node, 4 to 6 present it.
    int line = 1;
    // Tells whether to go on. A missing object is answered with advice to the user and no log
    // entry; other errors are logged.
    auto failed = [&](const vb::Error& e) {
        if (e.Number() == vb::err::ObjectVariableNotSet) {
            Info(app::Lines({"You must select a folder to", "add a record to Favorites.\r\n\r\nIf the Favorites list is empty,",
                             "use New to create the first", "folder."}));
            return false;
        }
        long count = 0;
        // Read quietly, because the tree itself may be what failed; the log then gets 0.
        Quietly([&] { count = Tree().Nodes().Count(); });
        LogErr(logName, e.Number(), e.Description(), line, "Node_Count = " + std::to_string(count));
        return goOnAfterError;
    };
    try {
        mainwin::Form1Form& f = Win();
        ui::TreeView& tree = f.TreeView1;
        ui::Node& rel = ui::Need(tree.SelectedItem());
        line = 2;
        // Adding a node under a key already in the tree fails, so the key must come from
        // NewNodeKey, which looks for a free one.
        const std::string key = NewNodeKey();
        line = 3;
        added = &tree.Nodes().Add(vb::Variant(rel.Index()), relationship, key, vb::Trim(txtFolderNameTV.Text()),
                                  vb::Variant(kFolderImage), vb::Variant(kFolderSelectedImage));
    } catch (...) {
        if (!failed(Caught())) return false;
    }
    try {
        line = 4;
        mainwin::Form1Form& f = Win();
        ui::Node& n = ui::Need(added);
        n.ForeColor(f.txtTVDirColor.ForeColor());
        line = 5;
        n.EnsureVisible();
        // The next add starts from this node: "A" and then "B" placed after the selection come out
        // in that order, while two subfolders in a row put "B" inside "A".
        f.TreeView1.SelectedItem(&n);
        line = 6;
        f.txtRecCount.Caption(std::to_string(f.TreeView1.Nodes().Count()));
    } catch (...) {
        failed(Caught());
    }
    return added != nullptr;
}

// Before and After go on to the second stage after a logged error; the subfolder placement stops
// there.
void frmNewNodeForm::AddPreviousTV() { AddFolder(ui::tvwPrevious, "AddPreviousTV", true); }
void frmNewNodeForm::AddNextTV() { AddFolder(ui::tvwNext, "AddNextTV", true); }
void frmNewNodeForm::AddChildTV() { AddFolder(ui::tvwChild, "AddChildTV", false); }

void frmNewNodeForm::Form_Load() {
    Quietly([this] { RestoreFormGeometry(*this); });
    gfNewNodeOpen = true;
    // The form must see keys ahead of its controls, or Enter and Esc typed in the name box would
    // not reach Form_KeyPress.
    KeyPreview(true);
    const std::string os = vb::LCase(gOS);
    for (const char* old : {"95", "98", "me", "2000"})
        if (os.find(old) != std::string::npos) Shape2.BorderColor(ui::vbHighlight);
    // Without a selection the box shows the hint. If the main window is not loaded, Tree raises
    // and the box keeps its text.
    Quietly([this] {
        ui::Node* sel = Tree().SelectedItem();
        lblSelectedFolder.Text(sel ? sel->Text() : kNothingSelected);
    });
    txtFolderNameTV.TabIndex(0);
    txtFolderNameTV.TabStop(true);
}

void frmNewNodeForm::Form_Activate() {
    gsLastFocus.clear();
    KeyPreview(true);
}

// Each repaint pulls the focus back to the name box. The two calls are separate so that the second
// is made even if the first fails.
void frmNewNodeForm::Form_Paint() {
    Quietly([this] { SetFocus(); });
    Quietly([this] { txtFolderNameTV.SetFocus(); });
}

void frmNewNodeForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        // Zeroing the code swallows the key, so the focused control does not act on it as well.
        KeyAscii = 0;
        cmdNewNodeTV_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        cmdCloseNewNodeTV_Click();
    }
}

// The cancel argument is unnamed and left alone, so closing is never refused here. Geometry is
// saved first, while the form still has it.
void frmNewNodeForm::Form_Unload(int&) {
    Quietly([this] { SaveFormGeometry(*this); });
    gfNewNodeOpen = false;
    gsLastFocus.clear();
    // Set before the timer is armed, so that the flag already stands when the timer fires.
    gbFocusReturnPending = true;
    Quietly([] { mainwin::Arm(mainwin::Form1a->Timer39, 1500); });
    Quietly([] { Win().Picture1.SetFocus(); });
}

}  // namespace favorites
