/*
 * Keeps the child windows in two vectors that run in parallel, one of forms and one of state
 * records, and answers questions about them by walking slots 1 to UBoundMDI. A new child takes
 * AddChildSlot first and is then put in place with SetMDI. The Tag of the form names its slot,
 * while the Tag of its Text1 tells what it shows: a number is a record's DocNum, "online" a live
 * browser. Closed children stay in the vectors marked Deleted, so the walks have to pass over
 * them.
 */
#include "child/manager.h"

#include <algorithm>

#include "app/boxes.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/steps.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"

namespace child {

std::int16_t giMDI = 0;
std::int16_t giPrevMDI = 0;
std::int16_t giLastBrowser = 0;

namespace {

struct Registry {
    bool dimensioned = false;
    std::vector<std::shared_ptr<frmChildForm>> forms;
    std::vector<ChildState> states;
};

// A local static is built on first use, so the registry is ready even for code that runs while
// other globals are still being set up.
Registry& R() {
    static Registry r;
    return r;
}

// Index 0 passes although no child is placed there. Error 9 is Visual Basic's "Subscript out of
// range".
void CheckBounds(int i) {
    if (!R().dimensioned || i < 0 || i >= static_cast<int>(R().forms.size())) throw vb::Error(9);
}

// An open slot's child, or null when the slot is Deleted or empty.
frmChildForm* OpenChild(int i) {
    // Does no bounds check of its own: callers must pass an index within the vectors, as the loops
    // from 1 to UBoundMDI do.
    if (R().states[i].Deleted) return nullptr;
    return R().forms[i].get();
}

std::string TagText(const ui::Control& c) {
    // A Tag that cannot be turned into text reads as empty, which then counts as neither a number
    // nor a kind.
    try {
        return vb::CStr(c.Tag());
    } catch (const vb::Error&) {
        return {};
    }
}

std::string FormTag(const ui::Form& f) {
    try {
        return vb::CStr(f.Tag());
    } catch (const vb::Error&) {
        return {};
    }
}

bool IsVisibleChild(ui::Form* f) {
    return f && f->Loaded() && f->Visible() && f->MDIChild() && Lower(f->Name()) != "form1";
}

}  // namespace

bool IsNumberText(const std::string& text) {
    std::size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return false;
    std::size_t b = text.find_last_not_of(' ');
    std::string t = text.substr(a, b - a + 1);
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // Requires one to ten digits after the sign. " -12 " is trimmed to "-12" and passes with two
    // digits; "-" alone and a run of eleven digits do not.
    if (i >= t.size() || t.size() - i > 10) return false;
    return std::all_of(t.begin() + static_cast<long>(i), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Call it only after IsNumberText has said yes, since std::stol throws on a text without digits.
// It skips blanks in front and stops at those behind.
static long NumberOf(const std::string& text) { return std::stol(text); }

std::int16_t SlotOf(const ui::Form* form) {
    if (!form) return 0;
    std::string t = FormTag(*form);
    if (!IsNumberText(t)) return 0;
    long v = NumberOf(t);
    // A number too large for the slot type, such as 40000, gives 0 (no slot) instead of wrapping
    // round to a wrong one.
    return (v > 0 && v <= 32767) ? static_cast<std::int16_t>(v) : 0;
}

frmChildForm* ActiveChild() {
    ui::MDIForm* frame = ui::TheMDIForm();
    if (!frame) return nullptr;
    return dynamic_cast<frmChildForm*>(frame->ActiveForm());
}

void CaptionActiveChild(const std::string& title) {
    frmChildForm* a = ActiveChild();
    if (!a) return;
    a->Caption(title);
    const int slot = SlotOf(a);
    // The Tag may name a slot that is out of range or still without a form; then only the window
    // is captioned.
    if (slot >= 1 && slot <= UBoundMDI() && R().forms[slot]) fState(slot).Caption = title;
}

bool IsArrayDimensioned() { return R().dimensioned && !R().forms.empty(); }

int UBoundMDI() { return IsArrayDimensioned() ? static_cast<int>(R().forms.size()) - 1 : -1; }

frmChildForm* MDI(int i) {
    CheckBounds(i);
    return R().forms[i].get();
}

void SetMDI(int i, std::shared_ptr<frmChildForm> form) {
    CheckBounds(i);
    R().forms[i] = std::move(form);
}

// The reference is good only until the next AddChildSlot or ReleaseChildArrays, as growing or
// clearing the vector may move or destroy the records.
ChildState& fState(int i) {
    CheckBounds(i);
    return R().states[i];
}

std::int16_t AddChildSlot() {
    // The first call has n = 0, so both vectors get two entries (0 and 1) and slot 1 is returned.
    // The next has n = 1, grows them to three and returns 2.
    int n = IsArrayDimensioned() ? UBoundMDI() : 0;
    R().forms.resize(n + 2);
    R().states.resize(n + 2);
    R().dimensioned = true;
    return static_cast<std::int16_t>(n + 1);
}

void ReleaseChildArrays() {
    R().forms.clear();
    R().states.clear();
    R().dimensioned = false;
}

std::int16_t CountRecordChildren() {
    std::int16_t n = 0;
    for (int i = 1; i <= UBoundMDI(); ++i) {
        frmChildForm* c = OpenChild(i);
        if (c && IsNumberText(TagText(c->Text1))) ++n;
    }
    return n;
}

std::int16_t FindChildByDocNum(std::int32_t docNum) {
    for (int i = 1; i <= UBoundMDI(); ++i) {
        frmChildForm* c = OpenChild(i);
        if (!c) continue;
        std::string t = TagText(c->Text1);
        if (IsNumberText(t) && NumberOf(t) == docNum) return static_cast<std::int16_t>(i);
    }
    return 0;
}

std::int32_t GetChildDocNum(int slot) {
    if (slot < 1 || slot > UBoundMDI()) return 0;
    frmChildForm* c = OpenChild(slot);
    if (!c) return 0;
    std::string t = TagText(c->Text1);
    return IsNumberText(t) ? static_cast<std::int32_t>(NumberOf(t)) : 0;
}

std::int16_t CountOnlineChildren() {
    std::int16_t n = 0;
    for (int i = 1; i <= UBoundMDI(); ++i) {
        frmChildForm* c = OpenChild(i);
        if (c && Lower(TagText(c->Text1)) == "online") ++n;
    }
    return n;
}

std::int16_t GetTotalChildren() {
    if (giMDI == 0) return 0;
    std::int16_t n = 0;
    for (int i = 1; i <= UBoundMDI(); ++i) {
        frmChildForm* c = OpenChild(i);
        if (c && c->Loaded() && c->Visible() && !R().states[i].Icon.empty()) ++n;
    }
    return n;
}

std::int32_t GetLastDocNum(std::int32_t docNum) {
    if (!IsActiveForm()) return 0;
    // Walks down from the newest slot, so the last created child with a record other than docNum
    // wins.
    for (int i = UBoundMDI(); i >= 1; --i) {
        frmChildForm* c = OpenChild(i);
        if (!c) continue;
        std::string t = TagText(c->Text1);
        if (!IsNumberText(t) || NumberOf(t) == docNum) continue;
        if (!IsActiveDBform()) return 0;
        return static_cast<std::int32_t>(NumberOf(t));
    }
    return 0;
}

// Sets isActive to true but never to false, so the caller must clear it first. With records open
// in slots 2 and 5, an active slot 2 is returned at once; if neither is active the result is 5,
// the highest.
std::int16_t FindOpenRecordChild(bool& isActive) {
    std::int16_t found = 0;
    std::int16_t active = SlotOf(ActiveChild());
    for (int i = 1; i <= UBoundMDI(); ++i) {
        frmChildForm* c = OpenChild(i);
        if (!c || !IsNumberText(TagText(c->Text1)) || c->WindowState() == ui::vbMinimized) continue;
        if (active == i) {
            isActive = true;
            return static_cast<std::int16_t>(i);
        }
        found = static_cast<std::int16_t>(i);
    }
    return found;
}

// Judges by the state records alone, not by the windows, and returns the highest match. A skip of
// 0 leaves nobody out. The result also becomes giLastBrowser, even when it is 0.
std::int16_t FindOnlineChild(int skip) {
    std::int16_t found = 0;
    for (int i = 1; i <= UBoundMDI(); ++i) {
        const ChildState& s = R().states[i];
        if (s.Deleted || s.Minimized || Lower(s.Icon) != "online") continue;
        if (skip > 0 && i == skip) continue;
        found = static_cast<std::int16_t>(i);
    }
    giLastBrowser = found;
    return found;
}

void CloseBlankChildren() {
    for (ui::Form* f : ui::Forms()) {
        if (!IsVisibleChild(f)) continue;
        app::DoEventsOnce();
        // The yield may have closed it.
        if (!IsVisibleChild(f)) continue;
        std::string tag = FormTag(*f);
        if (!IsNumberText(tag)) {
            // Without a number in its Tag the window has no slot to mark, so it is only hidden,
            // and only when its caption is empty.
            if (f->Caption().empty()) f->Visible(false);
            continue;
        }
        int i = SlotOf(f);
        if (i < 1 || i > UBoundMDI() || R().states[i].Deleted) continue;
        auto* c = dynamic_cast<frmChildForm*>(f);
        if (!c) continue;
        std::string kind = Lower(R().states[i].Icon);
        // An empty address means the browser shows no page yet. While gfDBNav is set such a child
        // is kept. Otherwise it is hidden, not unloaded, and its slot is marked so the finders
        // pass over it.
        if ((kind == "online" || kind == "web") && !gfDBNav && c->WebBrowser1.LocationURL().empty()) {
            c->Visible(false);
            R().states[i].Deleted = true;
        }
    }
}

bool IsActiveForm() {
    ui::MDIForm* frame = ui::TheMDIForm();
    ui::Form* a = frame ? frame->ActiveForm() : nullptr;
    return a && Lower(a->Name()) == "frmchild";
}

// Does not ask which window is active: one visible child that is not minimized is enough, if it
// carries a record number or its kind is web, rtb or pdf.
bool IsActiveDBform() {
    for (ui::Form* f : ui::Forms()) {
        if (!IsVisibleChild(f) || f->WindowState() == ui::vbMinimized) continue;
        auto* c = dynamic_cast<frmChildForm*>(f);
        if (!c) continue;
        if (IsNumberText(TagText(c->Text1))) return true;
        int i = SlotOf(f);
        if (i >= 1 && i <= UBoundMDI()) {
            std::string kind = Lower(R().states[i].Icon);
            if (kind == "web" || kind == "rtb" || kind == "pdf") return true;
        }
    }
    return false;
}

void ReportChildForms() {
    app::Box(IsActiveForm() ? "At least one child form is open " : "No child forms are open ");
}

}  // namespace child
