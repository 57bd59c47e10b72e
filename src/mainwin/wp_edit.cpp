// The Edit commands of the main window (Undo, Cut, Copy, Paste, Select All,
// and the rules that enable them when the Edit menu or the word
// processor's popup opens) and the plain-text commands (Convert to Plain
// Text, Don't Save Rich Text, Paste Table). Each acts on the control that
// has the keyboard focus, or on the active child's word processor.
#include <cstdint>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/wp_internal.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/data_object.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"

namespace mainwin {

// The caret last remembered for a header box or the address box; -1 while
// none was remembered (Undo then leaves the caret where the undo put it).
std::int32_t giSelStart = -1;
bool gfRestoreCaret = false;

namespace wp {

ui::Form* ActiveChild() {
    Form1Form* f = Form1.IfLoaded();
    return f ? f->ActiveForm() : nullptr;
}

rtf::RichTextBox* ActiveText1() {
    ui::Form* c = ActiveChild();
    return c ? dynamic_cast<rtf::RichTextBox*>(c->FindControl("Text1")) : nullptr;
}

web::WebBrowser* ActiveBrowser() {
    ui::Form* c = ActiveChild();
    return c ? dynamic_cast<web::WebBrowser*>(c->FindControl("WebBrowser1")) : nullptr;
}

rtf::RichTextBox& NeedText1() { return ui::Need(ActiveText1()); }

bool ClipboardHasText() { return ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF); }

void Inform(const std::string& text) { app::Box(text, app::vbOKOnly | app::vbInformation, kTitle); }

std::string CurrentDocNum() {
    try {
        if (!RstOpen() || Rst().BOF() || Rst().EOF_()) return {};
        return vb::CStr(Rst().Fields("DocNum").Value());
    } catch (const vb::Error&) {
        return {};
    }
}

bool ShowsCurrentRecord(const rtf::RichTextBox& t) {
    const std::string num = CurrentDocNum();
    return !num.empty() && vb::Trim(vb::CStr(t.Tag())) == num;
}

}  // namespace wp

namespace {

enum class Kind { None, TextBox, ComboBox, RichText, Browser };

Kind KindOf(ui::Control* c) {
    if (!c) return Kind::None;
    if (dynamic_cast<ui::TextBox*>(c)) return Kind::TextBox;
    if (dynamic_cast<ui::ComboBox*>(c)) return Kind::ComboBox;
    if (dynamic_cast<rtf::RichTextBox*>(c)) return Kind::RichText;
    if (dynamic_cast<web::WebBrowser*>(c)) return Kind::Browser;
    return Kind::None;
}

bool IsText(Kind k) { return k == Kind::TextBox || k == Kind::ComboBox || k == Kind::RichText; }

void SetSelText(ui::Control* c, const std::string& text) {
    if (auto* t = dynamic_cast<ui::TextBox*>(c)) t->SelText(text);
    else if (auto* b = dynamic_cast<ui::ComboBox*>(c)) b->SelText(text);
    else if (auto* r = dynamic_cast<rtf::RichTextBox*>(c)) r->SelText(text);
}

void SetSelStart(ui::Control* c, int v) {
    if (auto* t = dynamic_cast<ui::TextBox*>(c)) t->SelStart(v);
    else if (auto* b = dynamic_cast<ui::ComboBox*>(c)) b->SelStart(v);
    else if (auto* r = dynamic_cast<rtf::RichTextBox*>(c)) r->SelStart(v);
}

void SelectWhole(ui::Control* c) {
    if (auto* t = dynamic_cast<ui::TextBox*>(c)) {
        t->SelStart(0);
        t->SelLength(static_cast<int>(vb::Len(t->Text())));
    } else if (auto* b = dynamic_cast<ui::ComboBox*>(c)) {
        b->SelStart(0);
        b->SelLength(static_cast<int>(vb::Len(b->Text())));
    } else if (auto* r = dynamic_cast<rtf::RichTextBox*>(c)) {
        r->SelStart(0);
        r->SelLength(static_cast<int>(vb::Len(r->Text())));
    }
}

std::string PageSelectionText() {
    web::WebBrowser* wb = wp::ActiveBrowser();
    web::DocumentPtr doc = wb ? wb->Document() : nullptr;
    return doc ? doc->selection()->createRange()->text() : std::string();
}

void Button(int index, bool on) {
    Skip([&] { Form1->Toolbar1.Buttons(vb::Variant(index)).Enabled(on); });
}

// The selection on the clipboard, as text and for the word processor as
// rich text and markup too; whether what reads back is what was put there.
bool CopySelection(ui::Control* c, Kind k) {
    if (k == Kind::RichText) {
        const std::string rtf = static_cast<rtf::RichTextBox*>(c)->CopySelection();
        return SameText(ui::Clipboard().GetText(ui::vbCFRTF), rtf);
    }
    const std::string sel = c->SelText();
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(sel);
    return SameText(ui::Clipboard().GetText(ui::vbCFText), sel);
}

void CopyFailed(const std::string& text) {
    app::Box(text, app::vbOKOnly | app::vbInformation, "             Copy Failed");
}

}  // namespace

void Form1Form::mnuEdit_Click() {
    if (CaptureBusy()) return;
    ui::Control* focus = ui::FocusedControl();
    const Kind k = KindOf(focus);
    auto step = [](const std::function<void()>& f) {
        Guard(f, [](const vb::Error& e) {
            if (giDebug > 0)
                app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", app::vbExclamation,
                         "mnuEdit_Click");
        });
    };
    step([&] { mnuEditUndo.Enabled(focus && focus->CanUndo()); });
    if (IsText(k)) {
        step([&] {
            const bool sel = !focus->SelText().empty();
            mnuEditCopy.Enabled(sel);
            mnuEditCut.Enabled(sel);
        });
    } else if (k == Kind::Browser) {
        step([&] {
            mnuEditCopy.Enabled(!PageSelectionText().empty());
            mnuEditCut.Enabled(false);
        });
    }
    step([&] { mnuSelectAll.Enabled(IsText(k) || k == Kind::Browser); });
    step([&] {
        const bool clip = wp::ClipboardHasText();
        mnuEditPaste.Enabled(clip);
        mnuEditPasteTable.Enabled(clip);
    });
}

void Form1Form::mnuRtbPopup_Click() {
    // The main window's own copy of the popup is never shown; the child's
    // popup applies this rule to its own items.
}

void Form1Form::mnuEditUndo_Click() {
    ui::Control* focus = ui::FocusedControl();
    Skip([&] {
        if (focus && focus->CanUndo()) focus->Undo();
        else ui::Beep();
    });
    const Kind k = KindOf(focus);
    if (giSelStart < 0) return;
    if (k == Kind::TextBox || k == Kind::ComboBox) Skip([&] { SetSelStart(focus, giSelStart); });
    else if (k == Kind::RichText) Skip([&] { wp::NeedText1().SelStart(giSelStart); });
}

void Form1Form::mnuRtbUndo_Click() {
    Skip([] {
        rtf::RichTextBox& t = wp::NeedText1();
        if (t.CanUndo()) t.Undo();
    });
}

namespace {

// Copy and Cut: the focused text's selection to the clipboard. False (and
// nothing further) when nothing is selected or the clipboard did not take
// it; the box names the failed command.
bool ClipSelection(ui::Control* focus, Kind k, const std::string& failed) {
    if (focus->SelText().empty()) {
        ui::Beep();
        return false;
    }
    if (!CopySelection(focus, k)) {
        CopyFailed(failed);
        return false;
    }
    return true;
}

// An error of Copy or Cut is logged with the length of the selection.
void LogClipError(const char* routine, const char* what, ui::Control* focus, const vb::Error& e) {
    std::size_t len = 0;
    Skip([&] { len = vb::Len(focus->SelText()); });
    LogErr(routine, e.Number(), e.Description(), 0, what + std::to_string(len));
}

}  // namespace

void Form1Form::mnuEditCopy_Click() {
    if (IsImportBusy()) return;
    ui::Control* focus = ui::FocusedControl();
    const Kind k = KindOf(focus);
    try {
        if (IsText(k)) {
            if (!ClipSelection(focus, k,
                               app::Lines({"The Copy operation   ", "wasn't successful.   ", "", "Please try again. "})))
                return;
            Button(9, true);
        } else if (k == Kind::Browser) {
            ui::Clipboard().Clear();
            Skip([] { ui::Need(wp::ActiveBrowser()).ExecWB(web::OLECMDID_COPY, web::OLECMDEXECOPT_DONTPROMPTUSER); });
        }
    } catch (const vb::Error& e) {
        LogClipError("mnuEditCopy_Click", "Len(SelText) = ", focus, e);
    }
}

void Form1Form::mnuEditCut_Click() {
    if (IsImportBusy()) return;
    ui::Control* focus = ui::FocusedControl();
    const Kind k = KindOf(focus);
    try {
        if (IsText(k)) {
            if (!ClipSelection(focus, k,
                               app::Lines({"Copy operation wasn't   ", "successful.   Aborting ", "cut of this text.  ",
                                           "", "Please try again. "})))
                return;
            if (k == Kind::RichText) {
                auto* t = static_cast<rtf::RichTextBox*>(focus);
                rtf::RichTextBox::ByUser user(*t);
                t->SelRTF("");
            } else {
                SetSelText(focus, "");
                Button(7, false);
                Button(8, false);
            }
        }
        Button(9, true);
    } catch (const vb::Error& e) {
        LogClipError("mnuEditCut_Click", "Len(SelText = ", focus, e);
    }
}

void Form1Form::mnuEditPaste_Click() {
    if (IsImportBusy()) return;
    ui::Control* focus = ui::FocusedControl();
    const Kind k = KindOf(focus);
    auto step = [](const std::function<void()>& f) {
        Guard(f, [](const vb::Error& e) { LogErr("mnuEditPaste_Click", e.Number(), e.Description(), 0, ""); });
    };
    if (k == Kind::TextBox || k == Kind::ComboBox) {
        step([&] { SetSelText(focus, ui::Clipboard().GetText(ui::vbCFText)); });
    } else if (k == Kind::RichText) {
        // The reader makes text and formats of the pasted rich text; an
        // embedded object in it is dropped, never made.
        step([] {
            rtf::RichTextBox& t = wp::NeedText1();
            rtf::RichTextBox::ByUser user(t);
            if (ui::Clipboard().GetFormat(ui::vbCFRTF)) t.SelRTF(ui::Clipboard().GetText(ui::vbCFRTF));
            else t.SelText(ui::Clipboard().GetText(ui::vbCFText));
        });
    }
}

void Form1Form::mnuSelectAll_Click() {
    ui::Control* focus = ui::FocusedControl();
    const Kind k = KindOf(focus);
    if (IsText(k)) {
        Skip([&] { SelectWhole(focus); });
        Skip([] { UpdateEditButtons(); });
    } else if (k == Kind::Browser) {
        Skip([] {
            ui::Need(wp::ActiveBrowser()).ExecWB(web::OLECMDID_SELECTALL, web::OLECMDEXECOPT_DONTPROMPTUSER);
        });
        Skip([] { UpdateEditButtons(); });
    }
}

// ---- Plain text ----

void Form1Form::PlainText() {
    // The text goes from the word processor to its plain form directly: a
    // round trip through the clipboard would lose the user's clipboard,
    // take in whatever another program put there meanwhile, and read a
    // text that looks like rich-text source as rich text.
    rtf::RichTextBox& tmp = Form1a->txtTmp;
    auto logged = [&tmp](const std::function<void()>& f) {
        Guard(f, [&tmp](const vb::Error& e) {
            LogErr("PlainText", e.Number(), e.Description(), 0,
                   "Len(Form1A.txtTmp)= " + std::to_string(vb::Len(tmp.TextRTF())));
        });
    };
    rtf::RichTextBox* t = wp::ActiveText1();
    std::string plain;
    logged([&] { plain = ui::Need(t).Text(); });
    if (plain.empty()) {
        wp::Inform("Couldn't convert to plain text.");
        return;
    }
    logged([&] { t->Text(plain); });
    app::DoEventsOnce();
    // Only the record the word processor shows receives its text.
    logged([&] {
        if (!wp::ShowsCurrentRecord(*t)) return;
        Rst().Edit();
        Rst().Fields("Text1") = vb::Variant(t->Text());
        Rst().Update();
    });
}

void Form1Form::mnuToolsPlainText_Click() {
    if (CaptureBusy()) return;
    Skip([this] { PlainText(); });
}

void Form1Form::mnuToolsNoRichText_Click() {
    // One key reaches this command (the key many editors give Redo), and
    // what it does cannot be undone: the user is told and asked first, and
    // nothing changes in the window or the record unless the answer is Yes.
    const int answer = app::Box(
        app::Lines({"Don't Save Rich Text for this Session", "",
                    "The text of the record you are in becomes plain text:  ",
                    "its fonts, sizes, colours, bold, italics, bullets and",
                    "indents are removed, in the window and in the",
                    "database.  This cannot be undone.", "",
                    "Until eNotra is closed, every record's text is then",
                    "saved as plain text.", "", "Do you want to continue ?"}),
        app::vbYesNo | app::vbQuestion | app::vbDefaultButton2, kTitle);
    if (answer != app::vbYes) return;
    records::gfNoRichText = true;
    // The conversion stores the plain text in the record it shows, and
    // nothing when there was nothing to convert.
    Skip([this] { PlainText(); });
}

void Form1Form::mnuEditPasteTable_Click() {
    Skip([this] { mnuRtbPasteTable_Click(); });
}

void Form1Form::mnuRtbPasteTable_Click() {
    // Only the clipboard's plain text goes in, with two blanks before it;
    // the clipboard keeps everything it held.
    auto onError = [](const vb::Error& e) {
        if (e.Number() == 7) wp::Inform("The text may be too large.");
        else wp::Inform(app::Lines({"Error " + std::to_string(e.Number()) + " occurred when", "trying to paste table data."}));
        LogErr("PasteTable", e.Number(), e.Description(), 0,
               "Len(Form1A.txtTmp)= " + std::to_string(vb::Len(Form1a->txtTmp.TextRTF())));
    };
    std::string text;
    Guard([&] { text = ui::Clipboard().GetText(ui::vbCFText); }, onError);
    if (text.empty()) {
        wp::Inform(app::Lines({"Couldn't paste data ", "formatted as a table."}));
        return;
    }
    Guard(
        [&] {
            rtf::RichTextBox& t = wp::NeedText1();
            rtf::RichTextBox::ByUser user(t);
            t.SelText("  " + text);
        },
        onError);
}

}  // namespace mainwin
