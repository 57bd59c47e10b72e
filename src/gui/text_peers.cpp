// Peers of the text controls: the text box and the rich text box.
#include "gui/peers_internal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include "gui/convert.h"
#include "platform/rtf/qt_access.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/keys.h"

namespace gui {

namespace {

// ---------------------------------------------------------------- TextBox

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
        if (Is(c.property, {"HintText"})) {
            if (multi_) static_cast<QPlainTextEdit*>(widget_.data())->setPlaceholderText(Q(box_.HintText()));
            else static_cast<QLineEdit*>(widget_.data())->setPlaceholderText(Q(box_.HintText()));
        }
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
        if (Is(c.property, {"Visible"})) ShowDocument(box_.Visible());
        if (Is(c.property, {"SelStart", "SelLength", "Text", "TextRTF", "SelText", "SelRTF"})) ShowCaret();
    }
    void ShowCaret() {
        auto* w = static_cast<QTextEdit*>(widget_.data());
        if (w->document() == doc_) {
            QTextCursor cur = w->textCursor();
            int end = static_cast<int>(w->document()->characterCount()) - 1;
            cur.setPosition(std::clamp(box_.SelStart(), 0, std::max(0, end)));
            cur.setPosition(std::clamp(box_.SelStart() + box_.SelLength(), 0, std::max(0, end)),
                            QTextCursor::KeepAnchor);
            w->setTextCursor(cur);
        }
    }
    // A box the program hides keeps its document off the editor, without
    // the editor's layout: the text given to it meanwhile (a record
    // window's text while the window shows the record's page) is not laid
    // out line by line for a box nobody sees. It is when the box shows.
    void ShowDocument(bool shown) {
        auto* w = static_cast<QTextEdit*>(widget_.data());
        if (!doc_ || (w->document() == doc_) == shown) return;
        if (shown) {
            w->setDocument(doc_);
            ShowCaret();
            return;
        }
        if (!hiddenDoc_) hiddenDoc_ = new QTextDocument(w);
        w->setDocument(hiddenDoc_);
        doc_->setDocumentLayout(nullptr);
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
    QPointer<QTextDocument> hiddenDoc_;  // what the editor holds while the box is hidden
    void UserMovedCaret() {
        if (View::Instance().Applying() || !control_) return;
        QTextCursor cur = static_cast<QTextEdit*>(widget_.data())->textCursor();
        int s = cur.selectionStart(), e = cur.selectionEnd();
        if (s != box_.SelStart()) box_.SelStart(s);
        if (e - s != box_.SelLength()) box_.SelLength(e - s);
    }
    rtf::RichTextBox& box_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeTextPeer(ui::Control& c, FormPeer& f) {
    static const PeerMaker makers[] = {Try<ui::TextBox, TextBoxPeer>, Try<rtf::RichTextBox, RichTextBoxPeer>};
    return FirstPeer(makers, c, f);
}

}  // namespace gui
