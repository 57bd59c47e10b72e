// The desktop program: a Qt application whose windows show the program's own
// forms. The Qt loop runs the program's message loop, the Qt services answer
// its boxes and dialogs, and the view gives every form it shows a window;
// then the start routine runs, and Qt's event loop takes over.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "app/startup.h"
#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "mainwin/links.h"
#include "wiring/wiring.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

namespace {

bool HasDisplay() {
    // A platform named outright (offscreen, for instance) needs no display.
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* s = std::getenv(v);
        if (s && *s) return true;
    }
    return false;
}

// Qt WebEngine's browser refuses to start as root while its sandbox is on
// and the process then crashes at the first page: as root the program needs
// the sandbox turned off (the variable, or the browser's own switch).
bool BrowserSandboxBlocksRoot() {
    if (::geteuid() != 0) return false;
    if (std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return !(flags && std::string(flags).find("--no-sandbox") != std::string::npos);
}

const char kRootSandboxMessage[] =
    "eNotra cannot run as root: its web browser (Qt WebEngine) does not start as root while its sandbox is on.\n"
    "Run eNotra as a normal user, or, at your own risk, start it with the sandbox off:\n"
    "    QTWEBENGINE_DISABLE_SANDBOX=1 enotra\n"
    "(from a source tree: QTWEBENGINE_DISABLE_SANDBOX=1 make run)\n";

// Says so on stderr and, where a screen can show it, in a box; before a
// file is made or a browser starts.
int RefuseRootWithSandbox(int argc, char** argv) {
    std::fputs(kRootSandboxMessage, stderr);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Nobody could see or answer a box on the offscreen platform.
    if (!(platform && std::string(platform).rfind("offscreen", 0) == 0)) {
        QApplication app(argc, argv);
        if (QGuiApplication::primaryScreen())
            QMessageBox::critical(nullptr, "eNotra Scrivlet", QString::fromUtf8(kRootSandboxMessage).trimmed());
    }
    return 2;
}

bool AnyFormShown() {
    for (ui::Form* f : ui::Forms())
        if (f->Visible()) return true;
    return false;
}

// Every subsystem puts its routines into the start table and its seams;
// then what only the desktop knows: how the program ends and where the
// screen's work area is.
void RegisterSubsystems() {
    wiring::RegisterAll();

    // The program's End: what is left of it goes at once, without unload
    // handlers, and the Qt loop stops (or is never entered).
    mainwin::Links().EndProgram = [] {
        for (ui::Form* f : ui::Forms()) {
            try {
                f->Visible(false);
            } catch (...) {
            }
        }
        QCoreApplication::exit(0);
    };

    // The desktop's work area without task bars and docks, in pixels.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        mainwin::SetWorkArea({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
}

// Shown when the start routine leaves no window up: the frame of the
// program, empty.
class EmptyFrame : public ui::MDIForm {
public:
    EmptyFrame() : MDIForm("frmFrame") { Caption("eNotra Scrivlet"); }
};

// An error that escapes one of the program's handlers must not unwind
// through Qt's event loop: it is reported and the program goes on, the way
// the next event would find it.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("unknown error");
        }
        return false;
    }

private:
    static void Report(const char* what) {
        std::fprintf(stderr, "eNotra: an error reached the message loop: %s\n", what);
        static bool reporting = false;
        if (reporting) return;
        reporting = true;
        try {
            ui::MsgBox(std::string("An unexpected error occurred:\r\r") + what, ui::vbCritical);
        } catch (...) {
        }
        reporting = false;
    }
};

// Made once Qt is up, gone before it: the view lets go of every window and
// page, the child windows' registry lets go of its children, and nothing
// outlives Qt that would still reach it.
struct ExitWithQt {
    ExitWithQt() = default;
    ExitWithQt(const ExitWithQt&) = delete;
    ExitWithQt& operator=(const ExitWithQt&) = delete;
    ~ExitWithQt() {
        gui::View::Instance().Uninstall();
        if (mainwin::Children().ReleaseArrays) mainwin::Children().ReleaseArrays();
        ui::SetServices(nullptr);
        ui::SetCurrentLoop(nullptr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A write past the user's file-size limit then fails like a full disk,
    // which the program reports and survives, instead of ending it unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "eNotra is a desktop program and needs a graphical display, but none was found "
                     "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or set QT_QPA_PLATFORM=offscreen to run it without one.\n");
        return 1;
    }
    if (BrowserSandboxBlocksRoot()) return RefuseRootWithSandbox(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser widget needs it
    Application app(argc, argv);
    if (!QGuiApplication::primaryScreen()) {
        std::fprintf(stderr, "eNotra could not open the display: Qt found no screen to show its windows on.\n");
        return 1;
    }
    QApplication::setApplicationName("eNotra");
    // The installed menu entry's name: desktops find the entry, and with it
    // the icon, for the program's windows by it; windows without an icon of
    // their own take the installed one.
    QGuiApplication::setDesktopFileName("org.enotra.enotra");
    QApplication::setWindowIcon(QIcon::fromTheme("org.enotra.enotra"));
    QApplication::setQuitOnLastWindowClosed(false);  // the program ends when its last form goes

    // The loop is never destroyed: the program's forms are globals whose
    // timers stop themselves on the loop they started on when the forms are
    // destroyed, after main has returned.
    auto* loop = new gui::QtLoop;
    gui::QtServices services;
    ui::SetCurrentLoop(loop);
    ui::SetServices(&services);
    gui::View::Instance().Install();
    // However the program ends (its own close, an End before or inside the
    // event loop), the windows and pages leave while Qt is still there: the
    // child windows' registry is a global destroyed after main returns, and
    // a child that still had its window then would hide a widget of a
    // toolkit already gone.
    const ExitWithQt exitWithQt;

    RegisterSubsystems();
    std::unique_ptr<EmptyFrame> frame;
    if (!Main() || mainwin::ProgramEnded()) return 0;
    if (!AnyFormShown()) {
        frame = std::make_unique<EmptyFrame>();
        frame->Show();
    }

    // The desktop session ends (log-out, shut-down): the program closes as
    // at its close box, a capture waited for or stopped and an edit saved,
    // and holds the session's end back while the user decides or it waits.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager& manager) {
        const bool mayAsk = manager.allowsInteraction();
        const bool holdBack = mainwin::SessionEnding(mayAsk);
        if (mayAsk) manager.release();
        if (holdBack && mayAsk) manager.cancel();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { mainwin::SessionEnded(); });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (!AnyFormShown()) QCoreApplication::quit();
    });
    watch.start(250);
    return app.exec();
}
