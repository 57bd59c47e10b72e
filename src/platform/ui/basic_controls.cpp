/*
 * Carries out property changes and default input for the simple controls, from labels and text
 * boxes to picture boxes and sliders. The setters that raise an event store the new state and
 * announce it with Changed first, so that handlers read current values. In the text box, typed
 * keys, drops and selection edits pass through SelText, and these, whole-text edits and undo meet
 * in ReplaceText, which applies the length limit. Input from the user is clamped or ignored where
 * it does not fit, while bad values set by code mostly raise an error.
 */
#include "platform/ui/basic_controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/utf8.h"
#include "platform/vb/error.h"

namespace ui {

// ---------------------------------------------------------------- Label

Label::Label(Form* form, std::string name, Control* container, std::string caption)
    : Control(form, std::move(name), container), caption_(std::move(caption)) {
    TabStop(false);
    BorderStyle(0);  // a label is drawn without a border unless asked for one
}

void Label::Caption(const std::string& c) {
    // An equal caption stops here, so Change tells of real changes alone. The constructor sets
    // caption_ directly and raises no Change.
    if (caption_ == c) return;
    caption_ = c;
    Changed("Caption");
    Change();
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

// Common end of every text change: it cuts to MaxLength, recounts the characters, clamps the caret
// and drops the selection. A MaxLength of 0 means no limit. Positions count characters, not bytes,
// which is why CharCount and CharSubstr are used.
void TextBox::ReplaceText(std::string t, int caret) {
    if (MaxLength() > 0 && CharCount(t) > MaxLength()) t = CharSubstr(t, 0, MaxLength());
    // Compared after the cut and before the move. If the cut text equals the old one, just the
    // caret is reported and Change is not raised.
    bool differs = t != text_;
    text_ = std::move(t);
    length_ = CharCount(text_);
    selStart_ = std::clamp(caret, 0, length_);
    selLength_ = 0;
    if (differs) {
        Changed("Text");
        Change();
    } else {
        Changed("SelStart");
    }
}

void TextBox::Text(const std::string& t) {
    if (t == text_) return;
    // Text set by code cannot be undone; the saved copy would belong to an older content.
    canUndo_ = false;
    ReplaceText(t, 0);
}

// Saves one state only, so it must be called before the edit. A second call overwrites the first.
void TextBox::KeepForUndo() {
    undoText_ = text_;
    undoCaret_ = selStart_;
    canUndo_ = true;
}

void TextBox::Undo() {
    if (!canUndo_) return;
    // Undo once more gives the edit back, as the system's edit box does.
    std::string back = undoText_;
    // Text and caret are copied out first because KeepForUndo overwrites both with the present
    // state, which is what makes a second Undo act as a redo.
    int caret = undoCaret_;
    KeepForUndo();
    ReplaceText(std::move(back), caret);
}

void TextBox::SelStart(int v) {
    if (v < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // Past the end it stops at the end, while a negative value raises. Moving the start also drops
    // the selection, so SelLength has to be set after SelStart.
    selStart_ = std::min(v, length_);
    selLength_ = 0;
    Changed("SelStart");
}

void TextBox::SelLength(int v) {
    if (v < 0) vb::Raise(vb::err::InvalidPropertyValue);
    // Cut to what lies after the start: with 10 characters and a start of 7, a length of 5 becomes
    // 3.
    selLength_ = std::min(v, length_ - selStart_);
    Changed("SelLength");
}

std::string TextBox::SelText() const { return CharSubstr(text_, selStart_, selLength_); }

// Replaces the selection, or inserts at the caret when nothing is selected; an empty string
// deletes the selection. The caret ends up behind the inserted text.
void TextBox::SelText(const std::string& t) {
    KeepForUndo();
    // A box with a limit takes only what fits, at the caret: the text it
    // holds stays in the order it was typed.
    std::string in = t;
    int dropped = 0;
    if (MaxLength() > 0) {
        // The selected text is about to go, so its space counts as free. With a limit of 10, 8
        // characters held and 3 selected, room is 10 - (8 - 3) = 5, and a 7-character insert loses
        // 2.
        const int room = std::max(0, MaxLength() - (length_ - selLength_));
        if (CharCount(in) > room) {
            dropped = CharCount(in) - room;
            in = CharSubstr(in, 0, room);
        }
    }
    // Built in full before ReplaceText runs, since that resets selStart_ and selLength_. The -1
    // takes everything to the end.
    std::string next = CharSubstr(text_, 0, selStart_) + in + CharSubstr(text_, selStart_ + selLength_, -1);
    ReplaceText(std::move(next), selStart_ + CharCount(in));
    // A key typed into a full box only stops there, as in any text box; a
    // longer text cut short is said.
    if (dropped > 0 && CharCount(t) > 1) InputCut(dropped);
}

// Replaces the whole content as a user's edit, so unlike Text it respects Locked and can be
// undone. A negative caret means the end of the text.
void TextBox::UserSetText(const std::string& t, int caret) {
    if (Locked() || !AcceptsInput()) return;
    KeepForUndo();
    const int over = MaxLength() > 0 ? CharCount(t) - MaxLength() : 0;
    // Needed after ReplaceText has changed length_. With a limit of 5 and a full box, 6 characters
    // are one more than before and stay silent; 7 characters into an empty box report a cut of 2.
    const int before = length_;
    ReplaceText(t, caret < 0 ? CharCount(t) : caret);
    if (over > 0 && CharCount(t) - before > 1) InputCut(over);
}

void TextBox::UserSelect(int start, int length) {
    selStart_ = std::clamp(start, 0, length_);
    selLength_ = std::clamp(length, 0, length_ - selStart_);
    // A fresh selection has its caret at the end. The Shift branch of DefaultKeyDown therefore
    // sets the flag after calling this.
    caretAtStart_ = false;
    Changed("SelLength");
}

void TextBox::DefaultKeyDown(int keyCode, int shift) {
    const bool moves = keyCode == vbKeyLeft || keyCode == vbKeyRight || keyCode == vbKeyHome || keyCode == vbKeyEnd;
    if (moves && (shift & vbShiftMask)) {
        // With Shift the caret moves and the selection stretches from where
        // it began to the caret.
        const int caret = caretAtStart_ ? selStart_ : selStart_ + selLength_;
        // The anchor is the end opposite the caret. With start 2, length 3 and the caret at the
        // end, Shift+Left moves the caret from 5 to 4 and selects from 2 with length 2. Once the
        // caret passes the anchor, caretAtStart_ turns true.
        const int anchor = caretAtStart_ ? selStart_ + selLength_ : selStart_;
        const int to = keyCode == vbKeyLeft    ? std::max(0, caret - 1)
                       : keyCode == vbKeyRight ? std::min(length_, caret + 1)
                       : keyCode == vbKeyHome  ? 0
                                               : length_;
        UserSelect(std::min(anchor, to), std::abs(to - anchor));
        caretAtStart_ = to < anchor;
        return;
    }
    switch (keyCode) {
        case vbKeyDelete:
            if (Locked()) return;
            // With nothing selected, the character after the caret is selected first, so one path
            // deletes both cases. At the end of the text nothing happens and the undo state stays.
            if (selLength_ == 0 && selStart_ < length_) selLength_ = 1;
            if (selLength_) SelText("");
            break;
        case vbKeyLeft: UserSelect(std::max(0, selStart_ - 1), 0); break;
        // With a selection the caret goes to its end; without one it moves one character on.
        case vbKeyRight: UserSelect(std::min(length_, selStart_ + selLength_ + (selLength_ ? 0 : 1)), 0); break;
        case vbKeyHome: UserSelect(0, 0); break;
        case vbKeyEnd: UserSelect(length_, 0); break;
        default:
            if ((shift & vbCtrlMask) && keyCode == 'A') UserSelect(0, length_);
            break;
    }
}

// Puts typed characters in through SelText, so limit, undo and events work as for other edits. A
// locked box ignores them.
void TextBox::DefaultKeyPress(int ascii) {
    if (Locked()) return;
    if (ascii == vbKeyBack) {
        // Backspace selects the character before the caret and then deletes the selection. At
        // position 0 with no selection it does nothing, and keeps the undo state.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        if (selLength_) SelText("");
        return;
    }
    if (ascii == -1) {  // a character beyond ASCII
        SelText(typedText_);
        return;
    }
    if (ascii == vbKeyReturn) {
        // A single-line box swallows Enter.
        if (MultiLine()) SelText("\r\n");
        return;
    }
    // Other control characters and DEL are not text and must not end up in the box.
    if (ascii < 32 || ascii == 127) return;
    SelText(std::string(1, static_cast<char>(ascii)));
}

void TextBox::AutomaticDrop(DataObject& data, float, float) {
    if (Locked() || !data.GetFormat(vbCFText)) return;
    // The dropped text goes in at the caret, as if typed.
    SelText(data.GetText(vbCFText));
}

void TextBox::FillAutomaticDrag(DataObject& data) {
    // Without a selection the data object is left as it came.
    if (selLength_ > 0) data.SetText(SelText(), vbCFText);
}

// ---------------------------------------------------------------- Buttons

CommandButton::CommandButton(Form* form, std::string name, Control* container, std::string caption)
    : Control(form, std::move(name), container) {
    Caption(caption);
}

void CommandButton::Value(bool v) {
    // Setting True acts as a click; the value itself is not stored, and False does nothing.
    if (v) Click();
}

CheckBox::CheckBox(Form* form, std::string name, Control* container, std::string caption)
    : Control(form, std::move(name), container) {
    Caption(caption);
}

void CheckBox::Value(int v) {
    if (v < vbUnchecked || v > vbGrayed) vb::Raise(vb::err::InvalidPropertyValue);
    // Click follows from a change of value, also one made by code, so setting the present value
    // again stays silent.
    if (v == value_) return;
    value_ = v;
    Changed("Value");
    Click();
}

// A grayed box becomes checked, as does an unchecked one; the user cannot bring back the grayed
// state.
void CheckBox::OnUserClick() { Value(value_ == vbChecked ? vbUnchecked : vbChecked); }

OptionButton::OptionButton(Form* form, std::string name, Control* container, std::string caption)
    : Control(form, std::move(name), container) {
    Caption(caption);
}

// Selecting a button clears the rest of its group before Click is raised, so the handler finds one
// button set. Setting False raises no Click and may leave the group with none set.
void OptionButton::Value(bool v) {
    if (v == value_) return;
    value_ = v;
    Changed("Value");
    if (!v) return;
    // The others of the group (same container) are cleared without events.
    if (Form* f = Parent()) {
        for (Control* c : f->Controls()) {
            auto* o = dynamic_cast<OptionButton*>(c);
            if (o && o != this && o->Container() == Container() && o->value_) {
                o->value_ = false;
                o->Changed("Value");
            }
        }
    }
    Click();
}

void OptionButton::OnUserClick() { Value(true); }

Frame::Frame(Form* form, std::string name, Control* container, std::string caption)
    : Control(form, std::move(name), container) {
    Caption(caption);
    TabStop(false);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), container) {}

vb::Variant PictureBox::DefaultProperty() const {
    // Without a picture the default value is the number 0 and not a null object.
    return Picture() ? vb::Variant(vb::ObjectPtr(Picture())) : vb::Variant(0);
}

// Without a scale of its own the box measures its inside in twips: the width less 60 when there is
// a border, and never below 0.
float PictureBox::ScaleWidth() const { return scaleWidth_ > 0 ? scaleWidth_ : std::max(0.0f, Width() - (BorderStyle() ? 60 : 0)); }
float PictureBox::ScaleHeight() const {
    return scaleHeight_ > 0 ? scaleHeight_ : std::max(0.0f, Height() - (BorderStyle() ? 60 : 0));
}
void PictureBox::ScaleWidth(float v) {
    // A scale set by hand also switches ScaleMode to 0. A value of 0 or less makes the getter fall
    // back to the measured width.
    scaleWidth_ = v;
    ScaleMode(0);
}
void PictureBox::ScaleHeight(float v) {
    scaleHeight_ = v;
    ScaleMode(0);
}

float PictureBox::TwipsToScaleX(float t) const {
    // At least 1, so the division below cannot be by zero. With 3000 twips inside and a ScaleWidth
    // of 100, 1500 twips become 1500 * 100 / 3000 = 50 units.
    float client = std::max(1.0f, Width() - (BorderStyle() ? 60 : 0));
    return scaleWidth_ > 0 ? t * scaleWidth_ / client : t;
}
float PictureBox::TwipsToScaleY(float t) const {
    float client = std::max(1.0f, Height() - (BorderStyle() ? 60 : 0));
    return scaleHeight_ > 0 ? t * scaleHeight_ / client : t;
}

void PictureBox::Cls() {
    // Drops the recorded drawing and returns the pen to the origin.
    ops_.clear();
    currentX_ = currentY_ = 0;
    Notify(ui::Change{"Cls", Change::Action});
}

float PictureBox::TextWidth(const std::string& text) const {
    // An average character is about half the font's size wide.
    float twips = static_cast<float>(CharCount(text)) * FontSize() * 20.0f * 0.5f;
    return TwipsToScaleX(twips);
}

float PictureBox::TextHeight(const std::string&) const { return TwipsToScaleY(FontSize() * 20.0f * 1.2f); }

void PictureBox::Print(const std::string& text) {
    // Recorded at the pen position before that moves on to the start of the next line, so repeated
    // calls stack downwards.
    ops_.push_back(DrawOp{DrawOp::Text, currentX_, currentY_, currentX_, currentY_, ForeColor(), text});
    currentY_ += TextHeight(text);
    currentX_ = 0;
    Notify(ui::Change{"DrawOps", Change::Inserted, static_cast<int>(ops_.size()) - 1});
}

void PictureBox::Line(float x1, float y1, float x2, float y2, std::int32_t color, const std::string& flags) {
    // Just the exact flags "BF" and "B", or both in lower case, give boxes; any other text, mixed
    // case included, draws a line.
    DrawOp::Kind kind = flags == "BF" || flags == "bf" ? DrawOp::FilledBox
                        : (flags == "B" || flags == "b") ? DrawOp::Box
                                                         : DrawOp::Line;
    // A negative color takes the current ForeColor, fixed at the time of the call.
    ops_.push_back(DrawOp{kind, x1, y1, x2, y2, color < 0 ? ForeColor() : color, "", DrawMode()});
    // The pen stays at the end point, where a following Print starts.
    currentX_ = x2;
    currentY_ = y2;
    Notify(ui::Change{"DrawOps", Change::Inserted, static_cast<int>(ops_.size()) - 1});
}

void PictureBox::OnResized() { Resize(); }

// ---------------------------------------------------------------- Image

Image::Image(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    TabStop(false);
}

vb::Variant Image::DefaultProperty() const {
    return picture_ ? vb::Variant(vb::ObjectPtr(picture_)) : vb::Variant(0);
}

void Image::Picture(PicturePtr p) {
    picture_ = std::move(p);
    Changed("Picture");
    // Unless stretched, the control takes the picture's own size. Removing the picture keeps the
    // last size.
    if (picture_ && !stretch_) {
        Width(picture_->WidthTwips());
        Height(picture_->HeightTwips());
    }
}

void Image::Stretch(bool v) {
    if (stretch_ == v) return;
    stretch_ = v;
    Changed("Stretch");
    // Turning stretching off returns to the picture's own size; turning it on keeps the present
    // size.
    if (!v && picture_) {
        Width(picture_->WidthTwips());
        Height(picture_->HeightTwips());
    }
}

// ---------------------------------------------------------------- Shapes, lines

Shape::Shape(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    TabStop(false);
}

Line::Line(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {
    TabStop(false);
}

// ---------------------------------------------------------------- ProgressBar, Slider

ProgressBar::ProgressBar(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), container) {
    TabStop(false);
}

void ProgressBar::Min(float v) {
    // Min must stay below Max, so to move the range upwards past the old Max, set Max first. A
    // value left below the new Min is raised to it.
    if (v >= max_) vb::Raise(vb::err::InvalidPropertyValue);
    min_ = v;
    value_ = std::max(value_, min_);
    Changed("Min");
}
void ProgressBar::Max(float v) {
    // Mirror of Min: to move the range downwards past the old Min, set Min first.
    if (v <= min_) vb::Raise(vb::err::InvalidPropertyValue);
    max_ = v;
    value_ = std::min(value_, max_);
    Changed("Max");
}
void ProgressBar::Value(float v) {
    if (v < min_ || v > max_) vb::Raise(vb::err::InvalidPropertyValue);
    if (v == value_) return;
    value_ = v;
    Changed("Value");
}

Slider::Slider(Form* form, std::string name, Control* container) : Control(form, std::move(name), container) {}

void Slider::Min(int v) {
    min_ = v;
    // Unlike the progress bar, the slider pushes the other bound along instead of raising. With
    // range 0 to 10 and value 5, Min(20) gives 20 to 20, and the value follows to 20.
    if (max_ < min_) max_ = min_;
    Changed("Min");
    // Has to wait until both bounds are settled, because Value checks against them. Going through
    // Value also raises Change.
    if (value_ < min_) Value(min_);
}
void Slider::Max(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    Changed("Max");
    if (value_ > max_) Value(max_);
}
void Slider::Value(int v) {
    if (v < min_ || v > max_) vb::Raise(vb::err::InvalidPropertyValue);
    if (v == value_) return;
    value_ = v;
    Changed("Value");
    Change();
}
// Moves the slider as the user would: out-of-range targets are clamped, and a move that changes
// nothing raises no event. Scroll comes before the Change that Value raises.
void Slider::UserSetValue(int v) {
    if (!AcceptsInput()) return;
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    Scroll();
    Value(v);
}
// Steps may overshoot, as UserSetValue clamps them: from 9 with a maximum of 10, a LargeChange of
// 5 stops at 10.
void Slider::DefaultKeyDown(int keyCode, int) {
    if (keyCode == vbKeyRight || keyCode == vbKeyDown) UserSetValue(value_ + SmallChange());
    else if (keyCode == vbKeyLeft || keyCode == vbKeyUp) UserSetValue(value_ - SmallChange());
    else if (keyCode == vbKeyPageDown) UserSetValue(value_ + LargeChange());
    else if (keyCode == vbKeyPageUp) UserSetValue(value_ - LargeChange());
}

}  // namespace ui
