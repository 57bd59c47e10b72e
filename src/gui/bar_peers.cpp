// Peers of the bars: the tool bar, the status bar and the tabbed dialog.
#include "gui/peers_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "gui/convert.h"
#include "platform/ui/bars.h"

namespace gui {

namespace {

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
    // Two ways to refresh: one changed button is refilled in place, while other relevant changes
    // rebuild the whole row and its signal connections.
    void Apply(const ui::Change& c) override {
        if (!Is(c.property, {"Buttons", "ImageList", "ShowTips", "Style"})) return;
        auto* w = static_cast<QToolBar*>(widget_.data());
        // The change counts buttons from 0 and the model from 1, so index 2 refills actions_[2]
        // from Buttons(3). An index out of range, or an action that has since been deleted, falls
        // through to the full rebuild.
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
            // Separators and placeholders both become separators, and still take a slot in
            // actions_, so button n stays at position n - 1.
            if (b.Style() == ui::tbrSeparator || b.Style() == ui::tbrPlaceholder) {
                a = w->addSeparator();
            } else {
                a = w->addAction(QString());
                // The handlers below run long after the loop has ended, so they capture this copy
                // of the 1-based button number by value.
                int index = i;
                connect(a, &QAction::triggered, this, [this, index] {
                    if (!View::Instance().Applying() && control_) bar_.UserClickButton(index);
                    // The button shows the pressed state the program keeps,
                    // not the one the click toggled.
                    const auto k = static_cast<std::size_t>(index - 1);
                    // The click runs model code first, which may have let the control go or
                    // changed the row. The control, the range and the action are therefore tested
                    // again before the button is read.
                    if (control_ && k < actions_.size() && actions_[k])
                        Fill(*actions_[k], bar_.Buttons(vb::Variant(index)));
                });
                if (b.Style() == ui::tbrDropdown) {
                    auto* menu = new QMenu(w);
                    // The menu is filled each time it is about to open. The drop-down event goes
                    // first, so entries the program changes in its handler already show in this
                    // opening.
                    connect(menu, &QMenu::aboutToShow, this, [this, index, menu] {
                        if (View::Instance().Applying() || !control_) return;
                        ui::Button& button = bar_.Buttons(vb::Variant(index));
                        bar_.ButtonDropDown(&button);
                        if (!control_) return;
                        menu->clear();
                        for (int m = 1; m <= button.ButtonMenuCount(); ++m) {
                            ui::ButtonMenu& bm = button.ButtonMenus(vb::Variant(m));
                            // A hidden entry is skipped but m still counts it: with entry 1
                            // hidden, the first line of the menu reports m = 2, the model's own
                            // number.
                            if (!bm.Visible()) continue;
                            QAction* item = menu->addAction(Q(bm.Text()));
                            item->setEnabled(bm.Enabled());
                            connect(item, &QAction::triggered, this, [this, index, m] {
                                if (control_) bar_.UserClickButtonMenu(index, m);
                            });
                        }
                    });
                    a->setMenu(menu);
                    // With this mode the arrow opens the menu while the rest of the button still
                    // triggers the action as a plain click.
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
        // A tool button shows its action's icon text. Left unset, Qt would derive it from the text
        // and strip parts such as a trailing "...".
        a.setIconText(PlainCaption(b.Caption()));
        a.setToolTip(bar_.ShowTips() ? Q(b.ToolTipText()) : QString());
        a.setEnabled(b.Enabled());
        a.setVisible(b.Visible());
        // A plain button pressed from code (the image button) shows it too.
        a.setCheckable(b.Style() == ui::tbrCheck || b.Style() == ui::tbrButtonGroup || b.Value() == ui::tbrPressed);
        // Checkable has to be set before this, or the pressed state would not show. setChecked
        // emits toggled but not triggered, so the refresh does not come back as a click.
        a.setChecked(b.Value() == ui::tbrPressed);
        QIcon icon = ImageOf(bar_.ImageListControl(), b.Image());
        a.setIcon(icon);
    }
    // Does not own the model and cannot tell when it is gone, which is why the deferred handlers
    // test control_ before using it.
    ui::Toolbar& bar_;
    // One entry for each model button, in order; an entry turns null by itself if Qt deletes its
    // action.
    std::vector<QPointer<QAction>> actions_;
};

// ---------------------------------------------------------------- Status bar

class StatusBarPeer : public ControlPeer {
public:
    StatusBarPeer(ui::StatusBar& s, FormPeer& f) : ControlPeer(s, f), bar_(s) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* w = new QFrame(parent);
        // Apply casts the frame's layout to QHBoxLayout and fills it, so it must be installed
        // here.
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(2, 1, 2, 1);
        layout->setSpacing(2);
        return w;
    }
    bool PassMouseToWidget() const override { return false; }
    void Clicked() override {
        // No position is passed in, so the cursor's is taken and mapped to the frame, whose
        // coordinates the labels' geometry also uses. A hit on labels_[1] reports panel 2; a click
        // between labels reports nothing.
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
        // takeAt hands over the item but not its widget, so both are deleted, the widget first
        // because it is reached through the item. A stretch item has no widget, and deleting null
        // does nothing.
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
        // Panels are measured in a first pass and laid out in a second, because an empty panel at
        // the left must know whether one further right needs its room.
        struct Shown {
            QLabel* label;
            int width;
            bool spring, wide, empty;
        };
        std::vector<Shown> shown;
        bool anyWide = false;
        for (int i = 1; i <= bar_.PanelCount(); ++i) {
            ui::Panel& p = bar_.Panels(vb::Variant(i));
            auto* l = new QLabel(widget_);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            QPixmap pm = ToPixmap(p.Picture());
            // Text wins over a picture: the picture shows only in a panel without text.
            if (!pm.isNull() && p.Text().empty()) l->setPixmap(pm);
            else l->setText(Q(p.Text()));
            l->setToolTip(Q(p.ToolTipText));
            l->setAlignment(ToAlignment(p.Alignment));
            // Clicks fall through to the frame, where Clicked works out which panel was hit.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            const int width = std::max(1, ToPx(p.Width()));
            // A panel whose text is wider than the panel takes the room the
            // bar has left, so that what a command says of itself can be
            // read whole; the spring panel takes it always.
            const bool wide = p.AutoSize != 1 && l->sizeHint().width() > width;
            anyWide = anyWide || wide;
            shown.push_back({l, width, p.AutoSize == 1, wide, p.Text().empty() && pm.isNull()});
        }
        bool anyStretch = false;
        for (const Shown& s : shown) {
            if (s.spring || s.wide) {
                // A spring panel may shrink to nothing, while a wide one never gets less than its
                // designed width.
                s.label->setMinimumWidth(s.spring ? 0 : s.width);
                layout->addWidget(s.label, 1);
                anyStretch = true;
            } else {
                s.label->setFixedWidth(s.width);
                layout->addWidget(s.label);
                // A panel that shows nothing gives its room to a text that
                // needs it.
                if (anyWide && s.empty) s.label->hide();
            }
            // Hidden labels are kept too, so a label's position still gives its panel number.
            labels_.push_back(s.label);
        }
        // With fixed widths only, this takes up the spare room and keeps the panels together at
        // the left.
        if (!anyStretch) layout->addStretch(1);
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
        // The signal also fires when code changes the current tab; the Applying test lets only the
        // user's choice through. The Apply that follows puts the bar on the tab the model settled
        // on, and refreshes the page's controls.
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
        // Held until the function returns, because adding the first tab, removing one or setting
        // the current index can each emit currentChanged.
        View::Applier applying;
        if (Is(c.property, {"Tabs", "TabCaption", "TabEnabled", "TabVisible"})) {
            while (bar_->count() > tab_.Tabs()) bar_->removeTab(bar_->count() - 1);
            while (bar_->count() < tab_.Tabs()) bar_->addTab(QString());
            for (int i = 0; i < tab_.Tabs(); ++i) {
                bar_->setTabText(i, Q(tab_.TabCaption(i)));
                bar_->setTabEnabled(i, tab_.TabEnabled(i));
                // A hidden tab stays in the bar, so tab numbers, which count from 0 here, are the
                // same in the bar and the model.
                bar_->setTabVisible(i, tab_.TabVisible(i));
            }
        }
        bar_->setFont(ToShownFont(tab_.Font()));
        // Comes after the tab count is matched, since Qt ignores an index the bar does not have.
        bar_->setCurrentIndex(tab_.Tab());
        // The bar is in no layout, so it is placed by hand; the font is set earlier because the
        // height hint depends on it.
        bar_->setGeometry(0, 0, widget_->width(), bar_->sizeHint().height());
        bar_->raise();
        // Only controls placed directly on the tabbed dialog are visited, not those nested in a
        // container on a page.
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
    // Owned by the frame through Qt's parent link. Apply uses it without a test, so Make must have
    // run first.
    QTabBar* bar_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeBarPeer(ui::Control& c, FormPeer& f) {
    // Pairs each model type with its peer; another kind of bar needs an entry here to be made by
    // this function.
    static const PeerMaker makers[] = {Try<ui::Toolbar, ToolbarPeer>, Try<ui::StatusBar, StatusBarPeer>, Try<ui::SSTab, SSTabPeer>};
    return FirstPeer(makers, c, f);
}

}  // namespace gui
