// The peers of the standard controls, lists, trees, bars and tabs.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QRegularExpression>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWebEngineView>
#include <optional>

#include "gui/convert.h"
#include "gui/view.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/services.h"
#include "platform/ui/tree_view.h"
#include "platform/web/web_browser.h"

namespace gui {

namespace {

bool Is(std::string_view p, std::initializer_list<std::string_view> names) {
    if (p.empty()) return true;
    for (auto n : names)
        if (p == n) return true;
    return false;
}

// A check or option box's caption. One too long for its line wraps onto
// the next when the box is tall enough for more: it then stands in a label
// beside the box's indicator, which lets the clicks through.
void ShowCaption(QAbstractButton* w, const std::string& caption, bool radio) {
    auto* label = w->findChild<QLabel*>("wrappedCaption", Qt::FindDirectChildrenOnly);
    const QString text = Q(caption);
    QString plain = text;
    plain.replace(QRegularExpression("&(.)"), "\\1");
    QStyle* style = w->style();
    const int indent =
        style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w) +
        style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    const QFontMetrics fm(w->font());
    if (w->height() < 2 * fm.height() || indent + fm.horizontalAdvance(plain) <= w->width()) {
        if (label) label->hide();
        w->setText(text);
        return;
    }
    if (!label) {
        label = new QLabel(w);
        label->setObjectName("wrappedCaption");
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    w->setText(QString());
    label->setFont(w->font());
    label->setText(plain);
    label->setGeometry(indent, 0, std::max(0, w->width() - indent), w->height());
    label->show();
}

Qt::Alignment ToAlignment(int a) {
    switch (a) {
        case ui::vbRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        case ui::vbCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A picture of a control's image list by index or key; a null pixmap when none.
QPixmap PixmapOf(ui::ImageList* list, const vb::Variant& which) {
    if (!list || which.IsEmpty() || which.IsNull()) return {};
    if (which.IsString() && vb::CStr(which).empty()) return {};
    try {
        return ToPixmap(list->ListImages(which).Picture);
    } catch (const vb::Error&) {
    }
    return {};
}

QIcon ImageOf(ui::ImageList* list, const vb::Variant& which) {
    QPixmap pm = PixmapOf(list, which);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

// A tree node's picture: its image, and its selected image while it is the
// chosen node.
QIcon NodeIconOf(ui::ImageList* list, const ui::Node& n) {
    QPixmap normal = PixmapOf(list, n.Image());
    if (normal.isNull()) return {};
    QIcon icon(normal);
    QPixmap chosen = PixmapOf(list, n.SelectedImage());
    if (!chosen.isNull()) icon.addPixmap(chosen, QIcon::Selected);
    return icon;
}

// ---------------------------------------------------------------- Generic

// A control of a type without a widget of its own (a browser or a control
// from another layer): its place shows, nothing else.
class PlainPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

protected:
    QWidget* Make(QWidget* parent) override { return new QWidget(parent); }
};

// ---------------------------------------------------------------- Label

class LabelPeer : public ControlPeer {
public:
    LabelPeer(ui::Label& l, FormPeer& f) : ControlPeer(l, f), label_(l) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QLabel(parent);
        w->setTextFormat(Qt::PlainText);
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QLabel*>(widget_.data());
        if (Is(c.property, {"Caption", "UseMnemonic"}))
            w->setText(label_.UseMnemonic() ? PlainCaption(label_.Caption()) : Q(label_.Caption()));
        if (Is(c.property, {"Alignment"})) w->setAlignment(ToAlignment(label_.Alignment()) | Qt::AlignTop);
        if (Is(c.property, {"WordWrap"})) w->setWordWrap(true);  // a label's text always wraps at its width
        if (Is(c.property, {"BackStyle", "BackColor"})) w->setAutoFillBackground(label_.BackStyle() != 0);
        if (Is(c.property, {"BorderStyle"})) w->setFrameStyle(label_.BorderStyle() ? QFrame::Box : QFrame::NoFrame);
        if (Is(c.property, {"Caption", "AutoSize"}) && label_.AutoSize()) {
            // The model keeps its own size; the text shows whole.
            w->adjustSize();
        }
    }

private:
    ui::Label& label_;
};

// ---------------------------------------------------------------- TextBox

// The caret or selection a one-line edit shows, in the model's positions.
void LineEditSelection(const QLineEdit& w, int& start, int& length) {
    int from = w.cursorPosition(), to = from;
    if (w.hasSelectedText()) {
        from = w.selectionStart();
        to = from + static_cast<int>(w.selectedText().size());
    }
    const QString text = w.text();
    start = FromQtPos(text, from, false);
    length = FromQtPos(text, to, false) - start;
}

class TextBoxPeer : public ControlPeer {
public:
    TextBoxPeer(ui::TextBox& t, FormPeer& f) : ControlPeer(t, f), box_(t), multi_(t.MultiLine()) {}

protected:
    QWidget* Make(QWidget* parent) override {
        if (multi_) {
            auto* w = new QPlainTextEdit(parent);
            w->setTabChangesFocus(true);
            Watch(w->viewport());
            connect(w, &QPlainTextEdit::cursorPositionChanged, this, [this] { UserMovedCaret(); });
            connect(w, &QPlainTextEdit::selectionChanged, this, [this] { UserMovedCaret(); });
            return w;
        }
        auto* w = new QLineEdit(parent);
        w->setFrame(box_.BorderStyle() != 0);
        connect(w, &QLineEdit::cursorPositionChanged, this, [this] { UserMovedCaret(); });
        connect(w, &QLineEdit::selectionChanged, this, [this] { UserMovedCaret(); });
        return w;
    }
    bool PassKeyToWidget(int keyCode, int shift) const override {
        if (multi_ && (keyCode == ui::vbKeyUp || keyCode == ui::vbKeyDown)) return true;
        return ControlPeer::PassKeyToWidget(keyCode, shift);
    }
    // As in any text box, text is dragged from a press on its selection; a
    // press anywhere else places the caret, and moving on selects.
    DragPress PressForDrag(QPoint p) const override {
        int start, end;
        if (!WidgetSelection(start, end) || start == end) return DragPress::None;
        const int under = CharacterUnder(p);
        return under >= start && under < end ? DragPress::Own : DragPress::None;
    }
    void PressWithoutDrag(QPoint p) override { PutCaretAt(p); }
    // Dropped text goes in where it is dropped.
    void DropAt(QPoint p) override { PutCaretAt(p); }
    void Apply(const ui::Change& c) override {
        if (Is(c.property, {"Text"})) {
            QString t = ToQtText(box_.Text(), multi_);
            if (multi_) {
                auto* w = static_cast<QPlainTextEdit*>(widget_.data());
                if (w->toPlainText() != t) w->setPlainText(t);
            } else {
                auto* w = static_cast<QLineEdit*>(widget_.data());
                if (w->text() != t) w->setText(t);
            }
        }
        if (Is(c.property, {"Text", "SelStart", "SelLength"})) ShowSelection();
        if (Is(c.property, {"Locked"})) {
            if (multi_) static_cast<QPlainTextEdit*>(widget_.data())->setReadOnly(box_.Locked());
            else static_cast<QLineEdit*>(widget_.data())->setReadOnly(box_.Locked());
        }
        if (!multi_) {
            auto* w = static_cast<QLineEdit*>(widget_.data());
            if (Is(c.property, {"PasswordChar"}))
                w->setEchoMode(box_.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
            if (Is(c.property, {"Alignment"})) w->setAlignment(ToAlignment(box_.Alignment()));
        } else if (Is(c.property, {"ScrollBars"})) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            int s = box_.ScrollBars();
            w->setHorizontalScrollBarPolicy((s & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            w->setVerticalScrollBarPolicy((s & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            w->setLineWrapMode((s & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        }
    }

private:
    // The selection the widget shows, in its own positions.
    bool WidgetSelection(int& start, int& end) const {
        if (multi_) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            QTextCursor cur = w->textCursor();
            start = cur.selectionStart();
            end = cur.selectionEnd();
            return true;
        }
        auto* w = static_cast<QLineEdit*>(widget_.data());
        if (!w->hasSelectedText()) return false;
        start = w->selectionStart();
        end = w->selectionEnd();
        return true;
    }
    // The position of the character the point is on (not the nearest caret
    // place): the one after the nearest caret place when the point lies right
    // of it, else the one before.
    int CharacterUnder(QPoint p) const {
        if (multi_) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            const QPoint v = w->viewport()->mapFrom(w, p);
            QTextCursor cur = w->cursorForPosition(v);
            return v.x() >= w->cursorRect(cur).x() ? cur.position() : cur.position() - 1;
        }
        auto* w = static_cast<QLineEdit*>(widget_.data());
        const int at = w->cursorPositionAt(p);
        // The caret's own place on the screen, and the text's advance from
        // it, give the x of any other caret place.
        const QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics fm(w->font());
        const QString shown = w->displayText();
        const int x = caret.x() + fm.horizontalAdvance(shown.left(at)) -
                      fm.horizontalAdvance(shown.left(w->cursorPosition()));
        return p.x() >= x ? at : at - 1;
    }
    void PutCaretAt(QPoint p) {
        if (multi_) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            w->setTextCursor(w->cursorForPosition(w->viewport()->mapFrom(w, p)));
        } else {
            auto* w = static_cast<QLineEdit*>(widget_.data());
            w->setCursorPosition(w->cursorPositionAt(p));
        }
        // The signals tell the model unless the widget already stood there.
        UserMovedCaret();
    }
    void ShowSelection() {
        const std::string& text = box_.Text();
        int a = ToQtPos(text, box_.SelStart(), multi_);
        int b = ToQtPos(text, box_.SelStart() + box_.SelLength(), multi_);
        if (multi_) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            QTextCursor cur = w->textCursor();
            cur.setPosition(a);
            cur.setPosition(b, QTextCursor::KeepAnchor);
            w->setTextCursor(cur);
        } else {
            auto* w = static_cast<QLineEdit*>(widget_.data());
            if (b > a) w->setSelection(a, b - a);
            else w->setCursorPosition(a);
        }
    }
    void UserMovedCaret() {
        if (View::Instance().Applying() || !control_) return;
        int s, length;
        if (multi_) {
            auto* w = static_cast<QPlainTextEdit*>(widget_.data());
            QTextCursor cur = w->textCursor();
            const QString text = w->toPlainText();
            s = FromQtPos(text, cur.selectionStart(), true);
            length = FromQtPos(text, cur.selectionEnd(), true) - s;
        } else {
            LineEditSelection(*static_cast<QLineEdit*>(widget_.data()), s, length);
        }
        if (s != box_.SelStart() || length != box_.SelLength()) box_.UserSelect(s, length);
    }

    ui::TextBox& box_;
    bool multi_;
};

// ---------------------------------------------------------------- Buttons

class CommandButtonPeer : public ControlPeer {
public:
    CommandButtonPeer(ui::CommandButton& b, FormPeer& f) : ControlPeer(b, f), button_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QPushButton(parent);
        w->setAutoDefault(false);
        connect(w, &QPushButton::clicked, this, [this] {
            if (!View::Instance().Applying() && control_) button_.Click();
        });
        return w;
    }
    bool PassKeyToWidget(int, int) const override { return false; }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QPushButton*>(widget_.data());
        if (Is(c.property, {"Caption"})) w->setText(Q(button_.Caption()));
        if (Is(c.property, {"Default"})) w->setDefault(button_.Default());
        if (Is(c.property, {"Picture", "Style"})) {
            QPixmap pm = button_.Style() == 1 ? ToPixmap(button_.Picture()) : QPixmap();
            w->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
            if (!pm.isNull()) w->setIconSize(pm.size());
        }
    }

private:
    ui::CommandButton& button_;
};

class CheckBoxPeer : public ControlPeer {
public:
    CheckBoxPeer(ui::CheckBox& b, FormPeer& f) : ControlPeer(b, f), box_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        QAbstractButton* w;
        if (box_.Style() == 1) w = new QPushButton(parent);
        else w = new QCheckBox(parent);
        w->setCheckable(true);
        connect(w, &QAbstractButton::clicked, this, [this] {
            if (!View::Instance().Applying()) Clicked();
        });
        return w;
    }
    // Anywhere on the control counts, not only on its box and text.
    bool PassMouseToWidget() const override { return false; }
    void Clicked() override {
        if (!control_) return;
        // A click toggles between checked and unchecked (grayed goes to
        // unchecked); the model's Click follows the change.
        box_.Value(box_.Value() == ui::vbUnchecked ? ui::vbChecked : ui::vbUnchecked);
        if (control_) ShowValue();
    }
    bool PassKeyToWidget(int, int) const override { return false; }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QAbstractButton*>(widget_.data());
        if (Is(c.property, {"Caption", "Width", "Height", "Font"})) {
            if (box_.Style() == 1) w->setText(Q(box_.Caption()));
            else ShowCaption(w, box_.Caption(), false);
        }
        if (Is(c.property, {"Value"})) ShowValue();
        if (Is(c.property, {"Picture"})) {
            QPixmap pm = ToPixmap(box_.Picture());
            w->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
        }
    }

private:
    void ShowValue() {
        View::Applier applying;
        if (auto* cb = qobject_cast<QCheckBox*>(widget_.data())) {
            cb->setTristate(box_.Value() == ui::vbGrayed);
            cb->setCheckState(box_.Value() == ui::vbChecked  ? Qt::Checked
                              : box_.Value() == ui::vbGrayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        } else if (auto* b = qobject_cast<QAbstractButton*>(widget_.data())) {
            b->setChecked(box_.Value() == ui::vbChecked);
        }
    }
    ui::CheckBox& box_;
};

class OptionButtonPeer : public ControlPeer {
public:
    OptionButtonPeer(ui::OptionButton& b, FormPeer& f) : ControlPeer(b, f), option_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QRadioButton(parent);
        w->setAutoExclusive(false);  // the model keeps the group
        connect(w, &QRadioButton::clicked, this, [this] {
            if (!View::Instance().Applying()) Clicked();
        });
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Clicked() override {
        if (!control_) return;
        if (!option_.Value()) option_.Value(true);  // selecting raises Click
        else option_.Click();
        if (control_) Apply(ui::Change{"Value"});
    }
    bool PassKeyToWidget(int, int) const override { return false; }
    void Apply(const ui::Change& c) override {
        View::Applier applying;
        auto* w = static_cast<QRadioButton*>(widget_.data());
        if (Is(c.property, {"Caption", "Width", "Height", "Font"})) ShowCaption(w, option_.Caption(), true);
        if (Is(c.property, {"Value"})) w->setChecked(option_.Value());
    }

private:
    ui::OptionButton& option_;
};

// ---------------------------------------------------------------- Frame

class FramePeer : public ControlPeer {
public:
    FramePeer(ui::Frame& fr, FormPeer& f) : ControlPeer(fr, f), frame_(fr) {}

protected:
    QWidget* Make(QWidget* parent) override { return new QGroupBox(parent); }
    bool PassMouseToWidget() const override { return false; }
    void Apply(const ui::Change& c) override {
        if (Is(c.property, {"Caption"})) static_cast<QGroupBox*>(widget_.data())->setTitle(Q(frame_.Caption()));
    }

private:
    ui::Frame& frame_;
};

// ---------------------------------------------------------------- Pictures and drawing

class PaintedWidget : public QWidget {
public:
    std::function<void(QPainter&, QWidget&)> paint;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint) paint(p, *this);
    }
};

// A control the view draws itself from the model's state.
template <class M>
class PaintedPeer : public ControlPeer {
public:
    using PaintFn = void (*)(const M&, QPainter&, QWidget&);
    PaintedPeer(M& m, FormPeer& f, PaintFn paint, bool takesMouse)
        : ControlPeer(m, f), model_(m), paint_(paint), takesMouse_(takesMouse) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new PaintedWidget(parent);
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse_);
        w->paint = [this](QPainter& p, QWidget& self) {
            if (control_) paint_(model_, p, self);
        };
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Apply(const ui::Change&) override { widget_->update(); }
    M& model_;

private:
    PaintFn paint_;
    bool takesMouse_;
};

void PaintPictureBox(const ui::PictureBox& box, QPainter& p, QWidget& self) {
    p.fillRect(self.rect(), ToColor(box.BackColor(), self.palette()));
    QPixmap pm = ToPixmap(box.Picture());
    if (!pm.isNull()) p.drawPixmap(0, 0, pm);
    // The drawing steps are in the box's scale.
    double sx = box.ScaleWidth() > 0 ? self.width() / box.ScaleWidth() : 1.0 / TwipsPerPixel();
    double sy = box.ScaleHeight() > 0 ? self.height() / box.ScaleHeight() : 1.0 / TwipsPerPixel();
    p.setFont(self.font());
    for (const ui::DrawOp& op : box.DrawOps()) {
        QColor col = ToColor(op.color, self.palette());
        QPointF a(op.x1 * sx, op.y1 * sy), b(op.x2 * sx, op.y2 * sy);
        switch (op.kind) {
            case ui::DrawOp::Text:
                p.setPen(ToColor(box.ForeColor(), self.palette()));
                p.drawText(QPointF(a.x(), a.y() + p.fontMetrics().ascent()), Q(op.text));
                break;
            case ui::DrawOp::Line: p.setPen(col); p.drawLine(a, b); break;
            case ui::DrawOp::Box: p.setPen(col); p.setBrush(Qt::NoBrush); p.drawRect(QRectF(a, b)); break;
            case ui::DrawOp::FilledBox: p.fillRect(QRectF(a, b), col); break;
        }
    }
}

void PaintImage(const ui::Image& image, QPainter& p, QWidget& self) {
    QPixmap pm = ToPixmap(image.Picture());
    if (pm.isNull()) return;
    if (image.Stretch()) p.drawPixmap(self.rect(), pm);
    else p.drawPixmap(0, 0, pm);
}

void PaintShape(const ui::Shape& shape, QPainter& p, QWidget& self) {
    p.setRenderHint(QPainter::Antialiasing);
    int bw = std::max(1, shape.BorderWidth());
    QRectF r = QRectF(self.rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0 - 1, -bw / 2.0 - 1);
    int kind = shape.ShapeStyle();
    if (kind == ui::vbShapeSquare || kind == ui::vbShapeCircle || kind == ui::vbShapeRoundedSquare) {
        double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QBrush brush = Qt::NoBrush;
    if (shape.FillStyle() == 0) brush = ToColor(shape.FillColor(), self.palette());
    else if (shape.BackStyle() == 1) brush = ToColor(shape.BackColor(), self.palette());
    p.setBrush(brush);
    p.setPen(QPen(ToColor(shape.BorderColor(), self.palette()), bw));
    if (kind == ui::vbShapeOval || kind == ui::vbShapeCircle) p.drawEllipse(r);
    else if (kind == ui::vbShapeRoundedRectangle || kind == ui::vbShapeRoundedSquare)
        p.drawRoundedRect(r, r.width() / 8, r.height() / 8);
    else p.drawRect(r);
}

void PaintLine(const ui::Line& line, QPainter& p, QWidget& self) {
    QPoint o = self.pos();
    p.setPen(QPen(ToColor(line.BorderColor(), self.palette()), std::max(1, line.BorderWidth())));
    p.drawLine(QPoint(ToPx(line.X1()), ToPx(line.Y1())) - o, QPoint(ToPx(line.X2()), ToPx(line.Y2())) - o);
}

// A line's ends are in its container's twips: the widget covers its span.
class LinePeer : public PaintedPeer<ui::Line> {
public:
    LinePeer(ui::Line& l, FormPeer& f) : PaintedPeer(l, f, PaintLine, false) {}

protected:
    void Apply(const ui::Change&) override {
        int bw = std::max(1, model_.BorderWidth());
        QRect r = QRect(QPoint(ToPx(model_.X1()), ToPx(model_.Y1())), QPoint(ToPx(model_.X2()), ToPx(model_.Y2())))
                      .normalized()
                      .adjusted(-bw, -bw, bw, bw);
        widget_->setGeometry(r);
        widget_->update();
    }
};

// ---------------------------------------------------------------- Progress and slider

class ProgressBarPeer : public ControlPeer {
public:
    ProgressBarPeer(ui::ProgressBar& b, FormPeer& f) : ControlPeer(b, f), bar_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QProgressBar(parent);
        w->setRange(0, 10000);
        w->setTextVisible(false);
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Apply(const ui::Change&) override {
        float span = bar_.Max() - bar_.Min();
        int v = span > 0 ? static_cast<int>(std::lround((bar_.Value() - bar_.Min()) / span * 10000)) : 0;
        static_cast<QProgressBar*>(widget_.data())->setValue(std::clamp(v, 0, 10000));
    }

private:
    ui::ProgressBar& bar_;
};

class SliderPeer : public ControlPeer {
public:
    SliderPeer(ui::Slider& s, FormPeer& f) : ControlPeer(s, f), slider_(s) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QSlider(Qt::Horizontal, parent);
        w->setTickPosition(QSlider::TicksBelow);
        connect(w, &QSlider::sliderMoved, this, [this](int v) {
            if (!View::Instance().Applying() && control_) slider_.UserSetValue(v);
        });
        connect(w, &QSlider::actionTriggered, this, [this, w](int) {
            if (View::Instance().Applying() || !control_ || w->isSliderDown()) return;
            int v = w->sliderPosition();
            if (v != slider_.Value()) slider_.UserSetValue(v);
        });
        return w;
    }
    bool PassKeyToWidget(int, int) const override { return false; }
    void Apply(const ui::Change&) override {
        auto* w = static_cast<QSlider*>(widget_.data());
        w->setRange(slider_.Min(), slider_.Max());
        w->setValue(slider_.Value());
        w->setTickInterval(slider_.TickFrequency());
        w->setPageStep(slider_.LargeChange());
        w->setSingleStep(slider_.SmallChange());
    }

private:
    ui::Slider& slider_;
};

// ---------------------------------------------------------------- Lists

// A list drawn from the model: a press chooses the row through the model
// (which raises Click), and the chosen rows are painted as the model says.
class RowListPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

protected:
    virtual void Choose(int row, int shift) = 0;
    QWidget* Make(QWidget* parent) override {
        auto* w = new QListWidget(parent);
        w->setSelectionMode(QAbstractItemView::NoSelection);  // drawn from the model
        Watch(w->viewport());
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Clicked() override {}  // the model's selection raised Click already
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = static_cast<QAbstractItemView*>(widget_.data());
        if (w && control_ && watched == w->viewport() && e->type() == QEvent::MouseButtonPress &&
            !View::Instance().Applying()) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The row under the pointer as the user sees it, before the
            // press's focus change can scroll the list.
            int row = w->indexAt(m->position().toPoint()).row();
            ControlPeer::eventFilter(watched, e);
            if (control_ && row >= 0 && m->button() == Qt::LeftButton) Choose(row, ToShift(m->modifiers()));
            return true;
        }
        if (e->type() == QEvent::Wheel) return false;
        return ControlPeer::eventFilter(watched, e);
    }
    QListWidget* List() const { return static_cast<QListWidget*>(widget_.data()); }
    void ShowChosen(const std::function<bool(int)>& chosen, int current, int top, bool scrollTop) {
        QListWidget* w = List();
        for (int i = 0; i < w->count(); ++i) {
            bool sel = chosen(i);
            w->item(i)->setBackground(sel ? w->palette().highlight() : QBrush());
            w->item(i)->setForeground(sel ? w->palette().highlightedText() : QBrush());
        }
        if (current >= 0 && current < w->count()) {
            w->setCurrentRow(current, QItemSelectionModel::NoUpdate);
            w->scrollToItem(w->item(current));
        }
        if (scrollTop && w->item(top)) w->scrollToItem(w->item(top), QAbstractItemView::PositionAtTop);
    }
};

class ListBoxPeer : public RowListPeer {
public:
    ListBoxPeer(ui::ListBox& l, FormPeer& f) : RowListPeer(l, f), list_(l) {}

protected:
    void Choose(int row, int shift) override { list_.UserSelect(row, shift); }
    void Apply(const ui::Change& c) override {
        QListWidget* w = List();
        if (c.property.empty() || (c.property == "List" && c.kind == ui::Change::Reset) || c.property == "Sorted") {
            w->clear();
            for (int i = 0; i < list_.ListCount(); ++i) w->addItem(Q(list_.List(i)));
        } else if (c.property == "List") {
            if (c.kind == ui::Change::Inserted) w->insertItem(c.index, Q(list_.List(c.index)));
            else if (c.kind == ui::Change::Removed) delete w->takeItem(c.index);
            else if (c.kind == ui::Change::Updated && w->item(c.index)) w->item(c.index)->setText(Q(list_.List(c.index)));
        }
        if (Is(c.property, {"List", "ListIndex", "Selected", "MultiSelect", "Sorted", "TopIndex"}))
            ShowChosen([this](int i) { return list_.MultiSelect() ? list_.Selected(i) : i == list_.ListIndex(); },
                       list_.ListIndex(), list_.TopIndex(), c.property == "TopIndex");
    }

private:
    ui::ListBox& list_;
};

// The rows of a data-bound list as Qt asks for them: only the rows drawn are
// read, so a list of a million records shows as fast as one of ten. The
// chosen row is painted as the model says.
class BoundRowsModel : public QAbstractListModel {
public:
    BoundRowsModel(ui::DBList& list, QWidget* view) : QAbstractListModel(view), list_(list), view_(view) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_ || index.row() >= list_.RowCount()) return {};
        const bool chosen = index.row() == list_.SelectedRow();
        switch (role) {
        case Qt::DisplayRole:
            // Drawing must not fail: a row that cannot be read shows empty.
            try {
                return Q(list_.RowText(index.row()));
            } catch (...) {
                return QString();
            }
        case Qt::BackgroundRole:
            return chosen ? QVariant(view_->palette().highlight()) : QVariant();
        case Qt::ForegroundRole:
            return chosen ? QVariant(view_->palette().highlightedText()) : QVariant();
        default:
            return {};
        }
    }
    void Reset() {
        beginResetModel();
        rows_ = list_.RowCount();
        endResetModel();
    }
    void RowChanged(int row) {
        if (row >= 0 && row < rows_) emit dataChanged(index(row), index(row));
    }

private:
    ui::DBList& list_;
    QWidget* view_;
    int rows_ = 0;  // what the view was told, until the next reset
};

// A list of rows of one height, for lists of many rows: where a row lies
// follows from its number, so a list of a million rows is laid out at once
// and keeps nothing per row (the list views of Qt walk and store every row
// of the model first). The scroll bar counts rows.
class LongListView : public QAbstractItemView {
public:
    explicit LongListView(QWidget* parent) : QAbstractItemView(parent) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setTabKeyNavigation(false);  // Tab leaves the list, as from any list box
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setSingleStep(1);
    }
    QRect visualRect(const QModelIndex& index) const override {
        if (!index.isValid() || index.column() != 0 || index.parent() != rootIndex()) return {};
        return {0, (index.row() - Top()) * RowHeight(), viewport()->width(), RowHeight()};
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (!index.isValid()) return;
        const int row = index.row(), rows = RowsInSight();
        int top = Top();
        switch (hint) {
        case PositionAtTop: top = row; break;
        case PositionAtBottom: top = row - rows + 1; break;
        case PositionAtCenter: top = row - rows / 2; break;
        case EnsureVisible:
            if (row < top) top = row;
            else if (row >= top + rows) top = row - rows + 1;
            break;
        }
        verticalScrollBar()->setValue(top);
    }
    QModelIndex indexAt(const QPoint& p) const override {
        if (!model() || p.y() < 0 || p.x() < 0 || p.x() >= viewport()->width()) return {};
        const int row = Top() + p.y() / RowHeight();
        return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    }
    void reset() override {
        QAbstractItemView::reset();
        updateGeometries();
        viewport()->update();
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        const int n = Rows();
        if (n == 0) return {};
        int row = currentIndex().isValid() ? currentIndex().row() : Top();
        switch (action) {
        case MoveUp: case MovePrevious: --row; break;
        case MoveDown: case MoveNext: ++row; break;
        case MovePageUp: row -= std::max(1, RowsInSight() - 1); break;
        case MovePageDown: row += std::max(1, RowsInSight() - 1); break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = n - 1; break;
        default: break;
        }
        return model()->index(std::clamp(row, 0, n - 1), 0, rootIndex());
    }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return Top() * RowHeight(); }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override {
        const QModelIndex first = indexAt(rect.topLeft()), last = indexAt(rect.bottomLeft());
        if (first.isValid() && selectionModel())
            selectionModel()->select(QItemSelection(first, last.isValid() ? last : first), flags);
    }
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        for (const QItemSelectionRange& r : selection)
            region += visualRect(r.topLeft()).united(visualRect(r.bottomRight()));
        return region;
    }
    void updateGeometries() override {
        verticalScrollBar()->setPageStep(std::max(1, RowsInSight()));
        verticalScrollBar()->setRange(0, std::max(0, Rows() - RowsInSight()));
        QAbstractItemView::updateGeometries();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractItemView::resizeEvent(e);
        updateGeometries();
    }
    void changeEvent(QEvent* e) override {
        QAbstractItemView::changeEvent(e);
        if (e->type() == QEvent::FontChange) updateGeometries();
    }
    void paintEvent(QPaintEvent* e) override {
        if (!model()) return;
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const int h = RowHeight(), n = Rows(), top = Top();
        for (int row = top + e->rect().top() / h; row < n && (row - top) * h <= e->rect().bottom(); ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            QStyleOptionViewItem o = option;
            o.rect = visualRect(index);
            if (index == currentIndex() && hasFocus()) o.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, o, index);
        }
    }

private:
    int Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    int Top() const { return verticalScrollBar()->value(); }
    int RowHeight() const { return std::max(1, fontMetrics().height() + 2); }
    int RowsInSight() const { return std::max(1, viewport()->height() / RowHeight()); }
};

class DBListPeer : public RowListPeer {
public:
    DBListPeer(ui::DBList& l, FormPeer& f) : RowListPeer(l, f), list_(l) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new LongListView(parent);
        w->setSelectionMode(QAbstractItemView::NoSelection);  // drawn from the model
        w->setModel(model_ = new BoundRowsModel(list_, w));
        Watch(w->viewport());
        return w;
    }
    void Choose(int row, int) override { list_.UserSelectRow(row); }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QAbstractItemView*>(widget_.data());
        const bool reset = Is(c.property, {"Rows"});
        const bool moved = shown_ != list_.SelectedRow();
        if (reset) {
            model_->Reset();
        } else if (moved) {
            model_->RowChanged(shown_);
            model_->RowChanged(list_.SelectedRow());
        }
        shown_ = list_.SelectedRow();
        // The chosen row is brought into sight when it changes, not at every
        // change of the list (a focus change must not undo the user's scrolling).
        if ((reset || moved) && shown_ >= 0 && shown_ < model_->rowCount()) {
            const QModelIndex i = model_->index(shown_);
            w->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            w->scrollTo(i);
        }
        if (c.property == "TopRow" && list_.TopRow() < model_->rowCount())
            w->scrollTo(model_->index(list_.TopRow()), QAbstractItemView::PositionAtTop);
    }

private:
    ui::DBList& list_;
    BoundRowsModel* model_ = nullptr;
    int shown_ = -1;  // the row painted as chosen
};

class ComboWidget : public QComboBox {
public:
    std::function<void(bool)> dropped;
    using QComboBox::QComboBox;
    void showPopup() override {
        QComboBox::showPopup();
        if (dropped && !View::Instance().Applying()) dropped(true);
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (dropped && !View::Instance().Applying()) dropped(false);
    }

protected:
    // A press the box leaves alone (on its edit part) stays the box's: passed
    // on, it would reach the container and take the focus from the box.
    void mousePressEvent(QMouseEvent* e) override {
        QComboBox::mousePressEvent(e);
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QComboBox::mouseReleaseEvent(e);
        e->accept();
    }
};

// A combo: the edit part's keys go to the model, a pick from the list
// chooses the entry through it, and opening the list is its DropDown.
class ComboPeerBase : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

protected:
    virtual bool Editable() const = 0;
    virtual bool DroppedInModel() const = 0;
    virtual void SetDropped(bool open) = 0;
    virtual void Choose(int index) = 0;
    QWidget* Make(QWidget* parent) override {
        auto* w = new ComboWidget(parent);
        w->setEditable(Editable());
        w->setInsertPolicy(QComboBox::NoInsert);
        if (QLineEdit* edit = w->lineEdit()) {
            Watch(edit);
            const auto moved = [this, edit] {
                if (View::Instance().Applying() || !control_) return;
                int start, length;
                LineEditSelection(*edit, start, length);
                UserMovedCaret(start, length);
            };
            connect(edit, &QLineEdit::cursorPositionChanged, this, moved);
            connect(edit, &QLineEdit::selectionChanged, this, moved);
            // The open list takes the keyboard in Qt; the keys are the box's.
            w->view()->installEventFilter(this);
            // The box's own text leaving it or entered is no choice from the
            // list: left connected, a click on the open list (which takes the
            // focus from the edit part first) chose the entry matching the
            // box's text instead of the one clicked, and closed the list.
            QObject::disconnect(edit, &QLineEdit::editingFinished, w, nullptr);
        }
        w->dropped = [this](bool open) {
            if (control_ && DroppedInModel() != open) SetDropped(open);
        };
        connect(w, qOverload<int>(&QComboBox::activated), this, [this](int i) {
            if (!View::Instance().Applying() && control_) Choose(i);
        });
        return w;
    }
    // The caret or selection the user made in the edit part, in the
    // model's positions.
    virtual void UserMovedCaret(int start, int length) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (widget_ && Combo()->lineEdit() && watched == Combo()->view()) {
            // While the list is open the keys still go into the box, as they
            // do on the platform the program was made for: its own handlers
            // complete the address, walk the list and enter it.
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
            auto* k = static_cast<QKeyEvent*>(e);
            QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count());
            QApplication::sendEvent(Combo()->lineEdit(), &copy);
            return true;
        }
        if (e->type() == QEvent::FocusIn)
            focusPress_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
        const bool handled = ControlPeer::eventFilter(watched, e);
        const bool press = e->type() == QEvent::MouseButtonPress, release = e->type() == QEvent::MouseButtonRelease;
        if (!widget_ || !Combo()->lineEdit() || watched != Combo()->lineEdit()) {
            if (press) focusPress_ = false;
            return handled && !press && !release;
        }
        // A press on the closed list opens it; the edit part places the
        // caret, except with the press that gave the box the focus when its
        // GotFocus selected the text: that selection stays, as in an
        // address bar the first click selects the address.
        if (press) {
            eatRelease_ = focusPress_ && Combo()->lineEdit()->hasSelectedText();
            focusPress_ = false;
            return eatRelease_;
        }
        if (release) {
            const bool eat = eatRelease_;
            eatRelease_ = false;
            return eat;
        }
        return handled;
    }
    ComboWidget* Combo() const { return static_cast<ComboWidget*>(widget_.data()); }
    // A click into the box raises no Click: that is a choice from its list,
    // which the model's selection raises.
    void Clicked() override {}
    void ShowDropped() {
        if (DroppedInModel()) Combo()->showPopup();
        else Combo()->hidePopup();
    }

private:
    bool focusPress_ = false;  // the focus came with a press not yet seen
    bool eatRelease_ = false;  // that press was kept from the edit part
};

class ComboBoxPeer : public ComboPeerBase {
public:
    ComboBoxPeer(ui::ComboBox& c, FormPeer& f) : ComboPeerBase(c, f), combo_(c) {}

protected:
    bool Editable() const override { return combo_.Style() != ui::vbComboDropdownList; }
    bool DroppedInModel() const override { return combo_.DroppedDown(); }
    void SetDropped(bool open) override { combo_.ShowDropDown(open); }
    void Choose(int index) override { combo_.UserSelect(index); }
    void UserMovedCaret(int start, int length) override {
        if (start == combo_.SelStart() && length == combo_.SelLength()) return;
        combo_.SelStart(start);
        combo_.SelLength(length);
    }
    void Apply(const ui::Change& c) override {
        ComboWidget* w = Combo();
        if (c.property.empty() || c.property == "List" || c.property == "Sorted") {
            w->clear();
            for (int i = 0; i < combo_.ListCount(); ++i) w->addItem(Q(combo_.List(i)));
        }
        // The entry shown follows the list and the text; a caret move alone
        // leaves the edit part's text (and a drag selecting in it) alone.
        if (Is(c.property, {"List", "ListIndex", "Text"}) && w->currentIndex() != combo_.ListIndex())
            w->setCurrentIndex(combo_.ListIndex());
        // The open list marks the entry the box holds.
        if (Is(c.property, {"List", "ListIndex", "Text", "DroppedDown"}) && combo_.ListIndex() >= 0 &&
            w->view()->isVisible())
            w->view()->setCurrentIndex(w->model()->index(combo_.ListIndex(), 0));
        if (Is(c.property, {"List", "ListIndex", "Text", "SelStart", "SelLength"}) && w->lineEdit()) {
            QLineEdit* edit = w->lineEdit();
            QString t = Q(combo_.Text());
            if (edit->text() != t) edit->setText(t);
            int a = ToQtPos(combo_.Text(), combo_.SelStart(), false);
            int b = ToQtPos(combo_.Text(), combo_.SelStart() + combo_.SelLength(), false);
            const bool shown = b > a ? edit->hasSelectedText() && edit->selectionStart() == a &&
                                           edit->selectionStart() + edit->selectedText().size() == b
                                     : !edit->hasSelectedText() && edit->cursorPosition() == a;
            if (!shown) {
                if (b > a) edit->setSelection(a, b - a);
                else edit->setCursorPosition(a);
            }
        }
        if (c.property == "DroppedDown") ShowDropped();
        if (Is(c.property, {"Locked"}) && w->lineEdit()) w->lineEdit()->setReadOnly(combo_.Locked());
    }

private:
    ui::ComboBox& combo_;
};

class DBComboPeer : public ComboPeerBase {
public:
    DBComboPeer(ui::DBCombo& c, FormPeer& f) : ComboPeerBase(c, f), combo_(c) {}

protected:
    bool Editable() const override { return combo_.Style() != ui::vbComboDropdownList; }
    bool DroppedInModel() const override { return combo_.DroppedDown(); }
    void SetDropped(bool open) override { combo_.ShowDropDown(open); }
    void Choose(int index) override { combo_.UserSelectRow(index); }
    QWidget* Make(QWidget* parent) override {
        auto* w = static_cast<ComboWidget*>(ComboPeerBase::Make(parent));
        // Sized by its own width, not by measuring every row.
        w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        w->setModel(model_ = new BoundRowsModel(combo_, w));
        if (auto* v = qobject_cast<QListView*>(w->view())) v->setUniformItemSizes(true);
        return w;
    }
    void Apply(const ui::Change& c) override {
        ComboWidget* w = Combo();
        if (Is(c.property, {"Rows"})) model_->Reset();
        w->setCurrentIndex(combo_.SelectedRow());
        if (w->lineEdit() && w->lineEdit()->text() != Q(combo_.Text())) w->lineEdit()->setText(Q(combo_.Text()));
        if (c.property == "DroppedDown") ShowDropped();
    }

private:
    ui::DBCombo& combo_;
    BoundRowsModel* model_ = nullptr;
};

// ---------------------------------------------------------------- Tree view

class TreeViewPeer : public ControlPeer {
public:
    TreeViewPeer(ui::TreeView& t, FormPeer& f) : ControlPeer(t, f), tree_(t) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QTreeWidget(parent);
        w->setHeaderHidden(true);
        w->setColumnCount(1);
        w->setUniformRowHeights(true);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A step of the scroll bar is a row, as the model counts them.
        w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        Watch(w->viewport());
        connect(w->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TellRows(); });
        connect(w, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) { UserToggled(it, true); });
        connect(w, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { UserToggled(it, false); });
        connect(w, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it, QTreeWidgetItem*) {
            // Moving with the arrow keys chooses the node as a click does.
            if (View::Instance().Applying() || !control_ || !it || mouseDown_) return;
            if (ui::Node* n = NodeOf(it); n && n != tree_.SelectedItem()) tree_.UserClickNode(*n);
        });
        connect(w->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                    if (!control_ || !tree_.EditingNode()) return;
                    auto* line = qobject_cast<QLineEdit*>(editor);
                    std::optional<std::string> text;
                    if (hint != QAbstractItemDelegate::RevertModelCache && line) text = S(line->text());
                    View::Applier applying;  // the item shows the model's text again below
                    tree_.UserEndLabelEdit(text);
                });
        return w;
    }
    bool PassKeyToWidget(int keyCode, int) const override {
        return keyCode == ui::vbKeyUp || keyCode == ui::vbKeyDown || keyCode == ui::vbKeyLeft ||
               keyCode == ui::vbKeyRight || keyCode == ui::vbKeyPageUp || keyCode == ui::vbKeyPageDown ||
               keyCode == ui::vbKeyHome || keyCode == ui::vbKeyEnd;
    }
    void Clicked() override {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (w && control_ && watched == w->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            TellRows();
        if (w && control_ && watched == w->viewport() && !View::Instance().Applying() &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            auto* m = static_cast<QMouseEvent*>(e);
            QTreeWidgetItem* it = w->itemAt(m->position().toPoint());
            ui::Node* n = it ? NodeOf(it) : nullptr;
            bool onLabel = it && m->position().x() >= w->visualItemRect(it).left();
            if (n && onLabel) {
                // The model raises the mouse events and NodeClick itself.
                mouseDown_ = true;
                if (e->type() == QEvent::MouseButtonDblClick) tree_.UserDblClickNode(*n);
                else tree_.UserClickNode(*n, ToButton(m->button()), ToShift(m->modifiers()));
                mouseDown_ = false;
                return true;
            }
            // Blank space: the model hears the press (a press there has its
            // own meaning); on the expander Qt toggles and the model hears it.
            if (!it) return ControlPeer::eventFilter(watched, e);
            return false;
        }
        if (watched == widget_ && e->type() == QEvent::FocusIn) return ControlPeer::eventFilter(watched, e);
        if (w && watched == w->viewport() && (e->type() == QEvent::MouseButtonRelease)) return false;
        return ControlPeer::eventFilter(watched, e);
    }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (c.property == "Nodes") {
            // A tree filled node by node (a load of thousands) is drawn once
            // the program lets the loop run, or before anything needs a row.
            if (c.kind == ui::Change::Reset || c.kind == ui::Change::Removed) {
                // The rows of nodes gone must go now: none may name a node
                // that is no more.
                Clear();
                rebuildPending_ = true;
                QueueCatchUp();
                return;
            }
            if (c.kind == ui::Change::Inserted) {
                if (!rebuildPending_) {
                    pending_.push_back(&tree_.Nodes().Item(vb::Variant(c.index + 1)));
                    if (pending_.size() > kInsertsOneByOne) {
                        pending_.clear();
                        rebuildPending_ = true;
                    }
                }
                QueueCatchUp();
                return;
            }
            if (c.kind == ui::Change::Updated) {
                // A node not drawn yet is drawn as it is then.
                ui::Node& n = tree_.Nodes().Item(vb::Variant(c.index + 1));
                if (auto it = items_.find(&n); it != items_.end()) Show(*it->second, n);
                return;
            }
        }
        if (c.property.empty() || c.property == "ImageList" || c.property == "Sorted") {
            pending_.clear();
            rebuildPending_ = false;
            Rebuild();
        } else {
            CatchUp();
        }
        if (Is(c.property, {"Nodes", "SelectedItem", "ImageList"})) ShowSelection();
        if (Is(c.property, {"DropHighlight"})) {
            if (highlighted_ && items_.count(highlighted_)) {
                items_[highlighted_]->setBackground(0, QBrush());
                items_[highlighted_]->setForeground(0, ToColor(highlighted_->ForeColor(), w->palette()));
            }
            highlighted_ = tree_.DropHighlight();
            if (highlighted_ && items_.count(highlighted_)) {
                items_[highlighted_]->setBackground(0, w->palette().highlight());
                items_[highlighted_]->setForeground(0, w->palette().highlightedText());
            }
        }
        if (c.property == "EnsureVisible" && c.index >= 0) {
            ui::Node& n = tree_.Nodes().Item(vb::Variant(c.index + 1));
            if (auto it = items_.find(&n); it != items_.end()) w->scrollToItem(it->second);
        }
        if (c.property == "LabelEdit" && c.kind == ui::Change::Action && c.index >= 0) {
            ui::Node& n = tree_.Nodes().Item(vb::Variant(c.index + 1));
            if (auto it = items_.find(&n); it != items_.end()) {
                it->second->setFlags(it->second->flags() | Qt::ItemIsEditable);
                w->editItem(it->second);
            }
        }
        if (Is(c.property, {"Indentation"})) w->setIndentation(std::max(8, ToPx(tree_.Indentation())));
        // The model's scroll (the drag's auto-scroll) moves the rows drawn.
        if (c.property == "TopRow") w->verticalScrollBar()->setValue(tree_.TopRow());
        TellRows();
    }
    // The model learns where the rows are drawn, so that a point of the
    // mouse (a drop, a hover) names the node the user sees there.
    void TellRows() {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (!w || !control_) return;
        float height = 0;
        if (w->topLevelItemCount() > 0) {
            const int px = w->visualItemRect(w->topLevelItem(0)).height();
            if (px > 0) height = ToTwips(px);
        }
        tree_.UserShowsRows(w->verticalScrollBar()->value(), height,
                            ToTwips(w->viewport()->mapTo(w, QPoint(0, 0)).y()));
    }

public:
    QTreeWidgetItem* ItemOf(const ui::Node* n) {
        CatchUp();
        auto it = items_.find(n);
        return it == items_.end() ? nullptr : it->second;
    }

private:
    // Up to this many nodes added since the last drawing are put in one by
    // one; more, and the whole tree is built anew in one go.
    static constexpr std::size_t kInsertsOneByOne = 64;

    void QueueCatchUp() {
        if (catchUpQueued_) return;
        catchUpQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                catchUpQueued_ = false;
                if (!control_ || !widget_ || (!rebuildPending_ && pending_.empty())) return;
                View::Applier applying;
                CatchUp();
                ShowSelection();
                TellRows();
            },
            Qt::QueuedConnection);
    }
    // Draws the nodes added since the last drawing.
    void CatchUp() {
        if (rebuildPending_) {
            rebuildPending_ = false;
            pending_.clear();
            Rebuild();
            return;
        }
        std::vector<ui::Node*> added;
        added.swap(pending_);
        for (ui::Node* n : added)
            if (!Insert(n)) return;
    }
    void ShowSelection() {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        ui::Node* sel = tree_.SelectedItem();
        auto it = sel ? items_.find(sel) : items_.end();
        w->setCurrentItem(it != items_.end() ? it->second : nullptr);
    }
    void Clear() {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        pending_.clear();
        w->clear();
        items_.clear();
        highlighted_ = nullptr;
    }

    ui::Node* NodeOf(QTreeWidgetItem* it) const {
        return static_cast<ui::Node*>(it->data(0, Qt::UserRole).value<void*>());
    }
    void Show(QTreeWidgetItem& it, ui::Node& n) {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        it.setText(0, Q(n.Text()));
        it.setIcon(0, NodeIconOf(tree_.ImageListControl(), n));
        if (n.ForeColor() != ui::vbWindowText) it.setForeground(0, ToColor(n.ForeColor(), w->palette()));
        if (n.Bold()) {
            QFont f = w->font();
            f.setBold(true);
            it.setFont(0, f);
        }
        it.setExpanded(n.Expanded());
    }
    // A node's row. Its node, picture and colour as it was made are held
    // by the item and answered when the view asks, rather than each stored
    // as a value of its own (three allocations a row in a tree of
    // thousands); what is set on the item later (a change of the node, the
    // drop highlight) is answered first.
    class NodeItem : public QTreeWidgetItem {
    public:
        NodeItem(ui::Node& n, QIcon icon, QBrush colour)
            : QTreeWidgetItem(QTreeWidgetItem::UserType), node_(&n), icon_(std::move(icon)), colour_(std::move(colour)) {}
        QVariant data(int column, int role) const override {
            if (column == 0 && role == Qt::UserRole) return QVariant::fromValue(static_cast<void*>(node_));
            QVariant v = QTreeWidgetItem::data(column, role);
            if (v.isValid() || column != 0) return v;
            if (role == Qt::DecorationRole && !icon_.isNull()) return icon_;
            if (role == Qt::ForegroundRole && colour_.style() != Qt::NoBrush) return colour_;
            return v;
        }

    private:
        ui::Node* node_;
        QIcon icon_;
        QBrush colour_;
    };
    QTreeWidgetItem* Make1(ui::Node& n) {
        auto* it = new NodeItem(n, IconFor(n), BrushFor(n));
        it->setText(0, Q(n.Text()));
        if (n.Bold()) {
            QFont f = widget_->font();
            f.setBold(true);
            it->setFont(0, f);
        }
        items_[&n] = it;
        return it;
    }
    // A tree of thousands of nodes shows a handful of pictures and colours:
    // the nodes of one picture pair share one icon, and of one colour one
    // brush, while the tree is built, rather than each making its own.
    struct Shared {
        std::unordered_map<std::string, QIcon> icons;
        std::unordered_map<std::int32_t, QBrush> brushes;
    };
    QIcon IconFor(const ui::Node& n) {
        if (!shared_) return NodeIconOf(tree_.ImageListControl(), n);
        std::string key = vb::ToText(n.Image());
        key += '\n';
        key += vb::ToText(n.SelectedImage());
        auto found = shared_->icons.find(key);
        if (found != shared_->icons.end()) return found->second;
        return shared_->icons.emplace(std::move(key), NodeIconOf(tree_.ImageListControl(), n)).first->second;
    }
    // No brush for the view's own text colour.
    QBrush BrushFor(const ui::Node& n) {
        const std::int32_t c = n.ForeColor();
        if (c == ui::vbWindowText) return {};
        if (!shared_) return QBrush(ToColor(c));
        auto found = shared_->brushes.find(c);
        if (found != shared_->brushes.end()) return found->second;
        return shared_->brushes.emplace(c, QBrush(ToColor(c))).first->second;
    }
    void Rebuild() {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        Clear();
        items_.reserve(static_cast<std::size_t>(tree_.Nodes().Count()));
        Shared shared;
        shared_ = &shared;
        struct Done {
            Shared*& shared;
            ~Done() { shared = nullptr; }
        } done{shared_};
        // Roots in their sibling order, each with its subtree built before
        // it joins the tree, so a long tree goes in at once.
        QList<QTreeWidgetItem*> roots;
        ui::Node* first = nullptr;
        for (const auto& n : tree_.Nodes())
            if (!n->Parent()) {
                first = n->FirstSibling();
                break;
            }
        for (ui::Node* r = first; r; r = r->Next()) roots.push_back(Subtree(*r));
        w->addTopLevelItems(roots);
        ExpandAsModel(first);
    }
    QTreeWidgetItem* Subtree(ui::Node& n) {
        QTreeWidgetItem* it = Make1(n);
        QList<QTreeWidgetItem*> kids;
        for (ui::Node* c = n.Child(); c; c = c->Next()) kids.push_back(Subtree(*c));
        it->addChildren(kids);
        return it;
    }
    void ExpandAsModel(ui::Node* first) {
        for (ui::Node* n = first; n; n = n->Next()) {
            if (n->Expanded()) {
                items_[n]->setExpanded(true);
                ExpandAsModel(n->Child());
            }
        }
    }
    // Whether the node joined the rows; false when the tree had to be
    // built anew for it (which drew every node).
    bool Insert(ui::Node* n) {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (items_.count(n)) return true;
        ui::Node* parent = n->Parent();
        auto pi = parent ? items_.find(parent) : items_.end();
        if (parent && pi == items_.end()) {
            Rebuild();
            return false;
        }
        // Its place among the siblings drawn so far.
        int pos = 0;
        for (ui::Node* p = n->Previous(); p; p = p->Previous())
            if (items_.count(p)) ++pos;
        QTreeWidgetItem* it = Make1(*n);
        if (parent) pi->second->insertChild(pos, it);
        else w->insertTopLevelItem(pos, it);
        return true;
    }
    void UserToggled(QTreeWidgetItem* it, bool expanded) {
        if (View::Instance().Applying() || !control_) return;
        ui::Node* n = NodeOf(it);
        if (n && n->Expanded() != expanded) tree_.UserToggle(*n);
        if (control_ && n && items_.count(n)) {
            View::Applier applying;
            items_[n]->setExpanded(n->Expanded());
            ExpandAsModel(n->Child());
        }
    }

    ui::TreeView& tree_;
    std::unordered_map<const ui::Node*, QTreeWidgetItem*> items_;
    std::vector<ui::Node*> pending_;  // added, not drawn yet, in the order added
    Shared* shared_ = nullptr;  // the pictures and colours of a rebuild under way
    bool rebuildPending_ = false;
    bool catchUpQueued_ = false;
    ui::Node* highlighted_ = nullptr;
    bool mouseDown_ = false;
};

// ---------------------------------------------------------------- List view

class ListViewPeer : public ControlPeer {
public:
    ListViewPeer(ui::ListView& l, FormPeer& f) : ControlPeer(l, f), lv_(l) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QTreeWidget(parent);
        w->setRootIsDecorated(false);
        w->setUniformRowHeights(true);
        w->setSelectionMode(QAbstractItemView::NoSelection);
        Watch(w->viewport());
        w->header()->setSectionsClickable(true);
        connect(w->header(), &QHeaderView::sectionClicked, this, [this](int i) {
            if (!View::Instance().Applying() && control_) lv_.UserClickColumn(i + 1);
        });
        connect(w, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
            if (View::Instance().Applying() || !control_ || col != 0) return;
            int row = static_cast<QTreeWidget*>(widget_.data())->indexOfTopLevelItem(it);
            if (row < 0 || row >= lv_.ListItems().Count()) return;
            ui::ListItem& item = lv_.ListItems()(row + 1);
            bool checked = it->checkState(0) == Qt::Checked;
            if (item.Checked() != checked) lv_.UserCheck(item, checked);
        });
        return w;
    }
    void Clicked() override {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (w && control_ && watched == w->viewport() && e->type() == QEvent::MouseButtonPress &&
            !View::Instance().Applying()) {
            auto* m = static_cast<QMouseEvent*>(e);
            ControlPeer::eventFilter(watched, e);
            QTreeWidgetItem* it = w->itemAt(m->position().toPoint());
            int row = it ? w->indexOfTopLevelItem(it) : -1;
            if (control_ && row >= 0 && m->button() == Qt::LeftButton) lv_.UserClickItem(lv_.ListItems()(row + 1));
            return false;  // the check box takes its click
        }
        return ControlPeer::eventFilter(watched, e);
    }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        if (Is(c.property, {"ColumnHeaders", "View"})) {
            int n = std::max(1, lv_.ColumnHeaders().Count());
            w->setColumnCount(n);
            QStringList labels;
            for (int i = 1; i <= lv_.ColumnHeaders().Count(); ++i) labels << Q(lv_.ColumnHeaders()(i).Text);
            w->setHeaderLabels(labels);
            for (int i = 1; i <= lv_.ColumnHeaders().Count(); ++i)
                w->setColumnWidth(i - 1, ToPx(lv_.ColumnHeaders()(i).Width));
            w->setHeaderHidden(lv_.View() != ui::lvwReport || lv_.ColumnHeaders().Count() == 0);
        }
        if (Is(c.property, {"GridLines"})) w->setAlternatingRowColors(false);
        if (c.property.empty() || c.property == "Checkboxes" || c.property == "Sorted" || c.property == "SortKey" ||
            c.property == "SortOrder" || c.property == "ColumnHeaders" ||
            (c.property == "ListItems" && c.kind != ui::Change::Updated)) {
            w->clear();
            QList<QTreeWidgetItem*> rows;
            for (const auto& item : lv_.ListItems()) rows.push_back(Row(*item));
            w->addTopLevelItems(rows);
        } else if (c.property == "ListItems" && c.kind == ui::Change::Updated) {
            if (QTreeWidgetItem* it = w->topLevelItem(c.index)) Fill(*it, lv_.ListItems()(c.index + 1));
        }
        if (c.property == "EnsureVisible" && w->topLevelItem(c.index)) w->scrollToItem(w->topLevelItem(c.index));
    }

private:
    QTreeWidgetItem* Row(const ui::ListItem& item) {
        auto* it = new QTreeWidgetItem;
        Fill(*it, item);
        return it;
    }
    void Fill(QTreeWidgetItem& it, const ui::ListItem& item) {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        it.setText(0, Q(item.Text()));
        for (int i = 1; i < w->columnCount(); ++i) it.setText(i, Q(item.SubItems(i)));
        it.setToolTip(0, Q(item.ToolTipText));
        if (lv_.Checkboxes()) it.setCheckState(0, item.Checked() ? Qt::Checked : Qt::Unchecked);
        QBrush back = item.Selected() ? w->palette().highlight() : QBrush();
        QBrush fore = item.Selected() ? w->palette().highlightedText() : QBrush(ToColor(item.ForeColor(), w->palette()));
        for (int i = 0; i < w->columnCount(); ++i) {
            it.setBackground(i, back);
            it.setForeground(i, fore);
        }
        if (item.Bold) {
            QFont f = w->font();
            f.setBold(true);
            for (int i = 0; i < w->columnCount(); ++i) it.setFont(i, f);
        }
    }
    ui::ListView& lv_;
};

// ---------------------------------------------------------------- Toolbar

class ToolbarPeer : public ControlPeer {
public:
    ToolbarPeer(ui::Toolbar& t, FormPeer& f) : ControlPeer(t, f), bar_(t) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QToolBar(parent);
        w->setMovable(false);
        w->setFloatable(false);
        w->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return w;
    }
    bool PassMouseToWidget() const override { return true; }
    void Clicked() override {}
    void Apply(const ui::Change& c) override {
        if (!Is(c.property, {"Buttons", "ImageList", "ShowTips", "Style"})) return;
        auto* w = static_cast<QToolBar*>(widget_.data());
        if (c.property == "Buttons" && c.kind == ui::Change::Updated && c.index >= 0 &&
            c.index < static_cast<int>(actions_.size()) && actions_[static_cast<std::size_t>(c.index)]) {
            Fill(*actions_[static_cast<std::size_t>(c.index)], bar_.Buttons(vb::Variant(c.index + 1)));
            return;
        }
        w->clear();
        actions_.clear();
        for (int i = 1; i <= bar_.ButtonCount(); ++i) {
            ui::Button& b = bar_.Buttons(vb::Variant(i));
            QAction* a = nullptr;
            if (b.Style() == ui::tbrSeparator || b.Style() == ui::tbrPlaceholder) {
                a = w->addSeparator();
            } else {
                a = w->addAction(QString());
                int index = i;
                connect(a, &QAction::triggered, this, [this, index] {
                    if (!View::Instance().Applying() && control_) bar_.UserClickButton(index);
                    // The button shows the pressed state the program keeps,
                    // not the one the click toggled.
                    const auto k = static_cast<std::size_t>(index - 1);
                    if (control_ && k < actions_.size() && actions_[k])
                        Fill(*actions_[k], bar_.Buttons(vb::Variant(index)));
                });
                if (b.Style() == ui::tbrDropdown) {
                    auto* menu = new QMenu(w);
                    connect(menu, &QMenu::aboutToShow, this, [this, index, menu] {
                        if (View::Instance().Applying() || !control_) return;
                        ui::Button& button = bar_.Buttons(vb::Variant(index));
                        bar_.ButtonDropDown(&button);
                        if (!control_) return;
                        menu->clear();
                        for (int m = 1; m <= button.ButtonMenuCount(); ++m) {
                            ui::ButtonMenu& bm = button.ButtonMenus(vb::Variant(m));
                            if (!bm.Visible()) continue;
                            QAction* item = menu->addAction(Q(bm.Text()));
                            item->setEnabled(bm.Enabled());
                            connect(item, &QAction::triggered, this, [this, index, m] {
                                if (control_) bar_.UserClickButtonMenu(index, m);
                            });
                        }
                    });
                    a->setMenu(menu);
                    if (auto* tb = qobject_cast<QToolButton*>(w->widgetForAction(a)))
                        tb->setPopupMode(QToolButton::MenuButtonPopup);
                }
            }
            actions_.push_back(a);
            Fill(*a, b);
        }
    }

private:
    void Fill(QAction& a, const ui::Button& b) {
        if (a.isSeparator()) return;
        a.setText(PlainCaption(b.Caption()));
        a.setIconText(PlainCaption(b.Caption()));
        a.setToolTip(bar_.ShowTips() ? Q(b.ToolTipText()) : QString());
        a.setEnabled(b.Enabled());
        a.setVisible(b.Visible());
        // A plain button pressed from code (the image button) shows it too.
        a.setCheckable(b.Style() == ui::tbrCheck || b.Style() == ui::tbrButtonGroup || b.Value() == ui::tbrPressed);
        a.setChecked(b.Value() == ui::tbrPressed);
        QIcon icon = ImageOf(bar_.ImageListControl(), b.Image());
        a.setIcon(icon);
    }
    ui::Toolbar& bar_;
    std::vector<QPointer<QAction>> actions_;
};

// ---------------------------------------------------------------- Status bar

class StatusBarPeer : public ControlPeer {
public:
    StatusBarPeer(ui::StatusBar& s, FormPeer& f) : ControlPeer(s, f), bar_(s) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QFrame(parent);
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(2, 1, 2, 1);
        layout->setSpacing(2);
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Clicked() override {
        QPoint p = widget_->mapFromGlobal(QCursor::pos());
        for (std::size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i] && labels_[i]->geometry().contains(p)) {
                bar_.UserClickPanel(static_cast<int>(i) + 1);
                return;
            }
    }
    void Apply(const ui::Change& c) override {
        if (!Is(c.property, {"Panels", "Style", "SimpleText"})) return;
        auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        labels_.clear();
        if (bar_.Style() == ui::sbrSimple) {
            auto* l = new QLabel(Q(bar_.SimpleText()), widget_);
            layout->addWidget(l, 1);
            labels_.push_back(l);
            return;
        }
        for (int i = 1; i <= bar_.PanelCount(); ++i) {
            ui::Panel& p = bar_.Panels(vb::Variant(i));
            auto* l = new QLabel(widget_);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            QPixmap pm = ToPixmap(p.Picture());
            if (!pm.isNull() && p.Text().empty()) l->setPixmap(pm);
            else l->setText(Q(p.Text()));
            l->setToolTip(Q(p.ToolTipText));
            l->setAlignment(ToAlignment(p.Alignment));
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (p.AutoSize == 1) layout->addWidget(l, 1);  // the spring panel takes what is left
            else {
                l->setFixedWidth(std::max(1, ToPx(p.Width())));
                layout->addWidget(l);
            }
            labels_.push_back(l);
        }
        layout->addStretch(bar_.PanelCount() ? 0 : 1);
    }

private:
    ui::StatusBar& bar_;
    std::vector<QPointer<QLabel>> labels_;
};

// ---------------------------------------------------------------- Tabbed dialog

class SSTabPeer : public ControlPeer {
public:
    SSTabPeer(ui::SSTab& t, FormPeer& f) : ControlPeer(t, f), tab_(t) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QFrame(parent);
        w->setFrameStyle(QFrame::StyledPanel);
        bar_ = new QTabBar(w);
        bar_->setExpanding(false);
        // Tabs as narrow as their captions allow, so a dialog's row of tabs
        // fits its width as the designed one did.
        bar_->setStyleSheet("QTabBar::tab { padding: 3px 5px; min-width: 0px; }");
        Watch(bar_);
        connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
            if (View::Instance().Applying() || !control_) return;
            tab_.UserSelectTab(i);
            if (control_) Apply(ui::Change{"Tab"});
        });
        return w;
    }
    bool PassMouseToWidget() const override { return true; }
    void Clicked() override {}
    void Apply(const ui::Change& c) override {
        View::Applier applying;
        if (Is(c.property, {"Tabs", "TabCaption", "TabEnabled", "TabVisible"})) {
            while (bar_->count() > tab_.Tabs()) bar_->removeTab(bar_->count() - 1);
            while (bar_->count() < tab_.Tabs()) bar_->addTab(QString());
            for (int i = 0; i < tab_.Tabs(); ++i) {
                bar_->setTabText(i, Q(tab_.TabCaption(i)));
                bar_->setTabEnabled(i, tab_.TabEnabled(i));
                bar_->setTabVisible(i, tab_.TabVisible(i));
            }
        }
        bar_->setFont(ToFont(tab_.Font()));
        bar_->setCurrentIndex(tab_.Tab());
        bar_->setGeometry(0, 0, widget_->width(), bar_->sizeHint().height());
        bar_->raise();
        if (Is(c.property, {"Tab", "Width", "Height"})) {
            // The controls on the pages show with their tab.
            if (ui::Form* f = tab_.Parent())
                for (ui::Control* child : f->Controls())
                    if (child->Container() == &tab_)
                        if (auto* p = dynamic_cast<ControlPeer*>(child->GetPeer())) p->ApplyVisible();
        }
    }

private:
    ui::SSTab& tab_;
    QTabBar* bar_ = nullptr;
};

// ---------------------------------------------------------------- Rich text

class RichTextBoxPeer : public ControlPeer {
public:
    RichTextBoxPeer(rtf::RichTextBox& b, FormPeer& f) : ControlPeer(b, f), box_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QTextEdit(parent);
        // One document: the box's own, shown and edited here.
        doc_ = rtf::QtDocument(box_);
        w->setDocument(doc_);
        w->setTabChangesFocus(true);
        Watch(w->viewport());
        connect(w, &QTextEdit::cursorPositionChanged, this, [this] { UserMovedCaret(); });
        connect(w, &QTextEdit::selectionChanged, this, [this] { UserMovedCaret(); });
        return w;
    }
    bool PassKeyToWidget(int keyCode, int) const override {
        return keyCode == ui::vbKeyUp || keyCode == ui::vbKeyDown || keyCode == ui::vbKeyPageUp ||
               keyCode == ui::vbKeyPageDown;
    }
    bool DblClickAfterWidget() const override { return true; }
    // The mouse reaches the editor's viewport first; what the viewport
    // leaves passes on to the editor itself, which must not report it again.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_.data() &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
             e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove))
            return false;
        return ControlPeer::eventFilter(watched, e);
    }
    void Apply(const ui::Change& c) override {
        auto* w = static_cast<QTextEdit*>(widget_.data());
        if (Is(c.property, {"Locked"})) w->setReadOnly(box_.Locked());
        if (Is(c.property, {"SelStart", "SelLength", "Text", "TextRTF", "SelText", "SelRTF"})) {
            QTextCursor cur = w->textCursor();
            int end = static_cast<int>(w->document()->characterCount()) - 1;
            cur.setPosition(std::clamp(box_.SelStart(), 0, std::max(0, end)));
            cur.setPosition(std::clamp(box_.SelStart() + box_.SelLength(), 0, std::max(0, end)),
                            QTextCursor::KeepAnchor);
            w->setTextCursor(cur);
        }
    }

    void Detached() override {
        // The document is part of the box: when the box goes, it may be gone
        // before the box tells its peer, and the editor must go at once,
        // before anything (a focus change) makes it reach for the document.
        if (widget_ && !doc_) {
            QWidget* w = widget_;
            widget_ = nullptr;
            delete w;
        } else if (widget_) {
            View::Applier applying;
            static_cast<QTextEdit*>(widget_.data())->setDocument(new QTextDocument(widget_));
        }
        ControlPeer::Detached();
    }

private:
    QPointer<QTextDocument> doc_;
    void UserMovedCaret() {
        if (View::Instance().Applying() || !control_) return;
        QTextCursor cur = static_cast<QTextEdit*>(widget_.data())->textCursor();
        int s = cur.selectionStart(), e = cur.selectionEnd();
        if (s != box_.SelStart()) box_.SelStart(s);
        if (e - s != box_.SelLength()) box_.SelLength(e - s);
    }
    rtf::RichTextBox& box_;
};

// ---------------------------------------------------------------- Browser

// A shown browser runs on Qt WebEngine: the control gets an engine of its
// own, whose page this view shows. Its events keep coming through the
// control, as they did from the headless engine.
class WebBrowserPeer : public ControlPeer {
public:
    WebBrowserPeer(web::WebBrowser& b, FormPeer& f) : ControlPeer(b, f), browser_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* view = new QWebEngineView(parent);
        auto* desktop = dynamic_cast<DesktopBrowserEngine*>(&browser_.engine());
        if (!desktop) {
            auto engine = std::make_unique<DesktopBrowserEngine>();
            desktop = engine.get();
            browser_.UseEngine(std::move(engine));
        }
        view->setPage(desktop->page());
        Watch(view->focusProxy() ? static_cast<QObject*>(view->focusProxy()) : view);
        return view;
    }
    // The page handles its own keys, mouse and drops.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) return ControlPeer::eventFilter(watched, e);
        return false;
    }

private:
    web::WebBrowser& browser_;
};

template <class Model, class P>
std::unique_ptr<ControlPeer> Try(ui::Control& c, FormPeer& f) {
    if (auto* m = dynamic_cast<Model*>(&c)) return std::make_unique<P>(*m, f);
    return nullptr;
}

template <class M, void (*paint)(const M&, QPainter&, QWidget&), bool takesMouse>
std::unique_ptr<ControlPeer> Painted(ui::Control& c, FormPeer& f) {
    if (auto* m = dynamic_cast<M*>(&c)) return std::make_unique<PaintedPeer<M>>(*m, f, paint, takesMouse);
    return nullptr;
}

}  // namespace

std::unique_ptr<ControlPeer> MakeControlPeer(ui::Control& c, FormPeer& f) {
    using Maker = std::unique_ptr<ControlPeer> (*)(ui::Control&, FormPeer&);
    // Derived types before their bases (a DBCombo is a DBList).
    static const Maker makers[] = {
        Try<ui::Label, LabelPeer>,           Try<ui::TextBox, TextBoxPeer>,
        Try<ui::CommandButton, CommandButtonPeer>, Try<ui::CheckBox, CheckBoxPeer>,
        Try<ui::OptionButton, OptionButtonPeer>,   Try<ui::Frame, FramePeer>,
        Painted<ui::PictureBox, PaintPictureBox, true>, Painted<ui::Image, PaintImage, true>,
        Painted<ui::Shape, PaintShape, false>, Try<ui::Line, LinePeer>,
        Try<ui::ProgressBar, ProgressBarPeer>, Try<ui::Slider, SliderPeer>,
        Try<ui::ListBox, ListBoxPeer>,       Try<ui::ComboBox, ComboBoxPeer>,
        Try<ui::DBCombo, DBComboPeer>,       Try<ui::DBList, DBListPeer>,
        Try<ui::TreeView, TreeViewPeer>,     Try<ui::ListView, ListViewPeer>,
        Try<ui::Toolbar, ToolbarPeer>,       Try<ui::StatusBar, StatusBarPeer>,
        Try<ui::SSTab, SSTabPeer>,           Try<rtf::RichTextBox, RichTextBoxPeer>,
        Try<web::WebBrowser, WebBrowserPeer>,
    };
    for (Maker m : makers)
        if (auto p = m(c, f)) return p;
    return std::make_unique<PlainPeer>(c, f);
}

}  // namespace gui
