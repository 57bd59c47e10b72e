// Peers of the simple controls: labels, buttons, check and option boxes,
// frames, pictures and shapes, progress bars and sliders.
#include "gui/peers_internal.h"

#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>

#include "gui/convert.h"
#include "platform/ui/basic_controls.h"

namespace gui {

namespace {

// This desktop's face draws wider than the one the forms were laid out
// for: a caption that does not fit its control at the control's own font
// is drawn a little smaller (half a point at a time, to three quarters of the
// size at most), so that it shows whole instead of cut off. A caption that
// fits keeps the control's font.
void FitFont(QWidget* w, const ui::FontInfo& own, const std::function<bool(const QFontMetrics&)>& fits) {
    QFont f = ToShownFont(own);
    const qreal size = f.pointSizeF();
    for (qreal s = size - 0.5; size > 0 && s >= size * 0.75 && !fits(QFontMetrics(f)); s -= 0.5) f.setPointSizeF(s);
    if (w->font() != f) w->setFont(f);
}

// Whether `text` shows whole in a box `width` by `height`: on one line, or
// wrapped at the width within the height. A pixel or two is kept spare:
// the text's layout measures in fractions and wraps a line that the
// rounded advance says just fits.
bool TextFits(const QFontMetrics& fm, const QString& text, int width, int height) {
    if (text.isEmpty() || width <= 0 || height <= 0 || fm.horizontalAdvance(text) + 2 <= width) return true;
    return fm.boundingRect(QRect(0, 0, width - 2, 1 << 20), Qt::TextWordWrap, text).height() <= height;
}

// A check or option box's caption. One too long for its line wraps onto
// the next when the box is tall enough for more: it then stands in a label
// beside the box's indicator, which lets the clicks through.
void ShowCaption(QAbstractButton* w, const std::string& caption, bool radio, const ui::FontInfo& own) {
    auto* label = w->findChild<QLabel*>("wrappedCaption", Qt::FindDirectChildrenOnly);
    const QString text = Q(caption);
    QString plain = text;
    plain.replace(QRegularExpression("&(.)"), "\\1");
    QStyle* style = w->style();
    const int indent =
        style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w) +
        style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    FitFont(w, own, [&](const QFontMetrics& m) {
        const int room = w->width() - indent;
        return m.horizontalAdvance(plain) + 2 <= room || (w->height() >= 2 * m.height() && TextFits(m, plain, room, w->height()));
    });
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
    bool DrawsItsBackColor() const override { return label_.BackStyle() != 0; }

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
        if (c.property == "BackStyle") ApplyColours();  // now over its own colour, or its container's
        if (Is(c.property, {"BorderStyle"})) w->setFrameStyle(label_.BorderStyle() ? QFrame::Box : QFrame::NoFrame);
        if (Is(c.property, {"Caption", "AutoSize"}) && label_.AutoSize()) {
            // The model keeps its own size; the text shows whole.
            w->adjustSize();
        }
        if (Is(c.property, {"Caption", "UseMnemonic", "Width", "Height", "Font", "AutoSize"}) && !label_.AutoSize()) {
            const QString text = w->text();
            FitFont(w, label_.Font(), [&](const QFontMetrics& fm) { return TextFits(fm, text, w->width(), w->height()); });
        }
    }

private:
    ui::Label& label_;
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
        if (Is(c.property, {"Caption", "Width", "Font", "Picture", "Style"}) && w->icon().isNull()) {
            const QString text = PlainCaption(button_.Caption());
            const int room = w->width() - 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
            FitFont(w, button_.Font(), [&](const QFontMetrics& fm) { return fm.horizontalAdvance(text) + 2 <= room; });
        }
    }

private:
    ui::CommandButton& button_;
};

class CheckBoxPeer : public ControlPeer {
public:
    CheckBoxPeer(ui::CheckBox& b, FormPeer& f) : ControlPeer(b, f), box_(b) {}
    bool DrawsItsBackColor() const override { return box_.Style() == 1; }  // a button, in its colour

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
            else ShowCaption(w, box_.Caption(), false, box_.Font());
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
    bool DrawsItsBackColor() const override { return false; }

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
        if (Is(c.property, {"Caption", "Width", "Height", "Font"})) ShowCaption(w, option_.Caption(), true, option_.Font());
        if (Is(c.property, {"Value"})) w->setChecked(option_.Value());
    }

private:
    ui::OptionButton& option_;
};

// ---------------------------------------------------------------- Frame

class FramePeer : public ControlPeer {
public:
    FramePeer(ui::Frame& fr, FormPeer& f) : ControlPeer(fr, f), frame_(fr) {}
    bool DrawsItsBackColor() const override { return false; }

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

// How a line or box of that draw mode meets the picture under it.
QPainter::CompositionMode ModeOf(int drawMode) {
    switch (drawMode) {
        case 6: return QPainter::RasterOp_NotDestination;
        case 7: return QPainter::RasterOp_SourceXorDestination;
        case 10: return QPainter::RasterOp_NotSourceXorDestination;
        default: return QPainter::CompositionMode_SourceOver;
    }
}

void PaintPictureBox(const ui::PictureBox& box, QPainter& widgetPainter, QWidget& self) {
    // Drawn into a picture of its own first: the draw modes that combine a
    // line's colour with what lies under it (a progress bar's figure shown
    // inverted where the bar covers it) need the raster engine's pixels.
    if (self.width() <= 0 || self.height() <= 0) return;
    QImage picture(self.size(), QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(picture.rect(), ToColor(box.BackColor(), self.palette()));
    QPixmap pm = ToPixmap(box.Picture());
    if (!pm.isNull()) p.drawPixmap(0, 0, pm);
    // The drawing steps are in the box's scale.
    double sx = box.ScaleWidth() > 0 ? self.width() / box.ScaleWidth() : 1.0 / TwipsPerPixel();
    double sy = box.ScaleHeight() > 0 ? self.height() / box.ScaleHeight() : 1.0 / TwipsPerPixel();
    p.setFont(self.font());
    for (const ui::DrawOp& op : box.DrawOps()) {
        QColor col = ToColor(op.color, self.palette());
        QPointF a(op.x1 * sx, op.y1 * sy), b(op.x2 * sx, op.y2 * sy);
        p.setCompositionMode(op.kind == ui::DrawOp::Text ? QPainter::CompositionMode_SourceOver : ModeOf(op.drawMode));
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
    p.end();
    widgetPainter.drawImage(0, 0, picture);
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
    void Apply(const ui::Change& c) override {
        // The filled part takes the bar's fore colour; the system's text
        // colour, the default, leaves the desktop's own.
        if (c.property.empty() || c.property == "ForeColor" || c.property == "BackColor") {
            QPalette pal = widget_->palette();
            pal.setColor(QPalette::Highlight, bar_.ForeColor() == ui::vbButtonText
                                                  ? QGuiApplication::palette().color(QPalette::Highlight)
                                                  : ToColor(bar_.ForeColor()));
            widget_->setPalette(pal);
        }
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

template <class M, void (*paint)(const M&, QPainter&, QWidget&), bool takesMouse>
std::unique_ptr<ControlPeer> Painted(ui::Control& c, FormPeer& f) {
    if (auto* m = dynamic_cast<M*>(&c)) return std::make_unique<PaintedPeer<M>>(*m, f, paint, takesMouse);
    return nullptr;
}

}  // namespace

std::unique_ptr<ControlPeer> MakeBasicPeer(ui::Control& c, FormPeer& f) {
    static const PeerMaker makers[] = {
        Try<ui::Label, LabelPeer>,
        Try<ui::CommandButton, CommandButtonPeer>, Try<ui::CheckBox, CheckBoxPeer>,
        Try<ui::OptionButton, OptionButtonPeer>,   Try<ui::Frame, FramePeer>,
        Painted<ui::PictureBox, PaintPictureBox, true>, Painted<ui::Image, PaintImage, true>,
        Painted<ui::Shape, PaintShape, false>, Try<ui::Line, LinePeer>,
        Try<ui::ProgressBar, ProgressBarPeer>, Try<ui::Slider, SliderPeer>,
    };
    return FirstPeer(makers, c, f);
}

std::unique_ptr<ControlPeer> MakePlainPeer(ui::Control& c, FormPeer& f) { return std::make_unique<PlainPeer>(c, f); }

}  // namespace gui
