// The start on the desktop view: the main window as the user first sees it,
// saved as a picture for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <set>

#include "app/startup.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "program_fixture.h"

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
};

int Colours(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST_F(DesktopStart, MainWindowIsDrawnWithItsHeaderAndRecordWindow) {
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    Settle(1500);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    QWidget* win = gui::View::Instance().WindowOf(*f);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle().toStdString().rfind("eNotra Scrivlet", 0), 0u);

    const QImage shot = win->grab().toImage();
    const QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/main_window.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 400);
    EXPECT_GE(shot.height(), 300);
    // Not blank: the whole window and the header's title box show more
    // than a background colour.
    EXPECT_GT(Colours(shot, shot.rect()), 8);
    QWidget* title = gui::View::Instance().WidgetOf(f->txtTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    const QRect box(title->mapTo(win, QPoint(0, 0)), title->size());
    EXPECT_GT(Colours(shot, box), 2);

    AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    Settle(200);
}

}  // namespace
}  // namespace programtest
