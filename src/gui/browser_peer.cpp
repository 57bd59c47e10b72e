// The peer of the browser control, on Qt WebEngine.
#include "gui/peers_internal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWebEngineView>

#include "gui/view_internal.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/web/web_browser.h"

namespace gui {

namespace {

// A view whose page has shown nothing yet keeps it hidden from the browser:
// told it is shown, a page that was never loaded starts a blank document of
// its own, and with it a renderer process, while the window's owner is
// about to load something else (a new record window in the middle of a
// capture). The page hears it is shown once it loads.
class QuietView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;
    void Hold(DesktopBrowserEngine& engine) {
        held_ = true;
        // Blank as a page not loaded yet would show.
        QPalette blank = palette();
        blank.setColor(QPalette::Window, Qt::white);
        setPalette(blank);
        setAutoFillBackground(true);
        connect(&engine, &DesktopBrowserEngine::LoadAsked, this, [this] { Release(); });
        connect(engine.page(), &QWebEnginePage::loadStarted, this, [this] { Release(); });
    }

protected:
    void showEvent(QShowEvent* e) override {
        if (held_) QWidget::showEvent(e);
        else QWebEngineView::showEvent(e);
    }
    void hideEvent(QHideEvent* e) override {
        if (held_) QWidget::hideEvent(e);
        else QWebEngineView::hideEvent(e);
    }

private:
    void Release() {
        if (!held_) return;
        held_ = false;
        if (isVisible()) page()->setVisible(true);
    }
    bool held_ = false;
};

// A shown browser runs on Qt WebEngine: the control gets an engine of its
// own, whose page this view shows. Its events keep coming through the
// control, as they did from the headless engine.
class WebBrowserPeer : public ControlPeer {
public:
    WebBrowserPeer(web::WebBrowser& b, FormPeer& f) : ControlPeer(b, f), browser_(b) {}

protected:
    QWidget* Make(QWidget* parent) override {
        auto* view = new QuietView(parent);
        auto* desktop = dynamic_cast<DesktopBrowserEngine*>(&browser_.engine());
        if (!desktop) {
            auto engine = std::make_unique<DesktopBrowserEngine>();
            desktop = engine.get();
            browser_.UseEngine(std::move(engine));
            // A window that loaded its own page before it was shown (a help
            // or reading window) shows that page now. Only a local page is
            // loaded again: an address on the web is not fetched twice.
            const std::string address = browser_.LastNavigated();
            const QString lower = QString::fromStdString(address).toLower();
            if (lower.startsWith("file:") || lower.startsWith('/')) browser_.Navigate(address);
        }
        if (desktop->NeverAsked()) view->Hold(*desktop);
        view->setPage(desktop->page());
        Watch(view->focusProxy() ? static_cast<QObject*>(view->focusProxy()) : view);
        return view;
    }
    // The page handles its own keys, mouse and drops, but for Alt with a
    // menu's underlined letter, which opens the menu here as anywhere else
    // in the window.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) return ControlPeer::eventFilter(watched, e);
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            auto* w = qobject_cast<QWidget*>(watched);
            return k->modifiers() == Qt::AltModifier && w && UseAccessKey(w->window(), k->key());
        }
        return false;
    }

private:
    web::WebBrowser& browser_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeBrowserPeer(ui::Control& c, FormPeer& f) { return Try<web::WebBrowser, WebBrowserPeer>(c, f); }

}  // namespace gui
