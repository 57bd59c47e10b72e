#include "gui_fixture.h"

#include <QTest>

namespace guitest {

QApplication& App() {
    // Made once per process and kept: widgets of every test live under it.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // CI runs as root, where the sandbox cannot start
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser widget needs it
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

void GuiTest::SetUp() {
    App();
    ui::SetCurrentLoop(&loop);
    ui::SetServices(&services);
    gui::View::Instance().Install();
}

void GuiTest::TearDown() {
    for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
    gui::View::Instance().Uninstall();
    ui::SetServices(nullptr);
    ui::SetCurrentLoop(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void GuiTest::Settle(int ms) {
    QCoreApplication::processEvents();
    if (ms) QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int ColourCount(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

}  // namespace guitest
