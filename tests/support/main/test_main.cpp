// Every test program's main. An error skip or handler of the program that
// meets an exception which is no runtime error (a bad index, a failed
// check) passes over it in the program; under test it fails the test that
// ran into it, at the place of the skip, so a fault cannot hide behind the
// skips the routines are written with.
//
// Each test process also gets a temporary folder of its own (TMPDIR, where
// every test's home, database and record folders are made) and a runtime
// folder of its own, so that test processes running side by side share no
// file. The folder lies in memory where the system offers it: the program
// syncs its database at every commit, and on a disk shared by several test
// processes those syncs were most of a test's time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/vb/fault.h"

namespace {

namespace fs = std::filesystem;

bool WritableFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec) && ::access(p.c_str(), W_OK | X_OK) == 0;
}

// The folder this process's temporary files go in, made afresh; empty when
// none could be made (the tests then use the system's as before).
fs::path MakeRunFolder() {
    fs::path base = "/dev/shm";
    if (!WritableFolder(base)) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
    }
    // Without the program's name in it: some tests need a folder that is
    // not the program's own.
    std::string tmpl = (base / "testrun-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return {};
    // Traversable by the ordinary user some tests run a child process as.
    ::chmod(tmpl.c_str(), 0755);
    const fs::path runtime = fs::path(tmpl) / "runtime";
    std::error_code ec;
    fs::create_directory(runtime, ec);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("TMPDIR", tmpl.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The desktop program's pauses, in which it handles nothing (the splash,
    // a saved box's flash), twenty times shorter: no test waits on them.
    // The program's timers keep their pace.
    ::setenv("ENOTRA_PAUSE_SCALE", "20", 0);
    const fs::path runFolder = MakeRunFolder();
    const pid_t owner = ::getpid();
    vb::SetFaultListener([](const std::string& what, const std::source_location& where) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "An error skip passed over a fault of the program: " << what;
    });
    const int rc = RUN_ALL_TESTS();
    vb::SetFaultListener(nullptr);
    // Child processes a test forked return through here too: only the
    // process that made the folder removes it.
    if (!runFolder.empty() && ::getpid() == owner) {
        std::error_code ec;
        fs::remove_all(runFolder, ec);
    }
    // The tests keep their Qt application and the desktop browser's profile
    // to the end of the process, as a test cannot know which later case
    // needs them; the browser's own threads still run then. The process ends
    // here, its results written, without destroying what they may still
    // touch: statics torn down under a running browser thread corrupted the
    // heap at exit now and then, after every case had passed.
    std::fflush(nullptr);
    std::_Exit(rc);
}
