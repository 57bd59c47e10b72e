// `make test` runs many test processes side by side: each keeps its files,
// its runtime folder and its browser's storage to itself, so that no two
// can meet in a database, a lock or a profile.
#include <QWebEngineProfile>
#include <cstdlib>
#include <filesystem>

#include "desktop_fixture.h"
#include "gui/webengine/cookie_handover.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

bool Within(const fs::path& path, const fs::path& folder) { return inet::PathWithin(path.string(), folder.string()); }

TEST_F(DesktopStart, ATestProcessKeepsItsFilesRuntimeFolderAndBrowserStorageToItself) {
    // This process's temporary folder was made for it alone.
    const fs::path tmp = fs::temp_directory_path();
    EXPECT_EQ(tmp.filename().string().rfind("testrun-", 0), 0u) << tmp;
    EXPECT_NE(tmp, fs::path("/tmp"));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(Within(runtime, tmp)) << runtime;
    // The run's home, documents and program folder lie in it, and so does
    // everything the program's start makes: the data folder and its
    // database.
    EXPECT_TRUE(Within(S().Home(), tmp)) << S().Home();
    EXPECT_TRUE(Within(S().ProgramDir(), tmp)) << S().ProgramDir();
    StartProgram(true);
    EXPECT_TRUE(fs::exists(DatabaseFile()));
    EXPECT_TRUE(Within(DatabaseFile(), tmp)) << DatabaseFile();
    // The browser's profile keeps its cache, cookies and storage in memory.
    QWebEngineProfile* profile = gui::SharedBrowserProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
    Exit(true);
}

}  // namespace
}  // namespace programtest
