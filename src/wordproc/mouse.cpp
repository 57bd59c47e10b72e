/*
 * Turns the mouse and drag events of a child's text box into keyword rows, saved text, kept
 * selections and drag data. AttachMouse binds the handlers, and typing.cpp's Attach calls it for
 * each child it sets up. A mouse-up stores the selection in the active child's fState entry, and
 * the end of a drag puts it back from there. Most work runs inside Step, so a part that fails
 * doesn't keep the next one from running; adding a keyword reports its errors to the user instead.
 */
#include "wordproc/mouse.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/sounds.h"
#include "app/text.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/vb/encoding.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "wordproc/step.h"

namespace wordproc {

namespace {


bool MenuBusy() { return mainwin::CaptureBusy(); }

void Info(const std::string& text) { app::Box(text, app::vbInformation); }

// Raises NoCurrentRecord when there is no recordset or it stands before the first or past the last
// row, so no keyword is filed without a record.
std::int32_t CurrentDocNum() {
    if (!rst || rst->BOF() || rst->EOF_()) vb::Raise(vb::err::NoCurrentRecord);
    return vb::CLng(rst->Value("DocNum"));
}

// A keyword row for the current record, through its keyword rows.
void AddKeywordRow(const std::string& pick) {
    // ShowKeys is called for its side effect of opening rstKeys; the second test catches the case
    // where it is still null.
    if (!rstKeys) records::ShowKeys();
    if (!rstKeys) vb::Raise(vb::err::ObjectVariableNotSet);
    // Read before AddNew, so a missing current record raises while no new row is pending.
    const std::int32_t docNum = CurrentDocNum();
    try {
        rstKeys->AddNew();
        rstKeys->Fields("KeyWord") = vb::Variant(pick);
        rstKeys->Fields("DocNum") = vb::Variant(docNum);
        rstKeys->Update();
    } catch (const vb::Error&) {
        // A refused Update, as for a duplicate, leaves the new row pending; it is dropped before
        // the error goes on to Text1_DblClick, which words the message.
        if (rstKeys->EditMode() != 0) rstKeys->CancelUpdate();
        throw;
    }
}

}  // namespace

void Text1_DblClick(child::frmChildForm& c) {
    if (MenuBusy()) return;
    // The control has selected the word under the pointer by its own word
    // rules; the user's clipboard is not used for the pick.
    rtf::RichTextBox& t = c.Text1;
    std::string pick;
    int start = 0;
    Step([&] {
        // A selection already there is kept, so a phrase can become one keyword.
        if (t.SelLength() == 0) t.Edit().SelectWord();
        pick = t.SelText();
        start = t.SelStart();
    });
    // Collapses the selection to its start, leaving the caret where the picked word begins.
    auto caretBack = [&] {
        Step([&] {
            t.SelStart(start);
            t.SelLength(0);
        });
    };
    if (pick.empty()) {
        Info(app::Lines({"You must double-click a word ", "to add it to the Keywords Box."}));
        caretBack();
        return;
    }
    // CharLenAt gives the byte length of the first character, so a multi-byte letter is tested
    // whole. The empty pick has already returned above.
    if (!IsAlphaNum(pick.substr(0, vb::CharLenAt(pick, 0)))) {
        Info(app::Lines({"You must  double-click a word ", "to add it to the Keywords Box."}));
        caretBack();
        return;
    }
    pick = StripCtrlChars(pick);
    if (vb::Len(pick) >= 255) {
        Info(app::Lines({"The  word(s)  you tried  to add", "as a keyword is too large.  The",
                         "keyword or phrase can't be any  ", "longer than 255 characters."}));
        return;
    }
    try {
        if (!pick.empty()) AddKeywordRow(pick);
        // In its own Step, so a failed refresh isn't reported as a failed add.
        Step([] { records::ShowKeys(); });
    } catch (const vb::Error& e) {
        // A keyword the record already has is an ordinary outcome: it gets a plain notice and no
        // log entry.
        if (e.Number() == vb::err::DuplicateKey) {
            Info(app::Lines({"You already added   ", "  \"" + pick + "\"", " as a keyword."}));
        } else {
            app::Box("Error #" + std::to_string(e.Number()) + " occurred when\rtrying to add a keyword:\r\r" +
                         e.Description(),
                     app::vbExclamation);
            LogErr("Text1_DblClick", e.Number(), e.Description(), 0, "Len(LastKey) = " + std::to_string(pick.size()));
        }
    }
    caretBack();
}

void Text1_MouseDown(child::frmChildForm& c, int Button) {
    if (Button != 2) return;
    Step([&] { c.mnuRtbPopup_Click(); });
    Step([&] { c.Refresh(); });
}

// Clears a key hint from the first status panel, text and picture, once the pointer moves over the
// text; other panel texts stay.
void Text1_MouseMove() {
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        if (!f) return;
        ui::Panel& p = f->StatusBar1.Panels(vb::Variant(1));
        if (mainwin::ContainsText(p.Text(), "Left-Shift") || mainwin::ContainsText(p.Text(), "key you just pressed")) {
            p.Text("");
            p.Picture(nullptr);
        }
    });
}

void Text1_MouseUp(child::frmChildForm& c) {
    Step([&] {
        // A plain click selects nothing and so stores nothing; a changed text is saved here only
        // with at least one character selected.
        if (gfRecChanged && c.Text1.SelLength() >= 1) records::SaveText1();
    });
    Step([&] {
        const std::int16_t slot = child::SlotOf(child::ActiveChild());
        if (slot <= 0) return;
        child::fState(slot).SelStart = c.Text1.SelStart();
        child::fState(slot).SelLength = c.Text1.SelLength();
    });
    Step([&] {
        // Buttons 7 and 8 follow the selection, as they do after a key-up: a click that leaves it
        // empty turns both off.
        const bool selected = !c.Text1.SelText().empty();
        if (child::Main().EnableToolbarButton) {
            child::Main().EnableToolbarButton(7, selected);
            child::Main().EnableToolbarButton(8, selected);
        }
    });
}

void Text1_OLEStartDrag(child::frmChildForm& c, ui::DataObject& data, int& AllowedEffects) {
    Step([&] {
        // Copy is the only effect allowed, so a drop elsewhere doesn't remove the text here. Plain
        // and rich text are both offered for the target to choose from.
        AllowedEffects = ui::vbDropEffectCopy;
        data.SetText(c.Text1.SelText(), ui::vbCFText);
        data.SetText(c.Text1.SelRTF(), ui::vbCFRTF);
    });
    gbTextDragging = true;
}

void Text1_OLECompleteDrag() {
    Step([] {
        child::frmChildForm* a = child::ActiveChild();
        const std::int16_t slot = child::SlotOf(a);
        // With frmFind loaded the selection is left alone, as Text1_GotFocus does.
        if (!a || slot <= 0 || IsFormLoaded("frmFind") || !a->Text1.Visible()) return;
        a->Text1.SelStart(child::fState(slot).SelStart);
        a->Text1.SelLength(child::fState(slot).SelLength);
    });
    // Outside the steps, so it is set even when restoring the selection failed; Timer41 is then
    // armed for 1.5 seconds.
    gbTextDragging = true;
    Step([] {
        if (child::Main().ArmTimer) child::Main().ArmTimer("Timer41", 1500);
    });
}

void Text1_OLEDragOver(child::frmChildForm& c, int State) {
    Step([&] {
        // State 0 is the pointer entering, 1 leaving and 2 moving within the box; the frequent
        // moves do nothing, and the click sounds on leaving.
        if (State == 0 || State == 1) c.Text1.OLEDropMode(2);
        if (State == 1) PlayClick();
    });
}

void AttachMouse(child::frmChildForm& c) {
    // The handlers hold a bare pointer to the child, so it must stay alive and in place as long as
    // they can fire.
    child::frmChildForm* self = &c;
    c.Text1.DblClick = [self] { Text1_DblClick(*self); };
    c.Text1.MouseDown = [self](int b, int, float, float) { Text1_MouseDown(*self, b); };
    c.Text1.MouseMove = [](int, int, float, float) { Text1_MouseMove(); };
    c.Text1.MouseUp = [self](int, int, float, float) { Text1_MouseUp(*self); };
    c.Text1.OLEStartDrag = [self](ui::DataObject& d, int& allowed) { Text1_OLEStartDrag(*self, d, allowed); };
    c.Text1.OLEGiveFeedback = [](int& effect, bool&) { effect = ui::vbDropEffectCopy; };
    c.Text1.OLECompleteDrag = [](int&) { Text1_OLECompleteDrag(); };
    c.Text1.OLEDragOver = [self](ui::DataObject&, int&, int, int, float, float, int state) {
        Text1_OLEDragOver(*self, state);
    };
}

}  // namespace wordproc
