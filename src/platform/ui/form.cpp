/*
 * Runs the life of forms: loading, showing (also modally), activation, focus, geometry, docking,
 * key and mouse input, and unloading, with the MDI frame's handling of its children on top. The
 * state shared between forms sits in process-wide variables: the list of loaded forms, the active
 * window, the modal stack, the focused control and the one MDI frame. Methods change that state
 * first and raise handlers afterwards, and since a handler may hide, unload or activate forms,
 * many steps test the state again before going on. A child hands its loading, showing, hiding and
 * unloading to the frame, which keeps the stacking order and picks the next active child. Changes
 * are reported to the peer through Notify, and input enters through the User* methods.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/ui/basic_controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/ui/text_compare.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
// Move treats a coordinate below this as not given. It lies above the -1e30f used as the "not
// given" value, so rounding cannot make the comparison fail.
constexpr float kKeep = -1e29f;

// Holds the loaded forms in load order: Load appends, and FinishUnload or the destructor removes.
std::vector<Form*>& Registry() {
    static auto* forms = new std::vector<Form*>;  // forms in globals unlist themselves at exit
    return *forms;
}
Form* gActiveWindow = nullptr;
FormsObserver* gObserver = nullptr;
// The innermost modal form is last. Show pushes a form before it starts waiting and takes it out
// when the wait ends, also when the wait throws.
std::vector<Form*>& ModalStack() {
    static auto* stack = new std::vector<Form*>;
    return *stack;
}
Control* gFocus = nullptr;
MDIForm* gMDI = nullptr;
std::function<void(Form&)>& ShowHook() {
    static auto* hook = new std::function<void(Form&)>;
    return *hook;
}

void Unregister(Form* f) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), f), r.end());
}
}  // namespace

MDIForm* TheMDIForm() { return gMDI; }
void SetFormsObserver(FormsObserver* observer) { gObserver = observer; }
// Null means no form is modal, in which case AcceptsInput asks just for the form to be enabled.
Form* TopModalForm() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

bool Form::AcceptsInput() const {
    if (!enabled_) return false;
    Form* modal = TopModalForm();
    if (!modal) return true;
    // The modal form, and windows it owns (shown from it), take input.
    for (const Form* f = this; f; f = f->owner_)
        if (f == modal) return true;
    return false;
}
std::vector<Form*> Forms() { return Registry(); }
// Searches loaded forms only; of several with the same name, the one loaded first is found.
Form* FindForm(std::string_view name) {
    for (Form* f : Registry())
        if (TextEquals(f->Name(), name)) return f;
    return nullptr;
}
Form* ActiveWindow() { return gActiveWindow; }
Control* FocusedControl() { return gFocus; }
void SetFocusedControl(Control* c) { gFocus = c; }
void SetShowHook(std::function<void(Form&)> hook) { ShowHook() = std::move(hook); }

// ---------------------------------------------------------------- Form

Form::Form(std::string name, bool mdiChild)
    : name_(std::move(name)), mdiChild_(mdiChild), hwnd_(NewWindowHandle()) {
    Caption(name_);
}

// Destroying a loaded form tells the observer but asks no QueryUnload or Unload handler. Every
// global or frame list that could still point here is cleaned, as later lookups would otherwise
// follow a dead pointer.
Form::~Form() {
    if (loaded_ && gObserver) gObserver->FormUnloaded(*this);
    if (peer_) peer_->Detached();
    Unregister(this);
    if (gActiveWindow == this) gActiveWindow = nullptr;
    if (gFocus && gFocus->Parent() == this) gFocus = nullptr;
    for (Control* c : controls_) c->form_ = nullptr;  // members already gone are unlisted
    // Both of the frame's lists and its active child are cleared directly, without choosing a
    // successor or raising events.
    if (mdiChild_ && gMDI) {
        gMDI->children_.erase(std::remove(gMDI->children_.begin(), gMDI->children_.end(), this), gMDI->children_.end());
        gMDI->zorder_.erase(std::remove(gMDI->zorder_.begin(), gMDI->zorder_.end(), this), gMDI->zorder_.end());
        if (gMDI->active_ == this) gMDI->active_ = nullptr;
    }
}

void Form::Changed(std::string_view property) { Notify(Change{property}); }
void Form::Notify(const Change& c) {
    if (peer_) peer_->Changed(c);
}
void Form::AttachPeer(Peer* peer) {
    // Attaching the same peer again must not tell it Detached, since it stays in use.
    if (peer_ && peer_ != peer) peer_->Detached();
    peer_ = peer;
}

void Form::AddControl(Control* c) {
    controls_.push_back(c);
    Notify(Change{"Controls", Change::Inserted, static_cast<int>(controls_.size()) - 1});
}

void Form::RemoveControl(Control* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    int index = static_cast<int>(it - controls_.begin());
    controls_.erase(it);
    // Show and SetFocus start from activeControl_, so it must not outlive the control's place in
    // the list.
    if (activeControl_ == c) activeControl_ = nullptr;
    Notify(Change{"Controls", Change::Removed, index});
}

Control* Form::FindControl(std::string_view name, int index) const {
    for (Control* c : controls_)
        if (TextEquals(c->Name(), name) && (index < 0 || c->Index() == index)) return c;
    return nullptr;
}

// Collects the top-level menus; a menu with a parent is reached through that parent's Items.
std::vector<Menu*> Form::Menus() const {
    std::vector<Menu*> out;
    for (Control* c : controls_)
        if (auto* m = dynamic_cast<Menu*>(c); m && !m->ParentMenu()) out.push_back(m);
    return out;
}

// ---- Life

void Form::Load() {
    if (loaded_) return;
    // Set before any handler runs, so a Load called from inside Form_Load returns at once instead
    // of loading twice.
    loaded_ = true;
    unloaded_ = false;
    Registry().push_back(this);
    if (mdiChild_ && gMDI) {
        // The frame is loaded before its first child, so the frame's Form_Load has run by the time
        // the child's does.
        if (!gMDI->Loaded()) gMDI->Load();
        gMDI->ChildLoaded(this);
    }
    // Walks a copy, because a control's FormLoaded may add or remove controls. The controls are
    // ready before Form_Load uses them.
    for (Control* c : std::vector<Control*>(controls_)) c->FormLoaded();
    if (gObserver) gObserver->FormLoaded(*this);
    inLoad_ = true;
    try {
        Form_Load();
    } catch (...) {
        // Just the loading mark is undone on an error; the form stays loaded and listed.
        inLoad_ = false;
        throw;
    }
    inLoad_ = false;
}

// Loads the form if needed, makes it visible, lays it out on the first showing, activates it, and
// places the focus. With vbModal it then runs a nested loop and returns only after the form was
// hidden or unloaded. Showing a visible form again activates it without repeating the focus and
// paint steps.
void Form::Show(int modal, Form* owner) {
    if (!loaded_) {
        Load();
        if (!loaded_) return;  // it unloaded itself in Load
    }
    // A form already on screen cannot turn modal, and an MDI child can never be modal.
    if (modal == vbModal && (visible_ || mdiChild_)) vb::Raise(vb::err::CannotShowModal);
    // A null owner keeps the owner of an earlier Show rather than clearing it.
    if (owner) owner_ = owner;
    // A child shown brings its frame up, unless the frame is still loading
    // (it shows itself when its Load is done).
    if (mdiChild_ && gMDI && !gMDI->Visible() && !gMDI->Loading()) gMDI->Show();
    bool wasVisible = visible_;
    visible_ = true;
    if (!wasVisible) {
        // A view shows a modal window modal from its first showing.
        showingModal_ = modal == vbModal;
        try {
            if (auto& hook = ShowHook()) hook(*this);
            Changed("Visible");
        } catch (...) {
            showingModal_ = false;
            throw;
        }
        showingModal_ = false;
    }
    // Happens once: docked controls are placed before Form_Resize runs, so the handler measures
    // the final layout.
    if (!shownOnce_) {
        shownOnce_ = true;
        LayoutDocked();
        RaiseResize();
    }
    // Form_Resize may have unloaded the form; nothing below may activate it then.
    if (!loaded_) return;
    if (mdiChild_ && gMDI) gMDI->ChildShown(this);
    else Activate();
    if (!wasVisible && loaded_ && visible_) {
        // Returns the focus to the control that last held the form's focus, or starts at the first
        // one in tab order. A remembered control that is now hidden or disabled gets no focus
        // here.
        Control* c = activeControl_ ? activeControl_ : FirstFocusable();
        if (c && c->CanTakeFocus() && c->VisibleOnScreen() && c->EnabledForInput()) c->SetFocus();
        else if (!c) {
            if (gFocus && gFocus->Parent() != this) {
                Control* old = gFocus;
                // Cleared before the handler runs, so LostFocus already finds no control focused
                // and the form itself can take over.
                gFocus = nullptr;
                old->LostFocus();
            }
            Form_GotFocus();
        }
        if (loaded_) Form_Paint();
    }
    if (modal == vbModal && loaded_ && visible_) {
        ++modalDepth_;
        ModalStack().push_back(this);
        // Removes this form wherever it stands in the stack rather than popping the last entry,
        // since nested modal forms need not end in reverse order.
        auto leave = [this] {
            --modalDepth_;
            auto& st = ModalStack();
            st.erase(std::remove(st.begin(), st.end(), this), st.end());
        };
        Notify(Change{"Modal", Change::Action, 1});
        try {
            const TurnInside turn;
            // Hide ends this wait by clearing visible_, FinishUnload by clearing loaded_ as well;
            // the caller's code after Show then continues.
            CurrentLoop().RunUntil([this] { return !visible_ || !loaded_; }, this);
        } catch (...) {
            leave();
            throw;
        }
        leave();
    }
}

void Form::Hide() {
    if (!visible_) return;
    // Changed before the notifications, so handlers find the form hidden already; it is also what
    // ends a modal wait in Show.
    visible_ = false;
    Changed("Visible");
    if (gFocus && gFocus->Parent() == this) {
        Control* old = gFocus;
        gFocus = nullptr;
        old->LostFocus();
    }
    // The frame, not the child, is the active window, so the choice of a successor is left to the
    // frame.
    if (mdiChild_ && gMDI) {
        gMDI->ChildHidden(this);
        return;
    }
    if (gActiveWindow == this) {
        // Cleared before Form_Deactivate. The activation then goes to the owner if it is shown,
        // else to the MDI frame, else to nobody.
        gActiveWindow = nullptr;
        Form_Deactivate();
        if (owner_ && owner_->Loaded() && owner_->Visible()) owner_->Activate();
        else if (gMDI && gMDI != this && gMDI->Loaded() && gMDI->Visible()) gMDI->Activate();
    }
}

// Asks Form_QueryUnload first and Form_Unload second; either can refuse, and false then means the
// form is still loaded. An unloaded form answers true.
bool Form::Unload(int unloadMode) {
    if (!loaded_) return true;
    // A handler that calls Unload on the form being unloaded gets false here, which prevents
    // endless recursion.
    if (unloading_) return false;
    unloading_ = true;
    bool ok = false;
    try {
        ok = RunQueryUnload(unloadMode) && RunUnload();
    } catch (...) {
        unloading_ = false;
        throw;
    }
    unloading_ = false;
    if (!ok) return false;
    FinishUnload();
    return true;
}

bool Form::RunQueryUnload(int unloadMode) {
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    // Any nonzero value the handler leaves in cancel is a refusal.
    return cancel == 0;
}

bool Form::RunUnload() {
    int cancel = 0;
    Form_Unload(cancel);
    return cancel == 0;
}

// The part of unloading that cannot be refused: the handlers have agreed by now, or EndAllForms
// has skipped them. The object itself survives and can be loaded again.
void Form::FinishUnload() {
    if (!loaded_) return;
    // Windows this form owns go with it.
    for (Form* f : Forms())
        if (f != this && f->owner_ == this && f->loaded_) f->Unload(vbFormOwner);
    bool wasVisible = visible_;
    // The flags change before anyone is told, so the peer, the observer and the controls see an
    // unloaded form, and a nested FinishUnload returns at its first line.
    visible_ = false;
    loaded_ = false;
    unloaded_ = true;
    // The focus is dropped silently; unlike Hide, unloading raises no LostFocus here.
    if (gFocus && gFocus->Parent() == this) gFocus = nullptr;
    activeControl_ = nullptr;
    for (Control* c : std::vector<Control*>(controls_)) c->FormUnloaded();
    Unregister(this);
    if (wasVisible) Changed("Visible");
    Notify(Change{"Unload", Change::Action});
    if (gObserver) gObserver->FormUnloaded(*this);
    // Comes after the flags were cleared, because the frame skips children that are not loaded
    // when it looks for the next one to activate.
    if (mdiChild_ && gMDI) gMDI->ChildUnloaded(this);
    if (gActiveWindow == this) {
        gActiveWindow = nullptr;
        if (owner_ && owner_->Loaded() && owner_->Visible()) owner_->Activate();
        else if (gMDI && gMDI != this && gMDI->Loaded() && gMDI->Visible()) gMDI->Activate();
    }
}

void Form::Activate() {
    if (!loaded_) return;
    // A child is never the active window while a frame exists: the frame becomes that, and the
    // child becomes the frame's active child further down.
    Form* top = (mdiChild_ && gMDI) ? static_cast<Form*>(gMDI) : this;
    if (gActiveWindow != top) {
        Form* old = gActiveWindow;
        // The new window is recorded before the old one's Form_Deactivate, so that handler can
        // already ask which window is active.
        gActiveWindow = top;
        if (old && old->Loaded()) old->Form_Deactivate();
        top->Notify(Change{"Active", Change::Action});
        top->Form_Activate();
    }
    if (mdiChild_ && gMDI) gMDI->ActivateChild(this);
}

void Form::BringToFront() {
    if (!loaded_ || !visible_) return;
    Activate();
    Notify(Change{"Raise", Change::Action});
}

// ---- Geometry

void Form::BorderStyle(int v) {
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    Changed("BorderStyle");
}

// The width in twips the borders take from the form: with the default 120, a form 9600 wide has
// 9480 to lay out controls in.
float Form::NonClientWidth() const {
    switch (borderStyle_) {
        case vbBSNone: return 0;
        case vbFixedToolWindow:
        case vbSizableToolWindow: return 90;
        default: return 120;
    }
}

float Form::NonClientHeight() const {
    float h = 0;
    switch (borderStyle_) {
        case vbBSNone: h = 0; break;
        case vbFixedToolWindow:
        case vbSizableToolWindow: h = 330; break;
        default: h = 465; break;
    }
    // One visible top-level menu is enough for a bar, so 300 is added once: 465 becomes 765 with
    // the default border. A child adds nothing, since its menus appear in the frame's bar.
    if (!mdiChild_) {
        std::vector<Menu*> bar = IsMDIForm() ? static_cast<const MDIForm*>(this)->MenuBar() : Menus();
        for (Menu* m : bar)
            if (m->Visible()) {
                h += 300;
                break;
            }
    }
    return h;
}

float Form::Left() const {
    // The answer for a maximised form is computed; left_ keeps the normal position, which counts
    // again once the form is restored. With the 120 twip border, -60 puts the client area's left
    // edge at 0.
    if (windowState_ == vbMaximized) return mdiChild_ ? -60 : -60;
    return left_;
}
float Form::Top() const {
    if (windowState_ == vbMaximized) return -60;
    return top_;
}
float Form::Width() const {
    if (windowState_ == vbMaximized) {
        // The border is added on top of the frame's free area, so the child's own ScaleWidth comes
        // out equal to that area.
        if (mdiChild_ && gMDI) return gMDI->ScaleWidth() + NonClientWidth();
        return Screen().Width() + NonClientWidth();
    }
    if (windowState_ == vbMinimized) return 2400;
    return width_;
}
float Form::Height() const {
    if (windowState_ == vbMaximized) {
        if (mdiChild_ && gMDI) return gMDI->ScaleHeight() + NonClientHeight();
        return Screen().Height() + NonClientWidth();
    }
    // A minimised form is just its non-client part, which makes ScaleHeight 0.
    if (windowState_ == vbMinimized) return NonClientHeight();
    return height_;
}
// Kept from going negative: a form 100 wide with a 120 border has 0 inside, not -20.
float Form::ScaleWidth() const { return std::max(0.0f, Width() - NonClientWidth()); }
float Form::ScaleHeight() const { return std::max(0.0f, Height() - NonClientHeight()); }

void Form::CheckSizable() const {
    if (windowState_ != vbNormal) vb::Raise(384, "A form can't be moved or sized while minimized or maximized");
}

// The way the position and size setters, Move and the user's sizing all end. It raises 384 unless
// the form is in its normal state, and refuses negative sizes before storing anything.
void Form::SetGeometry(float l, float t, float w, float h, bool raiseResize) {
    CheckSizable();
    if (w < 0 || h < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // Compared before the fields are overwritten, so setting the same values again sends no notice
    // and raises no Resize.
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
        // Docked controls are placed before Form_Resize, which can then arrange the others around
        // them.
        LayoutDocked();
        if (raiseResize) RaiseResize();
    }
}

void Form::Left(float v) { SetGeometry(v, top_, width_, height_, true); }
void Form::Top(float v) { SetGeometry(left_, v, width_, height_, true); }
void Form::Width(float v) { SetGeometry(left_, top_, v, height_, true); }
void Form::Height(float v) { SetGeometry(left_, top_, width_, v, true); }
void Form::Move(float left, float top, float width, float height) {
    // For example, a top of -1e30f lies below kKeep and leaves top_ as it is; left has no such
    // test and is always taken.
    SetGeometry(left, top < kKeep ? top_ : top, width < kKeep ? width_ : width, height < kKeep ? height_ : height,
                true);
}

// The user's sizing is dropped while another form is modal or this one is not in its normal state,
// where SetGeometry would raise 384.
void Form::UserResize(float width, float height) {
    if (windowState_ != vbNormal || !AcceptsInput()) return;
    SetGeometry(left_, top_, width, height, true);
    UserSized();
}

void Form::UserMove(float left, float top) {
    // Where the window manager put a window the program placed is where it
    // stands, whatever else holds the program's input meanwhile.
    if (windowState_ != vbNormal || (left == left_ && top == top_)) return;
    SetGeometry(left, top, width_, height_, false);
    UserSized();
}

void Form::UserWindowState(int state) {
    if (windowState_ == state) return;
    // UserSized follows the changes the user makes and not those made through the property
    // setters, which lets a form tell the two apart.
    WindowState(state);
    UserSized();
}

void Form::RaiseResize() {
    // Sizes set before loading, such as those in the MDIForm constructor, therefore reach no
    // handler.
    if (loaded_) Form_Resize();
}

void Form::WindowState(int s) {
    if (s < vbNormal || s > vbMaximized) vb::Raise(vb::err::InvalidPropertyValue);
    if (windowState_ == s) return;
    // A shown child maximised is the one the workspace shows: it becomes
    // the active child first, so that its Resize already finds itself the
    // active one (and a maximised child before it gives way to it).
    if (s == vbMaximized && mdiChild_ && gMDI && loaded_ && visible_ && gMDI->ActiveForm() != this) {
        Activate();
        // Activating may have maximised this form already, when it took over from a maximised
        // sibling, or a handler may have unloaded it.
        if (windowState_ == s || !loaded_) return;
    }
    // The old state cannot be minimised here, as equal states returned above. A maximised form
    // that is minimised thus comes back maximised through Unminimize.
    if (s == vbMinimized) stateBeforeMinimized_ = windowState_;
    windowState_ = s;
    Changed("WindowState");
    LayoutDocked();
    RaiseResize();
}

void Form::Unminimize() {
    if (windowState_ == vbMinimized) WindowState(stateBeforeMinimized_);
}

void Form::Visible(bool v) {
    if (v) Show();
    else Hide();
}

void Form::Enabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Changed("Enabled");
}

void Form::ControlChanged(Control* c, std::string_view property) {
    if (c->Align() != vbAlignNone &&
        (property == "Visible" || property == "Height" || property == "Width"))
        LayoutDocked();
}

// Gives each docked control a strip of the client area and shrinks what remains. Top and bottom go
// first and span the full width; left and right share the height between them. With 6000 of
// height, a 400 bar on top and a 300 bar below, a left bar becomes 5300 high.
void Form::LayoutDocked() {
    // Sizing a docked control can lead back here through ControlChanged; the flag stops that
    // recursion.
    if (layingOut_) return;
    layingOut_ = true;
    float top = 0, left = 0;
    // Calls the base versions on purpose: the frame's overrides already subtract the docked
    // controls, which would then be counted twice.
    float right = Form::ScaleWidth(), bottom = Form::ScaleHeight();
    auto place = [&](int align) {
        // Controls docked to the same edge stack in list order, the first one outermost. Hidden
        // controls take no space, and those inside a container are not docked to the form.
        for (Control* c : controls_) {
            if (c->Align() != align || !c->Visible() || c->Container()) continue;
            switch (align) {
                case vbAlignTop:
                    c->SetGeometry(left, top, std::max(0.0f, right - left), c->Height());
                    top += c->Height();
                    break;
                case vbAlignBottom:
                    bottom -= c->Height();
                    c->SetGeometry(left, bottom, std::max(0.0f, right - left), c->Height());
                    break;
                case vbAlignLeft:
                    c->SetGeometry(left, top, c->Width(), std::max(0.0f, bottom - top));
                    left += c->Width();
                    break;
                case vbAlignRight:
                    right -= c->Width();
                    c->SetGeometry(right, top, c->Width(), std::max(0.0f, bottom - top));
                    break;
            }
        }
    };
    try {
        place(vbAlignTop);
        place(vbAlignBottom);
        place(vbAlignLeft);
        place(vbAlignRight);
    } catch (...) {
        layingOut_ = false;
        throw;
    }
    layingOut_ = false;
    // A maximised child fills the frame's client area: when that area
    // changes (the frame resized, a docked bar shown, hidden or resized),
    // the child is resized with it.
    if (auto* mdi = dynamic_cast<MDIForm*>(this)) {
        static std::map<const Form*, std::pair<float, float>> lastArea;
        const std::pair<float, float> area{mdi->ScaleWidth(), mdi->ScaleHeight()};
        auto& last = lastArea[this];
        // The last area is remembered for each frame, so a layout that leaves the free area
        // unchanged raises no Resize in the maximised children.
        if (last != area) {
            last = area;
            for (Form* child : mdi->Children())
                if (child->Loaded() && child->WindowState() == vbMaximized) child->RaiseResize();
        }
    }
}

// ---- Focus and keys

Control* Form::FirstFocusable() const { return NextFocusable(nullptr, false); }

// Finds the control Tab leads to, or the first in tab order when from is null or cannot hold the
// focus now. Returns null when no control qualifies.
Control* Form::NextFocusable(Control* from, bool backwards) const {
    std::vector<Control*> order;
    for (Control* c : controls_)
        if (c->CanTakeFocus() && c->TabStop() && c->VisibleOnScreen() && c->EnabledForInput()) order.push_back(c);
    if (order.empty()) return nullptr;
    // Stable, so controls with equal TabIndex keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    if (!from) return order.front();
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return order.front();
    std::size_t i = static_cast<std::size_t>(it - order.begin());
    std::size_t n = order.size();
    // Wraps at both ends. Adding n before subtracting keeps the unsigned index from underflowing:
    // with 3 controls, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return order[backwards ? (i + n - 1) % n : (i + 1) % n];
}

// Focuses the form's last active control, else the first that can take it. With no such control
// the form itself takes the focus, shown by gFocus being null and Form_GotFocus being raised.
void Form::SetFocus() {
    if (!loaded_ || !visible_ || !enabled_) vb::Raise(vb::err::InvalidProcedureCall);
    Control* c = activeControl_;
    if (!c || !c->CanTakeFocus() || !c->VisibleOnScreen() || !c->EnabledForInput()) c = FirstFocusable();
    if (c) {
        Activate();
        c->SetFocus();
        return;
    }
    if (gFocus) {
        Control* old = gFocus;
        gFocus = nullptr;
        old->LostFocus();
    }
    Activate();
    Form_GotFocus();
}

void Form::RedrawFrame() { Notify(Change{"Frame", Change::Action}); }

void Form::ShowCaptionNotice(const std::string& text, std::uint32_t ms) {
    notice_ = text;
    // Numbers this notice, so the timer of an earlier one cannot clear a later one: the first
    // timer holds 1, finds 2 and leaves the text alone.
    const int mine = ++*notices_;
    Changed("Caption");
    // The timer may fire after the form is gone. The weak pointer finds that out before this is
    // touched.
    PostAfter(PauseAsRun(ms), [this, alive = std::weak_ptr<int>(notices_), mine] {
        const std::shared_ptr<int> n = alive.lock();
        if (!n || *n != mine) return;
        notice_.clear();
        Changed("Caption");
    });
}

void Form::Refresh() {
    Notify(Change{"Refresh", Change::Action});
    if (loaded_ && visible_) Form_Paint();
}

void Form::ShowNow() {
    // Differs from Refresh in the index 1 it sends, which lets the peer tell the two apart.
    Notify(Change{"Refresh", Change::Action, 1});
    if (loaded_ && visible_) Form_Paint();
}

// Returns whether the key belonged to a menu. A child searches the frame's bar, which may show the
// child's own menus or the frame's.
bool Form::TryShortcut(int keyCode, int shift) {
    std::vector<Menu*> bar;
    if (mdiChild_ && gMDI) bar = gMDI->MenuBar();
    else if (IsMDIForm()) bar = static_cast<MDIForm*>(this)->MenuBar();
    else bar = Menus();
    // Depth first, so an item's parents can be opened before it runs.
    std::vector<Menu*> path;
    std::function<Menu*(Menu*)> find = [&](Menu* m) -> Menu* {
        // A disabled menu blocks everything beneath it. Visibility is not tested, so items of a
        // hidden menu still answer to their shortcuts.
        if (!m->Enabled()) return nullptr;
        if (m->ShortcutKey() == keyCode && m->ShortcutShift() == shift && m->ShortcutKey()) return m;
        path.push_back(m);
        for (Menu* child : m->Items())
            if (Menu* hit = find(child)) return hit;
        // Popped only on a miss; on a hit, path is left holding the parents from the outermost
        // inwards, ready to be opened in that order.
        path.pop_back();
        return nullptr;
    };
    for (Menu* top : bar) {
        path.clear();
        if (Menu* hit = find(top)) {
            // The menus an item sits in are "opened" first, as the system
            // does to let the program update them; the item must still be
            // enabled afterwards.
            for (Menu* m : path) m->Click();
            if (hit->Enabled()) hit->Click();
            // The key counts as used even when opening the menus has disabled the item, so it does
            // not go on to the focused control.
            return true;
        }
    }
    return false;
}

// Takes one key press through its stages: menu shortcut, KeyDown, the dialog keys Enter, Escape
// and Tab, KeyPress, then KeyUp. With KeyPreview the form hears each stage before the target does,
// and a handler that sets the value to 0 swallows that stage. A null target means that the form
// itself has the focus.
void Form::RouteKey(Control* target, int keyCode, int shift, int ascii) {
    if (!loaded_) return;
    HeldModifiers held(shift);
    if (keyCode) Keyboard().SetKey(keyCode, true);
    // Marks the key as up again on every way out, including the early returns and an exception
    // from a handler.
    struct Release {
        int key;
        ~Release() {
            if (key) Keyboard().SetKey(key, false);
        }
    } release{keyCode};

    if (keyCode && TryShortcut(keyCode, shift)) return;

    // Enter and Escape that end the naming of a tree's node are the tree's:
    // they press neither the default nor the cancel button.
    const auto* tree = dynamic_cast<const TreeView*>(target);
    // Read before the handlers run, because the tree's own handling of the key may end the naming
    // and the answer would then be lost.
    const bool naming = tree && tree->EditingNode() != nullptr;
    int k = keyCode;
    if (KeyPreview()) Form_KeyDown(k, shift);
    if (k) {
        if (target) k = target->HandleKeyDown(k, shift);
        else if (!KeyPreview()) Form_KeyDown(k, shift);
    }
    bool charConsumed = false;
    if ((k == vbKeyReturn || k == vbKeyEscape) && naming) {
        // the tree's own key: it ends the naming
    } else if (k == vbKeyReturn || k == vbKeyEscape) {
        bool multiLine = false;
        if (auto* tb = dynamic_cast<TextBox*>(target)) multiLine = tb->MultiLine();
        bool onButton = dynamic_cast<CommandButton*>(target) != nullptr;
        // Enter in a multi-line text box belongs to the text and presses no default button; Escape
        // still reaches the cancel button.
        if (!multiLine || k == vbKeyEscape) {
            // Walks a copy, as the Click handler may add or remove controls.
            for (Control* c : std::vector<Control*>(controls_)) {
                auto* b = dynamic_cast<CommandButton*>(c);
                if (!b || !b->VisibleOnScreen() || !b->EnabledForInput()) continue;
                // A focused button takes Enter itself, in the step after this loop, rather than
                // yielding to the default button.
                bool match = k == vbKeyReturn ? (b->Default() && !onButton) : b->Cancel();
                if (match) {
                    // Keeps the character of the same key press from reaching KeyPress as well.
                    charConsumed = true;
                    b->Click();
                    break;
                }
            }
        }
        if (onButton && k == vbKeyReturn && !charConsumed) {
            charConsumed = true;
            target->Click();
        }
    } else if (k == vbKeyTab && target) {
        charConsumed = true;
        if (Control* next = NextFocusable(target, shift & vbShiftMask)) {
            // With a single focusable control, Tab leads back to it and raises no focus events.
            if (next != target) next->SetFocus();
        }
    } else if (k == vbKeySpace && target && !ascii) {
        // no character with it: nothing to do
    }
    // Depends on the character and not on k, so swallowing the key in KeyDown does not swallow its
    // character. The form may have been unloaded by a button pressed above.
    if (ascii && !charConsumed && loaded_) {
        int a = ascii;
        if (KeyPreview()) Form_KeyPress(a);
        if (a) {
            if (target) {
                // The returned character decides what follows: a space swallowed by a handler does
                // not press the button.
                a = target->HandleKeyPress(a);
                // Space presses a focused button or check box.
                if (a == ' ' && (dynamic_cast<CommandButton*>(target) || dynamic_cast<CheckBox*>(target) ||
                                 dynamic_cast<OptionButton*>(target)))
                    target->UserClick();
            } else if (!KeyPreview()) {
                Form_KeyPress(a);
            }
        }
    }
    // A dialog closed by its Enter key hears no KeyUp.
    if (!loaded_) return;
    Control* upTarget = target;
    // The release goes to where the focus is now: after Tab from one box to the next, the second
    // box gets the KeyUp.
    if (gFocus && gFocus != target && gFocus->Parent() == this) upTarget = gFocus;
    // Starts from the original key again, so a KeyDown handler that set it to 0 does not suppress
    // KeyUp.
    int u = keyCode;
    if (KeyPreview()) Form_KeyUp(u, shift);
    if (u) {
        if (upTarget) upTarget->HandleKeyUp(u, shift);
        else if (!KeyPreview()) Form_KeyUp(u, shift);
    }
}

void Form::UserKey(int keyCode, int shift, int ascii) {
    if (loaded_ && AcceptsInput()) RouteKey(nullptr, keyCode, shift, ascii);
}

// ---- Mouse and drops

void Form::UserMouseDown(int button, int shift, float x, float y) {
    if (!loaded_ || !AcceptsInput()) return;
    HeldModifiers held(shift);
    Keyboard().SetButton(button, true);
    // Activation and focus events come before the mouse events, so the MouseDown handlers already
    // find this form active.
    UserActivate();
    Form_MouseDown(button, shift, x, y);
    MouseDown(button, shift, x, y);
}
void Form::UserMouseUp(int button, int shift, float x, float y) {
    // Done before the input check: if the press opened a modal form, the release must still be
    // recorded or the button would stay held.
    Keyboard().SetButton(button, false);
    if (!loaded_ || !AcceptsInput()) return;
    Form_MouseUp(button, shift, x, y);
    MouseUp(button, shift, x, y);
}
void Form::UserMouseMove(int button, int shift, float x, float y) {
    if (!loaded_ || !AcceptsInput()) return;
    Form_MouseMove(button, shift, x, y);
}
void Form::UserClick(float x, float y) {
    UserMouseDown(vbLeftButton, 0, x, y);
    UserMouseUp(vbLeftButton, 0, x, y);
    // Asked again because the press or release handlers may have unloaded the form or shown a
    // modal one.
    if (loaded_ && AcceptsInput()) Form_Click();
}

void Form::UserActivate() {
    if (!loaded_ || !visible_ || !AcceptsInput()) return;
    Activate();
    Control* c = activeControl_;
    if (!c || !c->CanTakeFocus() || !c->VisibleOnScreen() || !c->EnabledForInput()) c = FirstFocusable();
    // A control that already has the focus is left alone, so clicking the form raises no needless
    // focus events.
    if (c && !c->HasFocus()) c->SetFocus();
}

int Form::UserDrop(DataObject& data, float x, float y, int button, int shift) {
    if (!loaded_ || !visible_ || !AcceptsInput() || OLEDropMode() != vbOLEDropManual) return vbDropEffectNone;
    int effect = vbDropEffectCopy;
    Form_OLEDragOver(data, effect, button, shift, x, y, vbEnter);
    // Each drag step starts from copy again, so an effect set on entering does not carry over; the
    // one chosen in the over step is what the drop handler receives.
    effect = vbDropEffectCopy;
    Form_OLEDragOver(data, effect, button, shift, x, y, vbOver);
    int drop = effect;
    Form_OLEDragDrop(data, drop, button, shift, x, y);
    return drop;
}

int Form::UserDragOver(DataObject& data, int state, float x, float y, int button, int shift) {
    if (!loaded_ || !visible_ || !AcceptsInput() || OLEDropMode() != vbOLEDropManual) return vbDropEffectNone;
    int effect = vbDropEffectCopy;
    Form_OLEDragOver(data, effect, button, shift, x, y, state);
    return effect;
}

void Form::UserDragDrop(Control& source, float x, float y) {
    if (loaded_ && visible_) {
        Form_DragOver(&source, x, y, vbEnter);
        Form_DragOver(&source, x, y, vbOver);
        Form_DragDrop(&source, x, y);
    }
    // Outside the check, so the source's drag ends even when this form is hidden and takes no
    // drop.
    source.Drag(2);
}

void Form::PopupMenu(Menu& menu, int flags, float x, float y) {
    menu.Click();  // the menu opens: the program sets its items
    Menu* chosen = CurrentServices().PopupMenu(*this, menu, x, y);
    if (!chosen) return;
    // Checks the menus between the chosen item and the popup: a disabled one on the way blocks the
    // item even if the item itself is enabled.
    for (Menu* m = chosen->ParentMenu(); m && m != &menu; m = m->ParentMenu())
        if (!m->Enabled()) return;
    if (chosen->Enabled() && !chosen->IsSeparator()) chosen->Click();
}

// ---------------------------------------------------------------- MDIForm

MDIForm::MDIForm(std::string name) : Form(std::move(name), false) {
    // Children find their frame through this variable alone, so the frame must exist before a
    // child is loaded for the two to be joined.
    gMDI = this;
    BackColor(vbApplicationWorkspace);
    Width(9600);
    Height(7200);
}

MDIForm::~MDIForm() {
    // Runs before the base destructor, which therefore no longer sees this frame as the current
    // one.
    if (gMDI == this) gMDI = nullptr;
}

// The active child's menus replace the frame's own entirely; a child without menus leaves the
// frame's bar in place.
std::vector<Menu*> MDIForm::MenuBar() const {
    if (active_) {
        std::vector<Menu*> own = active_->Menus();
        if (!own.empty()) return own;
    }
    return Menus();
}

// What docked side controls leave for the children: 9480 inside with a visible left bar 2000 wide
// gives 7480.
float MDIForm::ScaleWidth() const {
    float w = Form::ScaleWidth();
    for (Control* c : Controls())
        if ((c->Align() == vbAlignLeft || c->Align() == vbAlignRight) && c->Visible()) w -= c->Width();
    return std::max(0.0f, w);
}

float MDIForm::ScaleHeight() const {
    float h = Form::ScaleHeight();
    for (Control* c : Controls())
        if ((c->Align() == vbAlignTop || c->Align() == vbAlignBottom) && c->Visible()) h -= c->Height();
    return std::max(0.0f, h);
}

void MDIForm::ChildLoaded(Form* child) {
    // children_ keeps load order. The child enters zorder_ only when it is first activated.
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
    Notify(Change{"Children", Change::Inserted, static_cast<int>(children_.size()) - 1});
}

void MDIForm::ChildShown(Form* child) {
    if (!Loaded()) return;
    child->Activate();
}

// zorder_ runs from the most recently active to the least, so the first shown match is the one the
// user worked in last.
Form* MDIForm::NextChildAfter(Form* leaving) const {
    for (Form* f : zorder_)
        if (f != leaving && f->Loaded() && f->Visible()) return f;
    return nullptr;
}

void MDIForm::ChildHidden(Form* child) {
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), child), zorder_.end());
    // Sent to the back rather than dropped, since a hidden child is still loaded and can be shown
    // again.
    zorder_.push_back(child);
    if (active_ != child) return;
    Form* next = NextChildAfter(child);
    active_ = next;
    // The view is told which child is active now: left to itself it keeps
    // the hidden one active, and the one the program goes on with is drawn
    // as inactive, the keys going elsewhere.
    Notify(Change{"ActiveForm"});
    Notify(Change{"MenuBar"});
    KeepWorkspaceMaximized(child, next);
    child->Form_Deactivate();
    // The calls above can run handlers that activate another child; next is told of its activation
    // only if it is still the active one.
    if (next && active_ == next) next->Form_Activate();
}

// The child shown in place of a maximised one that went is maximised too.
void MDIForm::KeepWorkspaceMaximized(Form* gone, Form* next) {
    // A minimised successor stays minimised. The caller has already made next the active child, so
    // setting its state does not activate it a second time.
    if (next && next->Loaded() && gone->WindowState() == vbMaximized && next->WindowState() == vbNormal)
        next->WindowState(vbMaximized);
}

void MDIForm::ChildUnloaded(Form* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        // Taken before the erase, as the peer is told the place the child had.
        int index = static_cast<int>(it - children_.begin());
        children_.erase(it);
        Notify(Change{"Children", Change::Removed, index});
    }
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), child), zorder_.end());
    if (active_ != child) return;
    Form* next = NextChildAfter(child);
    active_ = next;
    // As for a hidden child: left to itself the view brings its own choice
    // to the front, and the header's record is not the one the user sees.
    Notify(Change{"ActiveForm"});
    Notify(Change{"MenuBar"});
    KeepWorkspaceMaximized(child, next);
    if (next && active_ == next) next->Form_Activate();
}

// Makes a child active and moves it to the front of the stacking order. The order is new active
// child, window states, notices to the peer, then the old child's Form_Deactivate and the new
// one's Form_Activate.
void MDIForm::ActivateChild(Form* child) {
    if (active_ == child || !child->Loaded()) return;
    Form* old = active_;
    // The new child is the active form before the old one hears it lost
    // the activation: its Deactivate already sees the new ActiveForm.
    active_ = child;
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), child), zorder_.end());
    zorder_.insert(zorder_.begin(), child);
    // The workspace stays maximised: a child made active while the one
    // before was maximised takes its place maximised, and the one before
    // goes back to its own size behind it.
    if (old && old->Loaded() && old->Visible() && old->WindowState() == vbMaximized && child->Visible() &&
        child->WindowState() == vbNormal) {
        old->WindowState(vbNormal);
        // Restoring the old child runs its Resize handler, which may have activated or unloaded
        // something, so the new child is checked before it is maximised.
        if (active_ == child && child->Loaded()) child->WindowState(vbMaximized);
    }
    Notify(Change{"ActiveForm"});
    Notify(Change{"MenuBar"});
    if (old && old->Loaded()) old->Form_Deactivate();
    if (active_ == child && child->Loaded()) child->Form_Activate();
}

void MDIForm::Arrange(int arrangement) {
    if (arrangement < vbCascade || arrangement > vbArrangeIcons) vb::Raise(vb::err::InvalidPropertyValue);
    std::vector<Form*> shown;
    for (Form* f : children_)
        if (f->Visible()) shown.push_back(f);
    const float W = ScaleWidth(), H = ScaleHeight();
    std::vector<Form*> normal, icons;
    // Minimised children are kept apart, because moving them through Move would raise 384.
    for (Form* f : shown) (f->WindowState() == vbMinimized ? icons : normal).push_back(f);
    auto place = [](Form* f, float l, float t, float w, float h) {
        // A maximised child must return to normal first, for the same reason.
        if (f->WindowState() == vbMaximized) f->WindowState(vbNormal);
        f->Move(l, t, w, h);
    };
    const std::size_t n = normal.size();
    switch (arrangement) {
        case vbCascade: {
            // Each window sits 450 further right and down, so the third starts at 900, 900. The
            // size is three quarters of the workspace but at least 1500 by 1000: 8000 wide gives
            // 6000, 1600 gives 1500.
            const float step = 450;
            for (std::size_t i = 0; i < n; ++i)
                place(normal[i], step * i, step * i, std::max(1500.0f, W * 0.75f), std::max(1000.0f, H * 0.75f));
            break;
        }
        case vbTileHorizontal:
            // Three children in a height of 6000 get 2000 each, at 0, 2000 and 4000. With no
            // children the loop does not run, so nothing is divided by zero.
            for (std::size_t i = 0; i < n; ++i) place(normal[i], 0, H / n * i, W, H / n);
            break;
        case vbTileVertical:
            for (std::size_t i = 0; i < n; ++i) place(normal[i], W / n * i, 0, W / n, H);
            break;
        case vbArrangeIcons:
            break;
    }
    // Minimised children line up along the bottom in every arrangement.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Written to the fields directly, since Move refuses a minimised form; the peer is
        // therefore told by hand. The step of 2400 equals the width a minimised form reports.
        icons[i]->left_ = 2400.0f * i;
        icons[i]->top_ = H - icons[i]->NonClientHeight();
        icons[i]->Changed("Left");
        icons[i]->Changed("Top");
    }
    Notify(Change{"Arrange", Change::Action, arrangement});
}

// Asks the frame and then each loaded child before anything is unloaded, so one refusal at this
// stage leaves the whole set as it was.
bool MDIForm::RunQueryUnload(int unloadMode) {
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel) return false;
    for (Form* child : std::vector<Form*>(children_)) {
        if (!child->Loaded()) continue;
        int c = 0;
        child->Form_QueryUnload(c, vbFormMDIForm);
        if (c) return false;
    }
    return true;
}

// Unloads the children one by one and asks the frame's own Form_Unload last. A refusal midway
// stops the process, but the children unloaded before it stay unloaded.
bool MDIForm::RunUnload() {
    for (Form* child : std::vector<Form*>(children_)) {
        if (!child->Loaded()) continue;
        // Makes an Unload that the child's handler calls on itself return at once, as it would in
        // Form::Unload.
        child->unloading_ = true;
        bool ok = child->RunUnload();
        child->unloading_ = false;
        if (!ok) return false;
        child->FinishUnload();
    }
    int cancel = 0;
    Form_Unload(cancel);
    return cancel == 0;
}

// Takes the forms down from the last loaded to the first, going straight to FinishUnload so that
// their own handlers cannot refuse.
void EndAllForms() {
    std::vector<Form*> forms = Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        Form* f = *it;
        // A form an earlier one took with it is gone already.
        auto now = Forms();
        // The pointer is looked up in a fresh list before it is followed, because the form behind
        // it may have been destroyed meanwhile.
        if (std::find(now.begin(), now.end(), f) == now.end() || !f->loaded_) continue;
        f->FinishUnload();
    }
}

}  // namespace ui
