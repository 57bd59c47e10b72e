#include "dialogs/frm_reading.h"

#include "app/boxes.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/waits.h"
#include "dialogs/local_page.h"
#include "dialogs/main_window.h"
#include "dialogs/steps.h"
#include "mainwin/links.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"

ui::FormRef<frmTipsForm> frmTips;
ui::FormRef<frmNotesForm> frmNotes;
ui::FormRef<frmShortcutForm> frmShortcut;

using dialogs::Step;

namespace {


void Fill(ui::Form& f, ui::Control& c) { Step([&] { c.Move(0, 0, f.ScaleWidth(), f.ScaleHeight()); }); }

// The key of the event the page's document is handling now, or 0.
int PageKey(web::DocumentHook& doc) {
    web::EventPtr ev = doc ? doc.get()->currentEvent() : nullptr;
    return ev ? ev->keyCode : 0;
}

// The page's document, hooked once it has loaded, so its keys reach the form.
void HookLoadedPage(web::WebBrowser& browser, web::DocumentHook& doc) {
    browser.DocumentComplete = [&browser, &doc](const web::FramePtr& frame, const std::string&) {
        if (frame != browser.Object()) return;
        Step([&] { doc.Set(browser.Document()); });
    };
}

// Whether the keys of the window come through the page's own events: the
// page has the focus, and its engine reports its keys (the desktop's does;
// the headless one has none of its own, and its keys reach the form).
bool PageTakesKeys(web::WebBrowser& browser) { return ui::FocusedControl() == &browser && !browser.Headless(); }

}  // namespace

void ReadingWindowKey(ui::Form& form, int keyCode) {
    if (keyCode == 27) {
        Step([&] { form.Unload(); });
    } else if (keyCode == 112) {
        Step([] {
            if (mainwin::Links().ShowHelpContents) mainwin::Links().ShowHelpContents();
        });
    }
}

// ---- Tips and Tricks ----

frmTipsForm::frmTipsForm() : ui::Form("frmTips"), WebBrowser1(this, "WebBrowser1") {
    Caption(" Tips and Tricks");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move((ui::Screen().Width() - 9330) / 2, (ui::Screen().Height() - 6285) / 2, 9330, 6285);
    dialogs::KeepToLocalPages(WebBrowser1);
    HookLoadedPage(WebBrowser1, Doc);
}

void frmTipsForm::Form_Load() {
    Step([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
    Fill(*this, WebBrowser1);
    Step([this] { WebBrowser1.Navigate(dialogs::ProgramPageAddress(gsAppPath + "\\Tips.htm")); });
}

// The page fills the window whatever size its user gives it.
void frmTipsForm::Form_Resize() { Fill(*this, WebBrowser1); }

// A key the page left to the window comes here as well: the page's own
// keydown has taken it already.
void frmTipsForm::Form_KeyDown(int& KeyCode, int) {
    if (!PageTakesKeys(WebBrowser1)) ReadingWindowKey(*this, KeyCode);
}

void frmTipsForm::onkeydown() { ReadingWindowKey(*this, PageKey(Doc)); }

void frmTipsForm::Form_Unload(int&) {
    Doc.Set(nullptr);
    Step([this] { SaveFormGeometry(*this); });
}

// ---- Recommendations for best results ----

frmNotesForm::frmNotesForm() : ui::Form("frmNotes"), RichTextBox1(this, "RichTextBox1") {
    Caption("  Recommendations For Best Results");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 6510, 5820);
    RichTextBox1.KeyUp = [this](int&, int) { SelectionChanged(); };
    RichTextBox1.MouseUp = [this](int, int, float, float) { SelectionChanged(); };
}

void frmNotesForm::Form_Load() {
    dialogs::CentreOnMainWindow(*this);
    Step([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
    Fill(*this, RichTextBox1);
    // The text may be changed here but is never saved: the next opening
    // shows the document as it lies beside the program.
    Step([this] { RichTextBox1.LoadFile(gsAppPath + "/ForBestResults.doc", rtf::rtfRTF); });
}

void frmNotesForm::SelectionChanged() {
    bool selected = false;
    Step([&] { selected = !RichTextBox1.SelText().empty(); });
    dialogs::EnableToolbarButton(8, selected);
    if (dialogs::ClipboardHasText()) dialogs::EnableToolbarButton(9, true);
}

void frmNotesForm::Form_Resize() { Fill(*this, RichTextBox1); }

void frmNotesForm::Form_KeyDown(int& KeyCode, int) { ReadingWindowKey(*this, KeyCode); }

void frmNotesForm::Form_Unload(int&) {
    Step([this] { SaveFormGeometry(*this); });
    dialogs::EnableToolbarButton(8, false);
    dialogs::FocusStatusPicture();
}

// ---- Shortcut keys ----

frmShortcutForm::frmShortcutForm() : ui::Form("frmShortcut"), WebBrowser1(this, "WebBrowser1") {
    Caption("  eNotra Shortcut Keys");
    BorderStyle(ui::vbFixedSingle);
    MinButton(true);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 7725, 4140);
    dialogs::KeepToLocalPages(WebBrowser1);
    // The page's keys and mouse releases come through its document.
    HookLoadedPage(WebBrowser1, Doc);
}

void frmShortcutForm::Form_Load() {
    dialogs::CentreOnMainWindow(*this);
    Step([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
    Fill(*this, WebBrowser1);
    Step([this] { WebBrowser1.Navigate(dialogs::ProgramPageAddress(gsAppPath + "\\ShortcutKeys.htm")); });
}

void frmShortcutForm::SelectionChanged(const char* routine) {
    try {
        web::DocumentPtr doc = WebBrowser1.Document();
        if (!doc) vb::Raise(vb::err::ObjectVariableNotSet);
        const std::string text = doc->selection()->createRange()->text();
        if (text.empty()) {
            app::DoEventsOnce();
            dialogs::EnableToolbarButton(8, false);
        } else {
            dialogs::EnableToolbarButton(8, true);
        }
        if (dialogs::ClipboardHasText()) dialogs::EnableToolbarButton(9, true);
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        if (giDebug > 0)
            Step([&] { app::Box(e.Description() + "  " + std::to_string(e.Number()), app::vbOKOnly, routine); });
        dialogs::EnableToolbarButton(8, false);
    }
}

void frmShortcutForm::Form_Resize() { Fill(*this, WebBrowser1); }

void frmShortcutForm::Form_KeyDown(int& KeyCode, int) {
    if (!PageTakesKeys(WebBrowser1)) ReadingWindowKey(*this, KeyCode);
}

void frmShortcutForm::onkeydown() { ReadingWindowKey(*this, PageKey(Doc)); }

void frmShortcutForm::Form_KeyUp(int&, int) {
    // The page's own keyup reads its selection: a key it left to the window
    // reading it again here waited on the page while the page waited to
    // report that keyup, seconds long.
    if (!PageTakesKeys(WebBrowser1)) SelectionChanged("frmShortcut_KeyUp");
}

void frmShortcutForm::Form_MouseUp(int, int, float, float) { SelectionChanged("frmShortcut_MouseUp"); }

void frmShortcutForm::Form_Unload(int&) {
    Doc.Set(nullptr);
    Step([this] { SaveFormGeometry(*this); });
    dialogs::EnableToolbarButton(8, true);
}
