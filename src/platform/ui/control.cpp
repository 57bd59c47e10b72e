/*
 * Holds the behaviour the controls share: geometry, visibility, font, focus, and the entry points
 * for user input. A property setter stores its value and calls Changed, which tells the attached
 * peer first and the form second. The User methods first check that the control, its containers
 * and its form accept input, then raise the events or hand keys to the form for routing. Focus is
 * one pointer shared by all controls, and SetFocus passes it on in a fixed order around the
 * LostFocus and GotFocus events.
 */
#include "platform/ui/control.h"

#include <atomic>

#include "platform/ui/form.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
std::atomic<long> gNextHandle{0x10000};
// A top, width or height passed to Move below this value means "leave it as it is"; an ordinary
// negative top is still a position.
constexpr float kKeep = -1e29f;
}  // namespace

// The counter is raised before it is returned, so the first handle is 0x10004 and the next
// 0x10008. The addition is atomic, so calls from several threads get different handles.
long NewWindowHandle() { return gNextHandle += 4; }

Control::Control(Form* form, std::string name, Control* container)
    : form_(form), container_(container), name_(std::move(name)), hwnd_(NewWindowHandle()) {
    // The form receives this pointer while the derived part is not yet constructed, so a virtual
    // call made from AddControl would reach the base version.
    if (form_) form_->AddControl(this);
}

Control::~Control() {
    if (peer_) peer_->Detached();
    if (FocusedControl() == this) SetFocusedControl(nullptr);
    if (form_) form_->RemoveControl(this);
}

// Reaching the form through a control loads it on first use. A form that was already unloaded is
// returned as it is, so a late access does not bring it back.
Form& Control::ParentForm() const {
    Form& f = Need(form_);
    if (!f.Loaded() && !f.WasUnloaded()) f.Load();
    return f;
}

std::string Control::SelText() const { vb::Raise(vb::err::ObjectDoesNotSupport); }

void Control::Container(Control* c) {
    if (container_ == c) return;
    container_ = c;
    Changed("Container");
}

void Control::Changed(std::string_view property) {
    Notify(Change{property});
    if (form_) form_->ControlChanged(this, property);
}

void Control::Notify(const Change& c) {
    if (peer_) peer_->Changed(c);
}

// The control does not own its peer. A replaced peer is told Detached first, attaching the same
// one again tells it nothing, and passing null detaches the current one.
void Control::AttachPeer(Peer* peer) {
    if (peer_ && peer_ != peer) peer_->Detached();
    peer_ = peer;
}

// The four values are stored before anyone is told, so a listener reacting to "Left" already sees
// the new width. A negative size raises before anything is changed. Position and size are each
// reported as a pair: changing only the width reports "Width" and "Height", then calls OnResized.
void Control::SetGeometry(float l, float t, float w, float h) {
    if (w < 0 || h < 0) vb::Raise(vb::err::InvalidPropertyValue);
    bool moved = l != left_ || t != top_;
    bool sized = w != width_ || h != height_;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    if (moved) {
        Changed("Left");
        Changed("Top");
    }
    if (sized) {
        Changed("Width");
        Changed("Height");
        OnResized();
    }
}

void Control::Left(float v) { SetGeometry(v, top_, width_, height_); }
void Control::Top(float v) { SetGeometry(left_, v, width_, height_); }
void Control::Width(float v) { SetGeometry(left_, top_, v, height_); }
void Control::Height(float v) { SetGeometry(left_, top_, width_, v); }
void Control::Move(float left, float top, float width, float height) {
    SetGeometry(left, top < kKeep ? top_ : top, width < kKeep ? width_ : width, height < kKeep ? height_ : height);
}

void Control::Visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    // The focus is given up before the change is reported, and LostFocus follows the report, so
    // its handler finds the control hidden and without focus.
    bool hadFocus = !v && HasFocus();
    if (hadFocus) SetFocusedControl(nullptr);
    Changed("Visible");
    if (hadFocus) LostFocus();
    OnVisibleChanged();
}

void Control::Enabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Changed("Enabled");
    OnEnabledChanged();
}

// One hidden container hides everything inside it, though the inner controls keep their own
// Visible value. A container can also hold back a single child through ShowsChild. A control
// without a form is not on screen.
bool Control::VisibleOnScreen() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_ || (c->container_ && !c->container_->ShowsChild(*c))) return false;
    return form_ && form_->Visible();
}

bool Control::EnabledForInput() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return form_ && form_->Enabled();
}

// EnabledForInput is false without a form, so form_ is not null when the second test runs.
bool Control::AcceptsInput() const { return EnabledForInput() && form_->AcceptsInput();
}

void Control::Font(const FontInfo& f) {
    if (font_ == f) return;
    font_ = f;
    Changed("Font");
}
// Each font setter changes a copy and goes through Font, so an equal value reports nothing and a
// real change is reported as "Font".
void Control::FontName(const std::string& v) { auto f = font_; f.Name = v; Font(f); }
void Control::FontSize(float v) { auto f = font_; f.Size = v; Font(f); }
void Control::FontBold(bool v) { auto f = font_; f.Bold = v; Font(f); }
void Control::FontItalic(bool v) { auto f = font_; f.Italic = v; Font(f); }
void Control::FontUnderline(bool v) { auto f = font_; f.Underline = v; Font(f); }
void Control::FontStrikethru(bool v) { auto f = font_; f.Strikethru = v; Font(f); }

void Control::Align(int a) {
    if (align_ == a) return;
    align_ = a;
    Changed("Align");
    if (form_) form_->LayoutDocked();
}

void Control::RaiseIfCannotFocus() const {
    if (!CanTakeFocus() || !VisibleOnScreen() || !EnabledForInput())
        vb::Raise(vb::err::InvalidProcedureCall);
}

bool Control::HasFocus() const { return FocusedControl() == this; }

// The old control's LostFocus runs while no control has the focus. The form is activated next, and
// GotFocus comes last, once the form and the peer know of the move. A control that already has the
// focus returns early and raises nothing.
void Control::SetFocus() {
    RaiseIfCannotFocus();
    if (HasFocus()) return;
    Control* old = FocusedControl();
    if (old) {
        SetFocusedControl(nullptr);
        old->LostFocus();
    }
    form_->Activate();
    SetFocusedControl(this);
    form_->FocusMoved(this);
    Changed("Focus");
    GotFocus();
}

void Control::Refresh() { Notify(Change{"Refresh", Change::Action}); }
void Control::ZOrder(int position) { Notify(Change{"ZOrder", Change::Action, position}); }

// Action 1 starts a drag and any other value ends it; a call that does not change the state is
// ignored.
void Control::Drag(int action) {
    bool d = action == 1;
    if (dragging_ == d) return;
    dragging_ = d;
    Notify(Change{"Drag", Change::Action, action});
}

// ---- Input ----

namespace {
// Counts focus choices made through UserFocus, including one on the control that already has the
// focus. SetFocus called from code does not count.
std::uint64_t gUserFocusCount = 0;
}  // namespace

std::uint64_t UserFocusCount() { return gUserFocusCount; }

void Control::UserFocus() {
    if (!form_ || !form_->AcceptsInput()) return;
    // Pressing the mouse on a control that cannot take the focus, such as a Label, still activates
    // its form.
    if (!CanTakeFocus() || !VisibleOnScreen() || !AcceptsInput()) {
        if (form_) form_->Activate();
        return;
    }
    // Counted before the focus moves: what the move itself arms (a focus
    // return armed in GotFocus) notes this choice as already made.
    ++gUserFocusCount;
    SetFocus();
}

void Control::UserMouseDown(int button, int shift, float x, float y) {
    if (!AcceptsInput()) return;
    HeldModifiers held(shift);
    Keyboard().SetButton(button, true);
    // The focus moves first, so GotFocus runs before MouseDown. Buttons other than left and right
    // leave the focus where it is.
    if (button == vbLeftButton || button == vbRightButton) UserFocus();
    MouseDown(button, shift, x, y);
}

void Control::UserMouseUp(int button, int shift, float x, float y) {
    // The button is released before the input check; otherwise it would stay marked as held when a
    // MouseDown handler disabled the control.
    Keyboard().SetButton(button, false);
    if (!AcceptsInput()) return;
    MouseUp(button, shift, x, y);
}

void Control::UserMouseMove(int button, int shift, float x, float y) {
    if (!AcceptsInput()) return;
    MouseMove(button, shift, x, y);
}

void Control::UserClick(float x, float y, int shift) {
    if (!VisibleOnScreen() || !AcceptsInput()) return;
    UserMouseDown(vbLeftButton, shift, x, y);
    UserMouseUp(vbLeftButton, shift, x, y);
    OnUserClick();
}

// The order is MouseDown, MouseUp, click, MouseDown, DblClick, MouseUp; the second press gives no
// second click.
void Control::UserDblClick(float x, float y, int shift) {
    if (!VisibleOnScreen() || !AcceptsInput()) return;
    UserClick(x, y, shift);
    UserMouseDown(vbLeftButton, shift, x, y);
    DblClick();
    UserMouseUp(vbLeftButton, shift, x, y);
}

void Control::UserKey(int keyCode, int shift, int ascii) {
    if (!form_ || !AcceptsInput()) return;
    form_->RouteKey(this, keyCode, shift, ascii);
}

void Control::UserType(std::string_view text) {
    if (!form_ || !AcceptsInput()) return;
    // One key press per character (a UTF-8 sequence is one character).
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xC3 shifted by 5 is 6, so two bytes;
        // 0xE2 shifted by 4 is 14, so three. If the text ends in mid-sequence, substr takes what
        // is left and the loop ends.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        std::string ch(text.substr(i, len));
        i += len;
        int key = 0, shift = 0;
        if (len == 1) {
            char a = ch[0];
            // Both cases of a letter share the key code of the capital: 'a' gives 65 without
            // shift, 'A' gives 65 with vbShiftMask.
            if (a >= 'a' && a <= 'z') key = a - 'a' + 'A';
            else if (a >= 'A' && a <= 'Z') { key = a; shift = vbShiftMask; }
            else if (a >= '0' && a <= '9') key = a;
            else if (a == ' ') key = vbKeySpace;
            else if (a == '\r' || a == '\n') key = vbKeyReturn;
            else if (a == '\t') key = vbKeyTab;
            else key = 0xBA;  // an OEM punctuation key
            form_->RouteKey(this, key, shift, a == '\n' ? '\r' : static_cast<unsigned char>(a));
        } else {
            // A character beyond ASCII: typed through the input method.
            form_->RouteKey(this, 0xE5, 0, 0);
            // DefaultKeyPress gets -1 instead of a character code and finds the UTF-8 bytes in
            // typedText_, which is filled only for this call.
            typedText_ = ch;
            DefaultKeyPress(-1);
            typedText_.clear();
        }
    }
}

// The handler runs first and may change the key; setting it to 0 suppresses the default action.
// The final value is returned so the caller can see what the handler decided.
int Control::HandleKeyDown(int keyCode, int shift) {
    int k = keyCode;
    KeyDown(k, shift);
    if (k) DefaultKeyDown(k, shift);
    return k;
}

int Control::HandleKeyPress(int ascii) {
    int a = ascii;
    KeyPress(a);
    if (a) DefaultKeyPress(a);
    return a;
}

// A change the handler makes to the key code is dropped, as no default action follows.
void Control::HandleKeyUp(int keyCode, int shift) {
    int k = keyCode;
    KeyUp(k, shift);
}

// Automatic mode takes text or RTF without raising events. Manual mode plays the whole sequence of
// enter, over and drop, and returns the effect the last handler leaves.
int Control::UserDrop(DataObject& data, float x, float y, int button, int shift) {
    if (!VisibleOnScreen() || !AcceptsInput()) return vbDropEffectNone;
    if (OLEDropMode() == vbOLEDropAutomatic) {
        if (data.GetFormat(vbCFText) || data.GetFormat(vbCFRTF)) {
            AutomaticDrop(data, x, y);
            return vbDropEffectCopy;
        }
        return vbDropEffectNone;
    }
    if (OLEDropMode() != vbOLEDropManual) return vbDropEffectNone;
    // The source proposes copy; the handlers may change it.
    int effect = vbDropEffectCopy;
    OLEDragOver(data, effect, button, shift, x, y, vbEnter);
    // The answer to vbEnter is discarded, and vbOver starts from copy again. What vbOver leaves is
    // the value OLEDragDrop starts from.
    effect = vbDropEffectCopy;
    OLEDragOver(data, effect, button, shift, x, y, vbOver);
    int drop = effect;
    OLEDragDrop(data, drop, button, shift, x, y);
    return drop;
}

int Control::UserDragOver(DataObject& data, int state, float x, float y, int button, int shift) {
    if (!VisibleOnScreen() || !AcceptsInput()) return vbDropEffectNone;
    if (OLEDropMode() == vbOLEDropAutomatic)
        return data.GetFormat(vbCFText) || data.GetFormat(vbCFRTF) ? vbDropEffectCopy : vbDropEffectNone;
    if (OLEDropMode() != vbOLEDropManual) return vbDropEffectNone;
    int effect = vbDropEffectCopy;
    OLEDragOver(data, effect, button, shift, x, y, state);
    return effect;
}

void Control::UserDragDrop(Control& source, float x, float y) {
    if (VisibleOnScreen() && AcceptsInput()) {
        DragOver(&source, x, y, vbEnter);
        DragOver(&source, x, y, vbOver);
        DragDrop(&source, x, y);
    }
    // Ends the drag even when this control refused the drop, so the source does not stay in its
    // dragging state.
    source.Drag(2);
}

int Control::UserStartDrag(DataObject& data) {
    int allowed = vbDropEffectCopy | vbDropEffectMove;
    // The data is filled in before OLEStartDrag, so the handler can still alter it and narrow the
    // allowed effects.
    if (OLEDragMode() == vbOLEDragAutomatic) FillAutomaticDrag(data);
    OLEStartDrag(data, allowed);
    return allowed;
}

void Control::UserCompleteDrag(int effect) {
    int e = effect;
    OLECompleteDrag(e);
}

}  // namespace ui
