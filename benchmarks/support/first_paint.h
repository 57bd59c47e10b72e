// What the view benchmarks share: the Qt application on the offscreen
// platform, and waiting for a window's first paint.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"

namespace bench {

inline QApplication& App(const char* program) {
    static QApplication* app = [program] {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(program), nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

inline void WaitForPaint(PaintWatch& watch) {
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program's forms shown through the desktop view, on the Qt loop and
// services, for as long as it lives.
class DesktopView {
public:
    DesktopView() {
        ui::SetCurrentLoop(&loop_);
        ui::SetServices(&services_);
        gui::View::Instance().Install();
    }
    ~DesktopView() {
        gui::View::Instance().Uninstall();
        ui::SetServices(nullptr);
        ui::SetCurrentLoop(nullptr);
    }
    DesktopView(const DesktopView&) = delete;
    DesktopView& operator=(const DesktopView&) = delete;

private:
    gui::QtLoop loop_;
    gui::QtServices services_;
};

}  // namespace bench
