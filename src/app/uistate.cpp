/*
 * Tells whether a capture is under way and keeps the main window's display in step with its child
 * windows. IsImportBusy is the common test: both refusal routines start from it, and the Cut and
 * Copy update uses it to keep away from the page during a capture. The main window is found by its
 * name, Form1, while the child windows' state comes through the routines of the Startup table,
 * which may be empty and are tested before a call. Errors from the forms are mostly passed over
 * and a fallback result stands, with a box in some places when giDebug is set.
 */
#include "app/uistate.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/records_view.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/waits.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

bool IsImportBusy() {
    // The flags are asked first, so the wizard matters only when none is set. If looking for it
    // fails, the answer is False.
    if (AnyCaptureFlag()) return true;
    try {
        return IsFormLoaded("eWiz");
    } catch (...) {
        app::PassOver();
        return false;
    }
}

bool CaptureRefused() {
    if (!IsImportBusy()) return false;
    try {
        // Only a visible wizard gets the focus. With a hidden one, or when setting the focus
        // fails, the command is still refused.
        if (ui::Form* wizard = ui::FindForm("eWiz"); wizard && wizard->Visible()) wizard->SetFocus();
    } catch (...) {
        app::PassOver();
    }
    return true;
}

bool RefusedWhileCapturing() {
    if (!IsImportBusy()) return false;
    bool wizardShown = false;
    try {
        ui::Form* wizard = ui::FindForm("eWiz");
        wizardShown = wizard && wizard->Visible();
    } catch (...) {
        app::PassOver();
    }
    // CaptureRefused makes the test again and brings the wizard forward, so the user sees either
    // the wizard or the box, not both. A hidden wizard or a failed lookup leads to the box.
    if (wizardShown) return CaptureRefused();
    app::Box(app::Lines({"eNotra is saving a capture now.", "", "Please wait until it is done,", "and then try again."}),
             app::vbOKOnly | app::vbInformation, "   Capture Under Way");
    return true;
}

namespace {

// Null when there is no child, no control of that name, or one of another type, so callers need a
// single test.
web::WebBrowser* BrowserOf(ui::Form* child) {
    return child ? dynamic_cast<web::WebBrowser*>(child->FindControl("WebBrowser1")) : nullptr;
}

ui::Form* MainWindow() { return ui::FindForm("Form1"); }

}  // namespace

// Rules out the cases that need no repair one after another, and asks for the page document last,
// as that is the slow step. An error answers False, so a failed look does not set off a repair.
bool IsWBBlank() {
    auto& r = app::Startup();
    try {
        ui::Form* child = r.CurrentChild ? r.CurrentChild() : nullptr;
        web::WebBrowser* wb = BrowserOf(child);
        if (!wb || !wb->Visible()) return false;
        if (!r.CurrentChildKind || LowerAscii(r.CurrentChildKind()) != "web") return false;
        // A page whose content the browser has drawn has its document and
        // body: nothing to read of it (a page still loading answers late).
        if (wb->PageDrawing() == web::Drawing::Drawn) return false;
        // An empty ChildDoc routine gives a null document, which counts as blank just like a child
        // without one.
        web::DocumentPtr doc = r.ChildDoc ? r.ChildDoc() : nullptr;
        // Reading the body and its document fails (error 91) when the
        // child has no page document, or the document no body.
        if (!doc || !doc->body() || !doc->body()->ownerDocument()) {
            if (giDebug != 0) app::Box("IsWBBlank = True");
            return true;
        }
        return false;
    } catch (...) {
        app::PassOver();
        if (giDebug != 0) {
            vb::Error e = vb::CurrentError();
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "IsWBBlank");
        }
        return false;
    }
}

void CloseLive() {
    auto& r = app::Startup();
    if (!r.ChildSlots) return;
    // Declared outside the try so that the error box can name the slot being worked on, counted
    // from 1.
    std::size_t i = 0;
    try {
        // The loop runs over its own list, so unloading a child does not change the count or the
        // positions.
        std::vector<app::ChildSlot> slots = r.ChildSlots();
        ui::Form* main = MainWindow();
        auto* url = main ? dynamic_cast<ui::TextBox*>(main->FindControl("txtURL")) : nullptr;
        for (i = 0; i < slots.size(); ++i) {
            const app::ChildSlot& s = slots[i];
            if (s.closed || LowerAscii(s.kind) != "online" || !s.child || !s.child->Visible()) continue;
            web::WebBrowser* wb = BrowserOf(s.child);
            if (!wb || !url) continue;
            if (LowerAscii(url->Text()) == LowerAscii(wb->LocationURL())) s.child->Unload();
        }
    } catch (...) {
        app::PassOver();
        if (giDebug != 0) {
            vb::Error e = vb::CurrentError();
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 2\rI: " + std::to_string(i + 1),
                     app::vbCritical, "CloseLive");
        }
    }
}

void UpdateEditButtons() {
    ui::Form* main = MainWindow();
    auto* bar = main ? dynamic_cast<ui::Toolbar*>(main->FindControl("Toolbar1")) : nullptr;
    // Catches its own errors, so it can also be called from the catch blocks below without raising
    // a new one.
    auto set = [&](bool cut, bool copy) {
        if (!bar) return;
        try {
            bar->Buttons(vb::Variant(7)).Enabled(cut);
            bar->Buttons(vb::Variant(8)).Enabled(copy);
        } catch (...) {
            app::PassOver();
        }
    };
    try {
        // Two controls are compared: c has the keyboard focus, m is the main window's active
        // control. They can differ, as when a browser has the focus while txtAddress is still the
        // active control.
        ui::Control* c = ui::FocusedControl();
        ui::Control* m = main ? main->ActiveControl() : nullptr;
        if (!c || !m) {
            set(false, false);
            return;
        }
        bool cIsBrowser = c->TypeName() == "WebBrowser";
        // Skipped only for a browser whose main window has another control than txtAddress active.
        // With txtAddress active its selection sets the buttons first, and for a focused browser
        // the page part below may then set them again.
        if (!(cIsBrowser && m->Name() != "txtAddress")) {
            if (m->Name() == "txtAddress") {
                bool has = !m->SelText().empty();
                set(has, has);
            }
            if (c->Name() == "Picture1" && c->Parent() == main) {
                set(false, false);
                return;
            }
            const std::string type = c->TypeName();
            if (type == "TextBox" || type == "RichTextBox" || type == "ComboBox") {
                bool has = !c->SelText().empty();
                set(has, has);
                return;
            }
        }
        // Another kind of control leaves the buttons as they stand.
        if (!cIsBrowser) {
            app::DoEventsOnce();
            return;
        }
        // During a capture the page is not read, and the buttons keep their state. The same holds
        // below for a record without a WebRoot and for a PDF.
        if (IsImportBusy()) return;
        app::RecordsView* rv = app::Records();
        vb::Variant webRoot = rv ? rv->Field("WebRoot") : vb::Variant::Null();
        if (webRoot.IsNull() || InStrText(vb::CStr(webRoot), ".pdf")) return;
        std::string selected;
        try {
            auto* frame = dynamic_cast<ui::MDIForm*>(main);
            web::WebBrowser* wb = BrowserOf(frame ? frame->ActiveForm() : nullptr);
            web::DocumentPtr doc = wb ? wb->Document() : nullptr;
            // Raising the error here sends a missing document down the same path as a selection
            // that cannot be read: both buttons go off.
            if (!doc) vb::Raise(vb::err::ObjectVariableNotSet);
            selected = doc->selection()->createRange()->text();
        } catch (...) {
            app::PassOver();
            set(false, false);
            return;
        }
        if (selected.empty()) {
            app::DoEventsOnce();
            set(false, false);
        } else {
            // A page's text can be copied, never cut.
            set(false, true);
        }
    } catch (...) {
        app::PassOver();
        set(false, false);
    }
}

void ShowMenu() {
    ui::Form* main = MainWindow();
    for (const char* name : {"mnuFile", "mnuEdit", "mnuOptions", "mnuSearch", "mnuFormat", "mnuTools", "mnuNew",
                             "mnuWindow", "mnuHelp"}) {
        // Each menu has its own try, so one that fails does not keep the rest hidden.
        try {
            if (ui::Control* m = main ? main->FindControl(name) : nullptr) m->Visible(true);
        } catch (...) {
            app::PassOver();
        }
    }
    try {
        // The active child has an mnuHelp of its own, apart from the main window's; without an
        // active child this step does nothing.
        auto* frame = dynamic_cast<ui::MDIForm*>(main);
        if (ui::Form* child = frame ? frame->ActiveForm() : nullptr)
            if (ui::Control* help = child->FindControl("mnuHelp")) help->Visible(true);
    } catch (...) {
        app::PassOver();
    }
}
