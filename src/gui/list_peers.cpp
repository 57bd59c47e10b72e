// Peers of the list controls: list boxes, combo boxes and their bound
// forms, which show rows of a data source.
#include "gui/peers_internal.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include "gui/convert.h"
#include "platform/ui/list_controls.h"

namespace gui {

namespace {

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
        // A list opened while a press is held (a press on the edit part
        // gives the box the focus, and the box's GotFocus opens its list)
        // would close at that press's release outside the list: Qt keeps
        // only the release of a press on its own arrow from closing it.
        QWidget* container = view()->parentWidget();
        if (container) {
            container->removeEventFilter(this);
            container->installEventFilter(this);
            keepAtRelease_ = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
        }
        if (dropped && !View::Instance().Applying()) dropped(true);
    }
    void hidePopup() override {
        keepAtRelease_ = false;
        QComboBox::hidePopup();
        if (dropped && !View::Instance().Applying()) dropped(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        QWidget* container = view()->parentWidget();
        if (watched == container && container->isVisible() && e->type() == QEvent::MouseButtonPress) {
            keepAtRelease_ = false;
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint at = m->globalPosition().toPoint();
            if (!container->rect().contains(container->mapFromGlobal(at)) && !rect().contains(mapFromGlobal(at)))
                return PressBeyondList(*m);
        }
        if (keepAtRelease_ && watched == container && e->type() == QEvent::MouseButtonRelease) {
            keepAtRelease_ = false;
            return true;
        }
        return QComboBox::eventFilter(watched, e);
    }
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

private:
    // A press beyond the open list closes it and is the press it was meant
    // to be, on what lies under it (the search button clicked after a
    // keyword was typed): the desktop's own popups only close there, and
    // the user's first click did nothing else.
    bool PressBeyondList(const QMouseEvent& m) {
        const QPoint at = m.globalPosition().toPoint();
        hidePopup();
        QPointer<QWidget> target = QApplication::widgetAt(at);
        if (!target || QApplication::activePopupWidget()) return true;
        // Its release comes to the list's window, which the press closed:
        // it is taken to the same widget.
        new ReleaseTo(target);
        QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(at), at, m.button(), m.buttons(),
                          m.modifiers());
        QApplication::sendEvent(target, &press);
        return true;
    }
    // The next release of a button, wherever the desktop sends it, goes to
    // `target` instead; then it is done.
    class ReleaseTo : public QObject {
    public:
        explicit ReleaseTo(QWidget* target) : target_(target) { qApp->installEventFilter(this); }

    protected:
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonRelease) return false;
            qApp->removeEventFilter(this);
            deleteLater();
            if (!target_) return false;
            auto* m = static_cast<QMouseEvent*>(e);
            const QPointF at = m->globalPosition();
            QMouseEvent release(QEvent::MouseButtonRelease, target_->mapFromGlobal(at), at, m->button(), m->buttons(),
                                m->modifiers());
            QApplication::sendEvent(target_, &release);
            return true;
        }

    private:
        QPointer<QWidget> target_;
    };
    bool keepAtRelease_ = false;  // the release of the press that opened the list keeps it open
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
            QPointer<ComboWidget> combo = Combo();
            QApplication::sendEvent(combo->lineEdit(), &copy);
            // Enter and Escape close the open list once the box has had
            // them, as a drop-down list does on every desktop.
            const bool closes = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
            if (combo && closes && k->type() == QEvent::KeyPress && combo->view()->isVisible()) combo->hidePopup();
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

}  // namespace

std::unique_ptr<ControlPeer> MakeListPeer(ui::Control& c, FormPeer& f) {
    // Derived types before their bases (a DBCombo is a DBList).
    static const PeerMaker makers[] = {
        Try<ui::ListBox, ListBoxPeer>, Try<ui::ComboBox, ComboBoxPeer>,
        Try<ui::DBCombo, DBComboPeer>, Try<ui::DBList, DBListPeer>,
    };
    return FirstPeer(makers, c, f);
}

}  // namespace gui
