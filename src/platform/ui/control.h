// The base of every control: the properties, methods and events all controls
// share, the link to the view peer that shows it, and the input path through
// which a user (the desktop view, or a test acting as one) works it.
//
// Properties are a getter and a setter of the same name: `txtTitle.Text()`
// reads, `txtTitle.Text("x")` writes. Positions and sizes are twips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/data_object.h"
#include "platform/ui/event.h"
#include "platform/ui/picture.h"
#include "platform/vb/variant.h"

namespace ui {

class Form;
class Control;

// What changed in a form or control, for its peer.
struct Change {
    enum Kind {
        Property,  // `property` has a new value
        Inserted,  // an entry `index` (0-based) was inserted into the list named `property`
        Removed,   // an entry `index` was removed
        Updated,   // an entry `index` changed
        Reset,     // the whole list changed
        Action,    // a method with a visible effect ran ("Refresh", "Arrange", "EnsureVisible", ...)
    };
    std::string_view property;
    Kind kind = Property;
    int index = -1;
};

// The view side of a form or control (a Qt widget in the desktop view). It is
// told of every change; user input comes back through the control's User*
// methods so the control's events fire.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void Changed(const Change& change) = 0;
    // The control or form is going away; the peer must forget it.
    virtual void Detached() {}
};

// Mouse buttons and shift bits as the events carry them.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// Mouse pointers.
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbHourglass = 11;
inline constexpr int vbSizeNS = 7;
inline constexpr int vbSizeWE = 9;
inline constexpr int vbCustom = 99;

// Drop and drag modes.
inline constexpr int vbOLEDropNone = 0;
inline constexpr int vbOLEDropManual = 1;
inline constexpr int vbOLEDropAutomatic = 2;
inline constexpr int vbOLEDragManual = 0;
inline constexpr int vbOLEDragAutomatic = 1;

// Alignment of docked controls.
inline constexpr int vbAlignNone = 0;
inline constexpr int vbAlignTop = 1;
inline constexpr int vbAlignBottom = 2;
inline constexpr int vbAlignLeft = 3;
inline constexpr int vbAlignRight = 4;

// The runtime's colour numbers for the system colours the program uses.
inline constexpr std::int32_t vbButtonFace = static_cast<std::int32_t>(0x8000000F);
inline constexpr std::int32_t vbApplicationWorkspace = static_cast<std::int32_t>(0x8000000C);
inline constexpr std::int32_t vbWindowBackground = static_cast<std::int32_t>(0x80000005);
inline constexpr std::int32_t vbWindowText = static_cast<std::int32_t>(0x80000008);
inline constexpr std::int32_t vbHighlight = static_cast<std::int32_t>(0x8000000D);
inline constexpr std::int32_t vbInactiveBorder = static_cast<std::int32_t>(0x8000000B);
inline constexpr std::int32_t vbButtonText = static_cast<std::int32_t>(0x80000012);
inline constexpr std::int32_t RGB(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

// Errors of the common controls' collections (nodes, list items, buttons,
// panels, images).
inline constexpr int kErrIndexOutOfBounds = 35600;
inline constexpr int kErrElementNotFound = 35601;
inline constexpr int kErrKeyNotUnique = 35602;
inline constexpr int kErrInvalidKey = 35603;
inline constexpr int kErrInvalidParent = 35614;

struct FontInfo {
    std::string Name = "MS Sans Serif";
    float Size = 8.25f;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethru = false;
    friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// Declares a plain property: getter, setter that tells the peer, and storage.
#define UI_PROPERTY(Type, Name, Init)                  \
public:                                                \
    const Type& Name() const { return m_##Name; }      \
    void Name(const Type& v) {                         \
        if (m_##Name == v) return;                     \
        m_##Name = v;                                  \
        Changed(#Name);                                \
    }                                                  \
                                                       \
private:                                               \
    Type m_##Name = Init;

// A property the program reads loosely (Tag): a Variant, always stored.
#define UI_VARIANT_PROPERTY(Name)                                      \
public:                                                                \
    const vb::Variant& Name() const { return m_##Name; }               \
    void Name(const vb::Variant& v) {                                  \
        m_##Name = v;                                                  \
        Changed(#Name);                                                \
    }                                                                  \
                                                                       \
private:                                                               \
    vb::Variant m_##Name = vb::Variant(std::string());

// A process-wide number standing for a window handle.
long NewWindowHandle();

class Control : public vb::Object {
public:
    // A control belongs to a form and sits in a container (a frame, picture
    // box or tab of that form; none means the form itself).
    Control(Form* form, std::string name, Control* container = nullptr);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The runtime's type name ("TextBox", "ComboBox", "RichTextBox",
    // "WebBrowser", ...), which the program tests to know a control's kind.
    virtual std::string TypeName() const = 0;
    // The value of the control's default property (the text of a text box,
    // the caption of a label, the value of a check box).
    virtual vb::Variant DefaultProperty() const { return vb::Variant(); }
    // Whether a control inside this one shows now (a tabbed dialog shows
    // only the controls of its current tab).
    virtual bool ShowsChild(const Control& child) const { return true; }
    // Whether the control can take the focus at all (labels, shapes, timers,
    // images and frames cannot).
    virtual bool CanTakeFocus() const { return true; }
    // The text a selection-aware control has selected; the runtime raises 438
    // for a control with no such property.
    virtual std::string SelText() const;
    // The edit controls' undo (EM_CANUNDO / EM_UNDO): whether the last user
    // edit can be taken back, and taking it back. Others answer false.
    virtual bool CanUndo() const { return false; }
    virtual void Undo() {}

    const std::string& Name() const { return name_; }
    // Index within a control array; -1 for a control that is not in one.
    int Index() const { return index_; }
    void SetIndex(int i) { index_ = i; }
    Form* Parent() const { return form_; }
    Form& ParentForm() const;  // loads the form when it is not loaded
    Control* Container() const { return container_; }
    void Container(Control* c);
    long hWnd() const { return hwnd_; }

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void Left(float v);
    void Top(float v);
    void Width(float v);
    void Height(float v);
    void Move(float left, float top = -1e30f, float width = -1e30f, float height = -1e30f);

    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    // Whether the user can see it: it and every container up to its form are
    // visible, and the form is shown.
    bool VisibleOnScreen() const;
    bool EnabledForInput() const;
    // Visible, enabled, and its form takes input (no other form is modal).
    bool AcceptsInput() const;

    const FontInfo& Font() const { return font_; }
    void Font(const FontInfo& f);
    const std::string& FontName() const { return font_.Name; }
    float FontSize() const { return font_.Size; }
    bool FontBold() const { return font_.Bold; }
    bool FontItalic() const { return font_.Italic; }
    bool FontUnderline() const { return font_.Underline; }
    bool FontStrikethru() const { return font_.Strikethru; }
    void FontName(const std::string& v);
    void FontSize(float v);
    void FontBold(bool v);
    void FontItalic(bool v);
    void FontUnderline(bool v);
    void FontStrikethru(bool v);

    UI_VARIANT_PROPERTY(Tag)
    UI_PROPERTY(std::string, ToolTipText, "")
    UI_PROPERTY(std::int32_t, BackColor, vbButtonFace)
    UI_PROPERTY(std::int32_t, ForeColor, vbButtonText)
    UI_PROPERTY(int, MousePointer, vbDefault)
    UI_PROPERTY(PicturePtr, MouseIcon, nullptr)
    UI_PROPERTY(PicturePtr, DragIcon, nullptr)
    UI_PROPERTY(int, TabIndex, 0)
    UI_PROPERTY(bool, TabStop, true)
    UI_PROPERTY(int, OLEDropMode, vbOLEDropNone)
    UI_PROPERTY(int, OLEDragMode, vbOLEDragManual)
    UI_PROPERTY(int, DragMode, 0)
    UI_PROPERTY(int, BorderStyle, 1)
    UI_PROPERTY(int, Appearance, 1)
    UI_PROPERTY(std::string, HelpContextID, "")
public:
    // Docking to an edge of the form (picture boxes, tool and status bars).
    int Align() const { return align_; }
    void Align(int a);

    // Moves the focus here: LostFocus of the control that had it, then this
    // control's GotFocus, both before SetFocus returns. Raises 5 when the
    // control cannot take the focus (hidden, disabled, or its form hidden).
    virtual void SetFocus();
    bool HasFocus() const;
    // Repaints now (the view is told; the model has nothing to redo).
    void Refresh();
    void ZOrder(int position = 0);
    // The manual drag of the runtime (vbBeginDrag 1, vbEndDrag 2, vbCancel 0).
    void Drag(int action = 1);
    bool Dragging() const { return dragging_; }

    // Events every control offers.
    Event<> Click;
    Event<> DblClick;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<int&, int> KeyDown;  // KeyCode (0 swallows the key), Shift
    Event<int&, int> KeyUp;
    Event<int&> KeyPress;      // KeyAscii (0 swallows the character)
    Event<int, int, float, float> MouseDown;  // Button, Shift, X, Y (twips, in the control)
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<Control*, float, float> DragDrop;        // Source, X, Y
    Event<Control*, float, float, int> DragOver;   // Source, X, Y, State
    Event<DataObject&, int&, int, int, float, float, int> OLEDragOver;  // Data, Effect, Button, Shift, X, Y, State
    Event<DataObject&, int&, int, int, float, float> OLEDragDrop;       // Data, Effect, Button, Shift, X, Y
    Event<DataObject&, int&> OLEStartDrag;        // Data, AllowedEffects
    Event<int&, bool&> OLEGiveFeedback;           // Effect, DefaultCursors
    Event<int&> OLECompleteDrag;                  // Effect
    Event<> Resize;                               // containers (picture boxes)

    // The view peer. Setting one replaces the old (which is told Detached).
    void AttachPeer(Peer* peer);
    Peer* GetPeer() const { return peer_; }

    // ---- Input, as a user gives it (the desktop view, or a test) ----
    // A mouse press, release and click at (x, y) twips with the left button.
    virtual void UserClick(float x = 15, float y = 15, int shift = 0);
    virtual void UserDblClick(float x = 15, float y = 15, int shift = 0);
    void UserMouseDown(int button, int shift, float x, float y);
    void UserMouseUp(int button, int shift, float x, float y);
    void UserMouseMove(int button, int shift, float x, float y);
    // Focus from a click or Tab; does nothing when the control cannot take it.
    void UserFocus();
    // One key press (down, character, up) through the form's key preview and
    // menu shortcuts to this control; `ascii` 0 for keys without a character.
    void UserKey(int keyCode, int shift = 0, int ascii = 0);
    // Typing a text, character by character.
    void UserType(std::string_view text);
    // A drop of `data` at (x, y): the drag enters, moves over and drops.
    // Returns the effect the control settled on.
    int UserDrop(DataObject& data, float x = 15, float y = 15, int button = vbLeftButton, int shift = 0);
    // One step of a drag passing over (vbEnter, vbOver, vbLeave) without a
    // drop; returns the effect the control would take.
    int UserDragOver(DataObject& data, int state, float x = 15, float y = 15, int button = vbLeftButton,
                     int shift = 0);
    // A manual drag (Drag method) of `source` arriving here: DragOver with
    // enter and over, then DragDrop; the source's drag ends.
    void UserDragDrop(Control& source, float x = 15, float y = 15);
    // A drag of this control's data: OLEStartDrag fills `data`; the effect
    // the target chose is reported by OLECompleteDrag. Returns the allowed
    // effects (0 when the drag was refused).
    int UserStartDrag(DataObject& data);
    void UserCompleteDrag(int effect);

    // Steps of a key press, for the form's routing. Each returns the key or
    // character after the handlers (0 = swallowed).
    virtual int HandleKeyDown(int keyCode, int shift);
    virtual int HandleKeyPress(int ascii);
    virtual void HandleKeyUp(int keyCode, int shift);

protected:
    void Changed(std::string_view property);
    void Notify(const Change& c);
    // Default processing of a key press and a character that got through the
    // handlers (a text box inserts it).
    virtual void DefaultKeyDown(int keyCode, int shift) {}
    virtual void DefaultKeyPress(int ascii) {}
    // What a click does before the Click event (a check box toggles, an
    // option button selects); the default raises Click.
    virtual void OnUserClick() { Click(); }
    // Automatic drop: the control takes the data itself.
    virtual void AutomaticDrop(DataObject& data, float x, float y) {}
    // Automatic drag: the control offers its selection.
    virtual void FillAutomaticDrag(DataObject& data) {}
    virtual void OnResized() {}
    virtual void OnEnabledChanged() {}
    virtual void OnVisibleChanged() {}
    void RaiseIfCannotFocus() const;
    // While a character beyond ASCII is typed, DefaultKeyPress gets -1 and
    // the character here.
    std::string typedText_;

public:
    // The form was loaded or unloaded (timers start and stop with it).
    virtual void FormLoaded() {}
    virtual void FormUnloaded() {}

protected:

private:
    friend class Form;
    void SetGeometry(float l, float t, float w, float h);

    Form* form_ = nullptr;
    Control* container_ = nullptr;
    std::string name_;
    int index_ = -1;
    long hwnd_ = 0;
    float left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
    bool visible_ = true;
    bool enabled_ = true;
    int align_ = vbAlignNone;
    bool dragging_ = false;
    FontInfo font_;
    Peer* peer_ = nullptr;
};

// Raises 91 ("Object variable or With block variable not set") for a null
// object, the runtime's answer to using Nothing; returns the object otherwise.
template <class T>
T& Need(T* p) {
    if (!p) vb::Raise(vb::err::ObjectVariableNotSet);
    return *p;
}

// How many times the user has given some control the focus (a click or Tab
// into it). A delayed focus move of the program notes the count when it is
// armed and leaves the focus alone if the count moved on meanwhile: counted
// by events, not by milliseconds, a choice made just after the arming stays
// the user's however late a busy loop runs the move, and the click that
// armed it is not taken for a later choice.
std::uint64_t UserFocusCount();

}  // namespace ui
