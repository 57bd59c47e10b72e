// The peer of the browser control, on Qt WebEngine.
#include "gui/peers_internal.h"

#include <QEvent>
#include <QWebEngineView>

#include "gui/webengine/desktop_browser_engine.h"
#include "platform/web/web_browser.h"

namespace gui {

namespace {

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
            // A window that loaded its own page before it was shown (a help
            // or reading window) shows that page now. Only a local page is
            // loaded again: an address on the web is not fetched twice.
            const std::string address = browser_.LastNavigated();
            const QString lower = QString::fromStdString(address).toLower();
            if (lower.startsWith("file:") || lower.startsWith('/')) browser_.Navigate(address);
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

}  // namespace

std::unique_ptr<ControlPeer> MakeBrowserPeer(ui::Control& c, FormPeer& f) { return Try<web::WebBrowser, WebBrowserPeer>(c, f); }

}  // namespace gui
