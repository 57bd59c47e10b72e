// The program started as root with the browser's sandbox on: it must say why
// it cannot run and end before it makes anything, instead of crashing at
// its first page. The real program binary is started in an empty home.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char kProgram[] = ENOTRA_PROGRAM_DIR "/enotra";

// A fresh home with every data and settings folder inside it, and none of
// the ways of turning the sandbox off.
QProcessEnvironment RootEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    return env;
}

bool IsEmptyFolder(const QString& dir) { return fs::is_empty(dir.toStdString()); }

struct Outcome {
    int status = -1;
    QString err;
};

Outcome Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

class RootStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only a root user meets the browser's sandbox refusal";
        ASSERT_TRUE(home_.isValid());
    }
    QTemporaryDir home_;
};

TEST_F(RootStart, ProgramSaysWhyAndEndsBeforeMakingAnything) {
    QProcessEnvironment env = RootEnvironment(home_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    Outcome r = Start(kProgram, {}, env);
    EXPECT_EQ(r.status, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot run as root")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("QTWEBENGINE_DISABLE_SANDBOX=1")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Segmentation")) << r.err.toStdString();
    EXPECT_TRUE(IsEmptyFolder(home_.path())) << "a root start with the sandbox on made files";
}

// The launcher's own refusal as root is checked beside its other answers
// (tests/install/launcher_test.sh).

// Whether anything the program makes (its data folder, settings, log) lies
// anywhere under the folder.
bool HasProgramFiles(const QString& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir.toStdString()))
        if (e.path().filename().string().find("eNotra") != std::string::npos) return true;
    return false;
}

// On a real display the same words come in a box, which waits for the user;
// still nothing is made.
TEST_F(RootStart, ProgramShowsTheReasonInABoxOnADisplay) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    QString number;
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
        xvfb.waitForReadyRead(100);
        number += QString::fromLatin1(xvfb.readAllStandardOutput());
    }
    const QString display = ":" + number.trimmed();
    ASSERT_NE(display, ":");

    QTemporaryDir runtime;
    QProcessEnvironment env = RootEnvironment(home_.path());
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(kProgram, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    bool boxShown = false;
    for (int i = 0; i < 300 && !boxShown && program.state() == QProcess::Running; ++i) {
        QProcess tree;
        tree.start("xwininfo", {"-display", display, "-root", "-tree"});
        tree.waitForFinished(5000);
        boxShown = QString::fromLocal8Bit(tree.readAllStandardOutput()).contains("\"eNotra Scrivlet\"");
        if (!boxShown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool waiting = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(10000);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    xvfb.kill();
    xvfb.waitForFinished(10000);

    EXPECT_TRUE(boxShown) << err.toStdString();
    EXPECT_TRUE(waiting) << "the box did not wait for the user";
    EXPECT_TRUE(err.contains("cannot run as root")) << err.toStdString();
    EXPECT_FALSE(HasProgramFiles(home_.path()));
}

}  // namespace
