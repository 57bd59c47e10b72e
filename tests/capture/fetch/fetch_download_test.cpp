/*
 * Exercises DownloadFile and DLLongFile through the global flags and the progress window that they
 * share with the rest of the capture. The address check runs without a server and reads its
 * verdict from giDownloadState. The DLLongFile tests use the fixture's local site and compare the
 * record folder and the server's request counts afterwards. Cancel and skip are raised from the
 * progress label's Change callback, so they arrive while DLLongFile is still running.
 */
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "capture/fetch/fetch_download.h"
#include "capture/common/import_prog.h"
#include "fetch_fixture.h"

using namespace capture;

TEST(FetchAddressCheck, OnlyWebAddressesWithADottedHostPass) {
    struct Case {
        const char* url;
        int state;
    } cases[] = {
        {"https://www.example.com/a.gif", 0}, {"ftp://ftp.example.org/x.zip", 0}, {"http://127.0.0.1:8080/a", 0},
        {"javascript:void(0)", 2},            {"mailto:a@b.com", 2},                {"http://intranet/x.gif", 2},
        {"", 2},
    };
    for (const auto& c : cases) {
        // Set back for every case, so a 2 left by one address cannot pass for the verdict on the
        // next.
        giDownloadState = 0;
        DownloadFile(c.url, "");
        EXPECT_EQ(giDownloadState, c.state) << c.url;
    }
    // The same address gave 0 in the table, so the 2 here can come only from the cancel flag.
    gbCancelImport = true;
    giDownloadState = 0;
    DownloadFile("https://www.example.com/a.gif", "");
    EXPECT_EQ(giDownloadState, 2);
    // This test has no fixture to restore the globals, so a flag left set would cancel later
    // tests.
    gbCancelImport = false;
    giDownloadState = 0;
}

class LongDownload : public fetchtest::FetchProgram {};

TEST_F(LongDownload, ShowsItsProgressAndKeepsOnlyAWholeFile) {
    Site("big.zip", std::string(5000, 'z'));
    std::string target = Folder() + "big.zip";
    DLLongFile(server->Url("/big.zip"), target, "big.zip");
    EXPECT_EQ(fetchtest::ReadBytes(target), std::string(5000, 'z'));
    EXPECT_EQ(frmImportProg->txtImage.Text(), "big.zip");
    EXPECT_EQ(frmImportProg->Label1.Text(), "Retrieving images and other files: ");

    server->Error("/gone.zip", 404, "<html>no</html>");
    DLLongFile(server->Url("/gone.zip"), Folder() + "gone.zip", "");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "gone.zip"));
    // The answer announces 9000 bytes and sends 3000; the short file must not stay behind under
    // its final name.
    server->Truncated("/cut.zip", std::string(3000, 'c'), 9000);
    DLLongFile(server->Url("/cut.zip"), Folder() + "cut.zip", "");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "cut.zip"));
    EXPECT_EQ(server->Requests("/cut.zip"), 2);  // tried once more by the plain download
    EXPECT_EQ(server->Requests("/gone.zip"), 1);

    // Outside the record folders nothing is written.
    DLLongFile(server->Url("/big.zip"), data + "/outside.zip", "");
    EXPECT_FALSE(std::filesystem::exists(data + "/outside.zip"));
}

TEST_F(LongDownload, CancelAndSkipLeaveNothing) {
    testhttp::Reply slow;
    slow.body = std::string(20000, 's');
    slow.chunkSize = 2000;
    // Ten pieces of 2000 bytes, 30 ms apart, keep the transfer going for roughly 300 ms, long
    // enough for a flag to be raised midway.
    slow.chunkDelay = std::chrono::milliseconds(30);
    server->Set("/slow.zip", slow);
    std::string target = Folder() + "slow.zip";
    fetchtest::WriteBytes(target, "the old file");
    int turns = 0;
    frmImportProg->Label1.Change = [&] {
        if (++turns == 2) gbSkipLink = true;
    };
    DLLongFile(server->Url("/slow.zip"), target, "");
    EXPECT_EQ(fetchtest::ReadBytes(target), "the old file");
    // A skip is final: unlike the cut transfer above, it brings no second request.
    EXPECT_EQ(server->Requests("/slow.zip"), 1);
    gbSkipLink = false;
    turns = 0;
    frmImportProg->Label1.Change = [&] {
        if (++turns == 2) gbCancelImport = true;
    };
    // Without the old file, whatever exists at the target afterwards could only have come from the
    // cancelled transfer.
    std::filesystem::remove(target);
    DLLongFile(server->Url("/slow.zip"), target, "");
    EXPECT_FALSE(std::filesystem::exists(target));
}
