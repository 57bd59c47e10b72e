// The toolbar's dispatch and the focus sink.
#include "app/errlog.h"
#include "app/globals.h"
#include "app/flowlog.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"

#include "db/recstore.h"
#include "mainwin/search_dialog.h"
#include "mainwin/wp_internal.h"
#include "mainwin/form1a.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/services.h"
#include "platform/web/web_browser.h"

namespace mainwin {

namespace {

// Carries out toolbar clicks and the events of a few picture controls, largely by calling hooks
// that are tested for being set before each call. A click is told apart by the button's index:
// pending edits are saved first, then the matching case runs in a guarded step that logs an error
// with its step number. Cut, Copy and Paste work on the control that has the focus, while the
// style buttons work on Text1 of the active child window. Picture1 takes the focus and may hand it
// on, steered by gsLastFocus and by which windows are open.
ui::Form* ActiveChild() { return Form1->ActiveForm(); }

// The cast gives null both when the child has no Text1 and when its Text1 is no rich text box;
// ui::Need meets either case here, so the style buttons can use the reference without a test of
// their own.
rtf::RichTextBox& ActiveText1() {
    ui::Form& child = ui::Need(ActiveChild());
    auto* t = dynamic_cast<rtf::RichTextBox*>(child.FindControl("Text1"));
    return ui::Need(t);
}

// The text controls the clipboard commands work on.
bool IsTextControl(ui::Control* c) {
    // A null control casts to null three times and so counts as no text control, which lets
    // callers pass FocusedControl() on without checking it.
    return dynamic_cast<ui::TextBox*>(c) || dynamic_cast<ui::ComboBox*>(c) || dynamic_cast<rtf::RichTextBox*>(c);
}

// An empty text deletes the selection, which is how Cut uses it. A control of another kind, or
// null, falls through all three casts and nothing happens.
void ReplaceSelection(ui::Control* c, const std::string& text) {
    if (auto* t = dynamic_cast<ui::TextBox*>(c)) t->SelText(text);
    else if (auto* b = dynamic_cast<ui::ComboBox*>(c)) b->SelText(text);
    else if (auto* r = dynamic_cast<rtf::RichTextBox*>(c)) {
        // The guard object has to live until SelText returns, so it is a named local declared
        // before the call; a temporary would be gone before the text changed.
        rtf::RichTextBox::ByUser user(*r);  // the user's Cut or Paste
        r->SelText(text);
    }
}

// The selected text as plain text on the clipboard; false (and nothing
// changes) when nothing is selected.
bool SelectionToClipboard(ui::Control* c) {
    // The pointer is used without a test, so callers must have passed it through IsTextControl
    // first.
    std::string sel = c->SelText();
    if (sel.empty()) {
        gfDontRunActivate = false;
        return false;
    }
    // Clearing comes after the empty check, so a Cut or Copy with nothing selected keeps what the
    // clipboard held; it also drops other formats left there by an earlier copy.
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(sel);
    return true;
}

vb::Variant Toggled(const vb::Variant& v) {
    // A mixed selection reports no single state; the toggle then sets it.
    if (v.IsNull() || v.IsEmpty()) return vb::Variant(true);
    // Only a definite state gets here: text that is all bold gives false and so loses it, plain
    // text gives true.
    return vb::Variant(!vb::CBool(v));
}

}  // namespace

// The order matters: a running import turns the click away, then pending edits are saved, then the
// button's own case runs. Each stage is a guarded step, so an error in the save is logged and does
// not by itself keep the command from running.
void Form1Form::Toolbar1_ButtonClick(ui::Button* Button) {
    if (IsImportBusy()) {
        gfDontRunActivate = false;
        return;
    }
    Skip([] { PlayClick(); });
    int line = 0;
    // The step number is stored before the call, so the handler, which holds the same variable by
    // reference, logs the step that failed.
    auto step = [&line](int n, const std::function<void()>& f) {
        line = n;
        Guard(f, [&line](const vb::Error& e) { LogErr("Toolbar1_ButtonClick", e.Number(), e.Description(), line, ""); });
    };
    // A null button becomes index 0, which matches no case; the save of pending edits is still
    // tried for it.
    const int index = Button ? Button->Index() : 0;
    // A move saves as it leaves the record (and asks when the save is refused).
    const bool move = index >= 1 && index <= 4;
    bool tried = false;
    // A refused edit counts as pending even when gfRecChanged is false. The tried flag is set
    // before the call, so it holds even if SaveChanges throws.
    step(3, [&tried, move] {
        if (!move && (gfRecChanged || records::EditRefused()) && Links().SaveChanges) {
            tried = true;
            Links().SaveChanges();
        }
    });
    // The save was refused and its box shown: Save is not tried twice, and
    // a new record would replace the window the edit waits in.
    if (tried && records::EditRefused() && (index == 5 || index == 17)) {
        // Save stays lit so that the user can try again once the cause is gone. Buttons other than
        // 5 and 17 go on to their case despite the refusal.
        Skip([this] { Toolbar1.Buttons(vb::Variant(17)).Enabled(true); });
        return;
    }
    const Hooks& h = Links();
    auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    step(10 + index, [&] {
        switch (index) {
            case 1:
            case 2:
            case 3:
            case 4:
                RecordMove(index);
                break;
            case 5:
                // Each startup hook is tested by itself, so a missing one skips only its own call;
                // the navigation flag and the timer are set regardless.
                if (app::Startup().EnableFields) app::Startup().EnableFields();
                gfDBNav = true;
                if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("blank");
                Arm(Form1a->Timer5, 2000);
                break;
            case 6:
                if (app::Startup().EnableFields) app::Startup().EnableFields();
                call(h.cmdDel_Rec);
                break;
            case 7:
                ToolbarCut();
                break;
            case 8:
                ToolbarCopy();
                break;
            case 9:
                ToolbarPaste();
                break;
            case 10:
                call(h.PrintDocument);
                break;
            case 11:
                call(h.ShowSearchTools);
                break;
            case 12:
                call(h.FindText);
                break;
            case 13:
                call(h.ShowImageViewer);
                break;
            case 14:
                app::DoEventsOnce();
                call(h.ShowPrefs);
                app::DoEventsOnce();
                break;
            case 15:
                gfBulkJob = false;
                call(h.ShowDropPad);
                break;
            case 16:
                ToolbarEmailGate();
                break;
            case 17:
                call(h.SaveChanges);
                // Lit still when the save was refused: the edit waits for another.
                Toolbar1.Buttons(vb::Variant(17)).Enabled(gfRecChanged);
                break;
            case 18:
                call(h.YellowHighlight);
                break;
            // The braces are required: the locals of this case are initialised, and the switch may
            // not jump past them into a later case. They also end the ByUser guard as soon as the
            // style is set.
            case 19: {
                rtf::RichTextBox& t = ActiveText1();
                rtf::RichTextBox::ByUser user(t);
                t.SelBold(Toggled(t.SelBold()));
                break;
            }
            case 20: {
                rtf::RichTextBox& t = ActiveText1();
                rtf::RichTextBox::ByUser user(t);
                t.SelItalic(Toggled(t.SelItalic()));
                break;
            }
            case 21: {
                rtf::RichTextBox& t = ActiveText1();
                rtf::RichTextBox::ByUser user(t);
                t.SelUnderline(Toggled(t.SelUnderline()));
                break;
            }
            default:
                break;  // 22: the size comes from the button's menu
        }
    });
}

// The index must be 1 to 4, as it is used unchecked to pick from both tables. A database form gets
// its own record command; otherwise ShowNewChild receives the matching word.
void Form1Form::RecordMove(int index) {
    static const char* const words[] = {"", "first", "prev", "next", "last"};
    const Hooks& h = Links();
    gfDBNav = true;
    if (app::Startup().EnableFields) app::Startup().EnableFields();
    if (h.IsActiveDBform && h.IsActiveDBform()) {
        // Slot 0 is only padding so that the button index fits directly: 3 picks cmdNextRec here
        // and "next" in the word table. The entries are pointers to the hooks, so the test below
        // asks whether the hook itself is set.
        const std::function<void()>* cmd[] = {nullptr, &h.cmdFirstRec, &h.cmdPrevRec, &h.cmdNextRec, &h.cmdLastRec};
        if (*cmd[index]) (*cmd[index])();
    } else if (app::Startup().ShowNewChild) {
        app::Startup().ShowNewChild(words[index]);
    }
    Arm(Form1a->Timer5, 2000);
}

void Form1Form::ToolbarCut() {
    ui::Control* c = ui::FocusedControl();
    if (IsTextControl(c)) {
        // The text must reach the clipboard before it is deleted. With nothing selected the method
        // leaves here, before any button changes.
        if (!SelectionToClipboard(c)) return;
        ReplaceSelection(c, "");
        Toolbar1.Buttons(vb::Variant(7)).Enabled(false);
        Toolbar1.Buttons(vb::Variant(8)).Enabled(false);
    }
    Toolbar1.Buttons(vb::Variant(9)).Enabled(true);
}

void Form1Form::ToolbarCopy() {
    ui::Control* c = ui::FocusedControl();
    // For a text control this does the copying as well as the test; only an empty selection
    // returns. The browser branch below is then passed over, since the type name differs.
    if (IsTextControl(c) && !SelectionToClipboard(c)) return;
    if (c && c->TypeName() == "WebBrowser") {
        // The focused control only tells that a browser has the focus; the object that gets the
        // command is looked up by name in the active child window.
        auto* wb = dynamic_cast<web::WebBrowser*>(ui::Need(ActiveChild()).FindControl("WebBrowser1"));
        ui::Need(wb).ExecWB(12, 2);
    }
    Toolbar1.Buttons(vb::Variant(9)).Enabled(true);
}

void Form1Form::ToolbarPaste() {
    ui::Control* c = ui::FocusedControl();
    if (!IsTextControl(c)) {
        gfDontRunActivate = false;
        return;
    }
    // Control characters are stripped before the text goes in, and mfLegitChange is set only after
    // a paste that reached a text control.
    ReplaceSelection(c, StripCtrlChars(ui::Clipboard().GetText(ui::vbCFText)));
    records::mfLegitChange = true;
}

void Form1Form::ToolbarEmailGate() {
    std::string kind;
    ChildLink& c = mainwin::Children();
    // Without an Icon hook the kind stays empty and matches neither test, so the click does
    // nothing visible unless giDebug is on.
    if (c.Icon) kind = c.Icon(ActiveSlot());
    if (SameText(kind, "web") || SameText(kind, "rtb") || SameText(kind, "pdf")) {
        if (Links().ShowEmail) Links().ShowEmail();
    } else if (SameText(kind, "online")) {
        app::Box(app::Lines({"The  active  window is an", "online  browser.  You can ", "only  send  saved  pages  ",
                             "and documents by e-mail.   "}),
                 app::vbOKOnly | app::vbInformation, kTitle);
    } else if (giDebug != 0) {
        app::Box(app::Lines({"The active window doesn't", " have an icon property."}), app::vbOKOnly | app::vbCritical,
                 kTitle);
    }
}

void Form1Form::Toolbar1_ButtonMenuClick(ui::ButtonMenu* ButtonMenu) {
    Skip([&] {
        if (ButtonMenu && Links().FontSizeMenu) Links().FontSizeMenu(ButtonMenu->Key());
    });
}

// The setting is read again on each mouse move, so a change in the preferences shows without a
// restart.
void Form1Form::Toolbar1_MouseMove(int, int, float, float) {
    Skip([this] {
        bool show = true;
        try {
            show = ReadsTrue(PrefValue("Pref11"));
        } catch (...) {
            app::PassOver();
            show = true;  // settings not open: tooltips as designed
        }
        // Buttons count from 1, so the last index is included. An empty text is written when tips
        // are off, which also removes tips set by an earlier move.
        for (int i = 1; i <= Toolbar1.ButtonCount(); ++i)
            Toolbar1.Buttons(vb::Variant(i)).ToolTipText(show ? ButtonToolTip(i) : "");
    });
}

// Picture1_GotFocus compares this name with "Form3", "Text1" and "frmTip"; after a press on the
// toolbar none of them matches, so the focus is not sent back to those windows.
void Form1Form::Toolbar1_MouseDown(int, int, float, float) { gsLastFocus = "Toolbar1"; }

// ---- The focus sink ----

void Form1Form::Picture1_GotFocus() {
    try {
        ChildLink& c = mainwin::Children();
        // The result is null when the hook or the slot pointer is not set, so the later uses test
        // it before looking for a control.
        ui::Form* current = c.MDI && c.giMDI ? c.MDI(*c.giMDI) : nullptr;
        if (IsNavigating) {
            if (giDebug != 0) Log("Picture1_GotFocus", "", "gbIsNavigating = True   gsLastFocus: " + gsLastFocus);
            Skip([&] {
                if (current) ui::Need(current->FindControl("WebBrowser1")).SetFocus();
            });
            return;
        }
        // The checks run in order of precedence and the first match ends the method. With eWiz
        // loaded nothing is touched at all, neither the status bar nor gsLastFocus.
        if (IsFormLoaded("eWiz")) return;
        if (gfSearchToolsOpen) {
            Skip([] { frmSearch->SetFocus(); });
            return;
        }
        if (IsFormLoaded("Form3") && SameText(gsLastFocus, "Form3")) {
            Skip([] { ui::Need(ui::FindForm("Form3")).SetFocus(); });
            return;
        }
        // The return is outside the name test: while frmFind is loaded the focus stays here unless
        // it last came from Text1.
        if (IsFormLoaded("frmFind")) {
            if (SameText(gsLastFocus, "Text1"))
                Skip([&] {
                    if (current) ui::Need(current->FindControl("Text1")).SetFocus();
                });
            return;
        }
        Skip([this] {
            ui::Panel& p = StatusBar1.Panels(vb::Variant(1));
            p.Text("");
            p.Picture(nullptr);
        });
        // Coming from frmTip, the name is taken over but no focus return is set pending and
        // Timer39 is not armed.
        if (SameText(gsLastFocus, "frmTip")) {
            gsLastFocus = "Picture1";
            return;
        }
        gsLastFocus = "Picture1";
        gbFocusReturnPending = true;
        Skip([] { Arm(Form1a->Timer39, 1500); });
        gsLastHeaderFocus = "Picture1";
    } catch (...) {
        app::PassOver();
    }
}

void Form1Form::Picture1_KeyDown(int& KeyCode, int Shift) {
    // The comparison is exact, so Ctrl and Shift must both be down and Alt must not be.
    if (Shift != (ui::vbShiftMask | ui::vbCtrlMask)) return;
    if (KeyCode == 83) {
        // KeyCode is a reference, and zeroing it uses up the keystroke; that is done before the
        // command, which may open a window.
        KeyCode = 0;
        mnuFileSave_Click();
    } else if (KeyCode == 76) {
        KeyCode = 0;
        Skip([] {
            if (Links().mnuNewOpenWeb) Links().mnuNewOpenWeb();
        });
    }
}

void Form1Form::Picture1_KeyUp(int& KeyCode, int) {
    if (KeyCode == 70)
        Skip([] {
            if (Links().FindText) Links().FindText();
        });
}

void Form1Form::Picture1_Click() {
    Skip([] {
        if (Links().SaveText1) Links().SaveText1();
    });
    // Outside the Skip, so the flag is cleared even when the save hook is missing or fails.
    gbAddKeyFocus = false;
}

void Form1Form::Picture1_MouseMove(int, int, float, float) {
    Picture1.ToolTipText("Green = Offline, Red = Online, Blue = Local Drive");
}

void Form1Form::Picture2_MouseMove(int, int, float, float) {
    Skip([this] {
        ui::Panel& p = StatusBar1.Panels(vb::Variant(1));
        // Only the hint that mentions Left-Shift is wiped, so any other message in the panel
        // survives the mouse passing over.
        if (ContainsText(p.Text(), "Left-Shift")) {
            p.Text("");
            p.Picture(nullptr);
        }
    });
    // Withdraws the focus return that Picture1_GotFocus marked as pending when it armed Timer39.
    gbFocusReturnPending = false;
}

void Form1Form::picHeader_MouseMove(int, int, float, float) { gbFocusReturnPending = false; }

}  // namespace mainwin
