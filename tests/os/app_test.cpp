#include "platform/os/app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/ui/loop.h"
#include "temp_folder.h"

namespace {

TEST(App, ProgramFolderAndNameOfTheExecutable) {
    os::AppObject app;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(app.Path() + "/" + app.EXEName(), exe);
    EXPECT_EQ(app.EXEName(), "test_os");
    app.SetPath("/opt/Email - eNotra/");
    EXPECT_EQ(app.Path(), "/opt/Email - eNotra");
    EXPECT_EQ(app.Title, "eNotra");
}

TEST(App, VersionComesFromTheBuild) {
    std::ifstream in(std::string(ENOTRA_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    std::string s = text.str();
    ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(project\(eNotra VERSION (\d+)\.(\d+)\.(\d+))")));
    EXPECT_EQ(os::App.Major(), std::stoi(m[1]));
    EXPECT_EQ(os::App.Minor(), std::stoi(m[2]));
    EXPECT_EQ(os::App.Revision(), std::stoi(m[3]));
}

// A second process that holds the instance lock of `folder` until the test
// lets it go (or kills it).
class OtherInstance {
public:
    OtherInstance(const std::string& folder, const std::string& lockFolder) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            os::AppObject app;
            app.SetPath(folder);
            app.SetLockFolder(lockFolder);
            char answer = app.PrevInstance() ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char c;
            (void)!::read(release[0], &c, 1);  // until the parent closes it
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        (void)!::read(ready[0], &answer_, 1);
        ::close(ready[0]);
    }
    ~OtherInstance() { Crash(); }
    char answer() const { return answer_; }
    void Crash() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(release_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    char answer_ = '?';
};

TEST(App, PrevInstanceTellsASecondStartOfTheSameProgramFolder) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "Apps/eNotra");
    std::filesystem::create_directories(tmp / "Apps/Email - eNotra");
    std::filesystem::create_directories(tmp / "Other/eNotra");
    std::filesystem::create_symlink(tmp / "Apps/eNotra", tmp / "link");
    std::string locks = tmp / "locks";

    OtherInstance first(tmp / "Apps/eNotra", locks);
    ASSERT_EQ(first.answer(), 'n');  // the first start runs

    auto prev = [&](const std::string& folder) {
        os::AppObject app;
        app.SetPath(folder);
        app.SetLockFolder(locks);
        return app.PrevInstance();
    };
    EXPECT_TRUE(prev(tmp / "Apps/eNotra"));
    EXPECT_TRUE(prev(tmp / "Apps/eNotra/"));  // same folder, other spelling
    EXPECT_TRUE(prev(tmp / "link"));          // same folder through a link
    EXPECT_FALSE(prev(tmp / "Apps/Email - eNotra"));
    EXPECT_FALSE(prev(tmp / "Other/eNotra"));  // same name, another folder

    // A crashed instance leaves no lock behind.
    first.Crash();
    EXPECT_FALSE(prev(tmp / "Apps/eNotra"));
}

TEST(App, PrevInstanceIsAskedOnceAndHeldForTheLifeOfTheObject) {
    TempFolder tmp;
    os::AppObject app;
    app.SetPath(tmp.path());
    app.SetLockFolder(tmp / "locks");
    EXPECT_FALSE(app.PrevInstance());
    EXPECT_FALSE(app.PrevInstance());
    EXPECT_TRUE(std::filesystem::exists(app.LockFile()));
    OtherInstance second(tmp.path(), tmp / "locks");
    EXPECT_EQ(second.answer(), 'y');
}

TEST(App, LockFolderIsTheRuntimeFolderElseTheCache) {
    TempFolder tmp;
    os::AppObject app;
    ::setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
    EXPECT_EQ(app.LockFolder(), tmp / "eNotra");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CACHE_HOME", (tmp / "cache").c_str(), 1);
    EXPECT_EQ(app.LockFolder(), tmp / "cache/eNotra");
}

}  // namespace

namespace {

// A later start asks from a thread of its own while the holder's loop runs,
// as two processes would; whether it heard the holder come forward.
bool AskWhileTheLoopRuns(os::AppObject& later, std::uint32_t waitMs) {
    std::atomic<bool> done{false};
    bool answered = false;
    std::thread asker([&] {
        answered = later.AskRunningInstanceForward(waitMs);
        done = true;
    });
    while (!done) {
        ui::DefaultHeadlessLoop().RunFor(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    asker.join();
    return answered;
}

}  // namespace

// The holder of the instance lock comes forward each time a later start of
// the same program folder asks, and the later start hears that it has; a
// later start of another program folder, or of a holder that does not
// listen (its socket left by a crash), hears nothing and goes on at once.
TEST(App, ALaterStartBringsTheHolderForward) {
    TempFolder tmp;
    ui::SetCurrentLoop(nullptr);
    os::AppObject first;
    first.SetPath(tmp / "Apps/eNotra");
    first.SetLockFolder(tmp / "locks");
    ASSERT_FALSE(first.PrevInstance());
    int forward = 0;
    ASSERT_TRUE(first.ListenForLaterStarts([&] { ++forward; }));
    EXPECT_EQ(std::filesystem::status(first.BellFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    os::AppObject later;
    later.SetPath(tmp / "Apps/eNotra");
    later.SetLockFolder(tmp / "locks");
    ASSERT_TRUE(later.PrevInstance());
    EXPECT_TRUE(AskWhileTheLoopRuns(later, 5000));
    EXPECT_TRUE(AskWhileTheLoopRuns(later, 5000));
    EXPECT_EQ(forward, 2);

    os::AppObject other;
    other.SetPath(tmp / "Other/eNotra");
    other.SetLockFolder(tmp / "locks");
    EXPECT_FALSE(other.PrevInstance());
    EXPECT_FALSE(AskWhileTheLoopRuns(other, 5000));
    EXPECT_EQ(forward, 2);

    // Another user's program may not bring this user's forward.
    if (::geteuid() == 0) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(later.AskRunningInstanceForward(500) ? 1 : 0);
        }
        int status = -1;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            ui::DefaultHeadlessLoop().RunFor(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(forward, 2);
    }

    // The holder gone without removing its socket: nobody answers.
    const std::string bell = first.BellFile();
    first.SetLockFolder(tmp / "elsewhere");  // lets go of the lock and the socket
    EXPECT_FALSE(std::filesystem::exists(bell));
    {
        std::ofstream stale(bell);
    }
    EXPECT_FALSE(later.AskRunningInstanceForward(5000));
}
