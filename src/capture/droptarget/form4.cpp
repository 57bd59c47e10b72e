/*
 * Puts a small topmost window on the screen and turns what the user does on its pad into import
 * commands. A press on the pad calls GetLastApp, settles which add-to-current items apply and then
 * opens the popup menu, whose items call the capture functions or act on the windows. A drag
 * changes the icon and reports whether the data is welcome; a drop goes straight to RouteDrop.
 * Form_Unload saves the position that Form_Load restores, and ReloadDropTarget relies on that
 * pair. ShowDropPad adds a refusal, a notice and the focus to what ShowDropTarget does.
 */
#include "capture/droptarget/form4.h"

#include "app/capture_state.h"
#include "app/classes.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/windows.h"
#include "capture/droptarget/drop_router.h"
#include "capture/droptarget/ext_save_page.h"
#include "capture/droptarget/ext_save_text.h"
#include "capture/droptarget/source_app.h"
#include "capture/droptarget/add_to_current.h"
#include "app/boxes.h"
#include "app/uistate.h"
#include "db/recstore.h"
#include "child/manager.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace capture {

ui::FormRef<form4Form> form4;

namespace {
void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }
}  // namespace

// C++ builds the members in the order the header declares them, whatever the order of this list.
// Children are handed the address of their parent, so Picture1 must stay declared before Label1,
// and mnuPopup before its items.
form4Form::form4Form()
    : ui::Form("form4"),
      Picture1(this, "Picture1"),
      Label1(this, "Label1", &Picture1),
      DropPad(this, "DropPad"),
      mnuPopup(this, "mnuPopup", nullptr, "Popup"),
      SavePage(this, "SavePage", &mnuPopup, "Save &Web Page"),
      SavePageLinks(this, "SavePageLinks", &mnuPopup, "Save Web Page and &Links"),
      mnupopup1(this, "mnupopup1", &mnuPopup, "-"),
      SaveAllText(this, "SaveAllText", &mnuPopup, "Save &All Text on Web Page"),
      SaveSelectionOnPage(this, "SaveSelectionOnPage", &mnuPopup, "Save &Selected Text on Web Page"),
      mnupopup3(this, "mnupopup3", &mnuPopup, "-"),
      AddSelectionToCurrent(this, "AddSelectionToCurrent", &mnuPopup, "Add Web Page S&election to Current Document"),
      AddCopiedToCurrent(this, "AddCopiedToCurrent", &mnuPopup, "Add C&opied Text to Current Document"),
      mnupopup2(this, "mnupopup2", &mnuPopup, "-"),
      RestoreEnotra(this, "RestoreEnotra", &mnuPopup, "&Restore eNotra"),
      CloseDropTarget(this, "CloseDropTarget", &mnuPopup, "Close &Drop target"),
      CloseEnotra(this, "CloseEnotra", &mnuPopup, "Close &eNotra"),
      mnuPopup4(this, "mnuPopup4", &mnuPopup, "-"),
      mnuPopupCancel(this, "mnuPopupCancel", &mnuPopup, "&Cancel") {
    Caption(" eNotra");
    BackColor(0xC0C0C0);
    BorderStyle(ui::vbFixedToolWindow);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // In manual mode the drag and drop events reach the handlers, which set Effect themselves. The
    // form needs this as well as the pad, so that it can answer "none" on its border.
    OLEDropMode(ui::vbOLEDropManual);
    Move(0, 0, 630, 465);
    // The design's size is the window's inside, which the drop area covers.
    SizeInside(*this, 630, 465);
    Picture1.BackColor(0xE0E0E0);
    Picture1.BorderStyle(0);
    Picture1.Enabled(false);
    Picture1.Move(25, 0, 570, 525);
    Label1.Enabled(false);
    Label1.Visible(false);
    Label1.BackStyle(0);
    DropPad.BorderStyle(0);
    // The pad is 615 wide in an inside of 630, so a strip of 15 at the right edge stays with the
    // form and its Form_ handlers. The height of 495 runs past the inside's 465, so no strip is
    // left below.
    DropPad.Move(0, 0, 615, 495);
    DropPad.OLEDropMode(ui::vbOLEDropManual);
    DropPad.MouseDown = [this](int b, int s, float x, float y) { DropPad_MouseDown(b, s, x, y); };
    DropPad.OLEDragOver = [this](ui::DataObject& d, int& e, int, int, float, float, int state) {
        DropPad_OLEDragOver(d, e, state);
    };
    DropPad.OLEDragDrop = [this](ui::DataObject& d, int& e, int, int, float, float) { DropPad_OLEDragDrop(d, e); };
    RestoreEnotra.Click = [this] { RestoreEnotra_Click(); };
    CloseDropTarget.Click = [this] { CloseDropTarget_Click(); };
    CloseEnotra.Click = [this] { CloseEnotra_Click(); };
    mnuPopupCancel.Click = [this] { mnuPopupCancel_Click(); };
    // The page commands take the page's address from the clipboard, or ask
    // for it; the page is then saved by the program's own browser.
    SavePage.Click = [] { SaveWebPage(); };
    SavePageLinks.Click = [] { SaveWebPageLinks(); };
    // The link is tested once, while the form is built. It must be set before then for the item to
    // be enabled; the same holds for SaveAllText below.
    SavePageLinks.Enabled(static_cast<bool>(mainwin::Links().SavePageLinksWB));
    // Save All Text takes the page's text in a browser child through the
    // main window's own command.
    SaveAllText.Click = [] { SaveAllTextFromDropTarget(); };
    SaveAllText.Enabled(static_cast<bool>(mainwin::Links().SaveAllTextWB));
    SaveSelectionOnPage.Click = [] { SaveSelectionFromDropTarget(); };
    AddSelectionToCurrent.Click = [] { AddSelectionToCurrentFromDropTarget(); };
    AddCopiedToCurrent.Click = [] { AddCopiedToCurrentFromDropTarget(); };
}

// The name is noted before the picture is loaded, so IconShown() gives the icon last asked for
// even if loading fails. The file is loaded again on every call, including each drag-over event.
void form4Form::ShowIcon(const char* file) {
    icon_ = file;
    ui::PicturePtr icon = ui::LoadPicture(gsAppPath + "/" + file);
    Picture1.Picture(icon);
    // The pad lies over the picture box and is what the user sees and
    // drops on: it shows the drop target's icon itself.
    DropPad.Picture(icon);
}

// The position is set before the window is made visible, so it does not appear in one place and
// jump to another. A first startup has no saved geometry to use and takes the fixed place instead.
void form4Form::Form_Load() {
    Step([this] {
        if (gfFirstStartup) {
            Top(1035);
            Left(5910);
        } else {
            RestoreFormGeometry(*this);
        }
    });
    Step([this] { TopMost(true); });
    Step([this] { Visible(true); });
    Step([this] { ShowIcon("dizevoz2a.ico"); });
    // The menu is kept out of sight as a menu bar entry; PopupMenu opens it when the pad or the
    // border is pressed.
    mnuPopup.Visible(false);
    Step([this] {
        if (WindowState() == ui::vbMinimized) WindowState(ui::vbNormal);
    });
    mnuPopupCancel.Caption("&Cancel\tEsc");
}

void form4Form::Form_GotFocus() {
    Step([this] { TopMost(true); });
}

// Reached by a press on the part of the window the pad leaves free. With Pref20 on, a press of any
// button minimizes the main window if it is loaded; the menu opens for the right button only.
void form4Form::Form_MouseDown(int Button, int, float, float) {
    Step([] {
        if (mainwin::ReadsTrue(mainwin::PrefValue("Pref20")))
            if (auto* f = mainwin::Form1.IfLoaded()) f->WindowState(ui::vbMinimized);
    });
    if (Button == ui::vbRightButton) Step([this] { PopupMenu(mnuPopup); });
}

// Nothing is dropped on the border around the pad.
void form4Form::Form_OLEDragOver(ui::DataObject&, int& Effect, int, int, float, float, int) {
    Effect = ui::vbDropEffectNone;
}
void form4Form::Form_OLEDragDrop(ui::DataObject&, int& Effect, int, int, float, float) {
    Effect = ui::vbDropEffectNone;
}

// The geometry is saved in the normal state only, since a minimized window's position is not the
// one to come back to. The focus then goes to the main window, if that is loaded.
void form4Form::Form_Unload(int&) {
    Step([this] {
        if (WindowState() == ui::vbNormal) SaveFormGeometry(*this);
    });
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->Picture1.SetFocus();
    });
    Step([] { ui::DoEvents(); });
}

void form4Form::DropPad_MouseDown(int, int, float, float) {
    Step([] { GetLastApp(); });
    // The add-to-current items: only into a word-processor record; the
    // selection is the one the desktop keeps of any program.
    Step([this] {
        // The range test must come first: && stops there, so fState is not read for a slot that
        // does not exist. With giMDI at 0, text is false and both items are disabled. This has to
        // be done before PopupMenu, which shows the items as they stand.
        const int slot = child::giMDI;
        const bool text = slot > 0 && slot <= child::UBoundMDI() && vb::LCase(child::fState(slot).Icon) == "rtb";
        AddCopiedToCurrent.Enabled(text);
        AddSelectionToCurrent.Enabled(text);
    });
    Step([this] { PopupMenu(mnuPopup); });
}

// Files are tested first, so a drag that offers both files and text leaves Effect as it came in.
// Rich text, plain text or HTML without files sets it to copy; other data also leaves it
// unchanged. The leave state brings back the resting icon.
void form4Form::DropPad_OLEDragOver(ui::DataObject& Data, int& Effect, int State) {
    auto log = [](const vb::Error& e) { LogErr("DropPad_OLEDragOver", e.Number(), e.Description(), 0, ""); };
    mainwin::Guard([] { ui::DoEvents(); }, log);
    mainwin::Guard([&] { ShowIcon(State == ui::vbLeave ? "dizevoz2a.ico" : "dizevoz2b.ico"); }, log);
    if (Data.GetFormat(ui::vbCFFiles)) return;
    if (Data.GetFormat(ui::vbCFRTF) || Data.GetFormat(ui::vbCFText) || Data.GetFormat(ui::vbCFHTML))
        Effect = ui::vbDropEffectCopy;
}

void form4Form::DropPad_OLEDragDrop(ui::DataObject& Data, int& Effect) { RouteDrop(*this, Data, Effect); }

// Does nothing when the main window is not loaded. The window is unminimized before it is given
// the focus.
void form4Form::RestoreEnotra_Click() {
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        f->Unminimize();
        f->SetFocus();
    });
    Step([] { ui::DoEvents(); });
}

void form4Form::CloseDropTarget_Click() {
    Step([this] { Unload(); });
}

void form4Form::CloseEnotra_Click() {
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
    });
}

void form4Form::mnuPopupCancel_Click() {
    Step([] { cSendKeys().SendKeys("{ESC}"); });
}

// Uses form4-> and not IfLoaded, so it also works when there is no drop target yet.
void ShowDropTarget() {
    Step([] {
        form4->Show();
        form4->Visible(true);
    });
}

// Unloading must come first: Form_Unload writes the old position, and the load that follows reads
// it back. During a first startup Form_Load uses its fixed position instead.
void ReloadDropTarget() {
    Step([] {
        if (auto* f = form4.IfLoaded()) f->Unload();
    });
    ShowDropTarget();
}

void UnloadDropTarget() {
    Step([] {
        if (auto* f = form4.IfLoaded()) f->Unload();
    });
}

void mnuToolsDropTarget() {
    if (RefusedWhileCapturing()) return;
    ShowDropPad();
}

void ShowDropPad() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    // Held by reference in the step lambda, so an error in the last step is logged with the value
    // that step has just read. Until that step runs it is false.
    bool loaded = false;
    auto step = [&](const std::function<void()>& statement) {
        mainwin::Guard(statement, [&](const vb::Error& e) {
            LogErr("ShowDropPad", e.Number(), e.Description(), 0,
                   std::string("fIsLoaded = ") + (loaded ? "True" : "False"));
        });
    };
    // This test stands before the steps, so a refusal leaves the main window and the records as
    // they were.
    if (f && f->rtbDropPad.Visible()) {
        app::Box(app::Lines({"You cannot  open the external ", "and  internal  Drop Targets  at ",
                             "the same  time  since  this  can ", "cause  oddities  if you  use the ",
                             "wrong Drop Target. ", "", "Please close the active window,  ",
                             "which  is  now  online.  You  can   ", "also make  another  window the",
                             "active  window  provided that it", "is not online. "}),
                 app::vbInformation, "   Only One Drop Target Allowed");
        return;
    }
    step([] { records::EnableFields(); });
    step([f] {
        if (f && mainwin::ReadsTrue(mainwin::PrefValue("Pref20"))) f->WindowState(ui::vbMinimized);
    });
    step([] { ui::DoEvents(); });
    step([] { ShowDropTarget(); });
    step([] { ui::DoEvents(); });
    step([] {
        if (auto* p = form4.IfLoaded()) p->SetFocus();
    });
    // A null PrefText15 means the notice is still wanted. Answering No stores "True" and ends it;
    // answering Yes stores nothing, so the notice comes again next time.
    step([] {
        if (!vb::IsNull(mainwin::PrefValue("PrefText15"))) return;
        const int answer = app::Box(
            app::Lines({"Click  the  Drop  Target  (dizevoz) ", "to see an Import Menu for saving", "Web pages and text.", "",
                        "Images  and  selected  text can be ", "dragged and dropped  on the Drop   ",
                        "Target from any drag-enabled pro- ", "gram, such as most browsers, RSS ",
                        "readers,  newsgroup readers, and  ", "word processors. ", "", "Do you want to see this message",
                        "in the future ?"}),
            app::vbYesNo + app::vbQuestion + app::vbSystemModal, " Using the External Drop Target");
        if (answer == app::vbNo) mainwin::StorePref("PrefText15", vb::Variant("True"));
    });
    // The user may have closed the drop target while events were handled or the notice was open,
    // so its state is read again and the form shown anew if it is gone.
    step([&] {
        loaded = form4.IsLoaded();
        if (!loaded) form4->Show();
        form4->Visible(true);
    });
}

}  // namespace capture
