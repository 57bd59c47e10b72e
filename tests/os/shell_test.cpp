/*
 * Tests what may be passed to the desktop's opener, how the opener starts its program, and how
 * folders and environment values are found. CheckOpenTarget returns the target to open or nothing,
 * and ShellOpen passes on only what that check accepts. One test installs a recording opener;
 * others run a script called xdg-open from a temporary PATH and read the log it leaves. The
 * environment, the opener and the launch announcer are shared by the whole process, and several
 * variables stay changed after a test, so a test has to set those it relies on.
 */
#include "platform/os/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "temp_folder.h"

namespace {

TEST(Shell, AddressesAndPathsThatAreAccepted) {
    TempFolder tmp;
    std::string doc = tmp.Write("Reports/Error Report.rtf", "{\\rtf1}");
    // An accepted local path comes back in canonical form, so the expected text is what
    // CanonicalPath gives and not the path as written. "Reports/../Reports/Error Report.rtf" must
    // end up as this same string.
    std::string canonical = os::CanonicalPath(doc);
    // Web addresses and file addresses come back as given, with case and blanks kept; outer blanks
    // and quotes are dropped. In mail links the parameter name is compared decoded and without
    // regard to case: %61 is "a", so "%61ttach" is dropped like "attach". Where no parameter
    // remains, the "?" goes too.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"http://example.com/a b?x=1#f", "http://example.com/a b?x=1#f"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"ftp://ftp.example.org/pub/", "ftp://ftp.example.org/pub/"},
        {"mailto:support@example.com?subject=Hello", "mailto:support@example.com?subject=Hello"},
        // A page's mail link may not have the mail program attach a file.
        {"mailto:a@example.com?attach=/home/u/.ssh/id_rsa&Subject=Hi&ATTACHMENT=%2Fetc%2Fpasswd&body=x%26y&cc=c@x&bcc=d@x",
         "mailto:a@example.com?Subject=Hi&body=x%26y&cc=c@x&bcc=d@x"},
        {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
        {"mailto:a@example.com?%61ttach=/etc/passwd&subject", "mailto:a@example.com?subject"},
        {"  \"http://quoted.example/\"  ", "http://quoted.example/"},
        {doc, canonical},
        {tmp / "Reports/../Reports/Error Report.rtf", canonical},
        {tmp / "Reports", os::CanonicalPath(tmp / "Reports")},
        {"file://" + tmp / "Reports/Error%20Report.rtf", "file://" + tmp / "Reports/Error%20Report.rtf"},
        {"file://localhost" + tmp / "Reports/", "file://localhost" + tmp / "Reports/"},
    };
    // A refused target becomes "<refused>", so it fails as a mismatch that shows the input,
    // without reading an empty optional.
    for (const auto& c : cases) EXPECT_EQ(os::CheckOpenTarget(c.in).value_or("<refused>"), c.out) << c.in;
}

TEST(Shell, AnythingElseIsRefused) {
    TempFolder tmp;
    tmp.Write("a.txt", "x");
    const std::string refused[] = {
        "",
        "   ",
        "javascript:alert(1)",
        "data:text/html,<script>x</script>",
        "feed://example.com/rss",
        "smb://server/share",
        "http://",
        "http:///path",
        "http:example.com",
        "http://example.com/\nsecond line",
        "file://otherhost" + tmp / "a.txt",
        "file://" + tmp / "missing.txt",
        "file://" + tmp / "a%00.txt",
        "file:" + tmp / "a.txt",
        tmp / "missing.txt",
        "C:\\Data\\report.rtf",
        "-a.txt",
        "--help",
    };
    // The last two entries begin with a dash, which a program given them as an argument could take
    // for an option.
    for (const auto& r : refused) EXPECT_FALSE(os::CheckOpenTarget(r).has_value()) << r;
}

TEST(Shell, ShellOpenHandsTheCheckedTargetToTheOpener) {
    // The recorder notes each target it is given and returns its answer field, so the test sees
    // both what reached the opener and how its result travels back.
    auto rec = std::make_shared<os::RecordingOpener>();
    os::SetOpener(rec);
    TempFolder tmp;
    std::string doc = tmp.Write("page.htm", "<p>");
    EXPECT_TRUE(os::ShellOpen("https://example.com/update"));
    EXPECT_TRUE(os::ShellOpen(doc));
    EXPECT_FALSE(os::ShellOpen("javascript:void(0)"));
    rec->answer = false;
    EXPECT_FALSE(os::ShellOpen("mailto:x@example.com"));  // the opener's failure is reported
    // Three entries for four calls: the javascript address never reached the opener, while the
    // mail address did, although its call returned false.
    EXPECT_EQ(rec->opened,
              (std::vector<std::string>{"https://example.com/update", os::CanonicalPath(doc), "mailto:x@example.com"}));
    // Takes the recorder out again; left installed, it would go on answering false to later
    // callers.
    os::SetOpener(nullptr);
}

TEST(Shell, HeadlessDefaultRecordsInsteadOfStarting) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(os::IsHeadless());
    // The cast gives null for another kind of opener, so this checks which type was chosen without
    // opening anything.
    EXPECT_NE(std::dynamic_pointer_cast<os::RecordingOpener>(os::GetOpener()), nullptr);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", ":0", 1);
    EXPECT_FALSE(os::IsHeadless());
}

// A stand-in "xdg-open" first on PATH that writes down the arguments it got.
TEST(Shell, DesktopOpenerPassesTheTargetAsOneArgumentWithoutAShell) {
    TempFolder tmp;
    std::string log = tmp / "args.txt";
    // printf repeats its format for each argument, so a single target is logged as "1|target|" and
    // a split one would show a higher count. The log is written under another name and then moved,
    // so that the waiting loop never finds it half written.
    std::string script = tmp.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + log + ".part\"\nmv \"" +
                                                       log + ".part\" \"" + log + "\"\n");
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (tmp / "bin" + ":/usr/bin:/bin").c_str(), 1);
    // Blank, semicolon, $( ), backquotes and & all mean something to a shell. If one took part,
    // the target would be split or the touch would create "pwned".
    std::string target = "http://example.com/a b;$(touch " + tmp.path() + "/pwned)`id`&x=1";
    os::DesktopOpener opener;
    ASSERT_TRUE(opener.Open(target));
    // Open does not wait for the script to finish, so the log is polled for up to 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && !os::FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(os::ReadWholeFile(log).value_or("<not run>"), "1|" + target + "|");
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));

    ::setenv("PATH", (tmp / "nowhere").c_str(), 1);
    EXPECT_FALSE(opener.Open(target));  // no opener installed
}

// A program started for a window the user asked for gets the id of the
// launch the desktop was told of, in place of any the program was given
// itself, beside the rest of the program's environment.
TEST(Shell, AProgramOpenedForTheUserGetsTheLaunchsId) {
    TempFolder tmp;
    std::string log = tmp / "env.txt";
    // Logs the launch id, an unrelated variable and the target, in that order. The middle one
    // shows that the rest of the environment is passed on when the id is replaced.
    std::string script = tmp.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s|%s' \"$DESKTOP_STARTUP_ID\" \"$ENOTRA_TEST_KEPT\" \"$1\" > \"" +
                                                       log + ".part\"\nmv \"" + log + ".part\" \"" + log + "\"\n");
    ::chmod(script.c_str(), 0755);
    // Kept so that the last line can put PATH back; the script's folder is removed with tmp.
    const std::string oldPath = os::Environ("PATH");
    ::setenv("PATH", (tmp / "bin" + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("DESKTOP_STARTUP_ID", "the program's own start_TIME1", 1);
    ::setenv("ENOTRA_TEST_KEPT", "kept", 1);
    std::vector<std::string> announced;
    // The announcer is given the program's name and returns the id that the child finds in
    // DESKTOP_STARTUP_ID. It holds a reference to the local vector, so it must not stay installed
    // beyond this test.
    os::SetLaunchAnnouncer([&](const std::string& program) {
        announced.push_back(program);
        return std::string("eNotra-7-host-xdg-open-1_TIME4242");
    });
    // Removes the old log first, since otherwise the second run would find the first one's text at
    // once. The two placeholder results tell a failed start from a script that left no log.
    auto run = [&](const std::string& target) {
        ::unlink(log.c_str());
        os::DesktopOpener opener;
        if (!opener.Open(target)) return std::string("<not started>");
        for (int i = 0; i < 200 && !os::FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return os::ReadWholeFile(log).value_or("<not run>");
    };
    EXPECT_EQ(run("/some/file.pdf"), "eNotra-7-host-xdg-open-1_TIME4242|kept|/some/file.pdf");
    EXPECT_EQ(announced, std::vector<std::string>{"xdg-open"});
    // Where the desktop takes no such word, the program starts as ever.
    os::SetLaunchAnnouncer([](const std::string&) { return std::string(); });
    // An empty id means no replacement, so the child inherits the value set in this process.
    EXPECT_EQ(run("/other.pdf"), "the program's own start_TIME1|kept|/other.pdf");
    os::SetLaunchAnnouncer(nullptr);
    ::unsetenv("DESKTOP_STARTUP_ID");
    ::unsetenv("ENOTRA_TEST_KEPT");
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(Shell, DocumentsFolderFromUserDirs) {
    TempFolder tmp;
    ::setenv("HOME", tmp.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (tmp / "cfg").c_str(), 1);
    EXPECT_EQ(os::DocumentsFolder(), tmp / "Documents");  // no user-dirs.dirs
    tmp.Write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(os::DocumentsFolder(), tmp / "Dokumente");
    tmp.Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");  // disabled
    EXPECT_EQ(os::DocumentsFolder(), tmp / "Documents");

    // The home folder is passed in, so these cases don't depend on HOME. A closing slash is
    // dropped, \" becomes a plain quote and a trailing carriage return is ignored. A relative path
    // gives an empty result, and names must match whole: neither $HOMEX nor XDG_DOCUMENTS_DIR_OLD
    // counts.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/home/u/My \"Docs\""},
        {"  XDG_DOCUMENTS_DIR=\"$HOME/a\"\r", "/home/u/a"},
        {"#XDG_DOCUMENTS_DIR=\"/commented\"", ""},
        {"XDG_DOCUMENTS_DIR=relative", ""},
        {"XDG_DOCUMENTS_DIR=\"docs\"", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/a\"", ""},
        {"XDG_DOCUMENTS_DIR_OLD=\"/x\"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ParseUserDir(c.text, "XDG_DOCUMENTS_DIR", "/home/u"), c.expected) << c.text;
}

TEST(Shell, SystemFolderStandIns) {
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(os::SystemDrive(), "/home/someone");
    // These two folders only have to exist, as their paths depend on the machine.
    EXPECT_TRUE(os::FolderExists(os::WindowsFolder()));
    EXPECT_TRUE(os::FolderExists(os::SystemFolder()));
    ::setenv("ENOTRA_TEST_VARIABLE", "a value", 1);
    EXPECT_EQ(os::Environ("ENOTRA_TEST_VARIABLE"), "a value");
    EXPECT_EQ(os::Environ("ENOTRA_NOT_SET_ANYWHERE"), "");
}

}  // namespace
