// Peers of the item views: the tree view and the list view.
#include "gui/peers_internal.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <vector>

#include "gui/convert.h"
#include "gui/view_internal.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tree_view.h"

namespace gui {

namespace {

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
        // Keys typed while the program prepares a rename (its handler may
        // wait for the record's page) are the new name's first letters:
        // kept for the editor, which opens once the handler is done.
        if (w && control_ && tree_.StartingLabelEdit() &&
            (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
             e->type() == QEvent::ShortcutOverride)) {
            if (e->type() != QEvent::ShortcutOverride) {
                auto* k = static_cast<QKeyEvent*>(e);
                heldKeys_.push_back(std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->text(),
                                                                k->isAutoRepeat(), k->count()));
            }
            e->accept();
            return true;
        }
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
                pressTaken_ = true;
                if (e->type() == QEvent::MouseButtonDblClick) {
                    tree_.UserDblClickNode(*n);
                } else {
                    // The press where it was, as the moves after it are told.
                    const QPoint p = ToWidget(watched, m->position().toPoint());
                    tree_.UserClickNode(*n, ToButton(m->button()), ToShift(m->modifiers()),
                                        std::pair{ToTwips(p.x()), ToTwips(p.y())});
                }
                mouseDown_ = false;
                return true;
            }
            // Blank space: the model hears the press (a press there has its
            // own meaning); on the expander Qt toggles and the model hears it.
            if (!it) return ControlPeer::eventFilter(watched, e);
            return false;
        }
        if (watched == widget_ && e->type() == QEvent::FocusIn) return ControlPeer::eventFilter(watched, e);
        if (w && watched == w->viewport() && e->type() == QEvent::MouseMove && pressTaken_) {
            // The button held since a press the model took: the widget never
            // saw that press, so it must not select the rows the pointer
            // passes (each would be a click on its node); the model hears
            // the move, and a drag it begins carries the pointer from here.
            if (static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton) {
                ControlPeer::eventFilter(watched, e);
                return true;
            }
            pressTaken_ = false;
        }
        if (w && watched == w->viewport() && (e->type() == QEvent::MouseButtonRelease)) {
            pressTaken_ = false;
            return false;
        }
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
                items_[highlighted_]->setForeground(0, NodeColour(highlighted_->ForeColor()));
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
        if (c.property == "LabelEdit" && c.kind == ui::Change::Action) {
            QWidget* keysTo = w;
            if (c.index >= 0) {
                ui::Node& n = tree_.Nodes().Item(vb::Variant(c.index + 1));
                if (auto it = items_.find(&n); it != items_.end()) {
                    it->second->setFlags(it->second->flags() | Qt::ItemIsEditable);
                    w->editItem(it->second);
                    if (QWidget* editor = w->indexWidget(w->indexFromItem(it->second))) keysTo = editor;
                }
            }
            // The keys held while the rename was prepared go where they
            // were meant, now, before any key typed after them: into the
            // name, or back to the tree without one.
            std::vector<std::unique_ptr<QKeyEvent>> held;
            held.swap(heldKeys_);
            QPointer<QWidget> to = keysTo;
            for (auto& k : held)
                if (to) QCoreApplication::sendEvent(to, k.get());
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
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys_;
    // Up to this many nodes added since the last drawing are put in one by
    // one; more, and the whole tree is built anew in one go.
    static constexpr std::size_t kInsertsOneByOne = 64;

    void QueueCatchUp() {
        WhenLoopRuns(this, catchUpQueued_, [this] {
            if (!control_ || !widget_ || (!rebuildPending_ && pending_.empty())) return;
            View::Applier applying;
            CatchUp();
            ShowSelection();
            TellRows();
        });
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
        if (n.ForeColor() != ui::vbWindowText) it.setForeground(0, NodeColour(n.ForeColor()));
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
    // A node's own text colour as the tree shows it: one the program chose
    // stays readable over the tree's background, whatever the palette (a
    // dark theme's dark grey under the record nodes' dark blue).
    QColor NodeColour(std::int32_t c) const {
        const QPalette& p = widget_->palette();
        const QColor colour = ToColor(c, p);
        return IsSystemColour(c) ? colour : ReadableOn(colour, p.color(QPalette::Base));
    }
    // No brush for the view's own text colour.
    QBrush BrushFor(const ui::Node& n) {
        const std::int32_t c = n.ForeColor();
        if (c == ui::vbWindowText) return {};
        if (!shared_) return QBrush(NodeColour(c));
        auto found = shared_->brushes.find(c);
        if (found != shared_->brushes.end()) return found->second;
        return shared_->brushes.emplace(c, QBrush(NodeColour(c))).first->second;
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
    // The last press on a node went to the model, not to the widget.
    bool pressTaken_ = false;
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
            // Rows not drawn yet: the row ticked is not the model's row of
            // that place, and the drawing shows the model's ticks anyway.
            if (View::Instance().Applying() || !control_ || col != 0 || rebuildPending_) return;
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
            if (!control_) return false;
            CatchUp();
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
        if (c.property.empty()) {
            Rebuild();
        } else if (c.property == "Checkboxes" || c.property == "Sorted" || c.property == "SortKey" ||
                   c.property == "SortOrder" || c.property == "ColumnHeaders" ||
                   (c.property == "ListItems" && c.kind != ui::Change::Updated)) {
            // A list filled row by row (the link selector's hundreds) is
            // drawn once the program lets the loop run, or before anything
            // needs a row: built anew for each row added, the rows drawn
            // grew with the square of the rows.
            rebuildPending_ = true;
            QueueCatchUp();
        } else if (c.property == "ListItems" && c.kind == ui::Change::Updated && !rebuildPending_) {
            if (QTreeWidgetItem* it = w->topLevelItem(c.index)) Fill(*it, lv_.ListItems()(c.index + 1));
        }
        if (c.property == "EnsureVisible") {
            CatchUp();
            if (w->topLevelItem(c.index)) w->scrollToItem(w->topLevelItem(c.index));
        }
    }

private:
    void QueueCatchUp() {
        WhenLoopRuns(this, catchUpQueued_, [this] {
            if (control_ && widget_) CatchUp();
        });
    }
    void CatchUp() {
        if (!rebuildPending_) return;
        View::Applier applying;
        Rebuild();
    }
    void Rebuild() {
        auto* w = static_cast<QTreeWidget*>(widget_.data());
        rebuildPending_ = false;
        w->clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(lv_.ListItems().Count());
        for (const auto& item : lv_.ListItems()) rows.push_back(Row(*item));
        w->addTopLevelItems(rows);
    }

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
        // An item's own colour stays readable over the list's background.
        const QColor own = ToColor(item.ForeColor(), w->palette());
        QBrush fore = item.Selected()                     ? w->palette().highlightedText()
                      : IsSystemColour(item.ForeColor()) ? QBrush(own)
                                                          : QBrush(ReadableOn(own, w->palette().color(QPalette::Base)));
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
    bool rebuildPending_ = false;
    bool catchUpQueued_ = false;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeTreePeer(ui::Control& c, FormPeer& f) {
    static const PeerMaker makers[] = {Try<ui::TreeView, TreeViewPeer>, Try<ui::ListView, ListViewPeer>};
    return FirstPeer(makers, c, f);
}

}  // namespace gui
