#include "wordproc/typing.h"

#include <set>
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
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/page_events.h"
#include "child/text_hooks.h"
#include "db/dblife.h"
#include "app/capture_state.h"
#include "db/recstore.h"
#include "db/unsaved_copy.h"
#include "db/startup_edit.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/data_object.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/services.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "wordproc/step.h"
#include "wordproc/mouse.h"

namespace wordproc {

std::int16_t giDropTargetMDI = 0;
std::int16_t giReturnMDI = 0;

namespace {

using records::gfRecDeleted;
using records::mbAddBlankRec;
using records::mbTextChange;

using child::fState;
using child::giMDI;
using child::MDI;

// The text boxes whose key-down handled Ctrl+Shift+S or Ctrl+Shift+L, until
// their next key-up.
std::set<const void*>& ShortcutDown() {
    static std::set<const void*> down;
    return down;
}


vb::Variant Field(const char* name) {
    if (!rst || rst->BOF() || rst->EOF_()) return vb::Variant::Null();
    return rst->Value(name);
}

bool HasSavedPage() { return !Field("WebRoot").IsNull(); }

// Whether the window's text box holds the record now current: during a move
// it takes and leaves the focus while it still holds the record left, whose
// size the header must not show for the new one.
bool HoldsCurrentRecord(const child::frmChildForm& c) {
    const vb::Variant n = Field("DocNum");
    return !n.IsNull() && vb::CStr(c.Text1.Tag()) == vb::CStr(n);
}

std::string StoredText() {
    vb::Variant t = Field("Text1");
    return t.IsNull() ? std::string() : vb::CStr(t);
}

bool IsStoredTextEmpty() {
    vb::Variant t = Field("Text1");
    return t.IsNull() || vb::CStr(t).empty() || vb::CStr(t) == " ";
}

std::int16_t SlotOf(const child::frmChildForm& c) { return child::SlotOf(&c); }

// The slot of the main window's active child (0: none).
std::int16_t ActiveSlot() { return child::SlotOf(child::ActiveChild()); }

void SaveButton(bool on) { child::SetSaveButton(on); }

void MarkChanged(std::int16_t slot) {
    // Only the user's own edits are marked while the program starts.
    if (gfStartup) records::gfUserEditAtStart = true;
    gfRecChanged = true;
    child::giChangedMDI = slot;
    SaveButton(true);
    records::NoteUnsavedEdit(true);
}

// The selection kept for a child while it is not in use.
void KeepSelection(const child::frmChildForm& c, std::int16_t slot) {
    if (slot <= 0) return;
    fState(slot).SelStart = c.Text1.SelStart();
    fState(slot).SelLength = c.Text1.SelLength();
}

void RestoreSelection(child::frmChildForm& c, std::int16_t slot) {
    if (slot <= 0) return;
    c.Text1.SelStart(fState(slot).SelStart);
    c.Text1.SelLength(fState(slot).SelLength);
}

void SetSizeBox(const std::string& text) {
    if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->txtSize.Text(text);
}

std::string SizeText(long length) { return vb::Format(vb::Variant(static_cast<std::int32_t>(length)), "##,###,###"); }


bool StillThere(const child::frmChildForm* c) {
    for (ui::Form* f : ui::Forms())
        if (f == c) return true;
    return false;
}

void SaveText1() { records::SaveText1(); }
void SaveChanges() { records::SaveChanges(); }

// Text dropped into the word processor of a child that is not the current
// one: the child whose text grew becomes the current one and its text is
// stored.
void DropScan() {
    std::int16_t found = 0;
    const int last = child::UBoundMDI();
    for (int i = 1; i <= last; ++i) {
        child::frmChildForm* s = MDI(i);
        child::ChildState& st = fState(i);
        if (!s || st.Deleted) continue;
        if (!ui::TextEquals(st.Icon, "rtb") && !s->Text1.Visible()) continue;
        const auto length = static_cast<std::int32_t>(vb::Len(s->Text1.TextRTF()));
        if (length > st.Size) {
            st.Size = length;
            st.SelStart = s->Text1.SelStart();
            st.SelLength = 0;
            giDropTargetMDI = static_cast<std::int16_t>(i);
            if (ui::TextEquals(gsLastFocus, "Text1")) giReturnMDI = giMDI;
            SaveButton(true);
            found = static_cast<std::int16_t>(i);
            break;
        }
        if (length == st.Size) {
            vb::Variant stored = Field("Text1");
            if (!stored.IsNull() && !ui::TextEquals(vb::CStr(stored), s->Text1.TextRTF())) {
                st.Size = length;
                child::giChangedMDI = static_cast<std::int16_t>(i);
                gfRecChanged = true;
                SaveButton(true);
            }
        }
    }
    if (!found) return;
    Step([&] { MDI(found)->SetFocus(); });
    giDropTargetMDI = 0;
    gfRecChanged = true;
    child::giChangedMDI = found;
    SaveChanges();
    gsLastFocus = "text1";
    // Text dragged from the program's own browser is still on its way in
    // (the capture that follows adds to it): Save stays on for it.
    if (::gbOwnBrowserDrag) SaveButton(true);
}

}  // namespace

void Text1_Change(child::frmChildForm& c) {
    if (gfRecDeleted || gfBulkJob) return;
    // While the program starts, switches records or closes a window, it
    // fills boxes itself and those changes are passed over; the user's own
    // edits meanwhile (a key, a paste, a drop, a format) are the user's
    // and count.
    if ((gfStartup || gbChildUnloadBusy || gfDBNav) && !c.Text1.UserChange()) return;
    bool guarded = true;
    Step([&] { guarded = !child::IsActiveDBform() || IsImportBusy() || mbAddBlankRec; });
    if (guarded) return;
    const std::int16_t slot = SlotOf(c);
    // A record emptied of its text gets its stored text back. The refill
    // raises this event again; a stored text that shows empty (rich text
    // without a visible character) would refill for ever, so the nested
    // event does not refill a second time.
    static bool refilling = false;
    Step([&] {
        if (HasSavedPage()) {
            ::WaitMs(250);
            ::PlaySnd(0);
            ::WaitMs(400);
            ::PlaySnd(5);
            ::WaitMs(500);
            ::ClickTwice();
            ::WaitMs(250);
        } else {
            child::frmChildForm* current = MDI(giMDI);
            // Asked at every key: the box's character count answers first,
            // without copying out the shown or the stored text (a long
            // record's takes longer than the key).
            if (!refilling && current && current->Text1.Edit().Doc().Length() == 0 && !IsStoredTextEmpty()) {
                struct During {
                    During() { refilling = true; }
                    ~During() { refilling = false; }
                } during;
                child::ShowRecordText(current->Text1, StoredText());
            }
        }
    });
    Step([&] {
        if (child::giChangedMDI != 0 && child::giChangedMDI != slot) SaveText1();
    });
    if (slot != giMDI || giDropTargetMDI != 0) {
        Step(DropScan);
        return;
    }
    // Typing in the current child.
    bool savedPage = true;
    Step([&] { savedPage = HasSavedPage(); });
    if (savedPage) return;
    const std::int16_t active = ActiveSlot();
    if (slot == active) {
        Step([&] {
            if (child::IsNumberText(vb::CStr(c.Text1.Tag()))) {
                MarkChanged(slot);
                KeepSelection(c, active);
            }
        });
        return;
    }
    // The event of the current child while another window is active: the
    // focus goes back to the child a drop took it from.
    if (giReturnMDI > 0) {
        Step([&] {
            const std::int16_t back = giReturnMDI;
            child::frmChildForm* r = MDI(back);
            if (r) r->SetFocus();
            giMDI = back;
            giReturnMDI = 0;
            records::ShowFields();
            if (r) RestoreSelection(*r, back);
        });
    }
}

void Text1_KeyDown(child::frmChildForm& c, int& KeyCode, int Shift) {
    Step([&] {
        gsLastFocus = "Text1";
        giDropTargetMDI = 0;
        if (IsImportBusy()) return;
        if (Shift == (ui::vbShiftMask | ui::vbCtrlMask)) {
            if (KeyCode == 'S') {
                KeyCode = 0;
                ShortcutDown().insert(&c.Text1);
                if (gfRecChanged) SaveText1();
                else ui::Beep();
            } else if (KeyCode == 'L') {
                KeyCode = 0;
                ShortcutDown().insert(&c.Text1);
                c.mnuNewOpenWeb_Click();
            }
        }
        if (KeyCode == ui::vbKeyControl || Shift == ui::vbCtrlMask) gbCtrl = true;
    });
}

void Text1_KeyUp(child::frmChildForm& c, int& KeyCode, int Shift) {
    gsLastFocus = "Text1";
    Step([&] { KeepSelection(c, ActiveSlot()); });
    if (Shift == ui::vbCtrlMask && KeyCode == 'F') {
        Step([] {
            if (mainwin::Links().FindText) mainwin::Links().FindText();
        });
        return;
    }
    Step([&] {
        if ((ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF)) &&
            child::Main().EnableToolbarButton)
            child::Main().EnableToolbarButton(9, true);
    });
    if (KeyCode == ui::vbKeyControl || Shift == ui::vbCtrlMask) {
        mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
        if (a && !a->Timer36.Enabled()) {
            gbCtrl = true;
            a->Timer36.Interval(2500);
            a->Timer36.Enabled(true);
            return;
        }
    }
    if (KeyCode == ui::vbKeyEscape && gfRecChanged) {
        Step([&] {
            std::string docNum = vb::CStr(Field("DocNum"));
            if (app::Box(app::Lines({"Do you want to undo what you  ", "just typed in Record #" + docNum + " ?"}),
                         app::vbYesNo | app::vbQuestion) == app::vbYes)
                child::ShowRecordText(c.Text1, StoredText());
        });
    }
    if (ShortcutDown().erase(&c.Text1)) return;
    if (Shift == (ui::vbShiftMask | ui::vbCtrlMask)) {
        if (KeyCode == 'S') {
            KeyCode = 0;
            Step([] {
                if (gfRecChanged) SaveText1();
                else ui::Beep();
            });
        } else if (KeyCode == 'L') {
            KeyCode = 0;
            Step([&] { c.mnuNewOpenWeb_Click(); });
        }
        return;
    }
    Step([&] {
        const bool selected = !c.Text1.SelText().empty();
        if (child::Main().EnableToolbarButton) {
            child::Main().EnableToolbarButton(7, selected);
            child::Main().EnableToolbarButton(8, selected);
        }
    });
    // Keys that change no text end here, before the pause below: a key the
    // editor itself carries out (Up, Down) is still on its way to it, and a
    // letter typed meanwhile must not be let in before the caret has moved.
    if (KeyCode <= 31 || (Shift >= 1 && Shift <= 4)) return;
    switch (KeyCode) {
        case 16: case 17: case 18: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40:
        case 45: case 46: case 112: case 114: case 116: case 122: case 144:
            return;
        default:
            break;
    }
    // Other events are handled meanwhile; the child may be gone after it.
    ::WaitMs(500);
    if (!StillThere(&c)) return;
    Step([] {
        mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
        const bool saveOn = f && f->Toolbar1.ButtonCount() >= 17 && f->Toolbar1.Buttons(vb::Variant(17)).Enabled();
        if (!saveOn) MarkChanged(giMDI);
    });
}

void Text1_GotFocus(child::frmChildForm& c) {
    ::gbAddKeyFocus = false;  // the keyword box no longer has the focus
    if (IsImportBusy()) return;
    // A saved title edit asked for the focus back in the header field the
    // user went on to.
    if (child::gfReturnFocus) {
        child::ReturnFocusToHeaderField(false);
        return;
    }
    gsLastFocus = "Text1";
    Step([&] {
        if (!HoldsCurrentRecord(c)) return;
        const long length = vb::Len(c.Text1.Text());
        std::string size = length == 0 ? std::string() : SizeText(length);
        if (size == "1") size = "0";
        SetSizeBox(size);
    });
    if (IsFormLoaded("frmFind")) return;
    Step([] {
        const std::int16_t active = ActiveSlot();
        if (child::frmChildForm* a = MDI(active)) RestoreSelection(*a, active);
    });
}

void Text1_LostFocus(child::frmChildForm& c) {
    if (gfBulkJob) return;
    gsLastFocus = "Text1";
    if (!gfStartup && !gfUnloading) {
        Step([] {
            if (mbTextChange) {
                SaveChanges();
                mbTextChange = false;
            } else {
                SaveText1();
            }
        });
    }
    Step([&] {
        if (!HoldsCurrentRecord(c)) return;
        const long length = vb::Len(c.Text1.Text());
        SetSizeBox(length <= 1 ? std::string("0") : SizeText(length));
    });
}

void Attach(child::frmChildForm& c) {
    child::frmChildForm* self = &c;
    c.Text1.Change = [self] { Text1_Change(*self); };
    c.Text1.KeyDown = [self](int& k, int s) { Text1_KeyDown(*self, k, s); };
    c.Text1.KeyUp = [self](int& k, int s) { Text1_KeyUp(*self, k, s); };
    c.Text1.GotFocus = [self] { Text1_GotFocus(*self); };
    c.Text1.LostFocus = [self] { Text1_LostFocus(*self); };
    AttachMouse(c);
}

void Register() {
    giDropTargetMDI = 0;
    giReturnMDI = 0;
    ShortcutDown().clear();
    child::WordProcessorAttach() = [](child::frmChildForm& c) { Attach(c); };
}

}  // namespace wordproc
