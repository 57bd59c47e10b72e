#include "desktop_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QDropEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/program_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"

#include "gui/qt_loop.h"
#include "gui/view.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "platform/dao/dao.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/web/web_browser.h"
#include "support/qt_wait.h"

namespace programtest {

namespace {

QApplication& App() {
    static QApplication* app = [] {
        // A headless case of this process may have made it to open a copy.
        if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return made;
        // A test program that brought an X display of its own (tests/xdisplay)
        // runs there; every other one on the offscreen platform.
        const QByteArray display = qgetenv("ENOTRA_TEST_X_DISPLAY");
        if (display.isEmpty()) {
            // On the screen a case of its own process may name
            // ("offscreen:configfile=..."; a scale comes with QT_SCALE_FACTOR).
            if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
        } else {
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DISPLAY", display);
        }
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // CI runs as root, where the sandbox cannot start
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "test_program";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        // The desktop's font as a desktop theme of another size gives it.
        if (const double points = qEnvironmentVariable("ENOTRA_TEST_DESKTOP_FONT_POINTS").toDouble(); points > 0) {
            QFont font = QApplication::font();
            font.setPointSizeF(points);
            QApplication::setFont(font);
        }
        return made;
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
    // The pauses a case asked to have at the user's own length (1), or 0:
    // as the environment says (tests/support/main shortens them).
    int pace = 0;
    int PauseScale() const override { return pace > 0 ? pace : gui::QtLoop::PauseScale(); }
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

ScriptedQtLoop& ProgramLoop() {
    static ScriptedQtLoop* loop = new ScriptedQtLoop;
    return *loop;
}

}  // namespace

void DesktopStart::SetUp() {
    App();
    ProgramStart::SetUp();
    // The desktop engine loads pages at the machine's pace: on a loaded
    // machine a page may outlast the program's watchdog, and a patient user
    // answers its question by waiting on. A case about that question scripts
    // its own answer, which comes first.
    Services().AnswerWheneverAsked("This page is taking a long");
    // So may a linked page of Save Web Page and Links outlast the time it is
    // given before its question: the patient user answers No and waits on.
    Services().AnswerWheneverAsked("not have finished", ui::vbNo);
    ui::SetCurrentLoop(&ProgramLoop());
    gui::View::Instance().Install();
}

void DesktopStart::AtUsersPace() { ProgramLoop().pace = 1; }

void DesktopStart::TearDown() {
    ProgramLoop().pace = 0;
    for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
    gui::View::Instance().Uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ui::SetCurrentLoop(nullptr);
    ProgramStart::TearDown();
}

namespace {

// With ENOTRA_TEST_WAITS naming a file, every wait of a desktop test is
// appended to it (case, place, what was asked, how long it took, whether
// its condition held): where a slow case spends its time.
void NoteWait(const char* kind, int asked, qint64 took, bool held, const std::source_location& at) {
    static std::FILE* log = [] {
        const char* path = std::getenv("ENOTRA_TEST_WAITS");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (!log) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(log, "%s.%s\t%s:%u\t%s\t%d\t%lld\t%d\n", info ? info->test_suite_name() : "-",
                 info ? info->name() : "-", at.file_name(), at.line(), kind, asked,
                 static_cast<long long>(took), held ? 1 : 0);
    std::fflush(log);
}

}  // namespace

void DesktopStart::Settle(int ms, std::source_location at) {
    QElapsedTimer t;
    t.start();
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NoteWait("pause", ms, t.elapsed(), true, at);
}

bool DesktopStart::SettleUntil(const std::function<bool()>& done, int ms, std::source_location at) {
    QElapsedTimer t;
    t.start();
    const bool held = testwait::Until(done, ms);
    NoteWait("until", ms, t.elapsed(), held, at);
    return held;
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
    testwait::Until([done] { return *done; }, 5000);
    return text->toStdString();
}

child::frmChildForm* DesktopStart::OpenLiveWindow(const std::string& address) {
    gsTxtAddress = address;
    if (!child::ShowNewChild("web")) return nullptr;
    child::frmChildForm* live = child::ActiveChild();
    if (!live) return nullptr;
    // The new window starts on its address by itself, else it is sent there.
    SettleUntil([&] { return !live->WebBrowser1.LocationURL().empty(); }, 300);
    if (live->WebBrowser1.LocationURL().empty()) live->WebBrowser1.Navigate(address);
    return live;
}

bool DesktopStart::SaveShot(const QImage& shot, const QString& name) {
    const QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    return shot.save(dir + "/" + name);
}

mainwin::Form1Form& DesktopStart::StartProgram(bool first) {
    if (first) {
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    }
    QElapsedTimer t;
    t.start();
    const bool started = ::Main();
    NoteWait("start", 0, t.elapsed(), started, std::source_location::current());
    if (!started) throw std::runtime_error("the program did not start");
    mainwin::StorePref("PrefText03", vb::Variant("True"));  // the favourites pane shows
    // The start ends on two timers of its own: the focus's return to the
    // status light and, two seconds after the window shows, the end of the
    // start's grace, until which a record's window is filled differently.
    SettleUntil(
        [] {
            const mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
            return !gfStartup && (!a || (!a->Timer32.Enabled() && !a->Timer39.Enabled()));
        },
        5000);
    return Form();
}

void DesktopStart::StartFirstRun() {
    ProgramStart::StartFirstRun();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(SettleUntil(StartEnded, 10000)) << "the first start did not end";
}

bool DesktopStart::StartEnded() {
    const mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
    return !gfStartup && (!a || (!a->Timer32.Enabled() && !a->Timer39.Enabled()));
}

void DesktopStart::Sql(const std::string& sql) {
    auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
    d->Execute(sql);
    d->Close();
}

void DesktopStart::AddSavedPageRecord(int docNum, const std::vector<std::pair<std::string, std::string>>& files,
                                      const std::string& columns, bool current) {
    ASSERT_FALSE(files.empty());
    const std::filesystem::path folder = DataFolder() / "Web" / std::to_string(docNum);
    std::filesystem::create_directories(folder);
    for (const auto& [name, content] : files) std::ofstream(folder / name) << content;
    const std::string n = std::to_string(docNum);
    Sql("INSERT INTO Imports (DocNum, WebRoot) VALUES (" + n + ", '" + files.front().first + "')");
    if (!columns.empty()) Sql("UPDATE Imports SET " + columns + " WHERE DocNum = " + n);
    if (current) Sql("UPDATE UserSelections SET LastCurrentRec = " + n);
}

mainwin::Form1Form& DesktopStart::Form() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) throw std::runtime_error("the main window is not loaded");
    return *f;
}

void DesktopStart::Exit(bool logged) {
    // The notice comes only when something was logged in this run.
    if (logged && gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    QElapsedTimer t;
    t.start();
    Form().Unload();
    NoteWait("exit", 0, t.elapsed(), true, std::source_location::current());
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    // What the unload posted (its windows' deletion above all) runs before
    // the next start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_FALSE(mainwin::Form1.IsLoaded());
    NewRun();
}

namespace {
// Told that every event posted before it was delivered.
class Marker : public QObject {
public:
    bool reached = false;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        reached = true;
        return true;
    }
};

QWidget* KeysTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// A key of fast typing: queued at once, it goes where the desktop sends
// keys when its turn comes (the widget with the focus then, or the popup
// open then), as the user's keys do.
class RoutedKey : public QObject {
public:
    RoutedKey(int key, QString text) : key_(key), text_(std::move(text)) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (QWidget* to = KeysTarget()) {
            QKeyEvent press(QEvent::KeyPress, key_, Qt::NoModifier, text_);
            QApplication::sendEvent(to, &press);
            if (QWidget* up = KeysTarget()) {
                QKeyEvent release(QEvent::KeyRelease, key_, Qt::NoModifier, text_);
                QApplication::sendEvent(up, &release);
            }
        }
        deleteLater();
        return true;
    }

private:
    int key_;
    QString text_;
};
}  // namespace

QWidget* DesktopStart::W(const ui::Control& c) { return gui::View::Instance().WidgetOf(c); }

void DesktopStart::Click(QWidget* w, QPoint at, std::source_location from) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    SettleStep(from);
}

void DesktopStart::SettleStep(std::source_location at) {
    // What the step set going comes in three kinds: work it posted (run in
    // turn behind the marker), the program's timers it armed to run shortly
    // after (a button's deferred command, a focus return), and what those
    // post in turn. All that would come due within the short while a user
    // takes to the next step runs first; a timer due later is the next
    // step's own business to wait for.
    constexpr int kWhile = 300;
    QElapsedTimer t;
    t.start();
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    const bool held = testwait::Until(
        [&] {
            if (!marker.reached) return false;
            const qint64 left = kWhile - t.elapsed();
            for (QTimer* timer : ProgramLoop().findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
                if (timer->isActive() && timer->remainingTime() < left) return false;
            return true;
        },
        kWhile);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NoteWait("input", kWhile, t.elapsed(), held, at);
}

void DesktopStart::LaidOut(const ui::Form& form, std::source_location at) {
    SettleUntil(
        [&] {
            QWidget* w = gui::View::Instance().WindowOf(form);
            return w && w->isVisible();
        },
        5000, at);
    SettleStep(at);
}

void DesktopStart::Click(const ui::Control& c, std::source_location from) {
    QWidget* w = W(c);
    ASSERT_NE(w, nullptr);
    Click(w, w->rect().center(), from);
}

void DesktopStart::Type(QWidget* w, const QString& text) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(TypeQueued(w, text)) << "the keys were not handled";
}

bool DesktopStart::TypeQueued(QWidget* w, const QString& text, int ms) {
    if (!w) return false;
    QPointer<QWidget> target(w);
    for (const QChar ch : text) {
        const char ascii = ch.toLatin1();
        const int key = ascii ? QTest::asciiToKey(ascii) : 0;
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch)));
    }
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    return SettleUntil([&] { return marker.reached || !target; }, ms);
}

QWidget* DesktopStart::KeysGoTo() { return KeysTarget(); }

void DesktopStart::PressKeyHere(int key, Qt::KeyboardModifiers mods, std::source_location at) {
    QWidget* to = KeysGoTo();
    ASSERT_NE(to, nullptr) << "no widget takes the keys (line " << at.line() << ")";
    QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
    SettleStep(at);
}

void DesktopStart::TypeHere(const QString& text) { Type(KeysGoTo(), text); }

bool DesktopStart::TypeAhead(const QString& text, const std::function<void()>& meanwhile, int ms) {
    for (const QChar ch : text) {
        const char ascii = ch.toLatin1();
        const int key = ch == '\r' ? Qt::Key_Return : ascii ? QTest::asciiToKey(ascii) : 0;
        QCoreApplication::postEvent(new RoutedKey(key, ch == '\r' ? QString("\r") : QString(ch)), new QEvent(QEvent::User));
    }
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    if (meanwhile) meanwhile();
    return SettleUntil([&] { return marker.reached; }, ms);
}

QTreeWidget* DesktopStart::Tree() { return qobject_cast<QTreeWidget*>(W(Form().TreeView1)); }

namespace {
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
    if (!tree) return nullptr;
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}
}  // namespace

void DesktopStart::ClickNode(const QString& text) {
    ASSERT_NE(Tree(), nullptr);
    QTreeWidgetItem* it = Node(Tree(), text);
    ASSERT_NE(it, nullptr) << text.toStdString();
    Tree()->scrollToItem(it);
    Click(Tree()->viewport(), Tree()->visualItemRect(it).center());
}

std::vector<std::string> DesktopStart::TreeChildren(const QString& folder) {
    std::vector<std::string> out;
    QTreeWidgetItem* it = Node(Tree(), folder);
    for (int i = 0; it && i < it->childCount(); ++i) out.push_back(it->child(i)->text(0).toStdString());
    return out;
}

bool DesktopStart::ShowsBold(QTextEdit* edit, const QString& word) {
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(word) && it.fragment().charFormat().fontWeight() >= QFont::Bold)
                return true;
    return false;
}

int Colours(const QImage& image, const QRect& region) {
    std::set<QRgb> seen;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

bool ShowsColour(const QImage& image, const QRect& region, QColor want) {
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 12)
                return true;
        }
    return false;
}

bool ShowsTextAsWide(const QImage& image, QWidget* box, QWidget* window, const QString& text, std::string* why) {
    const QRect r = QRect(box->mapTo(window, QPoint(0, 0)), box->size()).adjusted(3, 3, -3, -3).intersected(image.rect());
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    const int runs = box->fontMetrics().horizontalAdvance(text);
    auto say = [why](const std::string& s) {
        if (why) *why = s;
        return false;
    };
    if (first < 0) return say("the box is blank");
    if (first - r.left() > 16) return say("the text does not start at the box's left");
    if (std::abs(last - first - runs) > 8)
        return say("the box shows " + std::to_string(last - first) + " pixels of text, not the " +
                   std::to_string(runs) + " of \"" + text.toStdString() + "\"");
    return true;
}

Qt::DropAction DropOn(QWidget* target, QPoint at, const QMimeData* mime, Qt::DropActions allowed) {
    QDragEnterEvent enter(at, allowed, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(at, allowed, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), allowed, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace programtest
