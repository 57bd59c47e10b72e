// The smaller page events of a child: click, key press and key up, mouse
// over and up, double-click (the word becomes a keyword of the record), the
// context menu over a selection, the start of a drag, and the browser's
// focus, which hands the keyboard back to the header field after a title edit.
#include <string>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/uistate.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/page_events.h"
#include "child/page_internal.h"
#include "child/steps.h"
#include "db/recstore.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#ifdef ENOTRA_CHILD_HAS_MAINWIN
#include "mainwin/find_dialog.h"
#include "mainwin/flags.h"
#include "mainwin/links.h"
#endif

namespace child {

// Form1.mbWBSetFocus; the main window's own flag where it has one.
#ifdef ENOTRA_CHILD_HAS_MAINWIN
bool& gbWBSetFocus = ::gbWBSetFocus;
#else
namespace {
bool own_gbWBSetFocus = false;
}  // namespace
bool& gbWBSetFocus = own_gbWBSetFocus;
#endif
// When set, the next WebBrowser1_GotFocus that gets past its early returns hands the focus to the
// header field; ReturnFocusToHeaderField then clears it.
bool gfReturnFocus = false;

#ifdef ENOTRA_CHILD_HAS_MAINWIN
bool& gfFindKeys = mainwin::gfSendingCtrlF;
bool& gfDocKeyDown = ::gbDocKeyBusy;
bool& gfKeyUpGuard = ::gbCtrl;
bool& gfClickChild = ::gbDocLinkHandled;
#else
namespace {
bool own_gfFindKeys = false, own_gfDocKeyDown = false, own_gfKeyUpGuard = false, own_gfClickChild = false;
}
bool& gfFindKeys = own_gfFindKeys;
bool& gfDocKeyDown = own_gfDocKeyDown;
bool& gfKeyUpGuard = own_gfKeyUpGuard;
bool& gfClickChild = own_gfClickChild;
#endif

// The flags are references, so in a build with the main window this clears the main window's own
// flags too.
void ResetPageEventState() {
    gbWBSetFocus = gfReturnFocus = gfFindKeys = false;
    gfDocKeyDown = gfKeyUpGuard = gfClickChild = false;
}

ui::Control* Focused() { return ui::FocusedControl(); }
// Empty when no control has the focus, so callers can compare the name without a null test.
std::string FocusedName() {
    ui::Control* c = Focused();
    return c ? c->Name() : std::string();
}
std::string FocusedType() {
    ui::Control* c = Focused();
    return c ? c->TypeName() : std::string();
}

// Null without a document or a current event; Cancel and Allow accept that. The pointer carries no
// ownership, so use it only while the event is being handled.
web::EventObject* PageEvent(const frmChildForm& c) {
    if (!c.Doc) return nullptr;
    return c.Doc.get()->currentEvent().get();
}

void Cancel(web::EventObject* ev) {
    if (ev) ev->returnValue = vb::Variant(0);
}
void Allow(web::EventObject* ev) {
    if (ev) ev->returnValue = vb::Variant(true);
}

void UpdatePasteButton(bool disable) {
    bool text = false;
    // text stays false unless the clipboard read succeeds, so a failed read counts as no text.
    Step([&] { text = ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF); });
    if (!Main().EnableToolbarButton) return;
    if (text) Main().EnableToolbarButton(9, true);
    else if (disable) Main().EnableToolbarButton(9, false);
}

// True means that a routine was found and called, not that it succeeded. Callers use false to run
// their own substitute, as RefreshActivePage does.
bool RunMainRoutine(const std::string& name) {
#ifdef ENOTRA_CHILD_HAS_MAINWIN
    if (name == "FindText" && mainwin::Links().FindText) {
        Step([] { mainwin::Links().FindText(); });
        return true;
    }
#endif
    auto it = Main().Commands.find(name);
    if (it == Main().Commands.end() || !it->second) return false;
    Step([&] { it->second(); });
    return true;
}

void RefreshActivePage() {
    // When the main window has the command, it does the whole job; the import check below guards
    // only the substitute.
    if (RunMainRoutine("cmdRefreshWB_Click")) return;
    // Until the browser bar's own command is there: the active child's page reloads.
    if (IsImportBusy()) return;
    if (frmChildForm* a = ActiveChild()) Step([a] { a->WebBrowser1.Refresh(); });
}

void ClickPageBody() {
    // Child slots count from 1, and a slot within the range can still be empty, hence both tests.
    if (giMDI < 1 || giMDI > UBoundMDI() || !MDI(giMDI)) return;
    frmChildForm* c = MDI(giMDI);
    if (!c->Doc) return;
    Step([c] {
        if (web::ElementPtr body = c->Doc->body()) body->click();
    });
}

namespace {

ui::Form* MainForm() {
    for (ui::Form* f : ui::Forms())
        if (Lower(f->Name()) == "form1") return f;
    // Null while no such form is loaded, so callers must test the result.
    return nullptr;
}

}  // namespace

// Puts the focus back on the header field named in gsLastFocus, if it is one of the four listed,
// and then uses up the request.
void ReturnFocusToHeaderField(bool keepAddress) {
    ui::Form* f1 = MainForm();
    for (const char* name : {"txtSource", "txtURL", "txtAddress", "txtAddKey"})
        if (Lower(gsLastFocus) == Lower(name)) {
            if (ui::Control* c = f1 ? f1->FindControl(name) : nullptr) Step([c] { c->SetFocus(); });
            break;
        }
    // With keepAddress, "txtAddress" stays remembered and a later call can return to it, while
    // "txtURL" is forgotten after one use. Without keepAddress the name is cleared in every case.
    if (!keepAddress || Lower(gsLastFocus) != "txtaddress") gsLastFocus.clear();
    // Left set, this would send the focus away from the page each time the browser received it.
    gfReturnFocus = false;
}

// The result tells the page whether the click may take its normal effect: false cancels it. Tests
// run from the general to the particular, and the first that decides returns.
bool frmChildForm::Doc_onclick() {
    bool result = false;
    if (IsImportBusy()) return false;
    web::EventObject* ev = PageEvent(*this);
    if (ev && ev->keyCode == 9) return false;
    if (gbWBSetFocus) {
        // This is only a default: Shift takes it back below, and it counts only where the function
        // returns result.
        result = true;
        ui::DoEvents();
        ui::DoEvents();
    }
    // Read after the DoEvents calls, since handlers run there may move to another record.
    CurrentRecord r = Rec();
    const std::string panel = Main().StatusPanelText ? Main().StatusPanelText() : std::string();
    // Record 1 and anything showing a "#" are let through before the tests for saved pages.
    if ((r.exists && r.DocNum == 1) || Has(msMouseDownText, "#") || Has(gsStatusText, "#") || Has(panel, "#"))
        return true;
    if (ev && ev->shiftKey) result = false;
    // No drop pad and no "Browser" in the label: the click is judged by the record and the active
    // child. In other cases it goes through.
    if (!nav::DropPadShown() && !Has(nav::StatusLabelText(), "Browser")) {
        bool fewer = false;
        try {
            // A count of 0 refuses the click and 3 lets the tests go on, as does text that is not
            // a number. A conversion error also refuses it.
            fewer = r.exists && vb::IsNumeric(r.LastMsgNum) && vb::CLng(r.LastMsgNum) < 1;
        } catch (const vb::Error&) {
            return false;
        }
        if (fewer) return false;
        if (IsActiveForm()) {
            frmChildForm* a = ActiveChild();
            // In the active window, a click passes only if the child's tag is a number, or if
            // there is no active child.
            return a ? IsNumberText(vb::CStr(a->Text1.Tag())) : true;
        }
        return result;
    }
    return true;
}

// Keeps typed characters from the page while a text box has the focus. The type name must match in
// letter case too.
bool frmChildForm::doc_onkeypress() { return FocusedType() != "TextBox"; }

void frmChildForm::Doc_onkeyup() {
    Step([] { UpdateEditButtons(); });
    UpdatePasteButton(true);
}

void frmChildForm::Doc_onmouseover() {
    Step([] {
        if (Main().SetStatusPanelText) Main().SetStatusPanelText("");
        if (Main().ClearStatusPanelPicture) Main().ClearStatusPanelPicture();
    });
    // Clicks the body of the child numbered giMDI, which need not be the one under the mouse.
    ClickPageBody();
}

void frmChildForm::Doc_onmouseup() {
    Step([] { UpdateEditButtons(); });
    ui::DoEvents();
}

bool frmChildForm::Doc_ondblclick() {
    if (IsImportBusy()) return false;
    gfPageDblClick = true;
    ArmTimer("Timer17", 4000);
    ArmTimer("Timer18", 1000);
    std::string key;
    try {
        // The word the double-click selected, read from the page: the
        // user's clipboard is not touched.
        frmChildForm* a = ActiveChild();
        // Without an active child, or when it has no document, this child's own document is read.
        web::DocumentPtr doc = a && a->Doc ? a->Doc.get() : Doc.get();
        if (doc) key = doc->selection()->createRange()->text();
        // Control characters go first, so that blanks next to them are trimmed as well. If nothing
        // is left, no keyword is added.
        key = vb::Trim(StripCtrlChars(key));
        if (!key.empty()) {
            std::int32_t docNum = 0;
            const std::string recNum = nav::Hook().RecNumText ? nav::Hook().RecNumText() : std::string();
            CurrentRecord r = Rec();
            // The number in the record box comes first: " 12 " gives 12. An empty box gives the
            // current record, or 0 when there is none.
            docNum = IsNumberText(vb::Trim(recNum)) ? static_cast<std::int32_t>(std::stol(vb::Trim(recNum)))
                                                    : (r.exists ? r.DocNum : 0);
            records::AppendKey(key, docNum);
            if (Main().ShowKeys) Main().ShowKeys();
        }
    } catch (const vb::Error& e) {
        // Leaves at once, so the focus step and the closing of blank children below are skipped.
        if (e.Number() == 3022) return true;  // the record has this keyword already
        // Errors whose number contains "-2" are not logged: -2147467259 is passed over, 13 is
        // written. Both go on to the steps below.
        if (std::to_string(e.Number()).find("-2") == std::string::npos)
            ::LogErr("doc_onDblClick", e.Number(), e.Description(), 0, "Len(LastKey) = " + std::to_string(key.size()));
    }
    Step([] {
        if (frmChildForm* a = ActiveChild()) a->WebBrowser1.SetFocus();
    });
    Step([] { CloseBlankChildren(); });
    return true;
}

// True leaves the menu to the browser, which is also the answer when the selection is empty or
// cannot be read. False suppresses it, after the child's own menu has been offered for selected
// text.
bool frmChildForm::Doc_oncontextmenu() {
    if (gbPageMenuBlocked) return false;
    std::string sel;
    try {
        frmChildForm* a = ActiveChild();
        if (!a) return true;
        web::DocumentPtr doc = a->WebBrowser1.Document();
        if (!doc) return true;
        sel = vb::Trim(doc->selection()->createRange()->text());
    } catch (const vb::Error&) {
        return true;
    }
    if (sel.empty()) return true;
    frmChildForm* a = ActiveChild();
    if (ui::Menu* menu = a ? a->Item("mnuBrowser") : nullptr) Step([a, menu] { a->PopupMenu(*menu); });
    // Also reached when the child has no mnuBrowser; then no menu appears at all.
    return false;
}

bool frmChildForm::Doc_ondragstart() {
    gbOwnBrowserDrag = true;
    return true;
}

// A visible eWiz form takes the focus first, unless the active child's browser is busy. That path
// returns early and leaves gfReturnFocus set for a later focus event.
void frmChildForm::WebBrowser1_GotFocus() {
    frmChildForm* a = ActiveChild();
    try {
        if (IsFormLoaded("eWiz")) {
            for (ui::Form* f : ui::Forms())
                if (Lower(f->Name()) == "ewiz" && f->Visible() && !(a && a->WebBrowser1.Busy())) {
                    Step([f] { f->SetFocus(); });
                    return;
                }
        }
    } catch (...) {
        // A failure while looking for the form must not stop the remaining focus work.
        app::PassOver();
    }
    if (IsImportBusy()) return;
    Step([] {
        if (giMDI >= 1 && giMDI <= UBoundMDI() && MDI(giMDI)) MDI(giMDI)->WebBrowser1.Offline(false);
    });
    if (a) {
        Step([a] { a->Enabled(true); });
        Step([a] {
            // A saved copy still loading from the disk has no document to
            // give until its load ends (a copy of thousands of pictures
            // takes a minute and more), and its load's end hooks the page:
            // a read now would hold the focus, and the start, for seconds.
            if (a->WebBrowser1.LoadingSavedPage()) return;
            // Fetched anew because a navigation may have replaced the document that Doc still
            // holds.
            a->Doc = a->WebBrowser1.Document();
        });
    }
    if (gfReturnFocus) ReturnFocusToHeaderField(true);
    Step([] {
        // Drops the text selection in the address box; nothing happens if the form or the box is
        // missing, or the control is not a combo box.
        if (ui::Form* f1 = MainForm())
            if (auto* box = dynamic_cast<ui::ComboBox*>(f1->FindControl("txtAddress"))) box->SelLength(0);
    });
}

}  // namespace child
