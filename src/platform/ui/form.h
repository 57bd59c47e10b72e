// Forms: the windows of the program, their life (Load, Show, Hide, Unload
// with QueryUnload), activation and focus, the forms collection, the MDI frame
// with its children, and FormRef, the default instance that loads its form
// when the program first touches it.
//
// A form class derives from Form, holds its controls as members, sets their
// designed values and wires their events in its constructor, and overrides
// the Form_* handlers it has (Form_Load, Form_QueryUnload, ...).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/event.h"
#include "platform/ui/picture.h"

namespace ui {

class Menu;
class MDIForm;

// Show modes.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// Window states.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;

// Why a form is being unloaded (QueryUnload's UnloadMode).
inline constexpr int vbFormControlMenu = 0;  // the user closed it
inline constexpr int vbFormCode = 1;         // Unload from code
inline constexpr int vbAppWindows = 2;       // the session ends
inline constexpr int vbAppTaskManager = 3;
inline constexpr int vbFormMDIForm = 4;      // its MDI frame is closing
inline constexpr int vbFormOwner = 5;        // its owner is closing

// Border styles.
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;
inline constexpr int vbSizable = 2;
inline constexpr int vbFixedDialog = 3;
inline constexpr int vbFixedToolWindow = 4;
inline constexpr int vbSizableToolWindow = 5;

// MDI Arrange.
inline constexpr int vbCascade = 0;
inline constexpr int vbTileHorizontal = 1;
inline constexpr int vbTileVertical = 2;
inline constexpr int vbArrangeIcons = 3;

class Form : public vb::Object {
public:
    explicit Form(std::string name, bool mdiChild = false);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }
    long hWnd() const { return hwnd_; }
    bool MDIChild() const { return mdiChild_; }
    virtual bool IsMDIForm() const { return false; }

    // ---- Life ----
    bool Loaded() const { return loaded_; }
    // True once the form was unloaded; a FormRef then makes a fresh one.
    bool WasUnloaded() const { return unloaded_; }
    // Inside its Load event.
    bool Loading() const { return inLoad_; }
    // Loads without showing: joins the forms collection, raises Load. Inside
    // Load the form already counts as loaded.
    void Load();
    // Shows (loading first): modeless returns at once; modal runs a nested
    // loop until the form is hidden or unloaded. Raises 400 for a modal show
    // of a form that is already shown.
    void Show(int modal = vbModeless, Form* owner = nullptr);
    void Hide();
    // Runs QueryUnload and Unload; either may cancel. Returns true when the
    // form was unloaded. Its timers stop and it leaves the forms collection.
    bool Unload(int unloadMode = vbFormCode);
    // The user closes the window (the close button).
    bool UserClose() { return Unload(vbFormControlMenu); }
    Form* Owner() const { return owner_; }
    bool Modal() const { return modalDepth_ > 0; }
    // Being shown modal, from before its window first shows: a view makes
    // that window modal from its first showing.
    bool ShowingModal() const { return showingModal_ || modalDepth_ > 0; }
    // Whether the user can work this window now: it is enabled, and no
    // modal form is up other than it or a window it owns.
    bool AcceptsInput() const;

    // ---- Properties ----
    UI_PROPERTY(std::string, Caption, "")
    UI_VARIANT_PROPERTY(Tag)
    UI_PROPERTY(std::int32_t, BackColor, vbButtonFace)
    UI_PROPERTY(std::int32_t, ForeColor, vbButtonText)
    UI_PROPERTY(PicturePtr, Icon, nullptr)
    UI_PROPERTY(PicturePtr, Picture, nullptr)
    UI_PROPERTY(int, MousePointer, vbDefault)
    UI_PROPERTY(PicturePtr, MouseIcon, nullptr)
    UI_PROPERTY(bool, KeyPreview, false)
    UI_PROPERTY(bool, ControlBox, true)
    UI_PROPERTY(bool, MinButton, true)
    UI_PROPERTY(bool, MaxButton, true)
    UI_PROPERTY(bool, ShowInTaskbar, true)
    UI_PROPERTY(bool, Moveable, true)
    UI_PROPERTY(int, StartUpPosition, 3)
    UI_PROPERTY(int, OLEDropMode, vbOLEDropNone)
    UI_PROPERTY(bool, AutoRedraw, false)
    UI_PROPERTY(FontInfo, Font, FontInfo{})
    // Stays above other programs' windows (tool windows of the program).
    UI_PROPERTY(bool, TopMost, false)
    // The frame at run time: a caption at all, a tool window's slim one, a
    // help button in it.
    UI_PROPERTY(bool, Titlebar, true)
    UI_PROPERTY(bool, ToolWindow, false)
    UI_PROPERTY(bool, WhatsThisButton, false)
public:
    int BorderStyle() const { return borderStyle_; }
    void BorderStyle(int v);

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    // Raise 384 while the form is minimised or maximised.
    void Left(float v);
    void Top(float v);
    void Width(float v);
    void Height(float v);
    void Move(float left, float top = -1e30f, float width = -1e30f, float height = -1e30f);
    // The client area in twips.
    virtual float ScaleWidth() const;
    virtual float ScaleHeight() const;
    float ScaleLeft() const { return 0; }
    float ScaleTop() const { return 0; }
    int WindowState() const { return windowState_; }
    // Setting an MDI child's state follows the desktop's MDI rules: a
    // shown child that is maximised becomes the active child.
    void WindowState(int s);
    // A minimised window comes back in the state it had before, maximised
    // or normal; a window that is not minimised keeps its state. What the
    // program does to bring a window back into view, so that it never
    // takes a maximised window out of its user's state.
    void Unminimize();
    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);

    // The control with the focus on this form (the last one that had it).
    Control* ActiveControl() const { return activeControl_; }
    // The controls in design order (menus included), and lookup by name
    // (case ignored; for a control array, its element `index`).
    const std::vector<Control*>& Controls() const { return controls_; }
    Control* FindControl(std::string_view name, int index = -1) const;
    // The top-level menus of this form, in order.
    std::vector<Menu*> Menus() const;

    // ---- Methods ----
    virtual void SetFocus();
    void Refresh();
    // Refresh, and the window drawn on the screen before the program goes
    // on, also when it was only just shown: for a notice put up before a
    // pause in which nothing is handled.
    void ShowNow();
    // The frame is drawn again, from the window's styles as they are now.
    void RedrawFrame();
    // A notice shown in the window's title in place of its caption for `ms`
    // (shortened as the program's pauses are), without holding the program
    // meanwhile: the caption keeps whatever the program sets in the time and
    // shows again when the notice's time is up. A later notice takes the
    // place of an earlier one.
    void ShowCaptionNotice(const std::string& text, std::uint32_t ms);
    // What the window's title shows: the notice while it lasts, else the
    // caption.
    const std::string& ShownCaption() const { return notice_.empty() ? Caption() : notice_; }
    // How the frame's Window menu names this child: its caption, unless
    // the child tells windows of one caption apart.
    virtual std::string WindowListText() const { return Caption(); }
    // Shows `menu`'s items at the mouse (or at x, y twips) and runs the
    // chosen item's Click before returning.
    void PopupMenu(Menu& menu, int flags = 0, float x = -1, float y = -1);

    // ---- Input, as a user gives it ----
    void UserClick(float x = 15, float y = 15);
    void UserMouseDown(int button, int shift, float x, float y);
    void UserMouseUp(int button, int shift, float x, float y);
    void UserMouseMove(int button, int shift, float x, float y);
    // The user activates the window (clicks its caption or picks it).
    void UserActivate();
    // The user resizes the window.
    void UserResize(float width, float height);
    // The user (or the window manager for them) moves the window, or puts
    // it in another state from its frame or its buttons.
    void UserMove(float left, float top);
    void UserWindowState(int state);
    // A key typed while the form itself has the focus (no control does).
    void UserKey(int keyCode, int shift = 0, int ascii = 0);
    int UserDrop(DataObject& data, float x = 15, float y = 15, int button = vbLeftButton, int shift = 0);
    // Data dragged over the form's own surface (state vbEnter, vbOver or
    // vbLeave); the effect its handler offers.
    int UserDragOver(DataObject& data, int state, float x = 15, float y = 15, int button = vbLeftButton,
                     int shift = 0);
    // A manual drag of `source` dropped on the form's own surface.
    void UserDragDrop(Control& source, float x = 15, float y = 15);

    // The view peer of the form.
    void AttachPeer(Peer* peer);
    Peer* GetPeer() const { return peer_; }

    // ---- Handlers a form class overrides ----
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Paint() {}
    virtual void Form_GotFocus() {}
    virtual void Form_LostFocus() {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    virtual void Form_KeyDown(int& KeyCode, int Shift) {}
    virtual void Form_KeyUp(int& KeyCode, int Shift) {}
    virtual void Form_KeyPress(int& KeyAscii) {}
    virtual void Form_MouseDown(int Button, int Shift, float X, float Y) {}
    virtual void Form_MouseUp(int Button, int Shift, float X, float Y) {}
    virtual void Form_MouseMove(int Button, int Shift, float X, float Y) {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) {}
    virtual void Form_Unload(int& Cancel) {}
    virtual void Form_DragDrop(Control* Source, float X, float Y) {}
    virtual void Form_DragOver(Control* Source, float X, float Y, int State) {}
    virtual void Form_OLEDragOver(DataObject& Data, int& Effect, int Button, int Shift, float X, float Y,
                                  int State) {}
    virtual void Form_OLEDragDrop(DataObject& Data, int& Effect, int Button, int Shift, float X, float Y) {}
    // After the user gave the window a size, place or state of their own
    // (none of the program's changes): a form that keeps them for its
    // next opening hears it here.
    virtual void UserSized() {}

    // ---- Heard by other objects ----
    // Raised after the form's own Form_MouseDown and Form_MouseUp, for an
    // object that works on the window (one that drags it by its client area).
    Event<int, int, float, float> MouseDown;  // Button, Shift, X, Y (twips)
    Event<int, int, float, float> MouseUp;

    // ---- For controls and the MDI frame ----
    void AddControl(Control* c);
    void RemoveControl(Control* c);
    void ControlChanged(Control* c, std::string_view property);
    void LayoutDocked();
    void FocusMoved(Control* c) { activeControl_ = c; }
    // Routes one key press to `target` (null: the form itself).
    void RouteKey(Control* target, int keyCode, int shift, int ascii);
    // Whether a menu shortcut of the menu bar this form shows takes the key;
    // runs the item when it does.
    bool TryShortcut(int keyCode, int shift);
    // Makes this form the active window (and, for a child, the active child).
    void Activate();
    // Makes it the active window and asks the desktop to show it above the
    // other programs' windows, even when the program counts it active
    // already (another program's window may stand over it).
    void BringToFront();
    // The first control in tab order that can take the focus.
    Control* FirstFocusable() const;
    Control* NextFocusable(Control* from, bool backwards) const;

protected:
    void Changed(std::string_view property);
    void Notify(const Change& c);
    // Non-client size of the window (borders, caption, menu bar).
    virtual float NonClientWidth() const;
    virtual float NonClientHeight() const;
    virtual bool RunQueryUnload(int unloadMode);
    virtual bool RunUnload();
    void FinishUnload();
    void RaiseResize();
    void CheckSizable() const;

private:
    friend class MDIForm;
    friend void EndAllForms();
    void SetGeometry(float l, float t, float w, float h, bool raiseResize);

    std::string name_;
    bool mdiChild_ = false;
    long hwnd_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool visible_ = false;
    bool enabled_ = true;
    bool shownOnce_ = false;
    bool unloading_ = false;
    bool inLoad_ = false;
    bool layingOut_ = false;
    int windowState_ = vbNormal;
    int stateBeforeMinimized_ = vbNormal;
    int borderStyle_ = vbSizable;
    int modalDepth_ = 0;
    bool showingModal_ = false;
    float left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
    Form* owner_ = nullptr;
    Control* activeControl_ = nullptr;
    std::vector<Control*> controls_;
    Peer* peer_ = nullptr;
    std::string notice_;
    // Counts the notices shown; a notice's end finds out from it whether the
    // form is still there and the notice still its own.
    std::shared_ptr<int> notices_ = std::make_shared<int>(0);
};

// The MDI frame. Its children are forms made with mdiChild = true.
class MDIForm : public Form {
public:
    explicit MDIForm(std::string name);
    ~MDIForm() override;
    bool IsMDIForm() const override { return true; }

    // The active child, or null. (Program code that reads through it with no
    // child uses Need(ActiveForm()), which raises 91.)
    Form* ActiveForm() const { return active_; }
    // The loaded children in load order (the Window list shows them so).
    std::vector<Form*> Children() const { return children_; }
    // The menus the frame's menu bar shows: the active child's when it has
    // any, else the frame's own.
    std::vector<Menu*> MenuBar() const;
    void Arrange(int arrangement);
    float ScaleWidth() const override;   // the client area less the docked bars
    float ScaleHeight() const override;

    // Handlers of the frame (its Form_* handlers forward to these).
    virtual void MDIForm_Load() {}
    virtual void MDIForm_Activate() {}
    virtual void MDIForm_Deactivate() {}
    virtual void MDIForm_Resize() {}
    virtual void MDIForm_Click() {}
    virtual void MDIForm_MouseDown(int Button, int Shift, float X, float Y) {}
    virtual void MDIForm_MouseUp(int Button, int Shift, float X, float Y) {}
    virtual void MDIForm_MouseMove(int Button, int Shift, float X, float Y) {}
    virtual void MDIForm_QueryUnload(int& Cancel, int UnloadMode) {}
    virtual void MDIForm_Unload(int& Cancel) {}
    virtual void MDIForm_DragDrop(Control* Source, float X, float Y) {}
    virtual void MDIForm_DragOver(Control* Source, float X, float Y, int State) {}
    void Form_Load() final { MDIForm_Load(); }
    void Form_Activate() final { MDIForm_Activate(); }
    void Form_Deactivate() final { MDIForm_Deactivate(); }
    void Form_Resize() final { MDIForm_Resize(); }
    void Form_Click() final { MDIForm_Click(); }
    void Form_MouseDown(int b, int s, float x, float y) final { MDIForm_MouseDown(b, s, x, y); }
    void Form_MouseUp(int b, int s, float x, float y) final { MDIForm_MouseUp(b, s, x, y); }
    void Form_MouseMove(int b, int s, float x, float y) final { MDIForm_MouseMove(b, s, x, y); }
    void Form_QueryUnload(int& c, int m) final { MDIForm_QueryUnload(c, m); }
    void Form_Unload(int& c) final { MDIForm_Unload(c); }
    void Form_DragDrop(Control* s, float x, float y) final { MDIForm_DragDrop(s, x, y); }
    void Form_DragOver(Control* s, float x, float y, int st) final { MDIForm_DragOver(s, x, y, st); }

    // ---- For the children ----
    void ChildLoaded(Form* child);
    void ChildShown(Form* child);
    void ChildHidden(Form* child);
    void ChildUnloaded(Form* child);
    void ActivateChild(Form* child);

protected:
    bool RunQueryUnload(int unloadMode) override;
    bool RunUnload() override;

private:
    friend class Form;
    Form* NextChildAfter(Form* leaving) const;
    void KeepWorkspaceMaximized(Form* gone, Form* next);
    Form* active_ = nullptr;
    std::vector<Form*> children_;  // load order
    std::vector<Form*> zorder_;    // front first
};

// The program's MDI frame (the one made last), or null.
MDIForm* TheMDIForm();
// The runtime's End: every loaded form leaves the forms collection at once,
// the last loaded first, without its QueryUnload or Unload event.
void EndAllForms();
// The modal form on top, or null when none is shown modally.
Form* TopModalForm();

// Told when any form loads or unloads: the desktop view makes and drops its
// windows here (and attaches its peers) before the form's Load runs.
class FormsObserver {
public:
    virtual ~FormsObserver() = default;
    virtual void FormLoaded(Form& form) = 0;
    virtual void FormUnloaded(Form& form) = 0;
};
void SetFormsObserver(FormsObserver* observer);

// The loaded forms in load order (a snapshot: a walk may unload forms).
std::vector<Form*> Forms();
// The first loaded form of that name, case ignored; null when none.
Form* FindForm(std::string_view name);
// The active window of the program: a top-level form or the MDI frame.
Form* ActiveWindow();
// The control with the focus in the whole program, or null.
Control* FocusedControl();
void SetFocusedControl(Control* c);  // for controls and forms only

// The desktop view learns of a form as it shows: the hook runs in Show each
// time the form becomes visible, before its peer hears of it, so the view can
// attach a peer to any form. Empty (the default): no view, as headless.
void SetShowHook(std::function<void(Form&)> hook);

// A form's default instance, or a handle to a new instance: the first touch
// makes the form and loads it; a touch after it was unloaded makes a fresh
// one from its designed values.
template <class T>
class FormRef {
public:
    FormRef() = default;
    T* operator->() { return &Get(); }
    T& operator*() { return Get(); }
    T& Get() {
        if (!p_ || p_->WasUnloaded()) {
            previous_ = std::move(p_);  // may still be running its own handler
            p_ = std::make_shared<T>();
        }
        if (!p_->Loaded() && !p_->WasUnloaded()) p_->Load();
        return *p_;
    }
    // The instance when it is loaded, without loading it.
    T* IfLoaded() const { return p_ && p_->Loaded() ? p_.get() : nullptr; }
    bool IsLoaded() const { return IfLoaded() != nullptr; }
    std::shared_ptr<T> Shared() {
        Get();
        return p_;
    }

private:
    std::shared_ptr<T> p_;
    std::shared_ptr<T> previous_;
};

}  // namespace ui
