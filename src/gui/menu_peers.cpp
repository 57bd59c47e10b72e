#include "gui/view.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "gui/convert.h"
#include "gui/view_internal.h"
#include "platform/ui/menu.h"

namespace gui {

namespace {

// The peer of a menu item: its action, kept in step with the model.
class MenuPeer : public ui::Peer {
public:
    explicit MenuPeer(ui::Menu& m) : menu_(&m) {}
    void SetAction(QAction* a) {
        action_ = a;
        Apply();
    }
    QAction* Action() const { return action_; }
    void Changed(const ui::Change& c) override {
        if (c.property == "Caption" && action_ && (menu_->IsSeparator() != action_->isSeparator())) {
            if (auto* p = Owner(menu_->Parent())) p->RebuildMenus();
            return;
        }
        Apply();
    }
    void Detached() override {
        menu_ = nullptr;
        delete this;
    }
    static FormPeer* Owner(ui::Form* f) {
        if (!f) return nullptr;
        if (f->MDIChild() && ui::TheMDIForm()) f = ui::TheMDIForm();
        return View::Instance().PeerOf(*f);
    }
    void Apply() {
        if (!action_ || !menu_) return;
        View::Applier applying;
        QString text = Q(menu_->Caption());
        if (menu_->KeyText().empty() && !menu_->Shortcut().empty()) text += "\t" + Q(menu_->Shortcut());
        if (!menu_->IsSeparator()) action_->setText(text);
        action_->setEnabled(menu_->Enabled());
        action_->setVisible(menu_->Visible());
        action_->setCheckable(menu_->Checked() || action_->isCheckable());
        action_->setChecked(menu_->Checked());
        // An item may say why it is greyed; its menu shows item tips then.
        action_->setToolTip(Q(menu_->ToolTipText()));
        if (!menu_->ToolTipText().empty())
            for (QObject* o = action_->parent(); o; o = o->parent())
                if (auto* m = qobject_cast<QMenu*>(o)) {
                    m->setToolTipsVisible(true);
                    break;
                }
    }

private:
    ui::Menu* menu_;
    QPointer<QAction> action_;
};

MenuPeer& MenuPeerOf(ui::Menu& m) {
    if (auto* p = dynamic_cast<MenuPeer*>(m.GetPeer())) return *p;
    auto* p = new MenuPeer(m);
    m.AttachPeer(p);
    return *p;
}

bool StillLoaded(ui::Form* f) {
    auto forms = ui::Forms();
    return std::find(forms.begin(), forms.end(), f) != forms.end();
}

// The children of the frame listed under the Window menu.
void AddWindowList(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->property("enotraWindowList").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    ui::MDIForm* mdi = ui::TheMDIForm();
    if (!mdi) return;
    bool first = true;
    int n = 0;
    for (ui::Form* child : mdi->Children()) {
        if (!child->Visible()) continue;
        if (first && !menu->actions().isEmpty()) {
            QAction* sep = menu->addSeparator();
            sep->setProperty("enotraWindowList", true);
        }
        first = false;
        ++n;
        QString text = (n < 10 ? QString("&%1 ").arg(n) : QString()) + Q(child->WindowListText()).replace("&", "&&");
        QAction* a = menu->addAction(text);
        a->setProperty("enotraWindowList", true);
        a->setCheckable(true);
        a->setChecked(mdi->ActiveForm() == child);
        QObject::connect(a, &QAction::triggered, menu, [child] {
            if (StillLoaded(child)) child->UserActivate();
        });
    }
}

}  // namespace

void AddMenuItems(QWidget* target, const std::vector<ui::Menu*>& items, bool popup) {
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* menu = qobject_cast<QMenu*>(target);
    for (ui::Menu* m : items) {
        QAction* action = nullptr;
        if (m->IsSeparator()) {
            action = menu ? menu->addSeparator() : bar->addSeparator();
        } else if (!m->Items().empty() || (bar && m->WindowList())) {
            auto* sub = new QMenu(target);
            action = sub->menuAction();
            if (bar) bar->addMenu(sub);
            else menu->addMenu(sub);
            AddMenuItems(sub, m->Items(), popup);
            // A menu's Click is its opening: the program sets its items then
            // (the popup's own menu was opened by the caller).
            QObject::connect(sub, &QMenu::aboutToShow, sub, [m, sub] {
                if (View::Instance().Applying()) return;
                m->Click();
                if (m->WindowList()) AddWindowList(sub);
            });
        } else {
            action = bar ? bar->addAction(QString()) : menu->addAction(QString());
            QObject::connect(action, &QAction::triggered, action, [m, popup] {
                if (View::Instance().Applying() || popup) return;  // a popup's choice is returned
                if (m->Enabled() && m->Visible()) m->Click();
            });
        }
        action->setData(QVariant::fromValue(static_cast<void*>(m)));
        MenuPeerOf(*m).SetAction(action);
    }
}

bool IsMenuPeer(const ui::Peer* peer) { return dynamic_cast<const MenuPeer*>(peer) != nullptr; }

// Every key reaches the program first (no toolkit shortcut takes it), and
// the toolkit's own access keys are shortcuts: Alt with a menu's or a
// button's underlined letter is carried out here, once the program has had
// the key, as the desktop does it in every other program.
bool UseAccessKey(QWidget* window, int key) {
    if (!window || !((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (QMenuBar* bar = main->menuBar(); bar && bar->isVisible())
            for (QAction* a : bar->actions())
                if (a->menu() && a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == wanted) {
                    bar->setActiveAction(a);
                    return true;
                }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == wanted) {
            b->setFocus(Qt::ShortcutFocusReason);
            b->click();
            return true;
        }
    return false;
}

}  // namespace gui
