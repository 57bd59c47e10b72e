// Send E-mail with the user's mail program already running: the message
// goes to that program's compose window, which comes to the front over the
// main window the user sent it from (the program's own windows staying as
// they were), as the user expects of a window they have just asked for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "x_session.h"

namespace xsession {
namespace {

bool Write(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The user's mail program as the desktop knows it: its menu entry handles
// mail links, and the desktop's own tools (xdg-email, xdg-open) start it
// for a message.
bool SetUpMailProgram(const QString& home) {
    return Write(home + "/.local/share/applications/peer-mail.desktop",
                 "[Desktop Entry]\nType=Application\nName=Peer Mail\nExec=" ENOTRA_XSESSION_PEER " --mailer %u\n"
                 "MimeType=x-scheme-handler/mailto;\n") &&
           Write(home + "/.config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=peer-mail.desktop\n");
}

TEST(MailProgram, TheComposeWindowOfARunningMailProgramComesToTheFront) {
    Desktop desktop;
    std::string why;
    if (!desktop.Start(1400, 1000, &why)) GTEST_SKIP() << why;
    Program program(desktop);
    ASSERT_TRUE(SetUpMailProgram(program.Home()));

    // The mail program runs already, in the user's session.
    QProcess mailer;
    mailer.setProcessEnvironment(program.Environment());
    mailer.start(QStringLiteral(ENOTRA_XSESSION_PEER), {"--mailer-serve"});
    ASSERT_TRUE(mailer.waitForStarted(10000));
    WindowId inbox = 0;
    ASSERT_TRUE(Desktop::Until([&] { return (inbox = desktop.Find("Peer Mail - Inbox")) != 0; }, 20000));

    ASSERT_TRUE(program.FirstStart()) << program.Output();
    const WindowId main = program.MainWindow();
    // The user works in the main window, then sends the record: Tools >
    // Send E-mail, the page's text in the message body, OK.
    ASSERT_TRUE(desktop.ClickInto(main, 300, 160));
    ASSERT_TRUE(Desktop::Until([&] { return desktop.Active() == main; }, 10000));
    ASSERT_TRUE(desktop.Keys("ctrl+e"));
    WindowId dialog = 0;
    ASSERT_TRUE(Desktop::Until([&] { return (dialog = desktop.Find("eNotra E-mail Utility", program.Pid())) != 0; },
                               20000))
        << program.Output();
    ASSERT_TRUE(Desktop::Until([&] { return desktop.Active() == dialog; }, 10000));
    // The option of the page's text (its place on the dialog: 360, 1320
    // twips, 24, 88 pixels), then OK (4297, 4387 twips: its middle).
    ASSERT_TRUE(desktop.ClickInto(dialog, 40, 100));
    ASSERT_TRUE(desktop.ClickInto(dialog, 286, 292));

    WindowId compose = 0;
    ASSERT_TRUE(Desktop::Until([&] { return (compose = desktop.Find("Write: eNotra Scrivlet Tutorial")) != 0; },
                               30000))
        << "no compose window came" << program.Output();
    EXPECT_TRUE(Desktop::Until([&] { return desktop.Active() == compose; }, 10000))
        << "active: " << desktop.Title(desktop.Active());
    EXPECT_TRUE(desktop.StandsAbove(compose, main)) << "the compose window opened behind the main window";
    desktop.SaveShot("mail_compose_in_front.png");
    // The program's own window was neither lowered nor hidden for it.
    EXPECT_TRUE(desktop.Mapped(main));
    const auto states = desktop.States(main);
    EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN"), 0);
    EXPECT_TRUE(desktop.StandsAbove(main, inbox));

    mailer.kill();
    mailer.waitForFinished(5000);
    EXPECT_TRUE(program.Exit()) << program.Output();
}

}  // namespace
}  // namespace xsession
