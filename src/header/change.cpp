#include "header/change.h"

#include <algorithm>
#include <string>

#include "app/boxes.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "db/unsaved_copy.h"
#include "db/startup_edit.h"
#include "header/drag.h"
#include "header/fields.h"
#include "header/header_internal.h"
#include "mainwin/common.h"
#include "header/keys.h"
#include "header/keywords.h"
#include "header/mouse.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "platform/ui/text_compare.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace header {

using namespace detail;

namespace {

using records::gfRecDeleted;
using records::mbAddBlankRec;
using records::mbTextChange;

constexpr std::size_t kFieldLimit = 255;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether the main window's active control is the box of that name; no
// active control raises 91, as asking the runtime for its name does.
bool TypedInto(const char* box) {
    mainwin::Form1Form* f = MainWindow();
    ui::Control* active = f ? f->ActiveControl() : nullptr;
    if (!active) vb::Raise(vb::err::ObjectVariableNotSet);
    return Lower(active->Name()) == Lower(box);
}

// The user's own edit of the box (typed, pasted, dropped): it is the active
// control and the edit can be undone, which no program write allows. Such an
// edit counts also in the first seconds after the start, when the program's
// own writes are passed over.
bool UserEdit(ui::TextBox& box) {
    mainwin::Form1Form* f = MainWindow();
    return f && f->ActiveControl() == &box && box.CanUndo();
}

bool HasActiveControl() {
    mainwin::Form1Form* f = MainWindow();
    return f && f->ActiveControl();
}

// The current child's own tag: its slot number.
std::int16_t CurrentChildSlot(bool trimmed) {
    child::frmChildForm* c = child::MDI(child::giMDI);
    if (!c) vb::Raise(vb::err::ObjectVariableNotSet);
    std::string tag = vb::CStr(c->Tag());
    if (trimmed) tag = vb::Trim(tag);
    return static_cast<std::int16_t>(vb::CInt(vb::Variant(tag)));
}

// The record is marked changed: the flag, the Save button, the child whose
// record it is.
void Mark(bool title, bool trimTag = false) {
    // Only the user's own edits are marked while the program starts.
    if (gfStartup) records::gfUserEditAtStart = true;
    gfRecChanged = true;
    SaveButton(true);
    if (title) gfTitleChanged = true;
    child::giChangedMDI = CurrentChildSlot(trimTag);
    records::NoteUnsavedEdit(false);
}

// Carriage returns, then line feeds, out of the box (each a write of its
// own, as each raises the change again).
void NoLineBreaks(ui::TextBox& box) {
    if (box.Text().find('\r') != std::string::npos) box.Text(vb::Replace(box.Text(), "\r", ""));
    if (box.Text().find('\n') != std::string::npos) box.Text(vb::Replace(box.Text(), "\n", ""));
}

// Cuts the box to 255 characters, the change that raises passed over.
bool CutToLimit(ui::TextBox& box) {
    if (vb::Len(box.Text()) <= static_cast<long>(kFieldLimit)) return false;
    // The caret stays where the user had it, so what is typed next goes
    // where they type it.
    const int caret = std::min(box.SelStart(), static_cast<int>(kFieldLimit));
    SkipNextChange() = true;
    box.Text(vb::Left(box.Text(), kFieldLimit));
    box.SelStart(caret);
    return true;
}

void NotesTooLong(bool typed) {
    app::Box(app::Lines({"The Notes field can only hold  ", "255 characters. ", "", "The  length  of this  field will   ",
                         "be shortened to this value.  ", "", "To  make  notes  of unlimited  ",
                         "length, see  Help > Tips and   ",
                         typed ? "Tricks > eNotra Favorites Tips. " : "Tricks > eNotra Favorites tips. "}),
             app::vbInformation, "         Notes Are Too Long");
}

void StoreTitle(const std::string& title) {
    rst->Edit();
    rst->Fields("Title") = vb::Variant(title);
    rst->Update();
}

// The handlers of this part pass a failure over (a debug box first, above
// debug level 0) and go on; 94 (a Null) goes on at the marking step.
void Report(const vb::Error& e, const std::string& text, int icon, const std::string& title) {
    if (giDebug > 0 && !gfStartup && !gfUnloading) app::Box(text + e.Description(), icon, title);
}

bool Guarded() { return gfDBNav || gfRecDeleted || gfBulkJob || IsImportBusy() || gfStartup || mbAddBlankRec; }

}  // namespace

bool& SkipNextChange() {
    static bool skip = false;
    return skip;
}

void txtSource_Change() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = f->txtSource;
    if (SkipNextChange()) {
        SkipNextChange() = false;
        return;
    }
    int step = 2;
    try {
        if (TypedInto("txtSource")) {
            if (gfStartup && UserEdit(box)) records::gfUserEditAtStart = true;
            gfRecChanged = true;
            child::giChangedMDI = CurrentChildSlot(false);
            SaveButton(true);
            records::NoteUnsavedEdit(false);
            if (CutToLimit(box)) NotesTooLong(true);
            return;
        }
        step = 3;
        if (Guarded()) return;
        NoLineBreaks(box);
        if (CutToLimit(box)) NotesTooLong(false);
        mbTextChange = true;
        step = 7;
        if (!gfStartup) Mark(false);
        NoLineBreaks(box);
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::ObjectVariableNotSet) return;
        if (e.Number() == vb::err::InvalidUseOfNull && step < 7) {
            try {
                if (!gfStartup) Mark(false);
                NoLineBreaks(box);
            } catch (const vb::Error&) {
            }
            return;
        }
        Report(e, " txtSource CHANGE   err: ", app::vbExclamation, "");
    }
}

void txtTitle_Change() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = f->txtTitle;
    // A record switch's guard outlasts the switch by its timer's seconds:
    // what the user types meanwhile into the record the header shows is an
    // edit of that record, never passed over and lost.
    if (IsImportBusy() || (gfStartup && !UserEdit(box)) || gfRecDeleted || gfBulkJob || (gfDBNav && !UserEdit(box)))
        return;
    if (SkipNextChange()) {
        SkipNextChange() = false;
        return;
    }
    if (mbAddBlankRec || gbOpeningRecChild) return;
    auto report = [](const vb::Error& e) {
        std::string docNum;
        try {
            docNum = std::to_string(CurrentDocNum());
        } catch (const vb::Error&) {
        }
        std::string active;
        if (child::IsActiveForm())
            if (ui::Form* a = ui::TheMDIForm()->ActiveForm()) active = "Form1.ActiveForm.Tag: " + vb::CStr(a->Tag()) + "\r";
        Report(e, "///// Title Just CHANGED /////\rRst!Docnum:  " + docNum + "\r" + active + " Error: ", app::vbCritical,
               "txtTitle_Change   -BREAK-");
    };
    // Typing: record 1 keeps its title; any other record is marked.
    if (HasActiveControl() && TypedInto("txtTitle")) {
        try {
            if (CurrentDocNum() == 1) {
                // The key is refused where it was typed: the caret stays
                // where the user had it, not thrown to the box's start.
                const int caret = box.CanUndo() ? box.UndoCaret() : -1;
                box.Text(kTutorialTitle);
                if (caret >= 0) box.SelStart(std::min(caret, box.TextLength()));
                StoreTitle(kTutorialTitle);
                return;
            }
            Mark(true);
            NoLineBreaks(box);
            CutToLimit(box);
            return;
        } catch (const vb::Error& e) {
            report(e);
            // What the typing path marked is taken back; the change is then
            // treated as the program's.
            gfRecChanged = false;
            gfTitleChanged = false;
            SaveButton(false);
            child::giChangedMDI = 0;
        }
    }
    // The program's change.
    try {
        if (CurrentDocNum() == 1 && !ui::TextEquals(box.Text(), kTutorialTitle)) {
            if (giDebug > 0) {
                ::WaitMs(350);
                ::PlaySnd(6);
                ::WaitMs(350);
            }
            box.Text(kTutorialTitle);
            StoreTitle(kTutorialTitle);
            gfRecChanged = false;
            SaveButton(false);
            child::giChangedMDI = 0;
            if (ui::Node* n = f->TreeView1.SelectedItem(); n && n->Parent() && ui::TextEquals(n->Parent()->Text(), "Help"))
                n->Text(kTutorialTitle);
            return;
        }
    } catch (const vb::Error& e) {
        if (e.Number() != vb::err::InvalidUseOfNull) report(e);
    }
    try {
        // The page events reach the live page now shown.
        if (!gfStartup) {
            child::frmChildForm* c = child::MDI(child::giMDI);
            if (c && ui::TextEquals(child::fState(child::giMDI).Icon, "web")) {
                const std::string url = c->WebBrowser1.LocationURL();
                if (!InStrText(url, "file://") && !IsPdfUrl(url)) c->Doc = c->WebBrowser1.Document();
            }
        }
    } catch (const vb::Error& e) {
        if (e.Number() != vb::err::InvalidUseOfNull) report(e);
    }
    try {
        CutToLimit(box);
        if (!gfStartup) Mark(true, true);
        NoLineBreaks(box);
    } catch (const vb::Error& e) {
        report(e);
    }
}

void txtURL_Change() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    if (IsImportBusy() || (gfStartup && !UserEdit(f->txtURL)) || gfRecDeleted || gfBulkJob ||
        (gfDBNav && !UserEdit(f->txtURL)) || mbAddBlankRec)
        return;
    bool marked = false;
    try {
        if (TypedInto("txtURL")) {
            Mark(false);
            return;
        }
        mbTextChange = true;
        if (gfStartup) return;
        marked = true;
        Mark(false);
        NoLineBreaks(f->txtURL);
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::ObjectVariableNotSet) return;
        if (e.Number() == vb::err::InvalidUseOfNull && !marked) {
            try {
                Mark(false);
                NoLineBreaks(f->txtURL);
            } catch (const vb::Error&) {
            }
            return;
        }
        Report(e, child::IsActiveForm() ? "/// txtURL changed ///   Err: " : "txtURL_Change occurred ", app::vbExclamation,
               " txtURL_Change");
    }
}

void Attach(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    SkipNextChange() = false;
    f->txtTitle.Change = [] { txtTitle_Change(); };
    // A title is kept to what its column holds beside the mark that tells
    // equal titles apart: a longer text put in is cut, and the user is told.
    f->txtTitle.InputCut = [f](int dropped) { app::TellTitleCut(f->txtTitle.MaxLength(), dropped); };
    f->txtURL.Change = [] { txtURL_Change(); };
    f->txtSource.Change = [] { txtSource_Change(); };
    // A new date (the date dialog writes it) ends a fresh entry into the
    // keyword box: the page's next keys are not the keyword box's.
    f->txtDate.Change = [] { gbAddKeyFocus = false; };
    AttachFields(*f);
    AttachKeywords(*f);
    AttachKeys(*f);
    AttachMouse(*f);
    AttachDrag(*f);
}

void Register() {
    mainwin::Links().AttachHeaderFields = Attach;
    mainwin::Links().SetRecNotes = [] { SetRecNotes(); };
    mainwin::Links().ShowBrowserKeysHint = [] { ShowBrowserKeysHint(); };
    RegisterKeywordCommands();
}

}  // namespace header
