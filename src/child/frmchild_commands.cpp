/*
 * Sets the state of the child's menus as they open and carries out the commands the child handles
 * itself. The opening handlers leave everything as it was during an import, and pass their
 * findings to EnableItem, which also requires that the command can run. The record-opening
 * commands go through ShowNewChild and then arm Timer5. Several others call hooks held by Main()
 * and do nothing when the hook is unset.
 */
#include "child/frmchild.h"

#include "app/globals.h"
#include "app/sendkeys.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "child/text_hooks.h"
#include "db/recstore.h"
#include "platform/inet/file_address.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace child {

namespace {

// If the clipboard cannot be read the answer is true, so a failed query does not grey out Paste.
bool ClipboardHoldsText() {
    try {
        return ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF);
    } catch (...) {
        app::PassOver();
        return true;
    }
}

}  // namespace

// ---- Menu enabling ----

void frmChildForm::mnuFile_Click() {
    if (IsImportBusy()) return;
    EnableItem("mnuFileSave", gfRecChanged);
    // Starts as true so that a failure to read the record leaves preview and page setup available.
    // A record without a WebRoot turns both off.
    bool root = true;
    Step([&] { root = vb::HasValue(Rec().WebRoot); });
    EnableItem("mnuFilePrintPreview", root);
    EnableItem("mnuFilePageSetup", root);
}

void frmChildForm::mnuEdit_Click() {
    if (IsImportBusy()) return;
    // The focus may be null. Undo is then disabled, while Select All, Copy and Cut keep their
    // earlier state; the paste items depend on the clipboard alone.
    ui::Control* focus = ui::FocusedControl();
    bool undo = false;
    Step([&] { undo = focus && focus->CanUndo(); });
    EnableItem("mnuEditUndo", undo);
    std::string type = focus ? focus->TypeName() : "";
    if (type == "TextBox" || type == "RichTextBox" || type == "ComboBox") {
        EnableItem("mnuSelectAll", true);
        bool sel = false;
        Step([&] { sel = !focus->SelText().empty(); });
        EnableItem("mnuEditCopy", sel);
        EnableItem("mnuEditCut", sel);
    } else if (type == "WebBrowser") {
        // The text stays empty when there is no active child or document, which disables Copy. Cut
        // is always off for a page, and Select All is not touched.
        std::string text;
        Step([&] {
            frmChildForm* a = ActiveChild();
            web::DocumentPtr doc = a ? a->WebBrowser1.Document() : nullptr;
            if (doc) text = doc->selection()->createRange()->text();
        });
        EnableItem("mnuEditCopy", !text.empty());
        EnableItem("mnuEditCut", false);
    }
    bool clip = ClipboardHoldsText();
    EnableItem("mnuEditPaste", clip);
    EnableItem("mnuEditPasteTable", clip);
}

void frmChildForm::mnuOptions_Click() {
    if (IsImportBusy()) return;
    auto check = [](const char* item, const char* pref) {
        bool on = true;  // an unreadable setting shows checked
        Step([&] {
            vb::Variant v = Pref(pref);
            // A null or empty setting shows unchecked; otherwise only "true", in any case, shows
            // checked.
            on = !v.IsNull() && !v.IsEmpty() && Lower(vb::CStr(v)) == "true";
        });
        return std::make_pair(item, on);
    };
    for (auto [item, on] : {check("mnuOptionsWizard", "Pref31"), check("mnuOptionsFavorites", "Pref24"),
                            check("mnuOptionsPopups", "Pref02")})
        if (ui::Menu* m = Item(item)) m->Checked(on);
}

// Undo follows the focused control, but the copy and format items follow the selection in the
// active child's Text1, which may be a different control.
void frmChildForm::mnuRtbPopup_Click() {
    if (IsImportBusy()) return;
    ui::Control* focus = ui::FocusedControl();
    bool undo = false;
    Step([&] { undo = focus && focus->CanUndo(); });
    EnableItem("mnuRtbUndo", undo);
    if (frmChildForm* a = ActiveChild()) {
        app::DoEventsOnce();
        bool sel = !a->Text1.SelText().empty();
        for (const char* n : {"mnuRtbCopy", "mnuRtbCut", "AddtoKeywords", "mnuRTBBold", "mnuRTBItalic",
                              "mnuRTBUnderline", "mnuRtbChangeFont"})
            EnableItem(n, sel);
        app::DoEventsOnce();
        bool clip = ClipboardHoldsText();
        EnableItem("mnuRtbPaste", clip);
        EnableItem("mnuRtbPasteTable", clip);
    }
    // Showing the popup raises its opening again, which must not show it
    // a second time.
    static bool showing = false;
    if (showing) return;
    if (ui::Menu* m = Item("mnuRtbPopup")) {
        showing = true;
        // The flag is static, so all children share it. Clearing it in a destructor resets it even
        // if PopupMenu throws; left set, it would keep the popup from showing again in any child.
        struct Reset {
            ~Reset() { showing = false; }
        } reset;
        PopupMenu(*m);
    }
}

// ---- Commands ----

void frmChildForm::mnuNewOpenNew_Click() {
    // The flag is raised before the child is made, so it is already set for whatever runs during
    // ShowNewChild.
    gfDBNav = true;
    Step([] { ShowNewChild("blank"); });
    ArmTimer("Timer5", 2000);
}

// Unlike the record commands, this does not set gfDBNav. The home address has to reach
// gsTxtAddress and the address box before ShowNewChild runs; with no home setting both keep their
// contents.
void frmChildForm::mnuNewOpenWeb_Click() {
    Step([&] { Doc = WebBrowser1.Document(); });
    Step([] {
        vb::Variant home = Pref("PrefText01");
        if (vb::HasValue(home)) {
            gsTxtAddress = vb::CStr(home);
            SetAddress(gsTxtAddress);
        }
    });
    Step([] { ShowNewChild("home"); });
    ArmTimer("Timer5", 2000);
}

void frmChildForm::mnuNewOpenFirst_Click() {
    gfDBNav = true;
    Step([] { ShowNewChild("first"); });
    ArmTimer("Timer5", 2000);
}

void frmChildForm::mnuNewOpenLast_Click() {
    gfDBNav = true;
    Step([] { ShowNewChild("last"); });
    ArmTimer("Timer5", 2000);
}

void frmChildForm::mnuNewOpenNext_Click() {
    // Having no current record is taken as standing past the end, so the message appears and no
    // child is opened.
    if (!Rec().exists) {
        app::Box("You're on the last record.  ", app::vbInformation);
        return;
    }
    gfDBNav = true;
    Step([] { ShowNewChild("next"); });
    ArmTimer("Timer5", 2000);
}

void frmChildForm::mnuNewOpenPrev_Click() {
    CurrentRecord r = Rec();
    // Document number 1 counts as the first record, as does having no current record at all.
    if (!r.exists || r.DocNum == 1) {
        app::Box("You're on the first record.", app::vbInformation);
        return;
    }
    gfDBNav = true;
    Step([] { ShowNewChild("prev"); });
    ArmTimer("Timer5", 2000);
}

// Index is the number of the "mnuWindowArrange" item, 0 to 3, and goes to the frame unchanged.
// Other values, or no frame, do nothing.
void frmChildForm::mnuWindowArrange_Click(int Index) {
    if (Index < 0 || Index > 3) return;
    if (ui::MDIForm* frame = ui::TheMDIForm()) Step([&] { frame->Arrange(Index); });
}

void frmChildForm::mnuBrowserCopy_Click() {
    Step([] {
        if (frmChildForm* a = ActiveChild()) a->WebBrowser1.ExecWB(12, 2);
    });
    Step([] {
        if (Main().EnableToolbarButton) Main().EnableToolbarButton(9, true);
    });
    // Set even if the copy did nothing, because the copy runs in a step of its own.
    gbPageMenuBlocked = true;
    ArmTimer("Timer19", 5000);
}

void frmChildForm::mnuBrowserCancel_Click() {
    // One Escape to the program's own focused control, never to another
    // program's window.
    Step([] { SendKeysInput("{ESC}"); });
}

// Enables the child and its text box, then lets waiting events run, before the search starts.
void frmChildForm::mnuSearchFindNext_Click() {
    Step([] {
        if (frmChildForm* a = ActiveChild()) {
            a->Enabled(true);
            a->Text1.Enabled(true);
        }
    });
    app::DoEventsOnce();
    Step([] {
        if (Main().FindNext) Main().FindNext();
    });
}

// Looks the handler up by name and does nothing if none is registered. A VB error is shown only
// when giDebug is not zero; other exceptions are passed over.
void frmChildForm::mnuEditUndo_Click() {
    auto it = Main().Commands.find("mnuEditUndo_Click");
    if (it == Main().Commands.end()) return;
    try {
        it->second();
    } catch (const vb::Error& e) {
        if (giDebug != 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", app::vbExclamation,
                     "mnuEditUndo WB");
    } catch (...) {
        app::PassOver();
    }
}

void frmChildForm::mnuHelpBestResults_Click() {
    Step([] {
        if (Main().ShowNotes) Main().ShowNotes();
    });
}

// Does nothing while the TestDatabase hook is unset.
void frmChildForm::mnuToolsTestDB_Click() {
    Step([] {
        if (Main().TestDatabase) Main().TestDatabase();
    });
}

}  // namespace child
