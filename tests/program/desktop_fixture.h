// The program's start on the desktop view: real Qt windows on the offscreen
// platform, Qt WebEngine for the pages, both clocks run by Settle.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <set>

#include "gui/view.h"
#include "program_fixture.h"

namespace programtest {

inline QApplication& App() {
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

class DesktopStart : public ProgramStart {
protected:
    void SetUp() override {
        App();
        ProgramStart::SetUp();
        gui::View::Instance().Install();
    }
    void TearDown() override {
        for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
        gui::View::Instance().Uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramStart::TearDown();
    }
    // Lets both clocks run: the program's timers and Qt's own events.
    void Settle(int ms) {
        for (int t = 0; t < ms; t += 50) {
            RunFor(50);
            QTest::qWait(50);
        }
    }
    // Saves a picture of what the user sees for a look by eye.
    static bool SaveShot(const QImage& shot, const QString& name) {
        const QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return shot.save(dir + "/" + name);
    }
};

// How many colours a region shows (every second pixel): a blank area shows
// one or two.
inline int Colours(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

}  // namespace programtest
