#include "desktop_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWebEnginePage>
#include <memory>
#include <set>

#include "gui/qt_loop.h"
#include "gui/view.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/web/web_browser.h"

namespace programtest {

namespace {

QApplication& App() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // CI runs as root, where the sandbox cannot start
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "test_program";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The program's one loop, as the desktop entry has it: the forms' timers
// and waits run on Qt's clock, so a page loads while the program waits for
// it. What the test scripted for a modal form (OnModal) is done once the
// form's own loop runs, as the headless loop does it. Kept to the end of
// the process, as the program's is.
class ScriptedQtLoop : public gui::QtLoop {
public:
    void RunUntil(const std::function<bool()>& done, ui::Form* form) override {
        while (form && !done()) {
            auto action = ui::DefaultHeadlessLoop().TakeModalScript(form->Name());
            if (!action) break;
            DoEvents();
            action(*form);
        }
        gui::QtLoop::RunUntil(done, form);
    }
};

gui::QtLoop& ProgramLoop() {
    static gui::QtLoop* loop = new ScriptedQtLoop;
    return *loop;
}

}  // namespace

void DesktopStart::SetUp() {
    App();
    ProgramStart::SetUp();
    ui::SetCurrentLoop(&ProgramLoop());
    gui::View::Instance().Install();
}

void DesktopStart::TearDown() {
    for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
    gui::View::Instance().Uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ui::SetCurrentLoop(nullptr);
    ProgramStart::TearDown();
}

void DesktopStart::Settle(int ms) {
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool DesktopStart::SettleUntil(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms && !done(); t += 50) QTest::qWait(50);
    return done();
}

std::string DesktopStart::PageText(web::WebBrowser& browser) {
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&browser.engine());
    if (!engine) return "(not on the desktop engine)";
    auto text = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    engine->page()->toPlainText([text, done](const QString& t) {
        *text = t;
        *done = true;
    });
    for (int i = 0; i < 100 && !*done; ++i) QTest::qWait(50);
    return text->toStdString();
}

bool DesktopStart::SaveShot(const QImage& shot, const QString& name) {
    const QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    return shot.save(dir + "/" + name);
}

int Colours(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

}  // namespace programtest
