// The page-saving command the capture benchmarks run (a whole start of the
// program in a fresh home, the page opened in its own browser, Save Web
// Page): it ends with its own exit status on every path, also when the live
// page never loads and the program's windows and pages are still up.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "support/http/test_server.h"

namespace {

TEST(SavePageCommand, APageThatNeverLoadsEndsWithTheCommandsErrorNotASignal) {
#ifndef ENOTRA_SAVE_PAGE
    GTEST_SKIP() << "the benchmarks, and with them the command, are not built";
#else
    testhttp::Server server;
    // The document keeps coming, a few bytes a second, for longer than
    // the command waits.
    testhttp::Reply endless;
    endless.body = "<html><head><title>Never done</title></head><body><p>Words</p>" + std::string(4000, ' ');
    endless.chunkSize = 8;
    endless.chunkDelay = std::chrono::milliseconds(500);
    server.Set("/endless.html", endless);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess run;
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(ENOTRA_SAVE_PAGE, {QString::fromStdString(server.Url("/endless.html")), home.path() + "/data",
                                 "--desktop", "--load-ms", "3000"});
    ASSERT_TRUE(run.waitForFinished(60000)) << "the command did not end";
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(run.exitCode(), 1) << err;
    EXPECT_NE(err.find("the page did not load"), std::string::npos) << err;
    EXPECT_GE(server.Requests("/endless.html"), 1);
#endif
}

}  // namespace
