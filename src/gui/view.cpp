#include "gui/view.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include "gui/convert.h"
#include "gui/frame_pacer.h"
#include "gui/launch_notice.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/os/process.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/web/web_browser.h"

namespace gui {

// ---------------------------------------------------------------- View

View& View::Instance() {
    static auto* v = new View;  // outlives the forms in globals
    return *v;
}

Qt::DropAction View::RunDrag(QDrag& drag, Qt::DropActions allowed) {
    if (dragSession_) return dragSession_(drag, allowed);
    return drag.exec(allowed, Qt::CopyAction);
}

void View::Install() {
    if (installed_) return;
    installed_ = true;
    FramePacer::Install();
    // The desktop's font as its theme gives it: a larger one makes the
    // windows and their text larger alike.
    const QFont desktop = QApplication::font();
    double points = desktop.pointSizeF();
    if (points <= 0 && desktop.pixelSize() > 0)
        if (QScreen* s = QGuiApplication::primaryScreen())
            points = desktop.pixelSize() * 72.0 / s->logicalDotsPerInchY();
    // ... as far as the screen holds the windows at that size: the main
    // window's design asks 800 by 600 pixels of the usual text, and a
    // larger text on a small (or scaled) screen would cut its controls.
    float scale = TextScaleFor(points);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize room = s->availableGeometry().size();
        scale = std::min({scale, room.width() / 800.0f, room.height() / 600.0f});
    }
    SetTextScale(scale);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        double dpi = s->logicalDotsPerInchX();
        float tpp = dpi > 0 ? static_cast<float>(1440.0 / (dpi * TextScale())) : 15.0f;
        ui::Screen().SetTwipsPerPixel(tpp, tpp);
        ui::Screen().SetSize(s->size().width(), s->size().height());
    }
    ui::Screen().SetDragDistance(QApplication::startDragDistance());
    ui::SetShowHook([this](ui::Form& f) { Attach(f); });
    os::SetLaunchAnnouncer(AnnounceLaunch);
    // A child window's browser runs on Qt WebEngine from the start: the
    // program loads a record's page before it shows the window.
    web::SetEngineMaker([](web::WebBrowser& b) -> std::unique_ptr<web::Engine> {
        if (!b.Parent() || !b.Parent()->MDIChild()) return nullptr;
        return std::make_unique<DesktopBrowserEngine>();
    });
    web::SetEngineName(std::string("Qt WebEngine ") + qWebEngineVersion() + " (Chromium " +
                       qWebEngineChromiumVersion() + ")");
    // The MDI frame first: its children show inside it.
    if (ui::MDIForm* mdi = ui::TheMDIForm(); mdi && mdi->Loaded() && mdi->Visible()) Attach(*mdi);
    for (ui::Form* f : ui::Forms())
        if (f->Visible() && !PeerOf(*f)) Attach(*f);
}

void View::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    ui::SetShowHook(nullptr);
    os::SetLaunchAnnouncer(nullptr);
    SetTextScale(1);
    web::SetEngineMaker(nullptr);
    web::SetEngineName("headless");
    auto forms = forms_;
    for (auto& [f, p] : forms) const_cast<ui::Form*>(f)->AttachPeer(nullptr);
    // The pages go while Qt is still there, not with the forms at the end of
    // the process.
    web::ReturnBrowsersToHeadless();
}

void View::Attach(ui::Form& form) {
    if (PeerOf(form)) return;
    if (form.MDIChild()) {
        ui::MDIForm* mdi = ui::TheMDIForm();
        if (!mdi || !PeerOf(*mdi)) {
            if (mdi && mdi->Visible()) Attach(*mdi);
            else return;
        }
    }
    auto* p = new FormPeer(form);
    forms_[&form] = p;
    form.AttachPeer(p);
    p->Build();
}

void View::Forget(FormPeer* peer) {
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
        if (it->second == peer) {
            forms_.erase(it);
            return;
        }
}

FormPeer* View::PeerOf(const ui::Form& form) const {
    auto it = forms_.find(&form);
    return it == forms_.end() ? nullptr : it->second;
}

QWidget* View::WindowOf(const ui::Form& form) const {
    FormPeer* p = PeerOf(form);
    return p ? p->Window() : nullptr;
}
bool View::ShowsForm(const QWidget* window) const {
    for (const auto& [f, p] : forms_)
        if (p->Window() == window) return true;
    return false;
}
QWidget* View::ClientOf(const ui::Form& form) const {
    FormPeer* p = PeerOf(form);
    return p ? p->Client() : nullptr;
}
QWidget* View::WidgetOf(const ui::Control& c) const {
    if (!c.Parent()) return nullptr;
    FormPeer* f = PeerOf(*c.Parent());
    ControlPeer* p = f ? f->PeerOf(&c) : nullptr;
    return p ? p->Widget() : nullptr;
}
QMdiArea* View::MdiArea() const {
    ui::MDIForm* mdi = ui::TheMDIForm();
    FormPeer* p = mdi ? PeerOf(*mdi) : nullptr;
    return p ? p->MdiArea() : nullptr;
}

ui::Control* View::ControlAt(QPoint global, QPoint& local, ui::Form** form) const {
    if (form) *form = nullptr;
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        for (const auto& [f, fp] : forms_) {
            if (ControlPeer* p = fp->PeerOfWidget(w); p && p->Model()) {
                local = p->Widget()->mapFromGlobal(global);
                return p->Model();
            }
            if (form && (w == fp->Client() || w == fp->Window())) {
                local = w->mapFromGlobal(global);
                *form = const_cast<ui::Form*>(f);
                return nullptr;
            }
        }
    }
    return nullptr;
}

}  // namespace gui
