// The standard controls: labels, text boxes, buttons, check boxes, option
// buttons, frames, picture boxes, images, shapes, lines, progress bars and
// sliders.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// Alignment of text.
inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;

// Check box values.
inline constexpr int vbUnchecked = 0;
inline constexpr int vbChecked = 1;
inline constexpr int vbGrayed = 2;

class Label : public Control {
public:
    Label(Form* form, std::string name, Control* container = nullptr, std::string caption = "");
    std::string TypeName() const override { return "Label"; }
    bool CanTakeFocus() const override { return false; }
    vb::Variant DefaultProperty() const override { return vb::Variant(caption_); }

    // Setting a different caption raises Change.
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& c);
    UI_PROPERTY(int, Alignment, vbLeftJustify)
    UI_PROPERTY(bool, AutoSize, false)
    UI_PROPERTY(int, BackStyle, 1)  // 0 transparent
    UI_PROPERTY(bool, WordWrap, false)
    UI_PROPERTY(bool, UseMnemonic, true)
public:
    Event<> Change;

private:
    std::string caption_;
};

// The text box. Positions (SelStart, SelLength) count characters, not bytes.
class TextBox : public Control {
public:
    TextBox(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "TextBox"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(text_); }

    // Setting a different text raises Change before the setter returns (a
    // handler that sets the text again nests); the same text raises nothing.
    // The caret goes to the start, as the runtime puts it.
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    int SelStart() const { return selStart_; }
    void SelStart(int v);  // past the end goes to the end; negative raises 380
    int SelLength() const { return selLength_; }
    void SelLength(int v);
    std::string SelText() const override;
    // Replaces the selection (raising Change) and puts the caret after it.
    void SelText(const std::string& t);
    int TextLength() const { return length_; }
    // A user edit (typing, SelText) can be undone; setting Text clears it.
    bool CanUndo() const override { return canUndo_; }
    void Undo() override;
    // Where the caret stood before the edit Undo would take back.
    int UndoCaret() const { return undoCaret_; }

    UI_PROPERTY(bool, Locked, false)
    UI_PROPERTY(bool, MultiLine, false)
    UI_PROPERTY(int, MaxLength, 0)
    UI_PROPERTY(std::string, PasswordChar, "")
    UI_PROPERTY(int, Alignment, vbLeftJustify)
    UI_PROPERTY(int, ScrollBars, 0)
    UI_PROPERTY(bool, HideSelection, true)
    // A text the empty box shows greyed in its place, to say what it is
    // for or what it stands for while nothing is typed; never its Text.
    UI_PROPERTY(std::string, HintText, "")
public:
    Event<> Change;
    // Text put in by the user (typed over a selection, pasted, dropped) that
    // MaxLength cut: how many characters were left out.
    Event<int> InputCut;

    // The user edits the text in the view: the new text and caret.
    void UserSetText(const std::string& t, int caret = -1);
    void UserSelect(int start, int length);

protected:
    void DefaultKeyDown(int keyCode, int shift) override;
    void DefaultKeyPress(int ascii) override;
    void AutomaticDrop(DataObject& data, float x, float y) override;
    void FillAutomaticDrag(DataObject& data) override;
    // Puts a new text in place, raising Change when it differs.
    void ReplaceText(std::string t, int caret);

private:
    void KeepForUndo();
    std::string text_;
    int length_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    // Where the caret is in a selection made with the keys: at its start
    // after Shift+Left or Shift+Home, else at its end.
    bool caretAtStart_ = false;
    std::string undoText_;
    int undoCaret_ = 0;
    bool canUndo_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form* form, std::string name, Control* container = nullptr, std::string caption = "");
    std::string TypeName() const override { return "CommandButton"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(false); }

    UI_PROPERTY(std::string, Caption, "")
    // Enter anywhere on the form presses the Default button, Esc the Cancel one.
    UI_PROPERTY(bool, Default, false)
    UI_PROPERTY(bool, Cancel, false)
    UI_PROPERTY(int, Style, 0)  // 1 graphical
    UI_PROPERTY(PicturePtr, Picture, nullptr)
    UI_PROPERTY(PicturePtr, DisabledPicture, nullptr)
public:
    // Setting Value True presses the button from code (raises Click).
    bool Value() const { return false; }
    void Value(bool v);
};

// The check box, also drawn as a push button (Style 1, graphical).
class CheckBox : public Control {
public:
    CheckBox(Form* form, std::string name, Control* container = nullptr, std::string caption = "");
    std::string TypeName() const override { return "CheckBox"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(value_); }

    UI_PROPERTY(std::string, Caption, "")
    UI_PROPERTY(int, Style, 0)
    UI_PROPERTY(PicturePtr, Picture, nullptr)
    UI_PROPERTY(PicturePtr, DownPicture, nullptr)
public:
    // 0 unchecked, 1 checked, 2 grayed. A change, from code or from the user,
    // raises Click; setting the value it already has raises nothing.
    int Value() const { return value_; }
    void Value(int v);

protected:
    void OnUserClick() override;

private:
    int value_ = vbUnchecked;
};

// Option buttons in one container are one group: selecting one clears the
// others.
class OptionButton : public Control {
public:
    OptionButton(Form* form, std::string name, Control* container = nullptr, std::string caption = "");
    std::string TypeName() const override { return "OptionButton"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(value_); }

    UI_PROPERTY(std::string, Caption, "")
    UI_PROPERTY(int, Style, 0)
public:
    // Setting True selects it and raises Click, only when it was not selected.
    bool Value() const { return value_; }
    void Value(bool v);

protected:
    void OnUserClick() override;

private:
    bool value_ = false;
};

class Frame : public Control {
public:
    Frame(Form* form, std::string name, Control* container = nullptr, std::string caption = "");
    std::string TypeName() const override { return "Frame"; }
    bool CanTakeFocus() const override { return false; }
    UI_PROPERTY(std::string, Caption, "")
};

// One drawing step on a picture box, kept so the view can paint it and a
// test can see what was drawn. Coordinates are in the box's scale.
struct DrawOp {
    enum Kind { Text, Line, Box, FilledBox } kind = Text;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t color = 0;
    std::string text;
    // How a line or box meets what is drawn under it: the box's DrawMode
    // as it was drawn (13 the pen's colour, 10 not-xor, 7 xor, 6 invert);
    // a text is always drawn in its colour.
    int drawMode = 13;
};

class PictureBox : public Control {
public:
    PictureBox(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "PictureBox"; }
    vb::Variant DefaultProperty() const override;

    UI_PROPERTY(PicturePtr, Picture, nullptr)
    UI_PROPERTY(bool, AutoRedraw, false)
    UI_PROPERTY(bool, AutoSize, false)
    UI_PROPERTY(int, ScaleMode, 1)
    UI_PROPERTY(int, DrawMode, 13)
    UI_PROPERTY(int, DrawWidth, 1)
    UI_PROPERTY(std::int32_t, FillColor, 0)
    UI_PROPERTY(int, FillStyle, 1)
public:
    // The drawing scale; setting ScaleWidth or ScaleHeight makes a user scale.
    float ScaleWidth() const;
    float ScaleHeight() const;
    void ScaleWidth(float v);
    void ScaleHeight(float v);
    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void CurrentX(float v) { currentX_ = v; }
    void CurrentY(float v) { currentY_ = v; }

    void Cls();
    // Prints a text at CurrentX, CurrentY; CurrentY moves down a line.
    void Print(const std::string& text);
    // Line (x1, y1)-(x2, y2), colour; "B" draws a box, "BF" a filled box.
    void Line(float x1, float y1, float x2, float y2, std::int32_t color = -1, const std::string& flags = "");
    // Sizes of a text in the box's scale, from the font size.
    float TextWidth(const std::string& text) const;
    float TextHeight(const std::string& text) const;
    const std::vector<DrawOp>& DrawOps() const { return ops_; }

    Event<> Paint;
    Event<> Change;

protected:
    void OnResized() override;

private:
    float TwipsToScaleX(float t) const;
    float TwipsToScaleY(float t) const;
    float scaleWidth_ = 0, scaleHeight_ = 0;  // 0: the client size in twips
    float currentX_ = 0, currentY_ = 0;
    std::vector<DrawOp> ops_;
};

class Image : public Control {
public:
    Image(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "Image"; }
    bool CanTakeFocus() const override { return false; }
    vb::Variant DefaultProperty() const override;

    // Without Stretch the control takes the picture's own size.
    const PicturePtr& Picture() const { return picture_; }
    void Picture(PicturePtr p);
    bool Stretch() const { return stretch_; }
    void Stretch(bool v);

private:
    PicturePtr picture_;
    bool stretch_ = false;
};

// Shape kinds.
inline constexpr int vbShapeRectangle = 0;
inline constexpr int vbShapeSquare = 1;
inline constexpr int vbShapeOval = 2;
inline constexpr int vbShapeCircle = 3;
inline constexpr int vbShapeRoundedRectangle = 4;
inline constexpr int vbShapeRoundedSquare = 5;

class Shape : public Control {
public:
    Shape(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "Shape"; }
    bool CanTakeFocus() const override { return false; }
    // The shape drawn (the runtime's Shape property; a C++ member cannot bear
    // its class's name).
    UI_PROPERTY(int, ShapeStyle, vbShapeRectangle)
    UI_PROPERTY(int, BackStyle, 0)
    UI_PROPERTY(std::int32_t, BorderColor, vbWindowText)
    UI_PROPERTY(int, BorderWidth, 1)
    UI_PROPERTY(std::int32_t, FillColor, 0)
    UI_PROPERTY(int, FillStyle, 1)
};

class Line : public Control {
public:
    Line(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "Line"; }
    bool CanTakeFocus() const override { return false; }
    UI_PROPERTY(float, X1, 0)
    UI_PROPERTY(float, Y1, 0)
    UI_PROPERTY(float, X2, 0)
    UI_PROPERTY(float, Y2, 0)
    UI_PROPERTY(std::int32_t, BorderColor, vbWindowText)
    UI_PROPERTY(int, BorderWidth, 1)
};

class ProgressBar : public Control {
public:
    ProgressBar(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "ProgressBar"; }
    bool CanTakeFocus() const override { return false; }
    vb::Variant DefaultProperty() const override { return vb::Variant(value_); }
    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void Min(float v);
    void Max(float v);
    void Value(float v);  // outside Min..Max raises 380

private:
    float min_ = 0, max_ = 100, value_ = 0;
};

class Slider : public Control {
public:
    Slider(Form* form, std::string name, Control* container = nullptr);
    std::string TypeName() const override { return "Slider"; }
    vb::Variant DefaultProperty() const override { return vb::Variant(value_); }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    void Min(int v);
    void Max(int v);
    // A change raises Change, from code as from the user; outside Min..Max
    // raises 380.
    void Value(int v);
    UI_PROPERTY(int, TickFrequency, 1)
    UI_PROPERTY(int, LargeChange, 5)
    UI_PROPERTY(int, SmallChange, 1)
public:
    Event<> Change;
    Event<> Scroll;
    // The user drags the thumb to `v` (raises Scroll, then Change).
    void UserSetValue(int v);

protected:
    void DefaultKeyDown(int keyCode, int shift) override;

private:
    int min_ = 0, max_ = 10, value_ = 0;
};

}  // namespace ui
