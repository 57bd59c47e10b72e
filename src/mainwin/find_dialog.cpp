/*
 * Finds text in the record the active child shows, through one of two small modeless windows.
 * FindText chooses: the page's find bar when the active child's browser is visible, otherwise the
 * word processor's finder. The finder's button, Return or F3 in its box, and the menu's Find Next
 * lead to frmFindForm::cmdFindNext_Click, which searches from SearchStart and moves it behind the
 * match. SearchStart and SearchDocNum are static and outlast the window, while the list of texts
 * is read from the settings at load and written back at unload. The page bar keeps no position and
 * hands the search to the browser.
 */
#include "mainwin/find_dialog.h"

#include <functional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/wp_internal.h"
#include "platform/ui/keys.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace mainwin {

ui::FormRef<frmFindForm> frmFind;
ui::FormRef<frmFindPageForm> frmFindPage;
bool gfSendingCtrlF = false;
std::int32_t frmFindForm::SearchStart = 0;
std::string frmFindForm::SearchDocNum;

namespace {

constexpr int kHistory = 51;  // stored texts: "Text 0" .. "Text 50"

std::string HistoryKey(int i) { return "Text " + std::to_string(i); }

// With giDebug at 0 the error passes without a word, so a search that fails looks to the user like
// one that did nothing.
void DebugBox(const vb::Error& e, const std::string& title, const std::string& tail) {
    if (giDebug > 0)
        app::Box(std::to_string(e.Number()) + ":  " + e.Description() + tail, app::vbCritical, title);
}

// The current child (the one whose record is shown), null when none.
ui::Form* CurrentChild() {
    // giMDI points to the slot number, and slot 0 means no child. The hook and the pointer are
    // tested before either is used.
    ChildLink& c = Children();
    if (!c.MDI || !c.giMDI || *c.giMDI == 0) return nullptr;
    return c.MDI(*c.giMDI);
}

// Null for a null form, for a form with no Text1 and for a Text1 of another type, so one test at
// the caller covers all three.
rtf::RichTextBox* Text1Of(ui::Form* f) {
    return f ? dynamic_cast<rtf::RichTextBox*>(f->FindControl("Text1")) : nullptr;
}

void HideActiveSelection(bool hide) {
    Skip([hide] {
        if (rtf::RichTextBox* t = wp::ActiveText1()) t->HideSelection(hide);
    });
}

}  // namespace

frmFindForm::frmFindForm()
    : ui::Form("frmFind"),
      Label1(this, "Label1"),
      cboFind(this, "cboFind"),
      ChWord(this, "ChWord", nullptr, "Match &whole word(s)"),
      ChCase(this, "ChCase", nullptr, "Match &case"),
      cmdFindNext(this, "cmdFindNext", nullptr, "Find &Next"),
      cmdCancel(this, "cmdCancel", nullptr, "Close") {
    Caption("    eNotra Text Finder");
    BorderStyle(ui::vbFixedToolWindow);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 4950, 990);
    SizeInside(*this, 4950, 990);  // the design's size is the window's inside
    Label1.Caption("Find:");
    Label1.Move(120, 160, 375, 255);
    cboFind.Move(480, 120, 3255, 330);
    // The history is stored in this sorted order, so a text's number in the settings says nothing
    // about when it was used.
    cboFind.Sorted(true);
    ChWord.Move(480, 550, 1815, 255);
    ChCase.Move(2520, 550, 1215, 255);
    cmdFindNext.Move(3840, 120, 975, 330);
    cmdFindNext.Default(true);
    // Grey while the box is empty; cboFind_Change enables it once the text holds more than blanks.
    cmdFindNext.Enabled(false);
    cmdCancel.Move(3840, 540, 975, 330);
    cboFind.Change = [this] { cboFind_Change(); };
    cboFind.Click = [this] { cboFind_Click(); };
    cboFind.KeyDown = [this](int& k, int s) { cboFind_KeyDown(k, s); };
    cmdFindNext.Click = [this] { cmdFindNext_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    Label1.MouseMove = [this](int, int, float, float) { Label1_MouseMove(); };
}

void frmFindForm::Remember(const std::string& text) {
    if (text.empty()) return;
    if (cboFind.FindStringExact(text) < 0) cboFind.AddItem(text);
}

void frmFindForm::Form_Load() {
    try {
        // A number never stored reads back as an empty text, which Remember drops. An error ends
        // the loop, but the texts read so far stay in the list.
        for (int i = 0; i < kHistory; ++i) Remember(GetSetting("FindText", HistoryKey(i), ""));
    } catch (const vb::Error& e) {
        if (giDebug > 0) app::Box(std::to_string(e.Number()) + ":  " + e.Description(), 0, "frmFind_Load");
    }
    Skip([this] { RestoreFormGeometry(*this); });
    // The window sees keys before its controls do, so Escape closes it whichever control has the
    // focus.
    KeyPreview(true);
    cboFind.TabStop(true);
    cboFind.TabIndex(0);
}

void frmFindForm::Form_QueryUnload(int&, int) {
    // A store that fails leaves the texts it could not write as they were.
    for (int i = 0; i < kHistory; ++i) {
        // With three texts in the list, "Text 0" to "Text 2" are written and the higher numbers
        // are left untouched. Texts beyond the first 51 in the list are not stored.
        const std::string item = i < cboFind.ListCount() ? cboFind.List(i) : std::string();
        if (!vb::Trim(item).empty()) Skip([&] { SaveSetting("FindText", HistoryKey(i), item); });
    }
}

void frmFindForm::Form_Unload(int&) {
    Skip([this] { SaveFormGeometry(*this); });
    // A match switched HideSelection off to stay marked while this window had the focus; closing
    // the finder puts that back.
    HideActiveSelection(true);
}

void frmFindForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        Unload();
    }
}

void frmFindForm::Form_LostFocus() { HideActiveSelection(true); }

void frmFindForm::cboFind_Change() {
    cmdFindNext.Enabled(!vb::Trim(cboFind.Text()).empty());
    // A changed text is a new search and starts at the top of the record.
    SearchStart = 0;
}

void frmFindForm::cboFind_Click() {
    Skip([this] {
        cboFind.SelStart(0);
        cboFind.SelLength(0);
    });
}

void frmFindForm::cboFind_KeyDown(int& KeyCode, int) {
    if (cboFind.Text().empty()) return;
    if (KeyCode == ui::vbKeyReturn || KeyCode == ui::vbKeyF(3)) {
        // One press, one search: the default button does not run it again.
        KeyCode = 0;
        Skip([this] { cmdFindNext_Click(); });
    }
}

void frmFindForm::cmdCancel_Click() { Unload(); }

void frmFindForm::Label1_MouseMove() {
    // The box shows about 35 characters; a longer text shows whole here.
    const std::string t = cboFind.Text();
    // A text of 35 characters gets no tip and one of 36 does; the empty string removes a tip left
    // from a longer text.
    Label1.ToolTipText(vb::Len(t) > 35 ? t : std::string());
}

void frmFindForm::cmdFindNext_Click() {
    const std::string text = cboFind.Text();
    try {
        if (!ActiveSlot() || !CurrentChild()) {
            wp::Inform(app::Lines({"You must have an open word  ", "processor  document  to use  ",
                                   "the eNotra Text Finder."}));
            return;
        }
        ui::Form* child = CurrentChild();
        rtf::RichTextBox* t = Text1Of(child);
        // A child that shows a page has no visible Text1. The finder then explains itself and
        // closes, and returns at once after Unload.
        if (!t || !t->Visible()) {
            wp::Inform(app::Lines({"The eNotra Text Finder will   ", "only locate text in a word  ",
                                   "processor document.", "", "To  locate  text on a Web  ",
                                   "page, type Ctrl+F."}));
            Unload();
            return;
        }
        if (vb::Trim(text).empty()) return;
        child->Enabled(true);
        t->Enabled(true);
        // The control's option bits: 2 for whole words, 4 for matching case, so both boxes ticked
        // give 6.
        const int options = (ChWord.Value() == 1 ? 2 : 0) | (ChCase.Value() == 1 ? 4 : 0);
        // Kept before the search runs, so a text that is not found enters the history too.
        Remember(text);
        // Another record shown since the last search starts at the beginning.
        const std::string docNum = wp::CurrentDocNum();
        if (docNum != SearchDocNum) SearchStart = 0;
        SearchDocNum = docNum;
        int found = -1;
        // The record may have become shorter since the last match. With SearchStart at 500 and 300
        // characters left, Find is not called and the search counts as a miss.
        if (SearchStart <= static_cast<std::int32_t>(vb::Len(t->Text()))) found = t->Find(text, SearchStart, -1, options);
        if (found >= 0) {
            // A five-character match at 10 makes the next search begin at 15. Matches that overlap
            // are passed over: "aa" is found once in "aaa".
            SearchStart = found + static_cast<std::int32_t>(vb::Len(text));
            child->Enabled(true);
            t->Enabled(true);
            Skip([t] { t->SetFocus(); });
            // Keeps the match marked after the focus has gone back from the text to the finder.
            t->HideSelection(false);
            Skip([this] { SetFocus(); });
        } else {
            // After a miss the next press begins again at the top, which is how the search wraps
            // round.
            SearchStart = 0;
            wp::Inform(app::Lines({"\"" + text + "\"", "was not found."}));
            t->HideSelection(true);
        }
    } catch (const vb::Error& e) {
        DebugBox(e, "cmdFindNext", "\rLine 0");
    }
}

// ---- The page's find bar ----

frmFindPageForm::frmFindPageForm()
    : ui::Form("frmFindPage"),
      txtFind(this, "txtFind"),
      ChCase(this, "ChCase", nullptr, "Match &case"),
      cmdFindNext(this, "cmdFindNext", nullptr, "Find &Next"),
      cmdCancel(this, "cmdCancel", nullptr, "Close") {
    Caption("    eNotra Find on Page");
    BorderStyle(ui::vbFixedToolWindow);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 4950, 990);
    SizeInside(*this, 4950, 990);  // the design's size is the window's inside
    txtFind.Move(120, 120, 3615, 330);
    ChCase.Move(120, 550, 1215, 255);
    cmdFindNext.Move(3840, 120, 975, 330);
    cmdFindNext.Default(true);
    cmdCancel.Move(3840, 540, 975, 330);
    cmdFindNext.Click = [this] { cmdFindNext_Click(); };
    cmdCancel.Click = [this] { Unload(); };
}

void frmFindPageForm::Form_Load() {
    Skip([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
}

void frmFindPageForm::Form_Unload(int&) { Skip([this] { SaveFormGeometry(*this); }); }

void frmFindPageForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        Unload();
    } else if (KeyCode == ui::vbKeyF(3)) {
        KeyCode = 0;
        cmdFindNext_Click();
    }
}

void frmFindPageForm::cmdFindNext_Click() {
    const std::string text = txtFind.Text();
    // Only an empty text stops here; unlike the finder, blanks alone are searched for.
    if (text.empty()) return;
    // Stays false when the search could not run, so that case gives the same message as a text
    // that is not there.
    bool found = false;
    Skip([&] { found = ui::Need(wp::ActiveBrowser()).FindInPage(text, ChCase.Value() == 1); });
    if (!found) wp::Inform(app::Lines({"\"" + text + "\"", "was not found."}));
}

// ---- The main window's routines ----

void Form1Form::FindText() {
    try {
        if (!ActiveForm()) {
            wp::Inform("No forms are open.");
            return;
        }
        gsTask = "Find text in current record";
        app::DoEventsOnce();
        web::WebBrowser* wb = wp::ActiveBrowser();
        if (wb && wb->Visible()) {
            // The page is searched by the page's own find: no keystrokes to
            // whatever window has the focus, only the browser's find.
            gfSendingCtrlF = true;
            frmFindPage->Show(ui::vbModeless, this);
            Skip([] { frmFindPage->txtFind.SetFocus(); });
            gfSendingCtrlF = false;
            Skip([] {
                if (Links().SetDoc) Links().SetDoc();
            });
            Skip([] {
                if (ui::Form* a = wp::ActiveChild()) a->Enabled(true);
            });
        } else {
            frmFind->Show(ui::vbModeless, this);
            Skip([] { frmFind->cboFind.SetFocus(); });
        }
    } catch (const vb::Error& e) {
        DebugBox(e, "FindText", "\r\rLine 0");
    }
    // Reached after success and after an error alike, so neither the task text nor the flag
    // outlives the call.
    gsTask.clear();
    gfSendingCtrlF = false;
}

void Form1Form::mnuSearchFindText_Click() { FindText(); }

void Form1Form::mnuSearchFindNext_Click() {
    Skip([this] {
        // With no finder open it is shown first; its box is then still empty, and the click below
        // finds nothing to search for.
        if (!IsFormLoaded("frmFind")) frmFind->Show(ui::vbModeless, this);
        app::DoEventsOnce();
        frmFind->cmdFindNext_Click();
    });
}

}  // namespace mainwin
